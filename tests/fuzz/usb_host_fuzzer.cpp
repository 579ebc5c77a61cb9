// The USB host driver's records, which the board view reads as they stand: devices at any address
// and port, parents in a cycle, product texts without an end, controllers that are not listed.
#include <fuzzer/FuzzedDataProvider.h>

#include <memory>

#include "board/board_view/hotspot_table.h"
#include "board/board_view/hotspots.h"
#include "host/core.h"
#include "uefi/services.h"
#include "uefi/vendor/usb_host_info.h"

using namespace parlen;

namespace {

// The report's pass: nothing drawn.
class ReportView final : public HotspotView {
 public:
  bool text_only() const override { return true; }
  Rect board_rect() const override { return {}; }
  const BoardBrowserLayout& layout() const override { return layout_; }
  void SetPageOrigin(uint8_t, Point) override {}
  void ShowInfoLines(const InfoLines&) override {}

 private:
  // A member, because `layout()` hands out a reference that must outlive the call.
  BoardBrowserLayout layout_{};
};

constexpr size_t kControllers = 3;

// Made once: the board view finds the service once in the driver's life.
struct Board {
  Board() {
    // The service keeps pointing at this one block. `Fill` rewrites it in place, so a single
    // installation serves all inputs.
    service.Data = data.get();
    EFI_HANDLE handle = nullptr;
    InstallProtocol(handle, &service);
  }

  host::Core core;
  std::unique_ptr<UsbHostData> data = std::make_unique<UsbHostData>();
  UsbControllerEntry controllers[kControllers]{};
  UsbControllerEntry* list[kControllers]{};
  UsbHostInfoProtocol service{};
};

void Fill(UsbHostData& data, Board& board, FuzzedDataProvider& input) {
  // Clears the device records of the previous input, which would otherwise mix with the new ones.
  data = {};
  const size_t listed = input.ConsumeIntegralInRange<size_t>(0, kControllers);
  for (size_t index = 0; index < listed; ++index) {
    board.controllers[index].Number = input.ConsumeIntegral<uint8_t>();
    board.controllers[index].PciId = input.ConsumeIntegral<uint16_t>();
    // A null entry is still counted in `ControllerCount`, so readers meet gaps in the list.
    board.list[index] = input.ConsumeBool() ? &board.controllers[index] : nullptr;
  }
  data.Controllers = listed ? board.list : nullptr;
  data.ControllerCount = static_cast<uint8_t>(listed);
  // Each pass uses up at least one byte, so the loop ends. Fields read after the bytes have run
  // out become 0.
  while (input.remaining_bytes() > 0) {
    // Slots 1 to 50 are filled and slot 0 stays clear. A slot may be drawn again, and the later
    // record then overwrites the earlier one.
    UsbDeviceRecord& device = data.Devices[input.ConsumeIntegralInRange<size_t>(1, 50)];
    device.Flags = input.ConsumeIntegral<uint8_t>();
    device.Kind = input.ConsumeIntegral<uint8_t>();
    device.VendorId = input.ConsumeIntegral<uint16_t>();
    device.Address = input.ConsumeIntegral<uint8_t>();
    device.Controller = input.ConsumeIntegral<uint8_t>();
    device.ParentAddress = input.ConsumeIntegral<uint8_t>();
    device.Port = input.ConsumeIntegral<uint8_t>();
    device.SubKind = input.ConsumeIntegral<uint8_t>();
    // No terminator is added. When a slot is drawn twice, a text of 10 characters over one of 30
    // leaves the older 20 behind it.
    const auto product = input.ConsumeBytes<char>(input.ConsumeIntegralInRange(0, 160));
    std::copy(product.begin(), product.end(), device.Product);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Board& board = *new Board;
  FuzzedDataProvider input(data, size);
  Fill(*board.data, board, input);
  ReportView view;
  for (const HotspotRow& row : HotspotRows()) {
    if (row.kind != HotspotKind::kUsb) continue;
    // Made anew for each input, so no hotspot keeps what it read from earlier records.
    const auto hotspot = MakeHotspot(row, view);
    hotspot->Probe();
    hotspot->PollNow();
    ActionRecord tick{.kind = ActionKind::kTick, .ticks = 1};
    hotspot->HandleAction(tick);
    // Asked for last, so that the lines are built from the state that the probe, the poll and the
    // tick have left.
    hotspot->Lines();
  }
  return 0;
}
