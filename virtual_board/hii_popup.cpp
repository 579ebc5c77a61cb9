#include "virtual_board/hii_popup.h"

#include "platform/hii_strings.h"
#include "platform/languages.h"
#include "platform/module_state.h"
#include "resources/board_string_ids.h"
#include "uefi/services.h"
#include "uefi/vendor/post_services.h"

namespace parlen::virtual_board {
namespace {

struct PopupTitles {
  EFI_HII_HANDLE strings = nullptr;
};

// As PostMessageBox takes them.
constexpr uint8_t kOkBox = 1;
constexpr uint8_t kOkCancelBox = 2;
constexpr uint8_t kYesNoBox = 7;

struct Box {
  uint8_t type;
  EFI_HII_POPUP_SELECTION first_button;
  EFI_HII_POPUP_SELECTION otherwise;
};

// By EFI_HII_POPUP_TYPE. Setup has no box with three buttons, so that one never says "Cancel".
constexpr Box kBoxes[] = {
    {kOkBox, EfiHiiPopupSelectionOk, EfiHiiPopupSelectionOk},
    {kOkCancelBox, EfiHiiPopupSelectionOk, EfiHiiPopupSelectionCancel},
    {kYesNoBox, EfiHiiPopupSelectionYes, EfiHiiPopupSelectionNo},
    {kYesNoBox, EfiHiiPopupSelectionYes, EfiHiiPopupSelectionNo},
};

EFI_STATUS EFIAPI CreatePopup(EFI_HII_POPUP_PROTOCOL*, EFI_HII_POPUP_STYLE, EFI_HII_POPUP_TYPE type,
                              EFI_HII_HANDLE package, EFI_STRING_ID message,
                              EFI_HII_POPUP_SELECTION* selection) {
  const std::string language = GetPlatformLang();
  const auto text = FindHiiString(package, message, language);
  if (!text || type >= std::size(kBoxes)) return EFI_INVALID_PARAMETER;
  auto* post = LocateProtocol<PostServicesProtocol>();
  if (!post) return EFI_NOT_READY;

  const std::u16string title =
      GetHiiString(State<PopupTitles>().strings, board_strings::kFormSetTitle, language);
  const Box& box = kBoxes[type];
  uint8_t button = 0;
  const EFI_STATUS status = post->PostMessageBox(title.c_str(), text->c_str(), box.type, &button);
  if (selection) *selection = !Failed(status) && button == 0 ? box.first_button : box.otherwise;
  return status;
}

constexpr EFI_HII_POPUP_PROTOCOL kPopup = {EFI_HII_POPUP_PROTOCOL_REVISION, CreatePopup};

}  // namespace

void InstallHiiPopupService(EFI_HII_HANDLE strings) {
  State<PopupTitles>().strings = strings;
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &kPopup);
}

}  // namespace parlen::virtual_board
