// The flat tables of pages, controls and variables on which setup works, and lookups in them.
//
// Indexes are stable while setup runs. Pointers and references into the tables are not: any call
// into a form driver may end in a re-parse, so walk by index and copy what must outlive such a
// call.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "browser/records.h"

namespace parlen {

// Before the first parse, and after `FreeSetupData`, these are the tables of the setup-data block.
struct SetupTables {
  std::vector<PageRecord> pages;
  std::vector<VariableRecord> variables;
  std::vector<PageIdRecord> page_ids;
  std::vector<FormSetRecord> form_sets;
  size_t main_page_links = 0;
  // The parent given to the root pages of other drivers' form sets.
  uint16_t dynamic_page_parent = kMainPage;
};

SetupTables& Tables();

// Each gives null for an index that names nothing; `GetPageControl` also for a page without handle.
PageRecord* GetPageRecord(size_t page);
ControlRecord* GetPageControl(size_t page, size_t index);
VariableRecord* GetVariableRecord(size_t index);
size_t GetPageControlCount(size_t page);
bool IsModalPage(size_t page);
// Does nothing when the page would become its own ancestor.
void SetPageParent(uint16_t page, uint16_t parent);

// The question with this id as seen from `page`: the first on that page, else the first on any page
// of its form set. Constant time.
const ControlRecord* FindQuestion(size_t page, uint16_t question_id);
// These two look on that page only.
const ControlRecord* FindRule(size_t page, uint8_t rule_id);
std::optional<size_t> FindControlIndexByQuestionId(size_t page, uint16_t question_id);
// To be called by whoever adds, removes or moves controls, or changes a page's handle.
void InvalidateQuestionIndex();

std::optional<VariableIndex> FindVariableByVarStoreId(uint16_t varstore_id, EFI_HII_HANDLE handle);
std::optional<uint16_t> FindPageByFormSet(const EFI_GUID& form_set, uint16_t form_id);
const FormSetRecord* FindFormSet(EFI_HII_HANDLE handle);
// All zero for a page whose row is missing.
PageIdRecord GetPageId(const PageInfo& page);
// The pages that head other drivers' form sets, in table order.
std::vector<uint16_t> ListDynamicPages();

}  // namespace parlen
