/*
 * Marks a dropped object as retired, then frees it at once or, during a dispatch, when the
 * outermost scope ends.
 */
#include "ui/object_base.h"

#include <vector>

#include "platform/module_state.h"

namespace parlen {
namespace {

struct RetiredObjects {
  int dispatch_depth = 0;
  std::vector<std::unique_ptr<ObjectBase>> waiting;
};

}  // namespace

void RetireObject::operator()(ObjectBase* object) const {
  std::unique_ptr<ObjectBase> owner(object);
  object->retired_ = true;
  object->OnRetire();
  auto& retired = State<RetiredObjects>();
  if (retired.dispatch_depth > 0) retired.waiting.push_back(std::move(owner));
}

DispatchScope::DispatchScope() { ++State<RetiredObjects>().dispatch_depth; }

DispatchScope::~DispatchScope() {
  auto& retired = State<RetiredObjects>();
  // The depth is already zero here, so children dropped by these destructors are freed directly
  // and do not join the list being cleared.
  if (--retired.dispatch_depth == 0) retired.waiting.clear();
}

EFI_STATUS Dispatch(ObjectBase& object, ActionRecord& action) {
  const DispatchScope scope;
  return object.HandleAction(action);
}

}  // namespace parlen
