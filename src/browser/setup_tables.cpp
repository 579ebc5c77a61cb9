#include "browser/setup_tables.h"

#include <algorithm>
#include <bit>

#include "platform/module_state.h"

namespace parlen {
namespace {

// A hash table from an id, within a page or a form set, to the first control that has it.
class QuestionIndex {
 public:
  enum class Lookup : uint8_t { kQuestionOnPage = 1, kQuestionInFormSet, kRuleOnPage };

  void Invalidate() { slots_.clear(); }

  const ControlRecord* Find(Lookup lookup, size_t page, uint16_t id) {
    if (slots_.empty()) Build();
    if (page >= first_page_of_form_set_.size()) return nullptr;
    const Slot& slot = SlotOf(Key(lookup, page, id));
    return slot.key != 0 ? GetPageControl(slot.page, slot.control) : nullptr;
  }

 private:
  struct Slot {
    uint64_t key = 0;
    uint32_t page = 0;
    uint32_t control = 0;
  };

  uint64_t Key(Lookup lookup, size_t page, uint16_t id) const {
    if (lookup == Lookup::kQuestionInFormSet) page = first_page_of_form_set_[page];
    return uint64_t{static_cast<uint8_t>(lookup)} << 32 | page << 16 | id;
  }

  // The slot with this key, or the free one where it belongs.
  Slot& SlotOf(uint64_t key) {
    constexpr uint64_t kGoldenRatio = 0x9E3779B97F4A7C15;
    size_t at = key * kGoldenRatio >> (64 - std::countr_zero(slots_.size()));
    while (slots_[at].key != 0 && slots_[at].key != key) at = (at + 1) & (slots_.size() - 1);
    return slots_[at];
  }

  void Add(Lookup lookup, uint32_t page, uint32_t control, uint16_t id) {
    const uint64_t key = Key(lookup, page, id);
    if (Slot& slot = SlotOf(key); slot.key == 0) slot = {key, page, control};
  }

  void Build() {
    const std::vector<PageRecord>& pages = Tables().pages;
    size_t controls = 0;
    first_page_of_form_set_.clear();
    for (const PageRecord& page : pages) {
      const auto first = std::find_if(pages.begin(), pages.end(), [&](const PageRecord& other) {
        return other.handle == page.handle;
      });
      first_page_of_form_set_.push_back(static_cast<uint16_t>(first - pages.begin()));
      controls += page.controls.size();
    }
    slots_.assign(std::bit_ceil(3 * controls + 2), {});  // Two keys a control, and room to spare.
    for (uint32_t page = 0; page < pages.size(); ++page) {
      for (uint32_t index = 0; index < pages[page].controls.size(); ++index) {
        const ControlInfo& control = pages[page].controls[index];
        if (control.kind == ControlKind::kRule) {
          Add(Lookup::kRuleOnPage, page, index, control.question_id);
        } else if (IsQuestion(control.opcode)) {
          Add(Lookup::kQuestionOnPage, page, index, control.question_id);
          Add(Lookup::kQuestionInFormSet, page, index, control.question_id);
        }
      }
    }
  }

  std::vector<Slot> slots_;
  std::vector<uint16_t> first_page_of_form_set_;
};

using Lookup = QuestionIndex::Lookup;

template <typename Record>
Record* RecordAt(std::vector<Record>& table, size_t index) {
  return index < table.size() ? &table[index] : nullptr;
}

}  // namespace

SetupTables& Tables() { return State<SetupTables>(); }

PageRecord* GetPageRecord(size_t page) { return RecordAt(Tables().pages, page); }

ControlRecord* GetPageControl(size_t page, size_t index) {
  PageRecord* const record = GetPageRecord(page);
  return record && record->handle ? RecordAt(record->controls, index) : nullptr;
}

VariableRecord* GetVariableRecord(size_t index) { return RecordAt(Tables().variables, index); }

size_t GetPageControlCount(size_t page) {
  const PageRecord* const record = GetPageRecord(page);
  return record ? record->controls.size() : 0;
}

bool IsModalPage(size_t page) {
  const PageRecord* const record = GetPageRecord(page);
  return record && record->modal;
}

void SetPageParent(uint16_t page, uint16_t parent) {
  std::vector<PageRecord>& pages = Tables().pages;
  uint16_t above = parent;
  for (size_t steps = 0; steps < pages.size() && above != kMainPage; ++steps) {
    if (above == page) return;
    above = above < pages.size() ? pages[above].parent : kMainPage;
  }
  if (page < pages.size()) pages[page].parent = parent;
}

const ControlRecord* FindQuestion(size_t page, uint16_t question_id) {
  QuestionIndex& index = State<QuestionIndex>();
  const ControlRecord* const on_page = index.Find(Lookup::kQuestionOnPage, page, question_id);
  return on_page ? on_page : index.Find(Lookup::kQuestionInFormSet, page, question_id);
}

const ControlRecord* FindRule(size_t page, uint8_t rule_id) {
  return State<QuestionIndex>().Find(Lookup::kRuleOnPage, page, rule_id);
}

std::optional<size_t> FindControlIndexByQuestionId(size_t page, uint16_t question_id) {
  const ControlRecord* const control =
      State<QuestionIndex>().Find(Lookup::kQuestionOnPage, page, question_id);
  if (!control) return std::nullopt;
  return control - GetPageRecord(page)->controls.data();
}

void InvalidateQuestionIndex() { State<QuestionIndex>().Invalidate(); }

std::optional<VariableIndex> FindVariableByVarStoreId(uint16_t varstore_id, EFI_HII_HANDLE handle) {
  const std::vector<VariableRecord>& variables = Tables().variables;
  for (VariableIndex index = 0; index < variables.size(); ++index) {
    const VariableRecord& variable = variables[index];
    if (variable.handle == handle && variable.varstore_id == varstore_id &&
        !variable.private_to_question) {
      return index;
    }
  }
  return std::nullopt;
}

std::optional<uint16_t> FindPageByFormSet(const EFI_GUID& form_set, uint16_t form_id) {
  for (const PageRecord& page : Tables().pages) {
    if (page.handle && page.form_id == form_id && GetPageId(page).form_set == form_set) {
      return page.number;
    }
  }
  return std::nullopt;
}

const FormSetRecord* FindFormSet(EFI_HII_HANDLE handle) {
  for (const FormSetRecord& row : Tables().form_sets) {
    if (row.handle == handle && row.form_set) return &row;
  }
  return nullptr;
}

PageIdRecord GetPageId(const PageInfo& page) {
  const PageIdRecord* const row = RecordAt(Tables().page_ids, page.page_id);
  return row ? *row : PageIdRecord{};
}

std::vector<uint16_t> ListDynamicPages() {
  std::vector<uint16_t> numbers;
  for (const PageRecord& page : Tables().pages) {
    if (page.dynamic && page.handle) numbers.push_back(page.number);
  }
  return numbers;
}

}  // namespace parlen
