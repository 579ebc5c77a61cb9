// The board-picture browser: the board's picture in a window, whose hotspots tell what sits in
// each port, slot and socket; and the same hotspots without a window, as the system report.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "board/board_view/hotspot.h"
#include "ui/dialogs/popup_window.h"

namespace parlen {

// Runs the browser over the setup screen until the user leaves it.
EFI_STATUS RunBoardBrowser();

// "System Configuration:" and a line for each thing found, each ended by a line feed; lines are at
// most 96 characters. The header alone when nothing can be probed.
std::u16string GetSystemConfigurationText();

// A hook at the first entry to setup: publishes the two for other drivers' setup items.
void InstallBoardBrowserProtocol();

class BoardFrameWindow;

class BoardView final : public ObjectBase, public HotspotView {
 public:
  // Without a window in the text-only pass; the layout comes from the canvas in both.
  explicit BoardView(bool text_only);
  ~BoardView() override;

  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

  // Polls and shows every hotspot once, into the report.
  std::u16string BuildReport();

  uint8_t page() const { return page_; }
  bool show_all() const { return show_all_; }
  std::span<const std::unique_ptr<Hotspot>> hotspots() const { return hotspots_; }

  bool text_only() const override { return text_only_; }
  Rect board_rect() const override;
  const BoardBrowserLayout& layout() const override { return layout_; }
  void SetPageOrigin(uint8_t page, Point origin) override;
  void ShowInfoLines(const InfoLines& lines) override;

 private:
  void BuildHotspots();
  EFI_STATUS Tab();

  const BoardBrowserLayout& layout_;
  const bool text_only_;
  std::unique_ptr<BoardFrameWindow> frame_;
  std::vector<std::unique_ptr<Hotspot>> hotspots_;
  std::array<Point, 9> origins_{};
  uint8_t page_ = 0;
  bool show_all_ = false;
  std::u16string report_;
};

}  // namespace parlen
