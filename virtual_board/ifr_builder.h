// Builds IFR so that a form reads like the page that it makes:
//
//   constexpr Store kFans{.id = 1, .guid = kFanGuid, .name = "Fans", .size = 3};
//   FormSet(kFanGuid, title, help, {
//       VarStore(kFans),
//       Form(1, title, {
//           OneOf({kMode, mode, mode_help, kFans.At(0)},
//                 {Option(automatic, 0), Option(manual, 1), Default(0)}),
//           SuppressIf(Is(kMode, 0), {
//               Numeric({kSpeed, speed, speed_help, kFans.At(1, 2)}, {500, 3000}, Default(1200)),
//           }),
//       }),
//   });
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "platform/bytes.h"
#include "resources/setup_layout.h"
#include "uefi/hii.h"

namespace parlen::virtual_board::ifr {

// Any number of opcodes. Braces and += put them in a row.
class Ifr {
 public:
  Ifr() = default;
  Ifr(std::initializer_list<Ifr> parts);
  // Taken as they are, even when they are not IFR.
  static Ifr FromBytes(ByteView bytes);

  Ifr& operator+=(const Ifr& more);
  ByteView bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// Any opcode, from the bytes that follow its header; `Scope` adds a body and the END.
Ifr Op(uint8_t code, ByteView fields = {});
Ifr Scope(uint8_t code, ByteView fields, const Ifr& body);

// Expressions.

struct Expression {
  Ifr code;
};

Expression True();
Expression False();
Expression Number(uint64_t value);  // In the smallest type that holds it.
Expression StringOf(EFI_STRING_ID text);
Expression ValueOf(EFI_QUESTION_ID question);
Expression This();
Expression RuleRef(uint8_t rule);
Expression Is(EFI_QUESTION_ID question, uint16_t value);  // EQ_ID_VAL
Expression IsAnyOf(EFI_QUESTION_ID question, std::initializer_list<uint16_t> values);
Expression AreEqual(EFI_QUESTION_ID first, EFI_QUESTION_ID second);
// The operands in order, then the operator: Apply(EFI_IFR_MID_OP, {text, index, length}).
Expression Apply(uint8_t code, std::initializer_list<Expression> operands, ByteView fields = {});

Expression operator!(const Expression& value);
Expression operator&&(const Expression& left, const Expression& right);
Expression operator||(const Expression& left, const Expression& right);
Expression operator==(const Expression& left, const Expression& right);
Expression operator<(const Expression& left, const Expression& right);
Expression operator>(const Expression& left, const Expression& right);

// Storage.

// Where a question keeps its value. The default is no storage at all.
struct Field {
  EFI_VARSTORE_ID store = 0;
  uint16_t offset = 0;  // In a name/value store: the string id of the name.
  uint8_t width = 1;    // Of a number, or of one entry of an ordered list: 1, 2, 4 or 8.
};

struct Store {
  EFI_VARSTORE_ID id = 0;
  EFI_GUID guid{};
  std::string_view name = {};
  uint16_t size = 0;
  uint32_t attributes = 0;  // For EfiVarStore.

  constexpr Field At(size_t offset, size_t width = 1) const {
    return {id, static_cast<uint16_t>(offset), static_cast<uint8_t>(width)};
  }
};

// One of the variables that the driver knows by index.
constexpr Store StoreOf(const setup_layout::Variable& variable) {
  return {static_cast<EFI_VARSTORE_ID>(variable.index + 1), variable.guid, variable.ascii_name,
          variable.size, variable.attributes};
}

Ifr VarStore(const Store& store);     // Reached through config routing.
Ifr EfiVarStore(const Store& store);  // Read and written in NVRAM.
Ifr NameValueStore(const Store& store);

// Form sets and forms.

Ifr FormSet(const EFI_GUID& guid, EFI_STRING_ID title, EFI_STRING_ID help, const Ifr& body,
            const EFI_GUID& class_guid = EFI_HII_PLATFORM_SETUP_FORMSET_GUID);
// The two extension opcodes by which setup tells its own form set; before the first form.
Ifr Class(uint16_t form_set_class, uint16_t subclass);
Ifr Form(EFI_FORM_ID id, EFI_STRING_ID title, const Ifr& body = {});
Ifr FormMap(EFI_FORM_ID id, EFI_STRING_ID title, const Ifr& body,
            const EFI_GUID& method = EFI_HII_STANDARD_FORM_GUID);
Ifr Modal();
Ifr Locked();
// A GUID opcode; it has a scope when it has a body.
Ifr Extension(const EFI_GUID& guid, const Ifr& body = {});

// Conditions.

Ifr SuppressIf(const Expression& condition, const Ifr& body);
Ifr GrayOutIf(const Expression& condition, const Ifr& body);
Ifr DisableIf(const Expression& condition, const Ifr& body);
inline Ifr Hidden(const Ifr& body) { return SuppressIf(True(), body); }
Ifr InconsistentIf(const Expression& condition, EFI_STRING_ID error);
Ifr NoSubmitIf(const Expression& condition, EFI_STRING_ID error);
Ifr Rule(uint8_t id, const Expression& value);

// Statements and questions.

Ifr Subtitle(EFI_STRING_ID text, const Ifr& body = {});
Ifr Text(EFI_STRING_ID prompt, EFI_STRING_ID help = 0, EFI_STRING_ID value = 0);
Ifr ResetButton(EFI_STRING_ID prompt, EFI_STRING_ID help, uint16_t default_store);

inline constexpr uint8_t kInteractive = EFI_IFR_FLAG_CALLBACK;
inline constexpr uint8_t kReadOnly = EFI_IFR_FLAG_READ_ONLY;
inline constexpr uint8_t kResetRequired = EFI_IFR_FLAG_RESET_REQUIRED;

struct Question {
  EFI_QUESTION_ID id = 0;
  EFI_STRING_ID prompt = 0;
  EFI_STRING_ID help = 0;
  Field field = {};
  uint8_t flags = 0;
};

// Of a number's value, or of a text's length.
struct Limits {
  uint64_t minimum = 0;
  uint64_t maximum = 0;
  uint64_t step = 0;
  uint8_t display = EFI_IFR_DISPLAY_UINT_DEC;
};

// Where a link leads. The opcode is as short as the given parts allow.
struct Target {
  EFI_FORM_ID form = 0;
  EFI_QUESTION_ID question = 0;
  EFI_GUID form_set{};
  EFI_STRING_ID device_path = 0;
};

Ifr OneOf(const Question& question, const Ifr& body);
// `flags` are EFI_IFR_CHECKBOX_DEFAULT and ..._MFG; Default(0) in the body says "off".
Ifr Checkbox(const Question& question, const Ifr& body = {}, uint8_t flags = 0);
Ifr Numeric(const Question& question, const Limits& limits, const Ifr& body = {});
Ifr String(const Question& question, const Limits& length, const Ifr& body = {});
Ifr Password(const Question& question, const Limits& length, const Ifr& body = {});
Ifr OrderedList(const Question& question, uint8_t max_containers, const Ifr& body);
Ifr Date(const Question& question, const Ifr& body = {}, uint8_t flags = 0);
Ifr Time(const Question& question, const Ifr& body = {}, uint8_t flags = 0);
Ifr Action(const Question& question, EFI_STRING_ID config = 0, const Ifr& body = {});
Ifr Ref(const Question& question, const Target& target, const Ifr& body = {});

// The parts of a question. Options and number defaults take the type of the question around them.

Ifr Option(EFI_STRING_ID text, uint64_t value, uint8_t flags = 0);
// Both the standard and the manufacturing default.
Ifr Default(uint64_t value);
Ifr DefaultOf(uint16_t default_store, uint64_t value);
Ifr DefaultOf(uint16_t default_store, uint8_t type, ByteView value);
Ifr DefaultText(EFI_STRING_ID text);
Ifr DefaultExpression(const Expression& value,
                      uint16_t default_store = EFI_HII_DEFAULT_CLASS_STANDARD);
Ifr Refresh(uint8_t seconds);
Ifr RefreshId(const EFI_GUID& group);
Ifr Read(const Expression& value);
Ifr Write(const Expression& value);

// Packages.

Bytes FormPackage(const Ifr& form_set);
// `packages` are whole packages in a row; the end package is added.
Bytes PackageList(const EFI_GUID& guid, ByteView packages);

// Calls `visit` with each opcode's header and bytes, in order.
template <typename Visit>
void ForEachOpcode(const Ifr& code, Visit visit) {
  ByteReader in(code.bytes());
  while (const auto header = Load<EFI_IFR_OP_HEADER>(in.Rest())) {
    const auto bytes = in.Take(header->Length);
    if (!bytes || bytes->empty()) return;
    visit(*header, *bytes);
  }
}

}  // namespace parlen::virtual_board::ifr
