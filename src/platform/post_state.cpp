#include "platform/post_state.h"

#include "platform/module_state.h"

namespace parlen {

PostStatus& Post() { return State<PostStatus>(); }

}  // namespace parlen
