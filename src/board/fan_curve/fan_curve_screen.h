// The fan-curve screen: a tab for each fan and one for all of them, the five modes, the monitor
// choices, and the graph of the curve whose five points the keys and the pointer move. It edits
// the browser's copy of `Setup`, so its changes are saved with the rest of setup.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/fan_curve/fan_layout.h"
#include "board/fan_curve/fan_model.h"
#include "ui/controls/button.h"
#include "ui/dialogs/dialog_window.h"

namespace parlen::fan_curve {

enum class FanFocus : uint8_t {
  kTabs = 1,
  kModes = 2,
  kMonitors = 3,
  kPoints = 4,  // Choosing one.
  kMove = 5,    // Moving the chosen one.
  kDiscard = 11,
  kApply = 12,
  kExit = 13,
};

class FanCurveScreen final : public DialogWindow {
 public:
  FanCurveScreen(FanModel model, const FanLayout& layout);

  // True once the user has left: what was applied is then in the browser's copy.
  bool done() const { return done_; }
  int current_fan() const { return current_; }
  FanFocus focus() const { return focus_; }
  const FanModel& model() const { return model_; }

  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

 private:
  FanRecord& fan() { return model_.entry(current_); }
  bool customize() { return current_ != kAllFans && fan().mode == FanMode::kCustomize; }
  bool has_monitors() { return fan().has_monitor_choice(); }
  void Changed() {
    model_.UpdateDirty(current_);
    stale_ = true;
  }

  // Drawing.
  EFI_STATUS BuildStaticParts();
  void BuildFrame();
  void BuildAxes();
  void BuildTabs();
  void BuildModes();
  void BuildMonitors();
  void BuildActions();
  void BuildMarkers();
  void BuildCards();
  void BuildKeyHint();
  void DrawGraph();
  void DrawCurve(const Polyline& curve, Color color);
  void DrawDragZones();
  void DrawMarkers();
  Point MovedCardPosition(int point) const;
  void DrawCards();
  void DrawTabs();
  void DrawModes();
  void DrawMonitors();
  void DrawActions();
  Image BodyUnder(Rect area) const;
  std::array<Image, 3> PanelFaces(Rect area) const;

  // Input.
  EFI_STATUS HandleActionButton(ActionRecord& action, FanFocus own, Button& button);
  EFI_STATUS HandleExitButton(ActionRecord& action);
  EFI_STATUS HandleTabs(ActionRecord& action);
  EFI_STATUS HandleModes(ActionRecord& action);
  EFI_STATUS HandleMonitors(ActionRecord& action);
  EFI_STATUS HandlePoints(ActionRecord& action);
  EFI_STATUS HandlePointPointer(ActionRecord& action, int point);
  EFI_STATUS HandleMoveKeys(UiAction key);
  EFI_STATUS Navigate(UiAction key);
  void UpIntoUpperArea();
  void DownToButtons();
  void DownFromModes();
  void PickPoint();
  void EndMove();
  void SelectTab(int tab);
  void Discard();
  void Apply();
  EFI_STATUS Exit();
  void FocusTab() {
    focus_ = FanFocus::kTabs;
    tab_highlight_ = current_;
  }
  void WarpPointer();
  void PlaceMarkers();

  FanModel model_;
  const FanLayout& layout_;
  GraphGeometry graph_;
  int current_ = kAllFans;
  FanFocus focus_ = FanFocus::kTabs;
  int tab_highlight_ = 0;
  std::array<int, kEntryCount> mode_highlight_;
  std::array<int, kEntryCount> monitor_highlight_;
  std::optional<int> moving_point_;
  std::optional<int> point_highlight_;
  std::array<bool, kPointCount> dragging_{};
  bool done_ = false;
  bool stale_ = true;  // Something changed since the last Draw.
  bool built_ = false;

  std::array<std::u16string, kEntryCount> names_;
  std::array<std::u16string, kModeCount> mode_texts_;
  std::array<std::u16string, kMonitorCount> monitor_texts_;
  std::u16string title_;

  Layer frame_;
  Layer axes_;
  Layer graph_layer_;
  Layer tab_column_;
  Layer divider_;
  Layer help_;
  Layer card_panel_;
  Layer key_hint_;
  std::array<Layer, kPointCount> cards_;
  std::array<Layer, kModeCount - 1> separators_;
  Image card_image_;
  Image chosen_card_image_;
  Size card_size_;

  std::array<std::unique_ptr<Button>, kEntryCount> tabs_;
  std::array<std::unique_ptr<Button>, kModeCount> modes_;
  std::array<std::unique_ptr<Button>, kMonitorCount> monitors_;
  std::array<std::unique_ptr<Button>, kPointCount> markers_;
  std::unique_ptr<Button> discard_;
  std::unique_ptr<Button> apply_;
  std::unique_ptr<Button> exit_;
  FontSize tab_font_;
  FontSize tab_font_chosen_;
  FontSize mode_font_;
  FontSize mode_font_chosen_;
  // How much lower than the row's text top each mode label's image starts, in the normal and the
  // lit font: as much as its letters reach less high than the row's highest.
  std::array<std::array<int, kModeCount>, 2> mode_label_drop_{};
  FontSize monitor_font_;
  FontSize monitor_font_chosen_;
};

// Reads the fans' settings from the browser and runs the screen. EFI_NOT_READY, without opening,
// outside a form callback, where the browser's copy of `Setup` cannot be read.
EFI_STATUS ShowFanScreen();

// Publishes FanScreenProtocol once, on the first entry to setup.
void InstallFanScreenProtocol();

}  // namespace parlen::fan_curve
