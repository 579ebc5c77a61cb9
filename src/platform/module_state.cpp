#include "platform/module_state.h"

namespace parlen {
namespace {

constinit internal::StateSlot* newest_slot = nullptr;

}  // namespace

void internal::KeepState(StateSlot& slot, void* record, void (*destroy)(void* record)) {
  slot = {record, destroy, newest_slot};
  newest_slot = &slot;
}

void ReleaseAllState() {
  // A destructor may use a record that is already gone; that one is made and released again.
  while (internal::StateSlot* slot = newest_slot) {
    newest_slot = slot->older;
    slot->destroy(slot->record);
    slot->record = nullptr;
  }
}

}  // namespace parlen
