// The root of everything that is drawn and takes input, and the ownership rule that lets a
// callback destroy the very object that is calling it.
#pragma once

#include <memory>
#include <utility>

#include "ui/action.h"

namespace parlen {

class ObjectBase {
 public:
  ObjectBase() = default;
  ObjectBase(const ObjectBase&) = delete;
  ObjectBase& operator=(const ObjectBase&) = delete;
  virtual ~ObjectBase() = default;

  // Hands the object's layers to the next composition.
  virtual EFI_STATUS Draw() { return EFI_SUCCESS; }

  // EFI_SUCCESS: consumed, so the screen is drawn again. EFI_UNSUPPORTED: offer it elsewhere.
  // EFI_ABORTED (popups only): the user asked to close.
  virtual EFI_STATUS HandleAction(ActionRecord&) { return EFI_UNSUPPORTED; }

  // True once the owner has let go. Ask after every call that may have run a form callback: a
  // retired object is still readable, but whatever it points to may be gone.
  bool retired() const { return retired_; }

 protected:
  // The owner has let go: leave the screen now, and let go of the Owned children in turn.
  virtual void OnRetire() {}

 private:
  friend struct RetireObject;

  bool retired_ = false;
};

// Retires an object at once, and frees it when no dispatch is under way.
struct RetireObject {
  void operator()(ObjectBase* object) const;
};

// The owner of any object that may be dropped while one of its own functions is running.
template <typename T>
using Owned = std::unique_ptr<T, RetireObject>;

template <typename T, typename... Arguments>
Owned<T> MakeOwned(Arguments&&... arguments) {
  return Owned<T>(new T(std::forward<Arguments>(arguments)...));
}

// Keeps retired objects readable until the outermost scope ends.
class DispatchScope {
 public:
  DispatchScope();
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;
  ~DispatchScope();
};

// Offers an action to an object inside a DispatchScope. Every action loop goes through here.
EFI_STATUS Dispatch(ObjectBase& object, ActionRecord& action);

}  // namespace parlen
