// How far the machine has come between power-on and the operating system.
#pragma once

#include <cstdint>

namespace parlen {

// Other drivers read these values through PostServicesProtocol.
enum class PostState : uint32_t {
  kLoaded = 0,
  kTextScreen = 1,
  kLogo = 2,
  kBootFlow = 3,
  kEnteringSetup = 4,
  kInSetup = 5,
  kMenu = 6,
  kBooting = 7,
};

struct PostStatus {
  PostState state = PostState::kLoaded;
  bool post_messages_enabled = true;  // off while setup owns the screen
  bool quiet_boot = false;            // the logo is shown instead of the text screen
};
PostStatus& Post();

inline PostState GetPostState() { return Post().state; }
inline void SetPostState(PostState state) { Post().state = state; }

}  // namespace parlen
