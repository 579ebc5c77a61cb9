#include "browser/form_map.h"

#include <algorithm>

#include "browser/setup_tables.h"

namespace parlen {
namespace {

constexpr size_t kFirstRow = 0;

// Hangs every row whose chain of parents never reaches the first row under that one.
void BreakCycles(std::vector<size_t>& parents) {
  std::vector<uint8_t> reaches_first(parents.size());
  std::vector<size_t> last_walk(parents.size(), kFirstRow);
  reaches_first[kFirstRow] = true;
  for (size_t start = kFirstRow + 1; start < parents.size(); ++start) {
    size_t row = start;
    for (; !reaches_first[row] && last_walk[row] != start; row = parents[row]) {
      last_walk[row] = start;
    }
    if (!reaches_first[row]) parents[start] = kFirstRow;
    for (row = start; !reaches_first[row]; row = parents[row]) reaches_first[row] = true;
  }
}

}  // namespace

std::vector<Opcode> ListForms(const Opcode& form_set) {
  std::vector<Opcode> forms;
  for (Opcode opcode = form_set.Next(); form_set.Contains(opcode); opcode = opcode.Next()) {
    if (!opcode.Is(EFI_IFR_FORM_OP, EFI_IFR_FORM_MAP_OP)) continue;
    forms.push_back(opcode);
    opcode = opcode.ScopeEnd();
  }
  return forms;
}

EFI_FORM_ID GetFormId(const Opcode& form) { return form.Read<EFI_IFR_FORM>().FormId; }

std::optional<FormMap> FormMap::Build(const FormSetRecord& form_set) {
  FormMap map;
  for (const Opcode& form : ListForms(form_set.form_set)) {
    map.rows_by_form_id_.emplace_back(GetFormId(form), map.rows_.size());
    map.rows_.push_back({form});
  }
  std::sort(map.rows_by_form_id_.begin(), map.rows_by_form_id_.end());
  if (!map.NumberPages(form_set.handle)) return std::nullopt;
  if (!map.rows_.empty()) map.ChooseParents();
  return map;
}

uint16_t FormMap::GetPageOfForm(EFI_FORM_ID form_id) const {
  const std::optional<size_t> row = FindRow(form_id);
  return row ? rows_[*row].page : kMainPage;
}

std::optional<size_t> FormMap::FindRow(EFI_FORM_ID form_id) const {
  const auto found = std::lower_bound(rows_by_form_id_.begin(), rows_by_form_id_.end(),
                                      std::pair(form_id, kFirstRow));
  if (found == rows_by_form_id_.end() || found->first != form_id) return std::nullopt;
  return found->second;
}

bool FormMap::NumberPages(EFI_HII_HANDLE handle) {
  for (const PageRecord& page : Tables().pages) {
    const auto row = page.handle == handle ? FindRow(page.form_id) : std::nullopt;
    if (row && rows_[*row].page == kMainPage) rows_[*row].page = page.number;
  }
  size_t next = Tables().pages.size();
  for (Row& row : rows_) {
    if (row.page == kMainPage) row.page = static_cast<uint16_t>(next++);
  }
  return next <= kNoPage;
}

void FormMap::ChooseParents() {
  std::vector<size_t> parents(rows_.size(), kFirstRow);
  for (size_t row = 0; row < rows_.size(); ++row) {
    for (const Opcode& opcode : rows_[row].form.Descendants()) {
      const auto ref = opcode.Is(EFI_IFR_REF_OP) ? opcode.As<EFI_IFR_REF>() : std::nullopt;
      const auto target = ref ? FindRow(ref->FormId) : std::nullopt;
      if (target && *target != row) parents[*target] = row;
    }
  }
  BreakCycles(parents);
  for (size_t row = kFirstRow + 1; row < rows_.size(); ++row) {
    rows_[row].parent = rows_[parents[row]].page;
  }
}

}  // namespace parlen
