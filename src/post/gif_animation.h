// Animated pictures on the POST screen, each on a timer of its own.
#pragma once

#include "graphics/images/gif.h"
#include "post/post_images.h"

namespace parlen {

// Carries on from the picture's first frames, which the caller has drawn, until it is stopped or
// setup, a menu or a boot takes the screen. `file` is what the decoder reads.
void StartGifAnimation(Buffer<> file, GifDecoder decoder, ImagePosition position);
// Leaves the screen as it is.
void StopAnimations();

}  // namespace parlen
