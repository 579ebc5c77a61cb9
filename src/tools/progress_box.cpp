#include "tools/progress_box.h"

#include <algorithm>

#include "graphics/screen.h"
#include "ui/action.h"
#include "ui/draw_pass.h"
#include "ui/ui_host.h"

namespace parlen {
namespace {

constexpr uint64_t kClockInterval = Seconds(1);
// The clock counts the 100 ms ticks of the setup loop.
constexpr uint32_t kTicksInInterval = 10;

}  // namespace

void ProgressBox::Open(std::u16string title, std::u16string text, MessageBoxType type) {
  title_ = std::move(title);
  type_ = type;
  text_ = std::move(text);
  percent_ = 0;
  Create();
}

void ProgressBox::Create() {
  Close();
  longest_ = text_.size();
  box_ = std::make_unique<MessageBox>(title_, text_, type_);
  box_->SetProgress(100, std::min(percent_, 100u));
  Redraw();
}

void ProgressBox::SetPercent(uint32_t percent) {
  if (!box_ || percent == percent_) return;
  percent_ = percent;
  box_->SetProgress(100, std::min(percent, 100u));
  Redraw();
}

void ProgressBox::SetText(std::u16string text) {
  if (!box_ || text == text_) return;
  text_ = std::move(text);
  if (text_.size() > longest_) return Create();
  box_->SetText(text_);
  Redraw();
}

void ProgressBox::Tick() {
  if (!clock_ || !clock_->Check()) return;
  if (UiHost* host = CurrentUiHost()) {
    ActionRecord tick{.kind = ActionKind::kTick, .ticks = kTicksInInterval};
    host->RedrawTopBarClock(tick);
  }
  // Over the clock.
  if (box_) {
    DrawAndCompose(*box_);
  } else {
    ComposeScreen();
  }
}

void ProgressBox::Redraw() {
  if (!clock_) {
    if (auto timer = CreateTimerEvent(TimerPeriodic, kClockInterval)) clock_ = std::move(*timer);
  }
  DrawAndCompose(*box_);
}

}  // namespace parlen
