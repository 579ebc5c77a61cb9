#include "browser/built_in_pages.h"

#include <algorithm>
#include <utility>

#include "browser/built_in_tables.h"
#include "browser/form_map.h"
#include "browser/form_set_parser.h"
#include "browser/question.h"
#include "browser/refresh_groups.h"
#include "browser/setup_tables.h"

namespace parlen {
namespace {

constexpr EFI_GUID kSecureBootSetupGuid = Guid("7B59104A-C00D-4158-87FF-F04D6396A915");
// The pre-built pages of that form set to which the main page links.
constexpr EFI_FORM_ID kSecureBootPageTable[] = {10291, 10002, 10007, 10009, 10292, 10013,
                                                10017, 10314, 10317, 10315, 10321};

// The main page's own links are stored as offsets into a package of nothing but REF opcodes.
constexpr size_t kFirstLinkOffset = sizeof(EFI_HII_PACKAGE_HEADER) + sizeof(EFI_IFR_FORM_SET);

FormSetRecord* FindFormSetOfPage(const PageInfo& page) {
  for (FormSetRecord& row : Tables().form_sets) {
    if (row.id != GetPageId(page)) continue;
    for (const Opcode& form : ListForms(row.form_set)) {
      if (GetFormId(form) == page.form_id) return &row;
    }
  }
  return nullptr;
}

bool IsStale(const FormSetRecord& row) {
  const BuiltInTables& tables = BuiltIn();
  for (size_t id = 0; id < tables.page_ids.size(); ++id) {
    if (tables.page_ids[id] == row.id && tables.package_lengths[id] != row.package_length) {
      return true;
    }
  }
  return false;
}

Opcode MakeLinkOpcode(EFI_STRING_ID prompt, EFI_STRING_ID help) {
  return Opcode::Make(EFI_IFR_REF_OP, EFI_IFR_REF{.Question = {.Header = {prompt, help}}});
}

PageRecord BuildMainPage() {
  const std::vector<BuiltInPage>& pages = BuiltIn().pages;
  const std::vector<BuiltInControl>& stored = pages[kMainPage].controls;
  PageRecord main_page{pages[kMainPage].info};
  for (const BuiltInControl& control : stored) main_page.controls.push_back(control.record);

  size_t link_offset = kFirstLinkOffset;
  for (const BuiltInPage& page : std::span(pages).subspan(1)) {
    if (page.info.parent != kMainPage) continue;
    ++Tables().main_page_links;
    const FormSetRecord* const row = FindFormSetOfPage(page.info);
    if (!row) continue;
    const auto head = row->form_set.Read<EFI_IFR_FORM_SET>();
    for (size_t i = 0; i < stored.size(); ++i) {
      ControlRecord& control = main_page.controls[i];
      const bool is_link = stored[i].opcode_offset == link_offset;
      control.active = false;
      if (is_link) control.opcode = MakeLinkOpcode(head.FormSetTitle, head.Help);
      if (is_link || control.kind == ControlKind::kPlaceholder) control.handle = row->handle;
    }
    link_offset += sizeof(EFI_IFR_REF);
  }
  return main_page;
}

ControlRecord BindControl(const BuiltInControl& stored, const FormSetRecord& row) {
  const auto opcode_at = [&](uint64_t offset) {
    return row.form_set.At(offset - sizeof(EFI_HII_PACKAGE_HEADER));
  };
  ControlRecord control = stored.record;
  control.handle = row.handle;
  control.opcode = opcode_at(stored.opcode_offset);
  if (stored.condition_offset != 0) {
    control.condition = opcode_at(stored.opcode_offset + stored.condition_offset);
  }
  if (control.kind == ControlKind::kInconsistentIf || control.kind == ControlKind::kNoSubmitIf) {
    const uint8_t code = control.kind == ControlKind::kNoSubmitIf ? EFI_IFR_NO_SUBMIT_IF_OP
                                                                  : EFI_IFR_INCONSISTENT_IF_OP;
    control.check =
        control.condition.Is(code) ? control.condition : control.condition.FindDescendant(code);
  } else if (!control.opcode) {
    control.active = false;
  }
  if (control.kind == ControlKind::kCheckbox) control.kind = GetCheckboxKind(control.opcode);
  return control;
}

void AddPage(const BuiltInPage& stored, FormSetRecord* row) {
  PageRecord page{stored.info};
  page.number = static_cast<uint16_t>(Tables().pages.size());
  if (row) {
    row->parsed = true;
    page.handle = row->handle;
    for (const BuiltInControl& source : stored.controls) {
      ControlRecord& control = page.controls.emplace_back(BindControl(source, *row));
      control.page = page.number;
      if (control.has_refresh_id) CreateRefreshGroupEvent(control);
      VariableRecord& variable = Tables().variables[control.variable];
      if (!variable.handle) variable.handle = row->handle;
    }
  }
  if (GetPageId(page).form_set == kSecureBootSetupGuid &&
      std::count(std::begin(kSecureBootPageTable), std::end(kSecureBootPageTable), page.form_id)) {
    AddMainPageLink(page.handle, page.number, MakeLinkOpcode(page.title, 0));
  }
  Tables().pages.push_back(std::move(page));
}

// Pages move when a stale form set before them is parsed. `numbers` has each one's new place.
void Renumber(const std::vector<uint16_t>& numbers) {
  const auto moved = [&](uint16_t page) {
    return page < numbers.size() ? numbers[page] : kMainPage;
  };
  for (const uint16_t number : numbers) {
    if (number == kMainPage) continue;
    PageRecord& page = Tables().pages[number];
    page.parent = moved(page.parent);
    for (ControlInfo& control : page.controls) {
      if (control.kind == ControlKind::kRef) {
        control.destination_page = moved(control.destination_page);
      }
    }
  }
}

}  // namespace

void LayOutBuiltInPages() {
  const std::vector<BuiltInPage>& pages = BuiltIn().pages;
  Tables().pages = {pages.empty() ? PageRecord() : BuildMainPage()};
  std::vector<uint16_t> numbers(pages.size(), kMainPage);
  for (size_t index = kMainPage + 1; index < pages.size(); ++index) {
    FormSetRecord* const row = FindFormSetOfPage(pages[index].info);
    if (row && IsStale(*row)) {
      if (!row->parsed) ParseFormSet(*row);
      continue;
    }
    numbers[index] = static_cast<uint16_t>(Tables().pages.size());
    AddPage(pages[index], row);
  }
  Renumber(numbers);
  InvalidateQuestionIndex();
}

}  // namespace parlen
