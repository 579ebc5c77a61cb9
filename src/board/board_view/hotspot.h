// The places of the board picture that tell what is there: a row of the board's table each, and
// the base that they share (hit test, highlight frame, picture, info lines).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "graphics/layer.h"
#include "uefi/hii.h"
#include "ui/controls/control_base.h"

namespace parlen {

enum class HotspotKind : uint8_t {
  kArea,
  kPart,
  kUsb,
  kDimm,
  kPcie,
  kAudio,
  kCpu,
  kStorage,
  kSio,
  kLan
};

struct HotspotRow {
  HotspotKind kind;
  uint64_t locator1 = 0;
  uint64_t locator2 = 0;
  EFI_STRING_ID label = 0;
  uint8_t page = 0;  // 0 is the whole board; an area's row opens its page.
  Rect rect;         // From the origin of its page.
  std::optional<EFI_GUID> picture = std::nullopt;
};

// The browser's layout, by the canvas.
struct BoardBrowserLayout {
  Point picture;  // Where the picture is loaded, before it is centred.
  Point info;     // The first info line, from the picture's top left.
  int info_spacing;
  Point margin;  // Between the picture and the window's inner edge.
  FontSize text;
};

// At most 96 characters a line, in the report as on the screen.
inline constexpr size_t kInfoLineLength = 96;
using InfoLines = std::array<std::optional<std::u16string>, 3>;

// What a hotspot needs of the view that holds it.
class HotspotView {
 public:
  virtual ~HotspotView() = default;
  // While the report is built: nothing is drawn, and the info lines go into the report.
  virtual bool text_only() const = 0;
  virtual Rect board_rect() const = 0;
  virtual const BoardBrowserLayout& layout() const = 0;
  virtual void SetPageOrigin(uint8_t page, Point origin) = 0;
  virtual void ShowInfoLines(const InfoLines& lines) = 0;
};

class Hotspot : public ControlBase {
 public:
  Hotspot(const HotspotRow& row, HotspotView& view) : row_(row), page_(row.page), view_(view) {}

  // Probes what is there. A failure lets a later row of the same place try instead.
  virtual EFI_STATUS Probe() = 0;
  // The one to three lines that tell what is there; empty lines are not shown.
  virtual InfoLines Lines() { return {}; }
  virtual bool present() const { return present_; }
  // Shown at the hotspot's place while something is present.
  virtual std::optional<EFI_GUID> picture() const { return row_.picture; }

  EFI_STATUS Draw() override;
  // The hit test: a change of the highlight is consumed, so that the screen is drawn again.
  EFI_STATUS HandleAction(ActionRecord& action) override;

  const HotspotRow& row() const { return row_; }
  uint8_t page() const { return page_; }
  bool highlighted() const { return focused(); }
  void SetHighlight(bool on) { SetFocus(on); }
  virtual bool is_area() const { return false; }
  // The next tick probes the polled ones at once.
  void PollNow() { poll_countdown_ = 1; }
  // The highlight's frame, when it is highlighted.
  void DrawFrame();

 protected:
  HotspotView& view() const { return view_; }
  std::u16string Label() const;
  // The label's width in blanks, for the lines after the first.
  std::u16string Blank() const { return std::u16string(Label().size(), u' '); }
  // True on every eighth tick.
  bool PollDue(const ActionRecord& action);
  void ShowPicture();

  const HotspotRow row_;
  uint8_t page_;
  bool present_ = false;

 private:
  HotspotView& view_;
  Layer picture_;
  uint8_t poll_countdown_ = 8;
};

}  // namespace parlen
