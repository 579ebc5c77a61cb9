#include "tools/support/form_focus.h"

namespace parlen {

FormFocus NextFocus(FormFocus focus, bool attached) {
  const auto to = [](FormElement element, uint8_t field = 0) {
    return FormFocus{.element = element, .field = field};
  };
  switch (focus.element) {
    case FormElement::kIssueButton:
      return to(FormElement::kDescription);
    case FormElement::kDescription:
      return to(FormElement::kSubmit);
    case FormElement::kSubmit:
      return to(FormElement::kCancel);
    case FormElement::kCancel:
      return to(FormElement::kField, 0);
    case FormElement::kField:
      return focus.field + 1 < kFieldCount ? to(FormElement::kField, focus.field + 1)
                                           : to(FormElement::kAttach);
    case FormElement::kAttach:
      return attached ? to(FormElement::kDelete) : to(FormElement::kIssueButton);
    case FormElement::kDelete:
      return to(FormElement::kIssueButton);
  }
  return to(FormElement::kIssueButton);
}

}  // namespace parlen
