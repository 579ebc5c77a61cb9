#include "ui/action_map.h"

#include "platform/text.h"
#include "uefi/vendor/pointer.h"

namespace parlen {
namespace {

struct KeyActionRow {
  UiAction action;
  char16_t character;
  uint16_t scan_code = SCAN_NULL;
  uint32_t shift_state = 0;
};

constexpr KeyActionRow kKeyActionTable[] = {
    {UiAction::kSelect, u'\r'},
    {UiAction::kNextField, u'\t'},
    {UiAction::kPreviousField, u'\t', SCAN_NULL, EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED},
    {UiAction::kBackspace, u'\b'},
    {UiAction::kDecrease, u'-'},
    {UiAction::kIncrease, u'+'},
    {UiAction::kLeft, 0, SCAN_LEFT},
    {UiAction::kRight, 0, SCAN_RIGHT},
    {UiAction::kUp, 0, SCAN_UP},
    {UiAction::kDown, 0, SCAN_DOWN},
    {UiAction::kEscape, 0, SCAN_ESC},
    {UiAction::kPageUp, 0, SCAN_PAGE_UP},
    {UiAction::kPageDown, 0, SCAN_PAGE_DOWN},
    {UiAction::kKeyK, u'k'},
    {UiAction::kKeyM, u'm'},
    {UiAction::kHome, 0, SCAN_HOME},
    {UiAction::kEnd, 0, SCAN_END},
    {UiAction::kIncrease, u'='},
    {UiAction::kDelete, 0, SCAN_DELETE},
};

}  // namespace

UiAction KeyToAction(KeyCodeData data) {
  for (const KeyActionRow& row : kKeyActionTable) {
    if (row.character == data.key.UnicodeChar && row.scan_code == data.key.ScanCode &&
        ShiftStateMatches(data.state.KeyShiftState, row.shift_state)) {
      return row.action;
    }
  }
  const char16_t character = ToUpperAscii(data.key.UnicodeChar);
  if (character >= u'A' && character <= u'Z') return UiAction::kLetter;
  return IsDigit(character) ? UiAction::kDigit : UiAction::kNone;
}

UiAction MouseEventToAction(const PointerState& pointer) {
  const auto event = static_cast<PointerEvent>(pointer.button_event);
  switch (event) {
    case PointerEvent::kRightClick:
      return UiAction::kEscape;
    case PointerEvent::kLeftClick:
      return UiAction::kPointerPress;
    case PointerEvent::kLeftDoubleClick:
      return UiAction::kSelect;
    case PointerEvent::kLeftDrag:
      return UiAction::kPointerDrag;
    case PointerEvent::kLeftRelease:
      return UiAction::kPointerRelease;
    default:
      break;
  }
  if (pointer.moved) return UiAction::kPointerMoved;
  if (event == PointerEvent::kLeftRepeat) return UiAction::kPointerEvent21;
  if (event == PointerEvent::kRightRelease) return UiAction::kPointerEvent22;
  return UiAction::kNone;  // Event 13 is no Escape, nor 25 a Delete.
}

}  // namespace parlen
