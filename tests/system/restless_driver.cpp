#include "tests/system/restless_driver.h"

#include "platform/browser_data.h"
#include "uefi/services.h"
#include "uefi/vendor/post_services.h"
#include "ui/application.h"

namespace parlen::test {
namespace {

using namespace ifr;

constexpr EFI_GUID kGuid = Guid("2F6B90D4-18C7-4E53-A9B2-7D04E1C5368A");
constexpr int kForms = 3;
constexpr int kMostRows = 30;
constexpr size_t kRowBytes = 16;
constexpr uint16_t kStoreSize = kForms * kMostRows * kRowBytes;
constexpr ifr::Store kRouted{.id = 1, .guid = kGuid, .name = "Routed", .size = kStoreSize};
constexpr ifr::Store kStored{.id = 2,
                             .guid = kGuid,
                             .name = "Restless",
                             .size = kStoreSize,
                             .attributes = kStoredBootVariable};

std::u16string Repeated(std::u16string_view text, int times) {
  std::u16string all;
  while (times-- > 0) all += text;
  return all;
}

}  // namespace

RestlessDriver::RestlessDriver(uint64_t seed) : dice_(seed) {
  for (const std::u16string& text : std::vector<std::u16string>{
           u"Fan", u"Link Speed", u"Wake on Ring", u"Port Order", u"Enabled", u"100% %s", u" ", u"",
           u"Two\nlines", u"\u8BBE\u7F6E \u041C\u0435\u043D\u044E \uFFFD", Repeated(u"W", 120),
           Repeated(u"A text that goes on and on. ", 12)}) {
    texts_.push_back(text_(text));
  }
}

void RestlessDriver::Start() {
  const auto before = std::exchange(driver_, std::make_unique<TestFormDriver>(kGuid));
  driver_->storage = before ? before->storage : Bytes(kStoreSize);
  driver_->on_callback = [this](const TestFormDriver::Call& call) { return OnCallback(call); };
  published_ = false;
  ChangeForms();
}

void RestlessDriver::ChangeForms() {
  if (published_ && !dice_.OneIn(6)) return text_.Update(Forms());
  if (std::exchange(published_, false)) {
    text_.Remove();
    if (dice_.OneIn(3)) return;
  }
  text_.Publish(Forms(), driver_->handle());
  published_ = true;
}

Ifr RestlessDriver::Forms() {
  Ifr body = {VarStore(kRouted), EfiVarStore(kStored)};
  for (int form = 0; form < kForms; ++form) {
    if (form > 0 && dice_.OneIn(8)) continue;
    Ifr rows = form > 0 && dice_.OneIn(12) ? Modal() : Ifr();
    const int count = dice_.Pick({form, 3, 6, 6, 12, 12, 12, kMostRows});
    for (int row = 1; row <= count; ++row) rows += Row(form * kMostRows + row);
    body += Form(form + 1, AnyText(), rows);
  }
  return FormSet(kGuid, texts_.front(), AnyText(), body);
}

Ifr RestlessDriver::Row(EFI_QUESTION_ID id) {
  const Ifr item = Item(id);
  const Expression condition = Is(dice_.Pick({int{id}, id + 1, 1}), dice_.Below(2));
  switch (dice_.Below(16)) {
    case 0:
      return SuppressIf(condition, item);
    case 1:
      return GrayOutIf(condition, item);
    case 2:
      return DisableIf(condition, item);
    default:
      return item;
  }
}

Ifr RestlessDriver::Options(int count) {
  Ifr options;
  for (int value = 1; value <= count; ++value) {
    const Ifr option = Option(AnyText(), value);
    options += dice_.OneIn(10) ? SuppressIf(Is(1, dice_.Below(2)), option) : option;
  }
  return options;
}

Ifr RestlessDriver::Item(EFI_QUESTION_ID id) {
  const ifr::Store& store = dice_.OneIn(3) ? kStored : kRouted;
  Question question{id, AnyText(), AnyText(), store.At((id - 1) * kRowBytes),
                    dice_.Pick<uint8_t>({0, kInteractive, kInteractive, kInteractive,
                                         kInteractive | kResetRequired, kReadOnly})};
  if (dice_.OneIn(12)) question.field = {};
  Ifr body;
  if (dice_.OneIn(10)) body += Refresh(1);
  if (dice_.OneIn(20)) body += InconsistentIf(Is(id, 2), AnyText());
  if (dice_.OneIn(30)) body += NoSubmitIf(Is(id, 3), AnyText());

  switch (dice_.Below(12)) {
    case 0:
    case 1:
      return OneOf(question, {Options(dice_.Pick({0, 1, 2, 4, 40})), Default(1), body});
    case 2:
      return Checkbox(question, body, EFI_IFR_CHECKBOX_DEFAULT);
    case 3:
      question.field.width = dice_.Pick<uint8_t>({1, 2, 4, 8});
      return Numeric(question,
                     {dice_.Pick<uint64_t>({0, 5}), dice_.Pick<uint64_t>({5, 100, UINT64_MAX}),
                      dice_.Pick<uint64_t>({0, 1, 7}),
                      dice_.Pick({EFI_IFR_DISPLAY_INT_DEC, EFI_IFR_DISPLAY_UINT_DEC,
                                  EFI_IFR_DISPLAY_UINT_HEX})},
                     body);
    case 4:
      return String(question, {dice_.Pick<uint64_t>({0, 2}), kRowBytes / sizeof(char16_t)}, body);
    case 5:
      return Password(question, {1, kRowBytes / sizeof(char16_t)}, body);
    case 6:
      return OrderedList(question, dice_.Pick({1, 4, 16}), {Options(dice_.Pick({1, 4, 16})), body});
    case 7:
      return dice_.OneIn(2) ? Date(question, body) : Time(question, body);
    case 8:
      return dice_.OneIn(4) ? ResetButton(question.prompt, question.help, 0)
                            : ifr::Action(question, 0, body);
    case 9:
      return dice_.OneIn(2) ? Subtitle(question.prompt)
                            : Text(question.prompt, question.help, AnyText());
    default:
      question.field = {};
      return Ref(question, {static_cast<EFI_FORM_ID>(dice_.Between(1, kForms)),
                            dice_.Pick<EFI_QUESTION_ID>({0, 0, 3, kMostRows + 2})});
  }
}

EFI_STATUS RestlessDriver::OnCallback(const TestFormDriver::Call& call) {
  // The other actions come for every question in a row, so each does less.
  const bool edit =
      call.action == EFI_BROWSER_ACTION_CHANGING || call.action == EFI_BROWSER_ACTION_CHANGED;
  if (calm || !dice_.OneIn(edit ? 2 : 20)) return dice_.Pick({EFI_SUCCESS, EFI_UNSUPPORTED});

  if (dice_.OneIn(2)) {
    ChangeForms();
    ++rewrites_in_callbacks;
  }
  if (dice_.OneIn(4)) ChangeWorkingCopy();
  if (dice_.OneIn(6)) ShowBox();
  if (dice_.OneIn(6) && call.value && call.type <= EFI_IFR_TYPE_BOOLEAN) {
    call.value->u8 = dice_.Below(4);
  }
  if (dice_.OneIn(4)) {
    *call.request = dice_.Between(EFI_BROWSER_ACTION_REQUEST_RESET,  //
                                  EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD);
    const bool save = *call.request == EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT ||
                      *call.request == EFI_BROWSER_ACTION_REQUEST_FORM_APPLY;
    saves_requested += save;
    saves_requested_before_a_page += save && !CurrentSetupPage();
  }
  if (!dice_.OneIn(6)) return EFI_SUCCESS;
  return dice_.Pick({EFI_DEVICE_ERROR, EFI_INVALID_PARAMETER, EFI_NOT_READY});
}

void RestlessDriver::ShowBox() {
  auto* const post = LocateProtocol<PostServicesProtocol>();
  uint8_t answer = 0;
  if (dice_.OneIn(3)) {
    post->PostInfoBox(u"Restless", u"One moment", 1, nullptr);
  } else {
    post->PostMessageBox(u"Restless", u"Are you sure?", dice_.Between(1, 3), &answer);
  }
}

void RestlessDriver::ChangeWorkingCopy() {
  auto found = GetBrowserData(u"Routed", kGuid);
  if (!found || found->size() < kStoreSize) return;
  Bytes& copy = *found;
  for (int i = 0; i < kMostRows; ++i) {
    const int at = dice_.Below(kStoreSize / kRowBytes) * kRowBytes + dice_.Pick({0, 0, 1, 2, 3});
    copy[at] = dice_.Pick({0, 1, 2, 0xFF});
  }
  SetBrowserData(u"Routed", kGuid, copy);
}

}  // namespace parlen::test
