// A key with a shift state, bound to a handler.
#pragma once

#include <functional>

#include "ui/object_base.h"

namespace parlen {

class HotKey final : public ObjectBase {
 public:
  HotKey(EFI_INPUT_KEY key, uint32_t shift_state, std::function<void()> handler)
      : key_(key), shift_state_(shift_state), handler_(std::move(handler)) {}

  EFI_STATUS HandleAction(ActionRecord& action) override {
    if (!action.IsKey(key_, shift_state_)) return EFI_UNSUPPORTED;
    action.ClearAction();
    if (handler_) handler_();
    return EFI_SUCCESS;
  }

 private:
  EFI_INPUT_KEY key_;
  uint32_t shift_state_;
  std::function<void()> handler_;
};

}  // namespace parlen
