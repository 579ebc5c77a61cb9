// Where a module keeps its state: one record, made on first use. The image therefore needs no
// static constructors, and an entry point that fails can give back everything that it took.
#pragma once

#include <cstddef>

namespace parlen {

namespace internal {

struct StateSlot {
  void* record;
  void (*destroy)(void* record);
  StateSlot* older;
};

void KeepState(StateSlot& slot, void* record, void (*destroy)(void* record));

template <typename Record>
inline constinit StateSlot state_slot{};

}  // namespace internal

// Destroys every record, newest first. The next use of one makes it afresh.
void ReleaseAllState();

// The newest record at some moment, so that what was made after it can be given back alone.
using StateMark = const internal::StateSlot*;
StateMark CurrentStateMark();
// Destroys the records made since the mark, newest first.
void ReleaseStateSince(StateMark mark);
// The records that exist now.
size_t CountStateRecords();

template <typename Record>
Record& State() {
  internal::StateSlot& slot = internal::state_slot<Record>;
  if (!slot.record) [[unlikely]] {
    internal::KeepState(slot, new Record(),
                        [](void* record) { delete static_cast<Record*>(record); });
  }
  return *static_cast<Record*>(slot.record);
}

}  // namespace parlen
