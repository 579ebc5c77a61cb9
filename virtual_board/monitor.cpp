#include "virtual_board/monitor.h"

#include "platform/bytes.h"
#include "platform/edid.h"
#include "platform/module_state.h"
#include "uefi/console.h"
#include "uefi/services.h"

namespace parlen::virtual_board {
namespace {

struct MonitorDescription {
  Edid edid{};
  EFI_EDID_ACTIVE_PROTOCOL protocol = {sizeof(edid), BytesOf(edid).data()};
};

}  // namespace

void DescribeMonitor() {
  const auto* const output = LocateProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>();
  if (!output || LocateProtocol<EFI_EDID_ACTIVE_PROTOCOL>()) return;
  MonitorDescription& monitor = State<MonitorDescription>();
  monitor.edid = {.features = Edid::kHasPreferredTiming,
                  .horizontal = Edid::Axis::Of(output->Mode->Info->HorizontalResolution),
                  .vertical = Edid::Axis::Of(output->Mode->Info->VerticalResolution)};
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &monitor.protocol);
}

}  // namespace parlen::virtual_board
