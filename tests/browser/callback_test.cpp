#include "browser/form_callbacks.h"
#include "browser/refresh_groups.h"
#include "browser/setup_actions.h"
#include "browser/variable_storage.h"
#include "platform/text.h"
#include "tests/browser/engine_fixture.h"

namespace parlen::engine_test {
namespace {

using Call = TestFormDriver::Call;
using CallbackTest = EngineTest;

TEST_F(CallbackTest, AChangeIsOfferedBeforeItIsStoredAndReportedAfter) {
  Open(NumberAt(1, kBuffer.At(0, 2), {}, kInteractive | kResetRequired));
  using Seen = std::tuple<EFI_BROWSER_ACTION, int, int, uint64_t>;
  std::vector<Seen> seen;
  driver_.on_callback = [&](const Call& call) {
    seen.emplace_back(call.action, call.type, +call.value->u16, Get(1));
    return EFI_SUCCESS;
  };
  EXPECT_EQ(Set(1, 0x105), EFI_SUCCESS);
  EXPECT_EQ(seen, (std::vector<Seen>{
                      {EFI_BROWSER_ACTION_CHANGING, EFI_IFR_TYPE_NUM_SIZE_16, 0x105, 0},
                      {EFI_BROWSER_ACTION_CHANGED, EFI_IFR_TYPE_NUM_SIZE_16, 0x105, 0x105}}));
  EXPECT_TRUE(Session().setup_changes_pending);
  EXPECT_TRUE(Session().reset_on_setup_exit);
}

TEST_F(CallbackTest, TheDriversAnswerDecidesWhatIsStored) {
  const struct {
    EFI_STATUS answer;
    uint8_t offered;
    EFI_BROWSER_ACTION_REQUEST request;
    EFI_STATUS result;
    uint64_t stored;
    int calls;
  } cases[] = {
      {EFI_UNSUPPORTED, 5, 0, EFI_SUCCESS, 5, 2},
      {EFI_SUCCESS, 6, 0, EFI_SUCCESS, 6, 2},
      {EFI_DEVICE_ERROR, 6, 0, EFI_DEVICE_ERROR, 1, 1},
      {EFI_SUCCESS, 5, EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD, EFI_SUCCESS, 1, 2},
  };
  driver_.storage[0] = 1;
  for (const auto& c : cases) {
    int calls = 0;
    Open(NumberAt(1, kBuffer.At(0), {}, kInteractive));
    driver_.on_callback = [&](const Call& call) {
      ++calls;
      call.value->u8 = c.offered;
      if (call.action == EFI_BROWSER_ACTION_CHANGING) *call.request = c.request;
      return c.answer;
    };
    EXPECT_EQ(Set(1, 5), c.result);
    EXPECT_EQ(Get(1), c.stored);
    EXPECT_EQ(calls, c.calls);
    driver_.on_callback = [](const Call&) { return EFI_UNSUPPORTED; };
  }
}

TEST_F(CallbackTest, OnlyAValueThatTheDriverRetrievesIsWrittenBack) {
  VyxParlenSetup engine{.user_password = {1, 2, 3}, .administrator_password = {}, .quiet_boot = 0};
  nvram().Set(kSetupEngineVariableName, kSetupEngineVariableGuid, BytesOf(engine), 3);
  driver_.storage[0] = 3;
  driver_.on_callback = [](const Call& call) {
    const bool retrieve = call.action == EFI_BROWSER_ACTION_RETRIEVE;
    if (call.question == 2 || (call.question == 1 && !retrieve)) call.value->u8 = 8;
    return EFI_SUCCESS;
  };
  Open({NumberAt(1, kBuffer.At(0), {}, kInteractive), NumberAt(2, {}, {}, kInteractive),
        Password({3, 1, 0, kEngine.At(0), kInteractive}, {0, 8})},
       VarStore(kEngine));
  EXPECT_EQ(Get(1), 3u);
  EXPECT_EQ(Get(2), 8u) << "a question without storage";
  EXPECT_TRUE(SameBytes(GetCachedVariable(variable_index::kSetupEngine), BytesOf(engine)));
  EXPECT_FALSE(Session().setup_changes_pending);
}

TEST_F(CallbackTest, AWideOrderedListIsPassedAsItsBuffer) {
  Open(OrderedList({1, 1, 0, kBuffer.At(0, 8), kInteractive}, 6, {Option(1, 1), Option(1, 2)}));
  const uint64_t order[6] = {2, 1, 3, 4, 5, 6};
  driver_.on_callback = [&](const Call& call) {
    EXPECT_EQ(call.type, EFI_IFR_TYPE_BUFFER);
    EXPECT_EQ(std::memcmp(call.value, order, sizeof order), 0);
    return EFI_SUCCESS;
  };
  CommitQuestionValue(Item(1), BytesOf(order));
  EXPECT_TRUE(SameBytes(GetQuestionValue(Item(1)), BytesOf(order)));
}

TEST_F(CallbackTest, ATypedPasswordIsLentToTheDriverAndStoredEncoded) {
  Open(Password({1, 1, 0, kEngine.At(0), kInteractive}, {0, 8}), VarStore(kEngine));
  std::vector<EFI_STRING_ID> ids;
  driver_.on_callback = [&](const Call& call) {
    ids.push_back(+call.value->string);
    EXPECT_EQ(GetHiiString(text_.handle(), ids.back()), u"AB");
    return EFI_SUCCESS;
  };
  CommitQuestionText(Item(1), u"AB");
  CommitQuestionText(Item(1), u"AB");

  Bytes encoded(16, 0xFF);
  encoded[0] = 0xBE;
  encoded[2] = 0xBD;
  EXPECT_EQ(GetQuestionValue(Item(1)), encoded);
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_EQ(ids.front(), ids.back()) << "the string is used again";
  for (const PlatformLanguage& language : LanguageTable()) {
    EXPECT_NE(GetHiiString(text_.handle(), ids.back(), language.code), u"AB");
  }
}

TEST_F(CallbackTest, EveryQuestionIsOpenedOnceThoughTheFormChangesMeanwhile) {
  const auto item = [](uint16_t id) {
    return NumberAt(id, kBuffer.At(id), Default(id), kInteractive);
  };
  std::vector<int> opened;
  driver_.on_callback = [&](const Call& call) {
    if (call.action == EFI_BROWSER_ACTION_FORM_OPEN) {
      opened.push_back(call.question);
      if (call.question == 2) text_.Update(Forms({item(2), item(3), item(4)}));
    }
    if (call.action == EFI_BROWSER_ACTION_CHANGING && call.question == 3) {
      text_.Update(Forms({item(5), item(3)}));
    }
    return EFI_UNSUPPORTED;
  };
  Open({item(1), item(2), item(3)});
  EXPECT_EQ(opened, (std::vector{1, 2, 3, 4}));

  // Given a reference into the tables, which the callback then rebuilds.
  EXPECT_EQ(CommitQuestionNumber(*FindQuestion(*view_.page, 3), 33), EFI_SUCCESS);
  EXPECT_EQ(Get(3), 33u);
  EXPECT_EQ(Get(5), 0u) << "a new question keeps the stored value";
  LoadDefaults(DefaultSet::kStandard, nullptr);
  EXPECT_EQ(Get(5), 5u);
}

TEST_F(CallbackTest, FormRequestsCoverThePageAndItsSubmenus) {
  EFI_BROWSER_ACTION_REQUEST request = 0;
  driver_.on_callback = [&](const Call& call) {
    if (call.action == EFI_BROWSER_ACTION_CHANGED) *call.request = request;
    return EFI_SUCCESS;
  };
  Open({NumberAt(1, kBuffer.At(1)), Ref({10}, {2}), Action({11, 1, 0, {}, kInteractive})},
       {Form(3, 1, NumberAt(3, kBuffer.At(3))),
        Form(2, 1, {NumberAt(2, kBuffer.At(2)), Ref({12}, {1})})});
  const auto edit_and_ask = [&](uint8_t value, EFI_BROWSER_ACTION_REQUEST wanted) {
    for (uint16_t id : {1, 2, 3}) Set(id, value);
    request = wanted;
    RunQuestionCallback(Item(11), EFI_BROWSER_ACTION_CHANGED);
  };
  const auto stored = [&] { return Bytes(&driver_.storage[1], &driver_.storage[4]); };

  edit_and_ask(5, EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT);
  EXPECT_EQ(stored(), (Bytes{5, 5, 0}));
  EXPECT_EQ(view_.returns_to_parent, 1);

  edit_and_ask(6, EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD);
  EXPECT_EQ((std::vector{Get(1), Get(2), Get(3)}), (std::vector<uint64_t>{5, 5, 6}));

  // Only the page's own driver may ask.
  Set(1, 9);
  HandleActionRequest(EFI_BROWSER_ACTION_REQUEST_FORM_APPLY, OwnPackage());
  EXPECT_EQ(stored(), (Bytes{5, 5, 0}));
  // Nor may any while no page is open, as while setup starts or closes its forms.
  const std::optional<uint16_t> page = std::exchange(view_.page, std::nullopt);
  for (const EFI_BROWSER_ACTION_REQUEST early :
       {EFI_BROWSER_ACTION_REQUEST_SUBMIT, EFI_BROWSER_ACTION_REQUEST_FORM_APPLY}) {
    HandleActionRequest(early, text_.handle());
  }
  EXPECT_EQ(stored(), (Bytes{5, 5, 0}));
  EXPECT_TRUE(view_.questions.empty());
  EXPECT_FALSE(view_.quit);
  view_.page = page;

  driver_.route_status = EFI_DEVICE_ERROR;
  edit_and_ask(7, EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT);
  EXPECT_EQ(view_.messages.size(), 1u);
  EXPECT_EQ(view_.returns_to_parent, 1);

  driver_.route_status = EFI_SUCCESS;
  edit_and_ask(8, EFI_BROWSER_ACTION_REQUEST_SUBMIT);
  EXPECT_EQ(stored(), (Bytes{8, 8, 8}));
  EXPECT_TRUE(view_.quit);
  EXPECT_FALSE(Session().reset_on_setup_exit);
}

TEST_F(CallbackTest, ARefreshTakesTheStoredValueOrElseAsksTheDriver) {
  Open(NumberAt(1, kBuffer.At(10, 2), {}, kInteractive));
  int retrieves = 0;
  driver_.on_callback = [&](const Call& call) {
    retrieves += call.action == EFI_BROWSER_ACTION_RETRIEVE;
    return EFI_SUCCESS;
  };
  driver_.storage[10] = 4;
  RefreshControlValue(Item(1));
  EXPECT_EQ(driver_.requests.back(), u"&OFFSET=a&WIDTH=2");
  EXPECT_EQ(Get(1), 4u);
  EXPECT_EQ(retrieves, 0);
  RefreshControlValue(Item(1));
  EXPECT_EQ(retrieves, 1);
}

TEST_F(CallbackTest, AGroupIsRefreshedWholeThoughItsFirstQuestionRewritesTheForm) {
  const Ifr items = {NumberAt(1, kBuffer.At(0), RefreshId(kGuid), kInteractive),
                     NumberAt(2, kBuffer.At(1), RefreshId(kGuid))};
  Open(items);
  driver_.on_callback = [&](const Call&) {
    text_.Update(Forms(items));
    return EFI_UNSUPPORTED;
  };
  driver_.storage[1] = 8;
  EFI_EVENT event = nullptr;
  BootServices().CreateEventEx(0, 0, nullptr, nullptr, &kGuid, &event);
  BootServices().SignalEvent(event);
  ProcessRefreshGroups(*view_.page);
  EXPECT_EQ(Get(2), 8u);
}

TEST_F(CallbackTest, ATypedTextSurvivesADriverThatReplacesItsStrings) {
  const Ifr item = String({1, 1, 0, kBuffer.At(0), kInteractive}, {0, 8});
  Open(item);
  driver_.on_callback = [&](const Call&) {
    text_.Update(Forms(item));
    return EFI_SUCCESS;
  };
  for (const std::u16string_view text : {u"typed", u""}) {
    EXPECT_EQ(CommitQuestionText(Item(1), text), EFI_SUCCESS);
    EXPECT_EQ(TextFromBytes(GetQuestionValue(Item(1))), text);
  }
}

TEST_F(CallbackTest, AnActionRoutesItsStringAndAListHandsOverItsRecord) {
  Open(Action({1}, text_(u"to be replaced")));
  const std::u16string header =
      *GetConfigHeader(*GetVariableRecord(*FindVariableByVarStoreId(kBuffer.id, text_.handle())));
  SetStringAllLanguages(text_.handle(), 2, header + u"&OFFSET=3&WIDTH=1&VALUE=2a");
  EXPECT_EQ(RouteActionConfig(Item(1)), EFI_SUCCESS);
  EXPECT_EQ(driver_.storage[3], 42);

  const SpecialItem record{};
  driver_.on_callback = [&](const Call& call) {
    EXPECT_EQ(std::tuple(call.action, call.question, call.type, +call.value->u64),
              std::tuple(EFI_BROWSER_ACTION_CHANGED, 7, EFI_IFR_TYPE_NUM_SIZE_64,
                         reinterpret_cast<uintptr_t>(&record)));
    text_.Update(Forms(NumberAt(2, kBuffer.At(0))));
    return EFI_SUCCESS;
  };
  NotifyFormChanged(text_.handle(), 7, &record);
  EXPECT_TRUE(FindQuestion(*view_.page, 2));
}

}  // namespace
}  // namespace parlen::engine_test
