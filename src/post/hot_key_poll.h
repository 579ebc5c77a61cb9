// The keys that mean something while the POST screen shows.
#pragma once

namespace parlen {

// Acts on the first key that is waiting and drops the rest. Runs from the flow and from a timer.
void PollPostHotKeys();

// The built-in bodies of the hooks before an image starts and for a pointer event at the POST.
void StopPostInput();
void StopPostTimerOnPointer();

}  // namespace parlen
