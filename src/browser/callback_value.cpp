#include "browser/callback_value.h"

#include <algorithm>
#include <vector>

#include "platform/hii_strings.h"
#include "platform/module_state.h"
#include "platform/text.h"

namespace parlen {
namespace {

// A package may have been replaced since; only a string that still reads like this is ours.
constexpr std::u16string_view kSpareText = u"(spare)";

struct SpareString {
  EFI_HII_HANDLE package;
  EFI_STRING_ID id;
};

struct SpareCallbackStrings {
  std::vector<SpareString> strings;
};

std::optional<EFI_STRING_ID> LendString(EFI_HII_HANDLE package, std::u16string_view text) {
  std::vector<SpareString>& spares = State<SpareCallbackStrings>().strings;
  const auto spare = std::find_if(spares.begin(), spares.end(),
                                  [&](const SpareString& s) { return s.package == package; });
  if (spare != spares.end()) {
    const EFI_STRING_ID id = spare->id;
    spares.erase(spare);
    if (GetHiiString(package, id) == kSpareText && SetStringAllLanguages(package, id, text)) {
      return id;
    }
  }
  return NewStringAllLanguages(package, text);
}

void TakeBackString(EFI_HII_HANDLE package, EFI_STRING_ID id) {
  if (SetStringAllLanguages(package, id, kSpareText)) {
    State<SpareCallbackStrings>().strings.push_back({package, id});
  }
}

uint8_t GetCallbackType(const Opcode& question) {
  switch (question.code()) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP:
      return question.Read<EFI_IFR_NUMERIC>().Flags & EFI_IFR_NUMERIC_SIZE;
    case EFI_IFR_CHECKBOX_OP:
      return EFI_IFR_TYPE_BOOLEAN;
    case EFI_IFR_DATE_OP:
      return EFI_IFR_TYPE_DATE;
    case EFI_IFR_TIME_OP:
      return EFI_IFR_TYPE_TIME;
    case EFI_IFR_ORDERED_LIST_OP:
      return EFI_IFR_TYPE_BUFFER;
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_STRING_OP:
      return EFI_IFR_TYPE_STRING;
    case EFI_IFR_ACTION_OP:
      return EFI_IFR_TYPE_OTHER;
    case EFI_IFR_REF_OP:
      return EFI_IFR_TYPE_REF;
    default:
      return EFI_IFR_TYPE_UNDEFINED;
  }
}

}  // namespace

CallbackValue::CallbackValue(const ControlInfo& control, ByteView value)
    : package_(control.handle),
      given_(value),
      type_(GetCallbackType(control.opcode)),
      data_(std::max(value.size(), sizeof(EFI_IFR_TYPE_VALUE))) {
  if (control.opcode.Is(EFI_IFR_ACTION_OP)) {
    Store<EFI_STRING_ID>(data_, 0, +control.opcode.Read<EFI_IFR_ACTION>().QuestionConfig);
  } else if (type_ == EFI_IFR_TYPE_STRING) {
    std::u16string text = TextFromBytes(value);
    lent_string_ = LendString(package_, text);
    ZeroAndFreeString(text);
    Store(data_, 0, lent_string_.value_or(0));
  } else {
    CopyBytes(data_, value);
  }
}

CallbackValue::~CallbackValue() {
  if (lent_string_) TakeBackString(package_, *lent_string_);
}

Bytes CallbackValue::Read() const {
  Bytes value(given_.size());
  if (type_ != EFI_IFR_TYPE_STRING) {
    CopyBytes(value, data_);
  } else if (auto text = FindHiiString(package_, *Load<EFI_STRING_ID>(data_))) {
    CopyBytes(value, ElementBytes(*text));
    ZeroAndFreeString(*text);
  } else {
    CopyBytes(value, given_);  // The driver has replaced its strings, and ours went with them.
  }
  return value;
}

}  // namespace parlen
