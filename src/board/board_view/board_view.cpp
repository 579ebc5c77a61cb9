#include "board/board_view/board_view.h"

#include <bitset>

#include "board/board_support.h"
#include "board/board_view/hotspot_table.h"
#include "board/board_view/hotspots.h"
#include "graphics/image_files.h"
#include "graphics/screen.h"
#include "graphics/text/text_image.h"
#include "platform/hardware.h"
#include "platform/hii_strings.h"
#include "platform/module_state.h"
#include "resources/file_guids.h"
#include "resources/string_ids.h"
#include "uefi/services.h"
#include "uefi/vendor/board_browser.h"
#include "ui/draw_pass.h"
#include "ui/graphical_ui.h"
#include "ui/ui_host.h"

namespace parlen {
namespace {

constexpr BoardBrowserLayout kSmallLayout{{125, 80}, {25, 514}, 25, {10, 10}, {16, 16}};
constexpr BoardBrowserLayout kLargeLayout{{656, 236}, {25, 510}, 32, {20, 20}, {20, 20}};
constexpr char16_t kReportHeader[] = u"System Configuration:\n";
constexpr uint16_t kF1 = 0x0B;
constexpr char16_t kTab = u'\t';
constexpr int kRedrawTicks = 10;
// The SATA-Express slot shares its lanes with these SATA ports.
constexpr uint8_t kSataExpressSlot = 42;
constexpr uint64_t kSataExpressRow = 0x2A0000;

const BoardBrowserLayout& PickBrowserLayout() {
  const Size canvas = Screen().canvas;
  return canvas.width == 1920 && (canvas.height == 1080 || canvas.height == 1200) ? kLargeLayout
                                                                                  : kSmallLayout;
}

// Rows that lost to an alternative stay removed until the next reset.
struct RemovedRows {
  std::bitset<kHotspotRows> rows;
};

bool SamePlace(const HotspotRow& a, const HotspotRow& b) {
  return a.page == b.page && a.rect == b.rect;
}

bool SataExpressPresent() {
  const auto bus = GetRootPortBus(kSataExpressSlot);
  if (!bus) return false;
  const uint32_t id = ReadMmio<uint32_t>(kPciExpressBase + (uint64_t{*bus} << 20));
  return id != 0xFFFFFFFF;
}

bool SharesSataExpressLanes(const HotspotRow& row, bool sata_express) {
  if (!sata_express) return row.locator1 == kSataExpressRow;
  const uint64_t port = row.locator2;
  return (row.locator1 == 0x1F02 && (port == 0x4F0 || port == 0x5F0 || port == 0xF000)) ||
         (row.locator1 == 0x1F05 && port == 0xF010);
}

}  // namespace

// The window around the board's picture.
class BoardFrameWindow final : public PopupWindow {
 public:
  BoardFrameWindow(BoardView& view, const BoardBrowserLayout& layout) {
    SetTitle(GetOwnString(strings::kBoardview));
    picture_.image = LoadImageFromFv(files::kBoardPicture);
    picture_.blend.key_transparent = false;
    const Size canvas = Screen().canvas;
    const Size size = picture_.image.size();
    picture_.position = {(canvas.width - size.width) / 2, (canvas.height - size.height) / 2};
    view.SetPageOrigin(0, picture_.position);
    const LayoutMetrics& metrics = Layout();
    const Point at = picture_.position;
    SetRect(
        {at.x - layout.margin.x - metrics.popup_panel_left,
         at.y - layout.margin.y - metrics.popup_panel_top - metrics.popup_title_bar_height,
         size.width + 2 * layout.margin.x + metrics.popup_panel_right + metrics.popup_panel_left,
         size.height + 2 * layout.margin.y + metrics.popup_panel_bottom + metrics.popup_panel_top +
             metrics.popup_title_bar_height});
  }

  Rect picture_rect() const { return picture_.rect(); }

  EFI_STATUS Draw() override {
    if (const EFI_STATUS status = PopupWindow::Draw(); Failed(status)) return status;
    ShowLayerOnTop(picture_);
    return EFI_SUCCESS;
  }

  EFI_STATUS HandleAction(ActionRecord& action) override {
    if ((action.is_key() || action.is_pointer()) && action.Code() == UiAction::kEscape) {
      return EFI_ABORTED;
    }
    return PopupWindow::HandleAction(action);
  }

 private:
  Layer picture_;
};

BoardView::BoardView(bool text_only) : layout_(PickBrowserLayout()), text_only_(text_only) {
  if (!text_only_) frame_ = std::make_unique<BoardFrameWindow>(*this, layout_);
  BuildHotspots();
}

BoardView::~BoardView() = default;

Rect BoardView::board_rect() const { return frame_ ? frame_->picture_rect() : Rect{}; }

void BoardView::SetPageOrigin(uint8_t page, Point origin) {
  if (page < origins_.size()) origins_[page] = origin;
}

void BoardView::BuildHotspots() {
  const bool sata_express = SataExpressPresent();
  auto& removed = State<RemovedRows>().rows;
  const auto rows = HotspotRows();
  for (size_t index = 0; index < rows.size(); ++index) {
    const HotspotRow& row = rows[index];
    const bool drawing_only = row.kind == HotspotKind::kArea || row.kind == HotspotKind::kPart;
    if (removed[index] || (text_only_ && drawing_only)) continue;
    auto hotspot = MakeHotspot(row, *this);
    const bool found = !Failed(hotspot->Probe());
    bool alternative = false;
    for (size_t later = index + 1; later < rows.size(); ++later) {
      if (!SamePlace(row, rows[later])) continue;
      alternative = true;
      if (found) removed[later] = true;
    }
    if ((!found && alternative) || SharesSataExpressLanes(row, sata_express)) continue;
    const Point origin = row.page < origins_.size() ? origins_[row.page] : Point{};
    hotspot->SetPosition(row.rect.origin() + origin);
    hotspot->SetDimensions(row.rect.size());
    hotspots_.push_back(std::move(hotspot));
  }
}

EFI_STATUS BoardView::Draw() {
  if (frame_) {
    if (const EFI_STATUS status = frame_->Draw(); Failed(status)) return status;
  }
  bool seen_highlight = false;
  for (const auto& hotspot : hotspots_) {
    if (hotspot->page() != page_) continue;
    if (seen_highlight) hotspot->SetHighlight(false);
    seen_highlight |= hotspot->highlighted();
    hotspot->Draw();
    if (show_all_ && !hotspot->highlighted()) {
      hotspot->SetHighlight(true);
      hotspot->DrawFrame();
      hotspot->SetHighlight(false);
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS BoardView::HandleAction(ActionRecord& action) {
  EFI_STATUS status = EFI_UNSUPPORTED;
  if (page_ == 0 && frame_) {
    status = frame_->HandleAction(action);
    if (status == EFI_ABORTED) return status;
    status = status == EFI_SUCCESS ? EFI_SUCCESS : EFI_UNSUPPORTED;
  }
  for (const auto& hotspot : hotspots_) {
    if (hotspot->page() != page_) continue;
    const EFI_STATUS result = hotspot->HandleAction(action);
    if (result == EFI_ABORTED) return result;
    if (result != EFI_SUCCESS) continue;
    status = EFI_SUCCESS;
    if (hotspot->page() != page_) {
      page_ = hotspot->page();
      break;
    }
  }
  if (status == EFI_SUCCESS || !action.is_key()) return status;
  if (action.key.key.ScanCode == kF1) {
    show_all_ = !show_all_;
    return EFI_SUCCESS;
  }
  return action.key.key.UnicodeChar == kTab ? Tab() : status;
}

// The highlight moves to the next hotspot of the page; on a zoomed page not to the area itself.
EFI_STATUS BoardView::Tab() {
  show_all_ = false;
  const auto may_take = [&](const Hotspot& hotspot) {
    return hotspot.page() == page_ && (page_ == 0 || !hotspot.is_area());
  };
  bool after_highlight = false;
  for (const auto& hotspot : hotspots_) {
    if (hotspot->highlighted()) {
      hotspot->SetHighlight(false);
      if (hotspot->page() != page_) break;
      if (!after_highlight) {
        after_highlight = true;
        continue;
      }
    }
    if (after_highlight && may_take(*hotspot)) {
      hotspot->SetHighlight(true);
      return EFI_SUCCESS;
    }
  }
  for (const auto& hotspot : hotspots_) {
    if (!may_take(*hotspot)) continue;
    hotspot->SetHighlight(true);
    return EFI_SUCCESS;
  }
  return EFI_UNSUPPORTED;
}

void BoardView::ShowInfoLines(const InfoLines& lines) {
  for (size_t index = 0; index < lines.size(); ++index) {
    if (!lines[index]) continue;
    const std::u16string_view line = std::u16string_view(*lines[index]).substr(0, kInfoLineLength);
    if (text_only_) {
      report_.append(line).push_back(u'\n');
      continue;
    }
    const Rect board = board_rect();
    TextImage text = RenderTextToImage(line, layout_.text, kWhite);
    AddOneShotLayer({board.x + layout_.info.x,
                     board.y + layout_.info.y + static_cast<int>(index) * layout_.info_spacing},
                    std::move(text.image));
  }
}

std::u16string BoardView::BuildReport() {
  report_ = kReportHeader;
  for (const auto& hotspot : hotspots_) {
    hotspot->PollNow();
    ActionRecord tick{.kind = ActionKind::kTick, .ticks = 1};
    hotspot->HandleAction(tick);
    hotspot->SetHighlight(true);
    hotspot->Draw();
    hotspot->SetHighlight(false);
  }
  return std::move(report_);
}

EFI_STATUS RunBoardBrowser() {
  const ScopedGraphicalUi ui;
  if (Failed(ui.status())) return ui.status();
  BoardView view(false);
  Action action;
  EFI_STATUS status = EFI_SUCCESS;
  int countdown = kRedrawTicks;
  while (status != EFI_ABORTED) {
    if (action.kind != ActionKind::kNone) action.ClearAction();
    if (status == EFI_SUCCESS) {
      if (CurrentUiHost()) CurrentUiHost()->RedrawTopBarClock(action);  // Under the view.
      if (DrawAndCompose(view) == EFI_OUT_OF_RESOURCES) return EFI_OUT_OF_RESOURCES;
    }
    if (Failed(action.GetAction())) {
      status = EFI_UNSUPPORTED;
      continue;
    }
    status = Dispatch(view, action);
    // Polled states reach the screen at least once a second.
    if (action.is_tick() && --countdown <= 0) {
      countdown = kRedrawTicks;
      if (status != EFI_ABORTED) status = EFI_SUCCESS;
    }
  }
  return EFI_SUCCESS;
}

std::u16string GetSystemConfigurationText() {
  BoardView view(true);
  return view.BuildReport();
}

namespace {

EFI_STATUS EFIAPI RunBrowserEntry() { return RunBoardBrowser(); }

EFI_STATUS EFIAPI ReportEntry(char16_t** text) {
  if (!text) return EFI_INVALID_PARAMETER;
  const std::u16string report = GetSystemConfigurationText();
  const size_t bytes = (report.size() + 1) * sizeof(char16_t);
  void* buffer = nullptr;
  if (Failed(BootServices().AllocatePool(EfiBootServicesData, bytes, &buffer))) {
    *text = nullptr;
    return EFI_OUT_OF_RESOURCES;
  }
  std::memcpy(buffer, report.c_str(), bytes);
  *text = static_cast<char16_t*>(buffer);
  return EFI_SUCCESS;
}

constexpr BoardBrowserProtocol kBrowser{RunBrowserEntry, ReportEntry};

}  // namespace

void InstallBoardBrowserProtocol() {
  if (LocateProtocol<BoardBrowserProtocol>()) return;
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &kBrowser);
}

}  // namespace parlen
