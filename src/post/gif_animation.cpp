#include "post/gif_animation.h"

#include <vector>

#include "platform/events.h"
#include "platform/module_state.h"
#include "platform/post_state.h"

namespace parlen {
namespace {

// Above the priority at which the logo is drawn, so that it moves while a hook waits.
constexpr EFI_TPL kAnimationPriority = TPL_NOTIFY;

struct GifAnimationRecord {
  Buffer<> file;
  GifDecoder decoder;
  ImagePosition position;
  Event timer;
};

struct GifAnimationList {
  std::vector<std::unique_ptr<GifAnimationRecord>> running;
};

void ArmTimer(GifAnimationRecord& record) {
  record.timer.SetTimer(TimerRelative, Milliseconds(record.decoder.delay()));
}

void GifAnimationTick(GifAnimationRecord& record) {
  // The screen has a new owner, who may have drawn on it already.
  if (GetPostState() >= PostState::kEnteringSetup) return StopAnimations();
  // After a damaged frame the screen keeps the last whole picture.
  if (Failed(record.decoder.AdvanceGifFrame())) return;
  BlitWithPlacement(record.decoder.canvas(), record.position);
  ArmTimer(record);
}

}  // namespace

void StartGifAnimation(Buffer<> file, GifDecoder decoder, ImagePosition position) {
  const RaisedPriority no_ticks(kAnimationPriority);
  auto record = std::make_unique<GifAnimationRecord>(std::move(file), std::move(decoder), position);
  auto timer = Event::Create(EVT_TIMER | EVT_NOTIFY_SIGNAL, kAnimationPriority,
                             [&record = *record] { GifAnimationTick(record); });
  if (!timer) return;
  record->timer = std::move(*timer);
  ArmTimer(*record);
  State<GifAnimationList>().running.push_back(std::move(record));
}

void StopAnimations() {
  const RaisedPriority no_ticks(kAnimationPriority);
  State<GifAnimationList>().running.clear();
}

}  // namespace parlen
