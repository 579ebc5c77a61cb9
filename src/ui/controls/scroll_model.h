// The thumb of a vertical scroll bar: where it is, and what the pointer does to it.
#pragma once

#include <optional>

#include "ui/controls/scroll_notification.h"

namespace parlen {

// All positions are pixels from the top of the track.
class ScrollModel {
 public:
  void SetTrackLength(int length);
  // The first and last visible unit of `total`. The thumb stays on the track whatever they are.
  void SetView(int first, int last, int total);

  int track_length() const { return track_length_; }
  int thumb_top() const { return thumb_top_; }
  int thumb_length() const { return thumb_length_; }
  bool dragging() const { return dragging_; }

  // The pointer moved with its button down. A drag begins only on the thumb.
  std::optional<ScrollNotification> Drag(int y, bool on_thumb);
  // A click in the bar's column.
  std::optional<ScrollNotification> Click(int y) const;
  void EndDrag() { dragging_ = false; }

  ScrollNotification Notification(ScrollCode code, int value = 0) const {
    return {code, value, track_length_, thumb_length_};
  }

 private:
  void PlaceThumb();

  int track_length_ = 0;
  int first_ = 0;
  int last_ = 0;
  int total_ = 0;
  int thumb_top_ = 0;
  int thumb_length_ = 0;
  bool dragging_ = false;
  int grab_offset_ = 0;
  int last_pointer_y_ = 0;
};

}  // namespace parlen
