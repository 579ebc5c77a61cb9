// The lists whose length is known only at run time: boot and driver orders, boot overrides, legacy
// groups, other drivers' forms, driver health. A form declares one template control for each.
#pragma once

#include <optional>
#include <vector>

#include "browser/records.h"

namespace parlen {

bool HasDynamicLists(uint16_t page);

// The page's controls, with each template replaced by a control for every element of its list. A
// form driver that asked to be told first is called, and may change its forms.
std::vector<ControlInfo> ExpandDynamicPage(uint16_t page);

// Whether the boot overrides list each device of a legacy option as an item of its own, named and
// booted as that device. Off unless the board turns it on, from a hook before setup's pages are
// built.
void SetExpandLegacyDevices(bool expand);
bool ExpandLegacyDevices();

// The question with the platform's languages as its options, and its texts in the own package.
std::optional<ControlInfo> BuildLanguageList(const ControlInfo& question);

}  // namespace parlen
