// Turns the statements and questions of one form into the control records of its page.
#pragma once

#include "browser/form_map.h"
#include "browser/records.h"
#include "browser/varstore_map.h"

namespace parlen {

// `page` must have its handle, its number and `standard_map`.
void ParseFormOpcodes(const Opcode& form, const FormMap& forms, VarStoreMap& stores,
                      PageRecord& page);

}  // namespace parlen
