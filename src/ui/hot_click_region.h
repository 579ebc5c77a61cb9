// A rectangle of the setup screen that takes every pointer event inside it, bound to a handler.
#pragma once

#include <functional>
#include <utility>

#include "ui/object_base.h"

namespace parlen {

class HotClickRegion final : public ObjectBase {
 public:
  // The handler sees each event, whatever its button did.
  using Handler = std::function<void(const ActionRecord& action)>;

  HotClickRegion(Rect area, Handler handler) : area_(area), handler_(std::move(handler)) {}

  // Setup's pages only, and never a modal one: its box owns the pointer.
  EFI_STATUS HandleAction(ActionRecord& action) override;

 private:
  Rect area_;
  Handler handler_;
};

}  // namespace parlen
