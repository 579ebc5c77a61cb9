#include "ui/dialogs/post_boxes.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <span>
#include <vector>

#include "graphics/console/text_screen.h"
#include "graphics/screen.h"
#include "platform/text.h"
#include "uefi/services.h"
#include "ui/decorations.h"
#include "ui/dialogs/message_box.h"
#include "ui/draw_pass.h"
#include "ui/graphical_ui.h"
#include "ui/modal_loop.h"
#include "ui/ui_host.h"

namespace parlen {
namespace {

constexpr uint32_t kClearScreenOption = 0x1000;
constexpr uint16_t kMaxLabels = 4;
constexpr uint32_t kFullPercent = 100;

std::u16string Copy(const char16_t* text) { return std::u16string(TextOrEmpty(text)); }

PostKey KeyOf(const ActionRecord& action) {
  return action.is_key() ? PostKey{action.key.key, action.key.state.KeyShiftState} : PostKey{};
}

// A box that certain keys end as well.
class KeyedMessageBox final : public MessageBox {
 public:
  KeyedMessageBox(std::u16string title, std::u16string_view text, uint8_t type,
                  std::span<const PostKey> keys)
      : MessageBox(std::move(title), text, MessageBoxType{type}), keys_(keys) {}

  std::optional<PostKey> listed_key() const { return listed_key_; }

  EFI_STATUS HandleAction(ActionRecord& action) override {
    const auto matches = [&](const PostKey& key) { return action.IsKey(key.Key, key.ShiftState); };
    if (std::any_of(keys_.begin(), keys_.end(), matches)) listed_key_ = KeyOf(action);
    const bool any_key_ends = keys_.empty() && type() == MessageBoxType::kNoButtons;
    if (listed_key_ || (any_key_ends && action.is_key())) return EFI_ABORTED;
    return MessageBox::HandleAction(action);
  }

 private:
  std::span<const PostKey> keys_;
  std::optional<PostKey> listed_key_;
};

struct ProgressBox {
  ScopedGraphicalUi ui;
  std::optional<MessageBox> box;
};

// Callers hold addresses of these, and only an address found here is followed.
struct OpenProgressBoxes {
  std::vector<std::unique_ptr<ProgressBox>> boxes;
};

EFI_STATUS CreateProgressBox(const char16_t* title, const char16_t* text, void*& handle) {
  handle = nullptr;
  auto progress = std::make_unique<ProgressBox>();
  if (Failed(progress->ui.status())) return progress->ui.status();
  MessageBox& box = progress->box.emplace(Copy(title), Copy(text), MessageBoxType::kProgress);
  box.SetProgress(kFullPercent, 0);
  if (const EFI_STATUS status = DrawAndCompose(box); Failed(status)) return status;
  handle = State<OpenProgressBoxes>().boxes.emplace_back(std::move(progress)).get();
  return EFI_SUCCESS;
}

EFI_STATUS UpdateProgressBox(MessageBox& box, const char16_t* text, uint64_t percent,
                             PostKey* key) {
  if (text) box.SetText(text);
  box.SetProgress(kFullPercent, static_cast<uint32_t>(std::min<uint64_t>(percent, kFullPercent)));
  if (const EFI_STATUS status = DrawAndCompose(box); Failed(status)) return status;
  Action action;
  if (!Failed(action.GetAction()) && key) *key = KeyOf(action);
  return EFI_SUCCESS;
}

struct CurrentInfoBox {
  Event timer;
  std::unique_ptr<MessageBox> box;
  int nesting_count = 0;  // With the box open.
  // Set by the timer, which may interrupt any edit of the screen's layers and so touches none.
  std::atomic<bool> expired = false;
};

void CloseInfoBox() {
  auto& info = UiState<CurrentInfoBox>();
  info.timer.Close();
  info.expired = false;
  if (!info.box) return;
  info.box.reset();
  // The page may have changed since the box saved the screen.
  if (UiHost* host = CurrentUiHost()) host->RequestRepaint();
}

void InfoBoxTimeout() { UiState<CurrentInfoBox>().expired = true; }

}  // namespace

EFI_STATUS ShowTextMessageBox(const char16_t* title, const char16_t* text, uint8_t type,
                              uint8_t* choice) {
  const auto answer =
      ShowTextMessageBox(TextOrEmpty(title), TextOrEmpty(text), MessageBoxType{type});
  if (choice) *choice = answer ? *answer : kNoChoice;
  return answer.status();
}

EFI_STATUS ShowMessageBoxEx(const char16_t* title, const char16_t* text, const char16_t* legend,
                            uint32_t options, uint8_t type, const EFI_STRING_ID* labels,
                            uint16_t label_count, const PostKey* keys, uint16_t key_count,
                            uint8_t* choice, PostKey* key) {
  if (!SystemTable().ConIn) return EFI_NOT_READY;
  const bool labelled = MessageBoxType{type} == MessageBoxType::kUnlabelledChoice;
  if (!title || !text || (!labels && (labelled || label_count > 0)) || (!keys && key_count > 0)) {
    return EFI_INVALID_PARAMETER;
  }
  if (labelled && label_count > kMaxLabels) return EFI_UNSUPPORTED;

  if (options & kClearScreenOption) {
    ClearScreen(kNormalText);
    ResendScreen();  // A running UI was wiped as well.
  }
  const ScopedGraphicalUi ui;
  if (Failed(ui.status())) return ui.status();
  // A box that any key ends says so in its last line, such as "Press any key to go on".
  std::u16string body = text;
  constexpr uint8_t kKindBits = 0x0F;  // The rest of the type does not count.
  const bool no_buttons = MessageBoxType(type & kKindBits) == MessageBoxType::kNoButtons;
  if (no_buttons && legend && *legend) {
    body += u"\n\n" + Copy(legend);
  }
  KeyedMessageBox box(title, body, type, {keys, key_count});
  if (labelled) box.SetChoiceCount(label_count);
  const EFI_STATUS status = RunModalLoop(box, [&] { return box.result().has_value(); });
  if (key && box.listed_key()) *key = *box.listed_key();
  if (choice && box.result()) *choice = *box.result();
  return status == EFI_ABORTED ? EFI_SUCCESS : status;
}

EFI_STATUS ShowProgressBox(PostProgressOperation operation, const char16_t* title,
                           const char16_t* text, const char16_t* /*legend*/, uint64_t percent,
                           void** box, PostKey* key) {
  auto& boxes = State<OpenProgressBoxes>().boxes;
  const auto open = std::find_if(boxes.begin(), boxes.end(),
                                 [box](const auto& each) { return box && each.get() == *box; });
  switch (operation) {
    case PostProgressOperation::kCreate:
      return box ? CreateProgressBox(title, text, *box) : EFI_INVALID_PARAMETER;
    case PostProgressOperation::kUpdate:
      if (open == boxes.end()) return EFI_UNSUPPORTED;
      return UpdateProgressBox(*(*open)->box, text, percent, key);
    case PostProgressOperation::kClose:
      if (open == boxes.end()) break;
      boxes.erase(open);
      *box = nullptr;
      break;
  }
  return EFI_SUCCESS;
}

EFI_STATUS ShowInfoBox(const char16_t* title, const char16_t* text, uint64_t seconds,
                       EFI_EVENT* event) {
  if (!IsGraphicalUiRunning()) return EFI_NOT_READY;
  CloseInfoBox();
  auto box = std::make_unique<MessageBox>(Copy(title), Copy(text), MessageBoxType::kNoButtons);
  if (const EFI_STATUS status = DrawAndCompose(*box); Failed(status)) return status;

  auto& info = UiState<CurrentInfoBox>();
  if (seconds != 0) {
    constexpr uint64_t kLongest = UINT32_MAX;
    auto timer =
        CreateTimerEvent(TimerRelative, Seconds(std::min(seconds, kLongest)), InfoBoxTimeout);
    if (!timer) return timer.status();
    info.timer = std::move(*timer);
    if (event) *event = info.timer.get();
  }
  info.box = std::move(box);
  info.nesting_count = PopupNestingCount();
  return EFI_SUCCESS;
}

void CloseUntimedInfoBox() {
  if (!UiState<CurrentInfoBox>().timer.get()) CloseInfoBox();
}

void CloseExpiredInfoBox() {
  if (!IsGraphicalUiRunning()) return;
  const auto& info = UiState<CurrentInfoBox>();
  // Closing puts pixels back, so it waits for a draw to finish and for later popups to close.
  if (info.expired && DrawPass::Current() == 0 && PopupNestingCount() <= info.nesting_count) {
    CloseInfoBox();
  }
}

void DrawInfoBox() {
  if (const auto& box = UiState<CurrentInfoBox>().box) box->Draw();
}

}  // namespace parlen
