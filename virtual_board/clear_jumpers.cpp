#include "virtual_board/clear_jumpers.h"

#include "platform/module_state.h"
#include "platform/text.h"
#include "uefi/services.h"
#include "uefi/vendor/password_clear.h"
#include "virtual_board/settings.h"

namespace parlen::virtual_board {
namespace {

EFI_STATUS EFIAPI GetRequest(PasswordClearRequestProtocol*, const PasswordClearRequest** record) {
  *record = &State<PasswordClearRequest>();
  return EFI_SUCCESS;
}

constexpr PasswordClearRequestProtocol kService{{}, GetRequest};

ClearJumpers ReadJumpers() {
  const std::u16string name = AsciiToUnicode(kClearJumpersName);
  const auto variable = ReadVariable(name, kVirtualBoardGuid);
  const bool ours = variable && variable->attributes == kStoredBootVariable;
  const auto jumpers = ours ? Load<ClearJumpers>(variable->data) : std::nullopt;
  if (!jumpers || jumpers->settings) {
    if (variable && !ours) DeleteVariable(name, kVirtualBoardGuid);
    WriteVariable(name, kVirtualBoardGuid, kStoredBootVariable,
                  BytesOf(ClearJumpers{jumpers && jumpers->passwords, false}));
  }
  return jumpers.value_or(ClearJumpers{});
}

}  // namespace

void InstallClearJumpers() {
  const ClearJumpers jumpers = ReadJumpers();
  State<PasswordClearRequest>().request =
      (jumpers.passwords ? PasswordClearRequest::kClearPasswords : 0) |
      (jumpers.settings ? PasswordClearRequest::kClearSetup : 0);
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &kService);
}

}  // namespace parlen::virtual_board
