// The tables of the setup-data block, as the parse starts from them.
#pragma once

#include <cstdint>
#include <vector>

#include "browser/records.h"

namespace parlen {

// A control that was parsed at build time. Its record has no opcodes yet.
struct BuiltInControl {
  ControlRecord record;
  uint64_t opcode_offset = 0;  // In the form package; 0 for none.
  // From the opcode (so it wraps around), or from the package when there is no opcode; 0 for none.
  uint64_t condition_offset = 0;
};

struct BuiltInPage {
  PageInfo info;
  std::vector<BuiltInControl> controls;
};

struct BuiltInTables {
  std::vector<BuiltInPage> pages;
  ControlRecord first_control;
  std::vector<VariableRecord> variables;
  std::vector<PageIdRecord> page_ids;
  // For each page id, the length of the form package that its pages were made from.
  std::vector<uint32_t> package_lengths;
  std::vector<SpecialItem> special_items;
};

const BuiltInTables& BuiltIn();
bool IsBuiltInFormSet(const EFI_GUID& guid);
// Makes the live tables those of the block; the pages get no controls and no handles.
void RestoreBuiltInTables();

}  // namespace parlen
