// The "System Language" question, as a button at the foot of every page with a list that opens
// upwards.
#pragma once

#include "ui/controls/option_control.h"

namespace parlen {

class LanguageSelector final : public OptionControl {
 public:
  LanguageSelector();

  EFI_STATUS SetFocus(bool focus) override;
  void SetDimensions(Size size) override { SetExactDimensions(size); }
  // Does nothing at the user level while a password is installed.
  void Open() override;
  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

 private:
  void OnOptionListClosed(std::optional<size_t> id) override;
  // The first language: the languages' values say nothing of an order.
  size_t OptionWithoutDefault(std::span<const QuestionOption>) const override { return 0; }
  ListGeometry PlaceList(std::u16string_view title, const ListModel& rows) const;

  Button button_;
};

}  // namespace parlen
