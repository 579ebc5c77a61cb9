#include "browser/form_callbacks.h"

#include <algorithm>
#include <vector>

#include "boot/access.h"
#include "browser/browser_view.h"
#include "browser/callback_value.h"
#include "browser/driver_call.h"
#include "browser/form_sets.h"
#include "browser/question.h"
#include "browser/question_access.h"
#include "browser/setup_actions.h"
#include "browser/setup_session.h"
#include "browser/setup_tables.h"
#include "browser/variable_cache.h"
#include "platform/hii_strings.h"
#include "platform/text.h"

namespace parlen {
namespace {

struct Answer {
  EFI_STATUS status = EFI_UNSUPPORTED;
  EFI_BROWSER_ACTION_REQUEST request = EFI_BROWSER_ACTION_REQUEST_NONE;
  bool discarded = false;

  // Many drivers answer so to every action that they have no use for.
  bool Accepts() const { return !Failed(status) || status == EFI_UNSUPPORTED; }
};

Answer CallDriver(CallbackContext context, EFI_QUESTION_ID question, EFI_BROWSER_ACTION action,
                  uint8_t type, void* value) {
  Answer answer;
  if (EFI_HII_CONFIG_ACCESS_PROTOCOL* access = FindConfigAccess(context.handle)) {
    const DriverCall call(context);
    answer.status = access->Callback(access, action, question, type,
                                     static_cast<EFI_IFR_TYPE_VALUE*>(value), &answer.request);
  }
  if (action == EFI_BROWSER_ACTION_CHANGING || action == EFI_BROWSER_ACTION_CHANGED) {
    View().AfterDriverCall();
  }
  FinishPageUpdates();
  return answer;
}

Answer Ask(const ControlInfo& control, EFI_BROWSER_ACTION action, uint8_t type, void* value) {
  Answer answer =
      CallDriver({control.handle, control.variable}, control.question_id, action, type, value);
  if (!Failed(answer.status))
    answer.discarded = HandleActionRequest(answer.request, control.handle);
  return answer;
}

// Bytes that may be a typed password.
class Secret {
 public:
  explicit Secret(Bytes bytes) : bytes_(std::move(bytes)) {}
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  ~Secret() { WipeBytes(bytes_); }

  MutableByteView bytes() { return bytes_; }

 private:
  Bytes bytes_;
};

bool IsEncodedPassword(const ControlInfo& control) {
  return control.opcode.Is(EFI_IFR_PASSWORD_OP) && NeedsPasswordEncoding(control);
}

EFI_STATUS StoreValue(const ControlInfo& control, ByteView value) {
  if (value.empty()) return EFI_SUCCESS;
  const size_t offset = GetQuestionOffset(control);
  if (!IsEncodedPassword(control)) return SetVariableRegion(control.variable, offset, value);
  if (control.variable == variable_index::kHddSecurity) return EFI_SUCCESS;  // The drive keeps it.

  std::u16string text = TextFromBytes(value);
  const Bytes encoded = CopyAndEncodePassword(text, value.size());
  ZeroAndFreeString(text);
  return SetVariableRegion(control.variable, offset, encoded);
}

// CHANGING while the working copy still has the old value, then the store, then CHANGED. Without
// `is_edit` the working copy has `proposed` already, and only the driver can make a difference.
EFI_STATUS RunChange(const ControlInfo& control, ByteView proposed, bool is_edit) {
  CallbackValue value(control, proposed);
  if (!value.valid()) return EFI_OUT_OF_RESOURCES;
  const Answer answer = Ask(control, EFI_BROWSER_ACTION_CHANGING, value.type(), value.data());
  if (!answer.Accepts() || control.opcode.Is(EFI_IFR_REF_OP)) return answer.status;

  Secret previous(GetQuestionValue(control));
  Secret returned(value.Read());
  const ByteView agreed = Failed(answer.status) ? proposed : returned.bytes();
  if (!answer.discarded && (is_edit || !SameBytes(agreed, proposed))) {
    if (const EFI_STATUS status = StoreValue(control, agreed); Failed(status)) return status;
    // Before CHANGED, from which the driver may ask for a save.
    if (is_edit && control.reset_required) Session().reset_on_setup_exit = true;
  }
  const Answer told = Ask(control, EFI_BROWSER_ACTION_CHANGED, value.type(), value.data());
  // Many drivers check a text only now. Left in the working copy, it would spoil the next save.
  if (told.Accepts() || !control.opcode.Is(EFI_IFR_STRING_OP)) return EFI_SUCCESS;
  StoreValue(control, previous.bytes());
  return told.status;
}

// RETRIEVE, the default actions and FORM_CLOSE.
EFI_STATUS RunEnquiry(const ControlInfo& control, EFI_BROWSER_ACTION action, ByteView present) {
  CallbackValue value(control, present);
  if (!value.valid()) return EFI_OUT_OF_RESOURCES;
  Secret given(value.Read());
  const Answer answer = Ask(control, action, value.type(), value.data());
  if (Failed(answer.status) || answer.discarded || action == EFI_BROWSER_ACTION_FORM_CLOSE) {
    return answer.status;
  }
  Secret returned(value.Read());
  if (!SameBytes(returned.bytes(), given.bytes())) StoreValue(control, returned.bytes());
  return answer.status;
}

}  // namespace

EFI_STATUS CallConfigAccessCallback(const ControlInfo& control, EFI_BROWSER_ACTION action,
                                    uint8_t type, void* value) {
  return Ask(control, action, type, value).status;
}

EFI_STATUS RunQuestionCallback(const ControlInfo& question, EFI_BROWSER_ACTION action) {
  if (question.handle == OwnPackage()) return EFI_SUCCESS;
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): a callback may free the original.
  const ControlInfo control = question;
  Secret present(GetQuestionValue(control));
  // An encoded password is no text, and nobody's business.
  if (IsEncodedPassword(control)) WipeBytes(present.bytes());

  switch (action) {
    case EFI_BROWSER_ACTION_FORM_OPEN: {
      EFI_IFR_TYPE_VALUE nothing{};
      return Ask(control, action, EFI_IFR_TYPE_UNDEFINED, &nothing).status;
    }
    case EFI_BROWSER_ACTION_CHANGED:
      return RunChange(control, present.bytes(), /*is_edit=*/false);
    case EFI_BROWSER_ACTION_RETRIEVE:
    case EFI_BROWSER_ACTION_FORM_CLOSE:
    case EFI_BROWSER_ACTION_DEFAULT_STANDARD:
    case EFI_BROWSER_ACTION_DEFAULT_MANUFACTURING:
      return RunEnquiry(control, action, present.bytes());
    default:
      return EFI_UNSUPPORTED;
  }
}

EFI_STATUS CommitQuestionValue(const ControlInfo& question, ByteView value) {
  if (question.read_only) return EFI_WRITE_PROTECTED;
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): a callback may free the original.
  const ControlInfo control = question;
  // Padding would add entries to a boot order.
  const bool whole_order =
      control.opcode.Is(EFI_IFR_ORDERED_LIST_OP) && IsOrderVariable(control.variable);
  Secret proposed(Bytes(whole_order ? value.size() : GetValueWidth(control.opcode)));
  CopyBytes(proposed.bytes(), value);
  if (control.interactive) return RunChange(control, proposed.bytes(), /*is_edit=*/true);

  const EFI_STATUS status = StoreValue(control, proposed.bytes());
  if (!Failed(status) && control.reset_required) Session().reset_on_setup_exit = true;
  return status;
}

void ForEachQuestion(const std::function<void(const ControlInfo&)>& visit) {
  for (size_t page = 0; page < Tables().pages.size(); ++page) {
    // When a visit rebuilds the page, the walk starts again and passes over what it has done.
    std::vector<uint16_t> done;
    std::vector<uint16_t> done_before_rebuild;
    for (size_t index = 0; const ControlRecord* record = GetPageControl(page, index);) {
      const ControlInfo control = *record;
      ++index;
      if (!IsQuestion(control.opcode) ||
          std::binary_search(done_before_rebuild.begin(), done_before_rebuild.end(),
                             control.question_id)) {
        continue;
      }
      visit(control);
      done.push_back(control.question_id);
      record = GetPageControl(page, index - 1);
      if (record && record->opcode == control.opcode) continue;
      std::sort(done.begin(), done.end());
      done_before_rebuild = done;
      index = 0;
    }
  }
}

void RunControlCallbacks(EFI_BROWSER_ACTION action) {
  ForEachQuestion([action](const ControlInfo& control) {
    if (control.interactive) RunQuestionCallback(control, action);
  });
}

void NotifyFormChanged(EFI_HII_HANDLE form_set, EFI_QUESTION_ID question, const void* record) {
  EFI_IFR_TYPE_VALUE value{};
  value.u64 = reinterpret_cast<uintptr_t>(record);
  CallDriver({form_set, variable_index::kSetup}, question, EFI_BROWSER_ACTION_CHANGED,
             EFI_IFR_TYPE_NUM_SIZE_64, &value);
}

}  // namespace parlen
