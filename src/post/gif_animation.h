// Animated pictures on the POST screen, each on a timer of its own.
#pragma once

#include "graphics/images/image.h"
#include "post/post_images.h"

namespace parlen {

// Carries on from the picture's first frames, which the caller has drawn, until it is stopped or
// setup, a menu or a boot takes the screen.
void StartGifAnimation(DecodedImage picture, ImagePosition position);
// Leaves the screen as it is.
void StopAnimations();

}  // namespace parlen
