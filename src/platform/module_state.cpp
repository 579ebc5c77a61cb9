#include "platform/module_state.h"

namespace parlen {
namespace {

constinit internal::StateSlot* newest_slot = nullptr;

}  // namespace

void internal::KeepState(StateSlot& slot, void* record, void (*destroy)(void* record)) {
  slot = {record, destroy, newest_slot};
  newest_slot = &slot;
}

void ReleaseAllState() { ReleaseStateSince(nullptr); }

StateMark CurrentStateMark() { return newest_slot; }

void ReleaseStateSince(StateMark mark) {
  // A destructor may use a record that is already gone; that one is made and released again.
  while (newest_slot && newest_slot != mark) {
    internal::StateSlot* slot = newest_slot;
    newest_slot = slot->older;
    slot->destroy(slot->record);
    slot->record = nullptr;
  }
}

size_t CountStateRecords() {
  size_t count = 0;
  for (const internal::StateSlot* slot = newest_slot; slot; slot = slot->older) ++count;
  return count;
}

}  // namespace parlen
