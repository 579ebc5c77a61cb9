// The way from a link control up to what special links do: boot, leave setup, choose a list's item.
#pragma once

#include "browser/records.h"
#include "platform/module_state.h"

namespace parlen {

struct SpecialLinkHost {
  bool (*run)(const ControlInfo& control) = nullptr;  // Set by the driver entry.
};

inline SpecialLinkHost& SpecialLinks() { return State<SpecialLinkHost>(); }

// Does nothing for an ordinary link.
inline bool RunSpecialLink(const ControlInfo& control) {
  return SpecialLinks().run && SpecialLinks().run(control);
}

}  // namespace parlen
