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
  DecodedImage picture;
  ImagePosition position;
  Event timer;
};

struct GifAnimationList {
  std::vector<std::unique_ptr<GifAnimationRecord>> running;
};

void ArmTimer(GifAnimationRecord& record) {
  const auto delay = record.picture.animation->delay();
  if (!delay || Failed(record.timer.SetTimer(TimerRelative, Milliseconds(*delay)))) {
    record.timer.Close();
  }
}

void GifAnimationTick(GifAnimationRecord& record) {
  // The screen has a new owner, who may have drawn on it already.
  if (GetPostState() >= PostState::kEnteringSetup) return StopAnimations();
  record.picture.animation->Advance(record.picture.image);
  BlitWithPlacement(record.picture.image, record.position);
  ArmTimer(record);
}

}  // namespace

void StartGifAnimation(DecodedImage picture, ImagePosition position) {
  const RaisedPriority no_ticks(kAnimationPriority);
  auto record = std::make_unique<GifAnimationRecord>(std::move(picture), position);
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
