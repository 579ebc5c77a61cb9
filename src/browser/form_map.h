// The forms of one form set: the page that each becomes, and the page that it hangs under.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "browser/records.h"

namespace parlen {

// Every FORM and FORM_MAP of the form set, in order.
std::vector<Opcode> ListForms(const Opcode& form_set);
EFI_FORM_ID GetFormId(const Opcode& form);

class FormMap {
 public:
  struct Row {
    Opcode form;
    uint16_t page = kMainPage;
    uint16_t parent = kMainPage;
  };

  // A form that the table already holds for this handle keeps its page; the others are numbered on
  // from the end of the table. A form's parent is the last form that refers to it, else the first
  // form of all. Nothing when the page numbers would run out.
  static std::optional<FormMap> Build(const FormSetRecord& form_set);

  const std::vector<Row>& rows() const { return rows_; }
  // kMainPage for a form that does not exist.
  uint16_t GetPageOfForm(EFI_FORM_ID form_id) const;

 private:
  std::optional<size_t> FindRow(EFI_FORM_ID form_id) const;
  bool NumberPages(EFI_HII_HANDLE handle);
  void ChooseParents();

  std::vector<Row> rows_;
  std::vector<std::pair<EFI_FORM_ID, size_t>> rows_by_form_id_;
};

}  // namespace parlen
