// A few bytes of IFR can declare a 64 KB variable or default, and the tables and caches are
// ordinary containers: so what a form set would take is weighed before it is let in.
#pragma once

#include "browser/opcode.h"

namespace parlen {

bool IsWithinMemoryLimit(const Opcode& form_set);

}  // namespace parlen
