#include <string>

#include "platform/hardware.h"
#include "platform/module_state.h"
#include "platform/print.h"
#include "platform/text.h"
#include "uefi/services.h"
#include "uefi/vendor/board_services.h"
#include "virtual_board/board_services.h"
#include "virtual_board/chipset.h"
#include "virtual_board/serial_log.h"

namespace parlen::virtual_board {
namespace {

// Copies are placed from the top of the BIOS area's first half down.
constexpr uint64_t kFirstPlace = 0x8000;

struct Region {
  uint64_t next = kFirstPlace;
};

// The copy's first bytes, as far as they are text: "RSD PTR ", say.
std::string Signature(const uint8_t* source, uint64_t length) {
  std::string text;
  for (uint64_t i = 0; i < length && i < 8 && source[i] >= 0x20 && source[i] < 0x7F; ++i)
    text += char(source[i]);
  return text;
}

EFI_STATUS EFIAPI CopyToRegion(const void* source, uint64_t alignment, uint64_t length,
                               uint64_t* placed) {
  const MutableByteView area = BiosArea();
  uint64_t& next = State<Region>().next;
  if (!source || alignment == 0 || (alignment & (alignment - 1)) || length > next)
    return EFI_INVALID_PARAMETER;
  const uint64_t at = (next - length) & ~(alignment - 1);
  CopyBytes(area.subspan(at, length), {static_cast<const uint8_t*>(source), length});
  next = at;
  if (placed) *placed = kBiosAreaBase + at;
  LogToSerial(UnicodeToAscii(
      UnicodeSPrint(u"Legacy region: %ld bytes of \"%a\" at %lx, aligned to %ld, copied to %lx",
                    length, Signature(static_cast<const uint8_t*>(source), length).c_str(),
                    reinterpret_cast<uint64_t>(source), alignment, kBiosAreaBase + at)));
  return EFI_SUCCESS;
}

constexpr LegacyRegionProtocol kRegion{nullptr, CopyToRegion};

}  // namespace

void InstallLegacyRegion() {
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &kRegion);
}

}  // namespace parlen::virtual_board
