// Which element of the support-request form the keyboard drives, and the order of Tab.
#pragma once

#include <cstdint>
#include <optional>

namespace parlen {

enum class FormElement : uint8_t {
  kIssueButton,
  kAttach,
  kDelete,
  kSubmit,
  kCancel,
  kDescription,
  kField,  // with the field's index
};

struct FormFocus {
  FormElement element = FormElement::kField;
  uint8_t field = 0;  // Name, Phone, Country, E-Mail, S/N, OS, Subject
  // Entered with the pointer: the caret goes where the click was, and the field keeps its window.
  bool by_pointer = false;

  friend bool operator==(const FormFocus&, const FormFocus&) = default;
};

inline constexpr uint8_t kFieldCount = 7;
inline constexpr uint8_t kSubjectField = 6;

// Issue button, description, Submit, Cancel, the fields, Attach, Delete while a file is attached,
// and round again.
FormFocus NextFocus(FormFocus focus, bool attached);

}  // namespace parlen
