// The fixture of the toolkit's tests: a running graphical UI at 1024 x 768.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "graphics/screen.h"
#include "tests/support/ui_rig.h"
#include "ui/draw_pass.h"
#include "ui/graphical_ui.h"
#include "ui/ui_host.h"

namespace parlen {

namespace keys = host::keys;

class ToolkitTest : public testing::Test {
 protected:
  // The rig is a member, so it exists before the UI starts here and outlives the stop in the
  // destructor's body.
  explicit ToolkitTest(const host::CoreOptions& options = {}) : rig(options) { StartGraphicalUi(); }
  ~ToolkitTest() override { StopGraphicalUi(); }

  uint32_t Pixel(Point at) { return rig.display().Pixel(at.x, at.y); }
  std::vector<uint32_t> Pixels() { return rig.display().Pixels(); }
  // Whether the object consumed it.
  static bool Offer(ObjectBase& object, ActionRecord action) {
    return Dispatch(object, action) == EFI_SUCCESS;
  }

  UiRig rig;
};

struct FakeUiHost : UiHost {
  void HandleCaptureKey(ActionRecord&) override { on_capture(); }
  void DrawHelpContent() override { on_help(); }
  void RequestRepaint() override { ++repaints; }

  // The handlers start as empty lambdas because calling an unset std::function throws.
  std::function<void()> on_capture = [] {};
  std::function<void()> on_help = [] {};
  int repaints = 0;
  // Declared last: the handlers and the counter are initialized before it and destroyed after it.
  ScopedUiHost scope{*this};
};

// An empty size centred in the rectangle has its origin at the middle.
inline Point Middle(Rect rect) { return rect.Centred({}).origin(); }

inline std::u16string Numbered(std::u16string_view stem, int number) {
  // Decimal digits and the minus sign are ASCII, so widening each char gives valid UTF-16.
  const std::string digits = std::to_string(number);
  return std::u16string(stem) + std::u16string(digits.begin(), digits.end());
}

}  // namespace parlen
