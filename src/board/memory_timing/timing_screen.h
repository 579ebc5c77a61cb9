// The memory-timing screen: a slot selector, the module's timing table of that slot with the
// ticked values, an Ok button that asks before it stores them, and a description with a balloon.
#pragma once

#include <optional>

#include "board/memory_timing/timing_data.h"
#include "ui/dialogs/popup_window.h"

namespace parlen {

// Runs the screen over the setup page and returns when the user leaves it. Only inside a form
// callback can it store anything.
EFI_STATUS ShowMemoryTimingScreen();

// A hook after the logo: gives the platform's memory service the way to the screen.
bool RegisterMemoryTimingScreen();

class MemoryTimingScreen final : public PopupWindow {
 public:
  enum class Focus : uint8_t { kGrid, kHeaders, kSlots, kOk, kDescription, kOutside };
  // The places that differ between the layouts.
  struct Metrics;

  explicit MemoryTimingScreen(MemoryModules modules);

  bool finished() const { return finished_; }
  Focus focus() const { return focus_; }
  size_t column() const { return column_; }
  size_t row() const { return row_; }
  size_t selected_slot() const { return selected_; }
  bool list_open() const { return list_open_; }
  const TimingChoices& choices() const { return choices_; }
  // The picture's top left, from which every place of the screen is measured.
  Point origin() const { return background_.position; }

  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

 private:
  const TimingSlot* CurrentSlot() const;
  Rect PictureRect(Rect area) const { return area.Moved(origin()); }
  void Place();
  void DrawOnce();
  void DrawSlotDetails(size_t slot);
  void DrawHeader() const;
  void DrawTimingCursor() const;
  void DrawChecks() const;
  void DrawSlotList() const;
  void DrawDescription() const;
  void DrawBalloon();
  std::u16string SlotLabel(size_t slot) const;
  EFI_STATUS HandleList(ActionRecord& action);
  EFI_STATUS HandlePointer(ActionRecord& action);
  void HandleKey(UiAction code);
  void MoveColumn(int step);
  void MoveRow(int step);
  void NextField();
  void Confirm();

  const Metrics& metrics_;
  MemoryModules modules_;
  TimingChoices choices_;
  Layer background_;
  Layer grid_;
  Image list_;
  Image cursor_;
  Image check_;
  Button slot_button_;
  FontSize slot_font_;
  Button ok_button_;
  std::u16string description_;
  std::u16string balloon_text_;
  Rect description_rect_;
  LayerPtr saved_screen_;
  bool drawn_once_ = false;
  std::optional<size_t> shown_slot_;  // Whose values the grid layer holds.
  size_t selected_ = 0;               // Into the populated list.
  size_t highlighted_ = 0;            // Of the open list.
  bool list_open_ = false;
  Focus focus_ = Focus::kGrid;
  Focus last_focus_ = Focus::kGrid;
  size_t column_ = 0;
  size_t row_ = 0;
  bool cursor_shown_ = true;
  bool finished_ = false;
  bool balloon_requested_ = false;
  bool balloon_shown_ = false;
};

}  // namespace parlen
