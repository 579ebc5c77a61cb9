#include "virtual_board/ifr_builder.h"

#include <bit>
#include <cstddef>

namespace parlen::virtual_board::ifr {
namespace {

constexpr EFI_GUID kClassExtensionGuid = Guid("5C1B7E52-0A39-4D86-B1F4-83D27A6C90E5");
constexpr uint8_t kClassExtension = 3;
constexpr uint8_t kSubclassExtension = 4;
constexpr size_t kMaxOpcodeLength = 0x7F;
// Marks a 64-bit option or default that the question around it has yet to give its own type.
constexpr uint8_t kTypeOfQuestion = 0xFF;

void Put(Bytes& to, ByteView bytes) { Append(to, bytes); }
void Put(Bytes& to, const Bytes& bytes) { Append(to, bytes); }
void Put(Bytes& to, std::string_view name) {
  Append(to, ElementBytes(name));
  to.push_back(0);
}
template <Plain T>
void Put(Bytes& to, const T& value) {
  Append(to, BytesOf(value));
}

template <typename... Parts>
Bytes Fields(const Parts&... parts) {
  Bytes fields;
  (Put(fields, parts), ...);
  return fields;
}

Bytes Cut(uint64_t value, size_t width) { return Fields(Slice(BytesOf(value), 0, width)); }

uint8_t NumberType(size_t width) { return static_cast<uint8_t>(std::countr_zero(width)); }

Ifr Opcode(uint8_t code, ByteView fields, bool scope) {
  fields = Slice(fields, 0, kMaxOpcodeLength - sizeof(EFI_IFR_OP_HEADER));
  EFI_IFR_OP_HEADER header{code, 0, scope};
  header.Length = (sizeof(header) + fields.size()) & kMaxOpcodeLength;
  return Ifr::FromBytes(Fields(header, fields));
}

Ifr OptionalScope(uint8_t code, ByteView fields, const Ifr& body) {
  return body.bytes().empty() ? Op(code, fields) : Scope(code, fields, body);
}

// In both an option and a default the type is the last byte before the value.
Ifr WithValueType(const Ifr& body, uint8_t type, size_t width) {
  Ifr typed;
  ForEachOpcode(body, [&](EFI_IFR_OP_HEADER header, ByteView bytes) {
    const size_t value_at = header.OpCode == EFI_IFR_ONE_OF_OPTION_OP
                                ? sizeof(EFI_IFR_ONE_OF_OPTION)
                            : header.OpCode == EFI_IFR_DEFAULT_OP ? sizeof(EFI_IFR_DEFAULT)
                                                                  : 0;
    if (value_at == 0 || Load<uint8_t>(bytes, value_at - 1) != kTypeOfQuestion) {
      typed += Ifr::FromBytes(bytes);
      return;
    }
    const ByteView head = bytes.first(value_at - 1).subspan(sizeof(header));
    typed += Op(header.OpCode, Fields(head, type, Slice(bytes, value_at, width)));
  });
  return typed;
}

Ifr QuestionOp(uint8_t code, const Question& question, ByteView own_fields, const Ifr& body) {
  constexpr uint16_t kNoOffset = 0xFFFF;
  const Field& field = question.field;
  const EFI_IFR_QUESTION_HEADER header{{question.prompt, question.help},
                                       question.id,
                                       field.store,
                                       field.store != 0 ? field.offset : kNoOffset,
                                       question.flags};
  const uint8_t type = code == EFI_IFR_CHECKBOX_OP ? EFI_IFR_TYPE_BOOLEAN : NumberType(field.width);
  return OptionalScope(code, Fields(header, own_fields), WithValueType(body, type, field.width));
}

Ifr NumberQuestion(uint8_t code, const Question& question, const Limits& limits, const Ifr& body) {
  const size_t width = question.field.width;
  const uint8_t flags = NumberType(width) | limits.display;
  return QuestionOp(code, question,
                    Fields(flags, Cut(limits.minimum, width), Cut(limits.maximum, width),
                           Cut(limits.step, width)),
                    body);
}

}  // namespace

Ifr::Ifr(std::initializer_list<Ifr> parts) {
  for (const Ifr& part : parts) *this += part;
}

Ifr Ifr::FromBytes(ByteView bytes) {
  Ifr code;
  Append(code.bytes_, bytes);
  return code;
}

Ifr& Ifr::operator+=(const Ifr& more) {
  Append(bytes_, more.bytes_);
  return *this;
}

Ifr Op(uint8_t code, ByteView fields) { return Opcode(code, fields, false); }

Ifr Scope(uint8_t code, ByteView fields, const Ifr& body) {
  Ifr scope = Opcode(code, fields, true);
  scope += body;
  scope += Op(EFI_IFR_END_OP);
  return scope;
}

Expression Apply(uint8_t code, std::initializer_list<Expression> operands, ByteView fields) {
  Expression result;
  for (const Expression& operand : operands) result.code += operand.code;
  result.code += Op(code, fields);
  return result;
}

Expression True() { return {Op(EFI_IFR_TRUE_OP)}; }
Expression False() { return {Op(EFI_IFR_FALSE_OP)}; }
Expression This() { return {Op(EFI_IFR_THIS_OP)}; }
Expression StringOf(EFI_STRING_ID text) { return {Op(EFI_IFR_STRING_REF1_OP, BytesOf(text))}; }
Expression RuleRef(uint8_t rule) { return {Op(EFI_IFR_RULE_REF_OP, BytesOf(rule))}; }

Expression Number(uint64_t value) {
  const size_t width = std::bit_ceil((static_cast<size_t>(std::bit_width(value)) + 7) / 8);
  return {Op(EFI_IFR_UINT8_OP + NumberType(width), Cut(value, width))};
}

Expression ValueOf(EFI_QUESTION_ID question) {
  return {Op(EFI_IFR_QUESTION_REF1_OP, BytesOf(question))};
}

Expression Is(EFI_QUESTION_ID question, uint16_t value) {
  return {Op(EFI_IFR_EQ_ID_VAL_OP, Fields(question, value))};
}

Expression IsAnyOf(EFI_QUESTION_ID question, std::initializer_list<uint16_t> values) {
  const auto count = static_cast<uint16_t>(values.size());
  return {Op(EFI_IFR_EQ_ID_VAL_LIST_OP, Fields(question, count, ElementBytes(std::span(values))))};
}

Expression AreEqual(EFI_QUESTION_ID first, EFI_QUESTION_ID second) {
  return {Op(EFI_IFR_EQ_ID_ID_OP, Fields(first, second))};
}

Expression operator!(const Expression& value) { return Apply(EFI_IFR_NOT_OP, {value}); }
Expression operator&&(const Expression& left, const Expression& right) {
  return Apply(EFI_IFR_AND_OP, {left, right});
}
Expression operator||(const Expression& left, const Expression& right) {
  return Apply(EFI_IFR_OR_OP, {left, right});
}
Expression operator==(const Expression& left, const Expression& right) {
  return Apply(EFI_IFR_EQUAL_OP, {left, right});
}
Expression operator<(const Expression& left, const Expression& right) {
  return Apply(EFI_IFR_LESS_THAN_OP, {left, right});
}
Expression operator>(const Expression& left, const Expression& right) {
  return Apply(EFI_IFR_GREATER_THAN_OP, {left, right});
}

Ifr VarStore(const Store& store) {
  return Op(EFI_IFR_VARSTORE_OP, Fields(store.guid, store.id, store.size, store.name));
}

Ifr EfiVarStore(const Store& store) {
  return Op(EFI_IFR_VARSTORE_EFI_OP,
            Fields(store.id, store.guid, store.attributes, store.size, store.name));
}

Ifr NameValueStore(const Store& store) {
  return Op(EFI_IFR_VARSTORE_NAME_VALUE_OP, Fields(store.id, store.guid));
}

Ifr FormSet(const EFI_GUID& guid, EFI_STRING_ID title, EFI_STRING_ID help, const Ifr& body,
            const EFI_GUID& class_guid) {
  constexpr uint8_t kClassGuidCount = 1;
  const auto default_store = [](uint16_t id) {
    return Op(EFI_IFR_DEFAULTSTORE_OP, Fields(EFI_STRING_ID{0}, id));
  };
  return Scope(EFI_IFR_FORM_SET_OP, Fields(guid, title, help, kClassGuidCount, class_guid),
               {default_store(EFI_HII_DEFAULT_CLASS_STANDARD),
                default_store(EFI_HII_DEFAULT_CLASS_MANUFACTURING), body});
}

Ifr Class(uint16_t form_set_class, uint16_t subclass) {
  return {Op(EFI_IFR_GUID_OP, Fields(kClassExtensionGuid, kClassExtension, form_set_class)),
          Op(EFI_IFR_GUID_OP, Fields(kClassExtensionGuid, kSubclassExtension, subclass))};
}

Ifr Form(EFI_FORM_ID id, EFI_STRING_ID title, const Ifr& body) {
  return Scope(EFI_IFR_FORM_OP, Fields(id, title), body);
}

Ifr FormMap(EFI_FORM_ID id, EFI_STRING_ID title, const Ifr& body, const EFI_GUID& method) {
  return Scope(EFI_IFR_FORM_MAP_OP, Fields(id, title, method), body);
}

Ifr Modal() { return Op(EFI_IFR_MODAL_TAG_OP); }
Ifr Locked() { return Op(EFI_IFR_LOCKED_OP); }

Ifr Extension(const EFI_GUID& guid, const Ifr& body) {
  return OptionalScope(EFI_IFR_GUID_OP, BytesOf(guid), body);
}

Ifr SuppressIf(const Expression& condition, const Ifr& body) {
  return Scope(EFI_IFR_SUPPRESS_IF_OP, {}, {condition.code, body});
}

Ifr GrayOutIf(const Expression& condition, const Ifr& body) {
  return Scope(EFI_IFR_GRAY_OUT_IF_OP, {}, {condition.code, body});
}

Ifr DisableIf(const Expression& condition, const Ifr& body) {
  return Scope(EFI_IFR_DISABLE_IF_OP, {}, {condition.code, body});
}

Ifr InconsistentIf(const Expression& condition, EFI_STRING_ID error) {
  return Scope(EFI_IFR_INCONSISTENT_IF_OP, BytesOf(error), condition.code);
}

Ifr NoSubmitIf(const Expression& condition, EFI_STRING_ID error) {
  return Scope(EFI_IFR_NO_SUBMIT_IF_OP, BytesOf(error), condition.code);
}

Ifr Rule(uint8_t id, const Expression& value) {
  return Scope(EFI_IFR_RULE_OP, BytesOf(id), value.code);
}

Ifr Subtitle(EFI_STRING_ID text, const Ifr& body) {
  return OptionalScope(EFI_IFR_SUBTITLE_OP, Fields(text, EFI_STRING_ID{0}, uint8_t{0}), body);
}

Ifr Text(EFI_STRING_ID prompt, EFI_STRING_ID help, EFI_STRING_ID value) {
  return Op(EFI_IFR_TEXT_OP, Fields(prompt, help, value));
}

Ifr ResetButton(EFI_STRING_ID prompt, EFI_STRING_ID help, uint16_t default_store) {
  return Op(EFI_IFR_RESET_BUTTON_OP, Fields(prompt, help, default_store));
}

Ifr OneOf(const Question& question, const Ifr& body) {
  return NumberQuestion(EFI_IFR_ONE_OF_OP, question, {.maximum = UINT64_MAX}, body);
}

Ifr Numeric(const Question& question, const Limits& limits, const Ifr& body) {
  return NumberQuestion(EFI_IFR_NUMERIC_OP, question, limits, body);
}

Ifr Checkbox(const Question& question, const Ifr& body, uint8_t flags) {
  return QuestionOp(EFI_IFR_CHECKBOX_OP, question, BytesOf(flags), body);
}

Ifr String(const Question& question, const Limits& length, const Ifr& body) {
  return QuestionOp(EFI_IFR_STRING_OP, question,
                    Fields(Cut(length.minimum, 1), Cut(length.maximum, 1), uint8_t{0}), body);
}

Ifr Password(const Question& question, const Limits& length, const Ifr& body) {
  return QuestionOp(EFI_IFR_PASSWORD_OP, question,
                    Fields(Cut(length.minimum, 2), Cut(length.maximum, 2)), body);
}

Ifr OrderedList(const Question& question, uint8_t max_containers, const Ifr& body) {
  return QuestionOp(EFI_IFR_ORDERED_LIST_OP, question, Fields(max_containers, uint8_t{0}), body);
}

Ifr Date(const Question& question, const Ifr& body, uint8_t flags) {
  return QuestionOp(EFI_IFR_DATE_OP, question, BytesOf(flags), body);
}

Ifr Time(const Question& question, const Ifr& body, uint8_t flags) {
  return QuestionOp(EFI_IFR_TIME_OP, question, BytesOf(flags), body);
}

Ifr Action(const Question& question, EFI_STRING_ID config, const Ifr& body) {
  return QuestionOp(EFI_IFR_ACTION_OP, question, BytesOf(config), body);
}

Ifr Ref(const Question& question, const Target& target, const Ifr& body) {
  const bool has_path = target.device_path != 0;
  const bool has_form_set = has_path || target.form_set != EFI_GUID{};
  Bytes fields = Fields(target.form);
  if (has_form_set || target.question != 0) Put(fields, target.question);
  if (has_form_set) Put(fields, target.form_set);
  if (has_path) Put(fields, target.device_path);
  return QuestionOp(EFI_IFR_REF_OP, question, fields, body);
}

Ifr Option(EFI_STRING_ID text, uint64_t value, uint8_t flags) {
  return Op(EFI_IFR_ONE_OF_OPTION_OP, Fields(text, flags, kTypeOfQuestion, value));
}

Ifr Default(uint64_t value) {
  return {DefaultOf(EFI_HII_DEFAULT_CLASS_STANDARD, value),
          DefaultOf(EFI_HII_DEFAULT_CLASS_MANUFACTURING, value)};
}

Ifr DefaultOf(uint16_t default_store, uint64_t value) {
  return DefaultOf(default_store, kTypeOfQuestion, BytesOf(value));
}

Ifr DefaultOf(uint16_t default_store, uint8_t type, ByteView value) {
  return Op(EFI_IFR_DEFAULT_OP, Fields(default_store, type, value));
}

Ifr DefaultText(EFI_STRING_ID text) {
  return DefaultOf(EFI_HII_DEFAULT_CLASS_STANDARD, EFI_IFR_TYPE_STRING, BytesOf(text));
}

Ifr DefaultExpression(const Expression& value, uint16_t default_store) {
  return Scope(EFI_IFR_DEFAULT_OP, Fields(default_store, EFI_IFR_TYPE_OTHER),
               Scope(EFI_IFR_VALUE_OP, {}, value.code));
}

Ifr Refresh(uint8_t seconds) { return Op(EFI_IFR_REFRESH_OP, BytesOf(seconds)); }
Ifr RefreshId(const EFI_GUID& group) { return Op(EFI_IFR_REFRESH_ID_OP, BytesOf(group)); }
Ifr Read(const Expression& value) { return Scope(EFI_IFR_READ_OP, {}, value.code); }
Ifr Write(const Expression& value) { return Scope(EFI_IFR_WRITE_OP, {}, value.code); }

Bytes FormPackage(const Ifr& form_set) {
  EFI_HII_PACKAGE_HEADER header{0, EFI_HII_PACKAGE_FORMS};
  header.Length = static_cast<uint32_t>(sizeof(header) + form_set.bytes().size());
  return Fields(header, form_set.bytes());
}

Bytes PackageList(const EFI_GUID& guid, ByteView packages) {
  constexpr EFI_HII_PACKAGE_HEADER kEnd{sizeof(kEnd), EFI_HII_PACKAGE_END};
  const size_t size = sizeof(EFI_HII_PACKAGE_LIST_HEADER) + packages.size() + sizeof(kEnd);
  return Fields(EFI_HII_PACKAGE_LIST_HEADER{guid, static_cast<uint32_t>(size)}, packages, kEnd);
}

}  // namespace parlen::virtual_board::ifr
