#include "post/text_boot_menu.h"

#include <algorithm>

#include "boot/flow_state.h"
#include "graphics/console/text_screen.h"
#include "platform/display.h"
#include "platform/hooks.h"
#include "post/boot_menu.h"
#include "uefi/console.h"
#include "uefi/services.h"

namespace parlen {
namespace {

constexpr size_t kBoxLeft = 17;
constexpr size_t kBoxWidth = 35;
constexpr size_t kBoxRight = kBoxLeft + kBoxWidth - 1;
constexpr size_t kTitleBoxTop = 7;
constexpr size_t kListBoxTop = 9;
constexpr size_t kTitleColumn = 30;
constexpr size_t kEntryColumn = 20;
constexpr size_t kFirstEntryRow = kListBoxTop + 1;
constexpr size_t kArrowColumn = kBoxRight - 1;
constexpr size_t kMaxVisibleRows = 8;
constexpr size_t kMaxNameLength = 28;

std::u16string Shortened(const std::u16string& name) {
  constexpr std::u16string_view kDots = u"...";
  if (name.size() <= kMaxNameLength) return name;
  return name.substr(0, kMaxNameLength - kDots.size()).append(kDots);
}

class TextMenu {
 public:
  explicit TextMenu(const std::vector<BootMenuEntry>& entries)
      : entries_(entries), visible_(std::min(entries.size(), kMaxVisibleRows)) {}

  size_t selection() const { return selection_; }

  // The arrows follow the selection and the way in which it last moved, not the window.
  void Up() {
    if (selection_ == 0) return;
    first_ = std::min(first_, --selection_);
    up_arrow_ = selection_ > 0;
    down_arrow_ = selection_ + visible_ < entries_.size();
  }

  void Down() {
    if (selection_ + 1 == entries_.size()) return;
    if (++selection_ == first_ + visible_) ++first_;
    up_arrow_ = selection_ >= visible_;
    down_arrow_ = selection_ + 1 < entries_.size();
  }

  void Draw() const {
    const size_t bottom = kFirstEntryRow + visible_;
    ClearScreenBuffer(kNormalText);
    WriteScreenString(kTitleColumn, kTitleBoxTop + 1, u"BBS MENU", kBrightText);
    DrawTextBox(kTitleBoxTop, kBoxWidth, kListBoxTop - kTitleBoxTop + 1);
    DrawTextBox(kListBoxTop, kBoxWidth, bottom - kListBoxTop + 1);
    PutScreenChar(u'├', kBoxLeft, kListBoxTop);
    PutScreenChar(u'┤', kBoxRight, kListBoxTop);
    for (size_t row = 0; row < visible_; ++row) {
      WriteScreenString(kEntryColumn, kFirstEntryRow + row, Shortened(entries_[first_ + row].name),
                        first_ + row == selection_ ? kBrightText : kNormalText);
    }
    if (entries_.size() > visible_) {
      if (up_arrow_) PutScreenChar(u'▲', kArrowColumn, kFirstEntryRow);
      if (down_arrow_) PutScreenChar(u'▼', kArrowColumn, bottom);
    }
    MarkRowsDirty(kTitleBoxTop, bottom);
    FlushTextScreen();
  }

 private:
  const std::vector<BootMenuEntry>& entries_;
  const size_t visible_;
  size_t selection_ = 0;
  size_t first_ = 0;
  bool up_arrow_ = false;
  bool down_arrow_ = true;
};

// The keys that were typed before the menu opened, such as the hot key that opened it.
void DropWaitingKeys(EFI_SIMPLE_TEXT_INPUT_PROTOCOL& input) {
  EFI_INPUT_KEY key{};
  while (!Failed(input.ReadKeyStroke(&input, &key))) {
  }
}

// Keys typed while the menu drew come in turn. Nothing when keys cannot be waited for.
std::optional<EFI_INPUT_KEY> WaitForKey(EFI_SIMPLE_TEXT_INPUT_PROTOCOL& input) {
  EFI_INPUT_KEY key{};
  do {
    size_t index = 0;
    if (Failed(BootServices().WaitForEvent(1, &input.WaitForKey, &index))) return std::nullopt;
  } while (Failed(input.ReadKeyStroke(&input, &key)));
  return key;
}

}  // namespace

void TextBootMenu() {
  auto* output = SystemTable().ConOut;
  auto* input = SystemTable().ConIn;
  const std::vector<BootMenuEntry> entries = BootMenuEntries();
  if (!output || !input || entries.empty()) return;
  SetTextMode();
  ClearGraphicsScreen();
  ClearScreen(kNormalText);
  AllocScreenBuffers();
  output->SetCursorPosition(output, kEntryColumn, kFirstEntryRow);

  TextMenu menu(entries);
  DropWaitingKeys(*input);
  while (true) {
    menu.Draw();
    const auto key = WaitForKey(*input);
    if (!key) return;
    if (key->ScanCode == SCAN_UP) menu.Up();
    if (key->ScanCode == SCAN_DOWN) menu.Down();
    if (key->ScanCode == SCAN_ESC) {
      Flow().boot_menu_choice = entries.front().boot_now_index;
      return HookBeforeBootOrder();
    }
    if (key->UnicodeChar == u'\r') {
      Flow().boot_menu_choice = entries[menu.selection()].boot_now_index;
      return;
    }
  }
}

}  // namespace parlen
