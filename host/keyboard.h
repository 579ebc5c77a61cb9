// The keyboard, behind the simple and the extended text input protocols.
#pragma once

#include <deque>
#include <list>
#include <string_view>
#include <vector>

#include "host/events.h"
#include "uefi/console.h"

namespace parlen::host {

struct Key {
  constexpr Key(char16_t character) : character(character) {}  // NOLINT: Press(u'k') reads best.
  constexpr Key(uint16_t scan_code, char16_t character, uint32_t shift_state = 0)
      : scan_code(scan_code), character(character), shift_state(shift_state) {}

  // The same key with EFI_LEFT_SHIFT_PRESSED or the like.
  constexpr Key With(uint32_t modifiers) const {
    return {scan_code, character, shift_state | modifiers};
  }

  uint16_t scan_code = 0;
  char16_t character = 0;
  uint32_t shift_state = 0;
};

namespace keys {
inline constexpr Key kEnter = u'\r';
inline constexpr Key kTab = u'\t';
inline constexpr Key kShiftTab = kTab.With(EFI_LEFT_SHIFT_PRESSED);
inline constexpr Key kBackspace = u'\b';
inline constexpr Key kUp{SCAN_UP, 0};
inline constexpr Key kDown{SCAN_DOWN, 0};
inline constexpr Key kLeft{SCAN_LEFT, 0};
inline constexpr Key kRight{SCAN_RIGHT, 0};
inline constexpr Key kHome{SCAN_HOME, 0};
inline constexpr Key kEnd{SCAN_END, 0};
inline constexpr Key kInsert{SCAN_INSERT, 0};
inline constexpr Key kDelete{SCAN_DELETE, 0};
inline constexpr Key kPageUp{SCAN_PAGE_UP, 0};
inline constexpr Key kPageDown{SCAN_PAGE_DOWN, 0};
inline constexpr Key kEscape{SCAN_ESC, 0};
// F(1) to F(12).
constexpr Key F(int number) { return {static_cast<uint16_t>(SCAN_F1 + number - 1), 0}; }
}  // namespace keys

class Keyboard : public EFI_SIMPLE_TEXT_INPUT_PROTOCOL, public EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL {
 public:
  Keyboard();

  // Puts a key into the buffer now.
  void Press(Key key);
  // Presses the keys one by one as time passes, each after the one before has been read. This is
  // how to feed a modal loop that a test calls directly.
  void Script(const std::vector<Key>& keys);
  void Script(std::u16string_view text);
  // Keys pressed or scripted, and not yet read.
  size_t unread() const { return buffer_.size() + script_.size(); }

 private:
  struct Watcher {
    EFI_KEY_DATA key;
    EFI_KEY_NOTIFY_FUNCTION notify;
  };

  EFI_STATUS OnReset(bool extended);
  EFI_STATUS OnRead(EFI_INPUT_KEY* key);
  EFI_STATUS OnReadEx(EFI_KEY_DATA* key);
  EFI_STATUS OnSetState(const uint8_t* state);
  EFI_STATUS OnRegister(const EFI_KEY_DATA* key, EFI_KEY_NOTIFY_FUNCTION notify, void** handle);
  EFI_STATUS OnUnregister(const void* handle);
  void NotifyWatchers();
  void ContinueScript();

  std::deque<EFI_KEY_DATA> buffer_;
  std::deque<EFI_KEY_DATA> unannounced_;
  std::deque<Key> script_;
  std::list<Watcher> watchers_;
  EFI_EVENT announce_ = nullptr;
  uint8_t toggle_state_ = 0;
};

}  // namespace parlen::host
