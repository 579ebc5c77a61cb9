// The records of the setup tables: one for each control, page, variable and form set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "browser/opcode.h"
#include "platform/bytes.h"
#include "platform/variable_index.h"
#include "uefi/hii.h"

namespace parlen {

// The numbers are those of the setup-data block.
enum class ControlKind : uint16_t {
  kPlaceholder = 0,  // A MODAL_TAG or LOCKED statement: no control.
  kRef = 1,
  kLabel = 2,
  kText = 3,
  kDate = 4,
  kTime = 5,
  kOneOf = 6,
  kSubtitle = 8,
  kInconsistentIf = 9,
  kCheckbox = 10,
  kNumeric = 11,
  kPassword = 13,
  kPageTabs = 14,
  kOrderedList = 15,
  kString = 19,
  kNoSubmitIf = 22,
  kAction = 27,
  kResetButton = 28,
  kRule = 29,
  kCustomCheckbox = 31,
};

// What the user level may do with a control. Anything but kNone replaces its conditions.
enum class ControlAccess : uint8_t { kNone, kUnrestricted, kReadOnlyForUser, kHiddenFromUser };

inline constexpr uint16_t kMainPage = 0;  // As a parent it means "none".
inline constexpr uint16_t kNoPage = 0xFFFF;

// What a control object needs to know. A copy stays usable whatever happens to the tables.
struct ControlInfo {
  EFI_HII_HANDLE handle = nullptr;
  ControlKind kind = ControlKind::kPlaceholder;
  // Null for the two checks. Their condition is `check`.
  Opcode opcode;
  // The outermost condition around the control, or null. `GetEnclosingConditions` gives them all.
  // For a rule: the first opcode of its expression.
  Opcode condition;
  // The INCONSISTENT_IF or NO_SUBMIT_IF of a check; its Parent() is usually the checked question.
  Opcode check;

  VariableIndex variable = 0;
  uint16_t question_id = 0;  // The default store of a reset button; the id of a rule.
  uint16_t page = kMainPage;
  uint16_t destination_page = kNoPage;
  uint16_t destination_question = 0;
  EFI_STRING_ID prompt = 0;
  EFI_STRING_ID help = 0;
  EFI_STRING_ID device_path = 0;
  uint16_t default_width = 0;  // 0 when the question declares no default.

  ControlAccess access = ControlAccess::kNone;
  uint8_t refresh_ticks = 0;  // 0: never refreshed.
  bool active = true;         // Only an active record becomes a control object.
  bool reset_required = false;
  bool read_only = false;
  bool interactive = false;
  bool has_default_expression = false;
  bool has_refresh_id = false;
  bool has_storage_expressions = false;  // READ, WRITE or MAP, on a page that honours them.
};

struct StoreDefault {
  uint16_t store_id = 0;
  Bytes value;
};

// Every default value is `default_width` bytes long.
struct ControlRecord : ControlInfo {
  Bytes standard_default;
  Bytes manufacturing_default;
  std::vector<StoreDefault> store_defaults;
};

// A page without its controls: what a page object copies.
struct PageInfo {
  // It may have a tab, and be the first page.
  bool IsTopLevel() const {
    return handle && number != kMainPage && parent == kMainPage && !hidden;
  }

  EFI_HII_HANDLE handle = nullptr;  // Null when the form set is absent or was removed.
  uint16_t page_id = 0;             // Index into `SetupTables::page_ids`.
  uint16_t form_id = 0;
  EFI_STRING_ID title = 0;
  uint16_t number = 0;  // Its own index.
  uint16_t parent = kMainPage;

  bool hidden = false;       // Root page of a parsed form set: no tab, never the first page.
  bool escape_only = false;  // Of the keys that the page leaves, only Esc reaches the hot keys.
  bool modal = false;
  bool dynamic = false;       // Listed among the other drivers' form sets.
  bool standard_map = false;  // Its questions' READ and WRITE expressions are honoured.
};

struct PageRecord : PageInfo {
  std::vector<ControlRecord> controls;
};

struct PageIdRecord {
  EFI_GUID form_set{};
  uint16_t form_set_class = 0;
  uint16_t subclass = 0;

  bool operator==(const PageIdRecord&) const = default;
};

// Offset and width count bits.
struct BitField {
  VariableIndex variable = 0;
  uint16_t offset = 0;
  uint8_t width = 0;
};

struct VariableRecord {
  EFI_GUID guid{};
  std::u16string name;
  uint32_t attributes = 0;
  uint16_t size = 0;
  EFI_HII_HANDLE handle = nullptr;  // Of the form set that declared it.
  uint32_t varstore_id = 0;
  uint16_t varstore_info = 0;  // Of the last question on it; EFI and name/value stores only.

  bool read_only = false;
  bool cache_only = false;
  bool efi_varstore = false;
  bool name_value = false;
  // The variable is one question's value, and that question names it: in a name/value store, and
  // in an EFI store that is declared without a name.
  bool named_by_question = false;
  // Holds, at offset 0, the value of one question that has no usable storage. Also `cache_only`.
  bool private_to_question = false;
  // A private variable that only shows these bits of another.
  std::optional<BitField> shown_bits;
};

enum class SpecialKind : uint32_t {
  kNone = 0,
  kBootOption = 1,
  kExitAction = 2,
  kFormCallback = 3,  // As a list: the form sets named by the form-set list variable.
  kLanguage = 5,
  kLegacyGroup = 7,
  kHddSecurity = 8,
  kPlainItem = 9,
  kDynamicPage = 14,
  kPlainLink = 15,
  kHealthDriver = 16,
  kHealthController = 17,
  kDriverOption = 18,
};

// A control whose condition tests a variable with this GUID is a special item or a list template.
// The record's address is handed to form drivers, so it has a layout.
struct SpecialItem {
  static constexpr uint32_t kActByKind = 0x1;
  static constexpr uint32_t kBootFirmwareFile = 0x2;
  static constexpr uint32_t kBootPaths = 0x4;
  static constexpr uint32_t kNotifyBeforeExpanding = 0x8;

  EFI_GUID guid;
  char16_t paths[40];  // Separated by '|'; always terminated.
  uint32_t flags;
  SpecialKind kind;
};
static_assert(sizeof(SpecialItem) == 104);

struct FormSetRecord {
  EFI_HII_HANDLE handle = nullptr;
  Opcode form_set;            // The FORM_SET opcode that opens the form package.
  size_t package_length = 0;  // With the package's header.
  PageIdRecord id;
  bool parsed = false;
};

}  // namespace parlen
