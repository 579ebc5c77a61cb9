// An ORDERED_LIST question. The row shows the first entry; in its list "+" and "-" move the
// highlighted one, and the order is stored when the list closes, however it does.
#pragma once

#include <vector>

#include "ui/controls/option_control.h"

namespace parlen {

class OrderedListControl final : public OptionControl {
 public:
  bool acts_on_first_click() const override { return false; }
  void Open() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

 private:
  std::u16string ValueText() override;
  EFI_STATUS HandleOptionKey(UiAction code) override;
  void OnOptionListClosed(std::optional<size_t> id) override;

  size_t EntrySize() const;
  // The options in their stored order; those that are not stored come last.
  std::vector<QuestionOption> SortByStoredOrder() const;
  Bytes BytesOfOrder(const std::vector<QuestionOption>& order) const;
  // Writes the order that is shown when the stored one leaves an option out.
  void CompleteStoredOrder(const std::vector<QuestionOption>& order) const;
  void MoveEntry(bool up);

  std::vector<QuestionOption> order_;  // While the list is open. An item's id is its place here.
  size_t last_place_ = 0;              // Where the list was left, for the next time it opens.
};

}  // namespace parlen
