#include "virtual_board/firmware_identity.h"

#include <cstring>
#include <string>

#include "platform/firmware.h"
#include "platform/module_state.h"
#include "platform/print.h"
#include "uefi/services.h"
#include "virtual_board/firmware_id.h"
#include "virtual_board/spi_controller.h"

namespace parlen::virtual_board {
namespace {

// Where the update tools look for the identity copy in an image.
constexpr size_t kHighestCopy = 0xFFFFC0;
constexpr size_t kLowestCopy = 0xE00001;

struct ChipVersion {
  std::string text;
};

}  // namespace

std::optional<FirmwareIdentity> FindImageIdentity(ByteView image, const FirmwareIdentity& board) {
  if (image.size() < kFlashChipSize) return std::nullopt;
  const ByteView signature = BytesOf(board.signature);
  for (size_t at = kHighestCopy + 1; at-- > kLowestCopy;) {
    if (image[at] != signature[0] || !SameBytes(image.subspan(at, signature.size()), signature)) {
      continue;
    }
    const auto copy = Load<FirmwareIdentity>(image, at);
    if (!copy || std::memcmp(copy->model, board.model, sizeof(board.model)) != 0) break;
    return copy;
  }
  return std::nullopt;
}

void TakeFirmwareIdFromChipA() {
  FirmwareIdRecord& record = BoardFirmwareId();
  const auto found =
      FindImageIdentity(Slice(ByteView(FlashChips()), 0, kFlashChipSize), record.identity);
  if (!found) return;
  record.identity = *found;
  std::string& version = State<ChipVersion>().text;
  version = AsciiSPrint("%d.%02d", found->major, found->minor);
  record.firmware_version = version.c_str();
  SystemTable().FirmwareRevision = uint32_t{found->major} << 16 | found->minor;
  UpdateSystemTableCrc();
}

}  // namespace parlen::virtual_board
