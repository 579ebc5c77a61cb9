#include "ui/controls/string_control.h"

#include <algorithm>

#include "browser/question.h"
#include "browser/question_access.h"
#include "platform/text.h"

namespace parlen {

EFI_STATUS StringControl::Initialize(const ControlInfo& info) {
  if (const EFI_STATUS status = EditControl::Initialize(info); Failed(status)) return status;
  // The last character of the storage is kept for the terminator.
  buffer().SetCapacity(std::max<size_t>(GetQuestionMaximum(info.opcode), 1) - 1);
  set_masked(attributes().secret);
  return EFI_SUCCESS;
}

void StringControl::LoadValue() { buffer().SetText(TextFromBytes(GetQuestionValue(info()))); }

void StringControl::StoreValue() { CommitQuestionText(info(), buffer().text()); }

EFI_STATUS StringControl::HandleKey(const ActionRecord& action) {
  constexpr char16_t kLastAscii = 0x7F;
  switch (action.Code()) {
    case UiAction::kUp:
    case UiAction::kDown:
    case UiAction::kPageUp:
    case UiAction::kPageDown:
      CommitByEnter();
      return EFI_UNSUPPORTED;
    default:
      return action.key.key.UnicodeChar > kLastAscii ? EFI_UNSUPPORTED : Edit(action);
  }
}

}  // namespace parlen
