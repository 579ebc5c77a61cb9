#include "boot/hot_keys.h"

#include "boot/boot_options.h"
#include "boot/numbered_variables.h"
#include "platform/input.h"
#include "platform/module_state.h"
#include "uefi/console.h"
#include "uefi/services.h"

namespace parlen {
namespace {

struct [[gnu::packed]] KeyOptionHead {
  uint32_t revision : 8;
  uint32_t modifiers : 6;
  uint32_t reserved : 16;
  uint32_t key_count : 2;
  uint32_t option_crc;
  uint16_t option_number;
};
static_assert(sizeof(KeyOptionHead) == 10);

// By bit of KeyOptionHead::modifiers.
constexpr uint32_t kModifierKeys[] = {
    EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED,
    EFI_LEFT_CONTROL_PRESSED | EFI_RIGHT_CONTROL_PRESSED,
    EFI_LEFT_ALT_PRESSED | EFI_RIGHT_ALT_PRESSED,
    EFI_LEFT_LOGO_PRESSED | EFI_RIGHT_LOGO_PRESSED,
    EFI_MENU_KEY_PRESSED,
    EFI_SYS_REQ_PRESSED,
};

struct BootHotKeyTable {
  std::vector<BootHotKeyRecord> records;
};

bool OptionIsUnchanged(const BootHotKeyRecord& key) {
  const auto option =
      ReadVariable(BootOptions().VariableName(key.option_number), EFI_GLOBAL_VARIABLE);
  uint32_t crc = 0;
  if (option) BootServices().CalculateCrc32(option->data.data(), option->data.size(), &crc);
  return crc != 0 && crc == key.option_crc;
}

void AnnounceHotKeySupport() {
  constexpr std::u16string_view kName = u"BootOptionSupport";
  const auto stored = ReadVariable(kName, EFI_GLOBAL_VARIABLE);
  const uint32_t support =
      (stored ? Load<uint32_t>(stored->data).value_or(0) : 0) | EFI_BOOT_OPTION_SUPPORT_KEY;
  WriteVariable(kName, EFI_GLOBAL_VARIABLE, stored ? stored->attributes : kVolatileRuntimeVariable,
                BytesOf(support));
}

}  // namespace

std::optional<BootHotKeyRecord> ParseKeyOption(ByteView bytes) {
  ByteReader in(bytes);
  const auto head = in.Read<KeyOptionHead>();
  if (!head) return std::nullopt;
  BootHotKeyRecord record{.shift_state = EFI_SHIFT_STATE_VALID,
                          .option_number = head->option_number,
                          .option_crc = head->option_crc};
  for (size_t bit = 0; bit < std::size(kModifierKeys); ++bit) {
    if (head->modifiers & (1 << bit)) record.shift_state |= kModifierKeys[bit];
  }
  for (int i = 0; i < head->key_count; ++i) {
    const auto key = in.Read<EFI_INPUT_KEY>();
    if (!key) return std::nullopt;
    record.scan_code |= key->ScanCode;
    record.character |= key->UnicodeChar;
  }
  return record;
}

void LoadBootHotKeys() {
  AnnounceHotKeySupport();
  if (const auto variables = ListVariables()) LoadBootHotKeys(*variables);
}

void LoadBootHotKeys(std::span<const VariableName> variables) {
  std::vector<BootHotKeyRecord> records;
  for (const NumberedVariable& found : FindNumberedVariables(variables, u"Key")) {
    const auto variable = ReadVariable(found.name, EFI_GLOBAL_VARIABLE);
    const auto key = variable ? ParseKeyOption(variable->data) : std::nullopt;
    if (key && OptionIsUnchanged(*key)) records.push_back(*key);
  }
  State<BootHotKeyTable>().records = std::move(records);
}

std::optional<uint16_t> FindBootHotKey(uint16_t scan_code, char16_t character,
                                       uint32_t shift_state) {
  for (const BootHotKeyRecord& key : State<BootHotKeyTable>().records) {
    if (key.scan_code == scan_code && key.character == character &&
        ShiftStateMatches(shift_state, key.shift_state)) {
      return key.option_number;
    }
  }
  return std::nullopt;
}

}  // namespace parlen
