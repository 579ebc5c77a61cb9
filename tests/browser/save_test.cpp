/*
 * Edits, saves, discards and reloads settings through the browser engine and checks what reaches
 * the stores. Open shows a page, Set and Get work on cached values by question id, and Save writes
 * the cache to NVRAM or, as config strings, to the fixture's form driver. The driver records
 * requests and routed strings and can be told to fail, and NVRAM can refuse writes; whether such a
 * switch is set before or after Open decides what the cache has seen. Further fixtures add the
 * password variable, the boot order and the legacy device order.
 */
#include "boot/boot_options.h"
#include "boot/legacy_order.h"
#include "browser/defaults.h"
#include "browser/driver_call.h"
#include "browser/form_browser.h"
#include "browser/form_sets.h"
#include "browser/reset_button.h"
#include "browser/user_defaults.h"
#include "platform/nvar_store.h"
#include "platform/print.h"
#include "platform/text.h"
#include "tests/browser/engine_fixture.h"
#include "uefi/legacy_bios.h"
#include "virtual_board/default_stores.h"

namespace parlen::engine_test {
namespace {

using SaveTest = EngineTest;

// A config string writes a number with its highest digit first, while the driver's storage holds
// it low byte first: 0x12AB travels as 12AB and is stored as AB 12.
TEST_F(SaveTest, ABufferStoreGoesThroughConfigStrings) {
  constexpr ifr::Store kWord{.id = 7, .guid = kGuid, .name = "Word", .size = 2};
  Open(NumberAt(1, kWord.At(0, 2)), VarStore(kWord));
  EXPECT_EQ(driver_.requests.back(), u"&OFFSET=0&WIDTH=2");
  Set(1, 0x12AB);
  EXPECT_TRUE(SaveAndExit());
  EXPECT_EQ(driver_.routed.back(), u"&OFFSET=0&WIDTH=2&VALUE=12AB");
  EXPECT_EQ(Load<uint16_t>(driver_.storage), 0x12AB);
  EXPECT_TRUE(Session().reset_on_setup_exit);
  EXPECT_FALSE(Session().setup_changes_pending);
}

// What counts is the value at the time of the save, not that an edit took place. Setting 5 and
// then 0 again routes nothing, and a second save after a real change routes nothing more.
TEST_F(SaveTest, AnotherDriverHearsOnlyOfTheStoresInWhichAValueChanged) {
  Open(NumberAt(1, kBuffer.At(0)));
  for (int save = 0; save < 3; ++save) EXPECT_TRUE(Save());
  EXPECT_TRUE(driver_.routed.empty());

  Set(1, 5);
  Set(1, 0);
  EXPECT_TRUE(Save());
  EXPECT_TRUE(driver_.routed.empty()) << "the value went back to what it was";

  Set(1, 5);
  EXPECT_TRUE(Save());
  EXPECT_TRUE(Save());
  EXPECT_EQ(driver_.routed.size(), 1u);
  EXPECT_EQ(driver_.storage[0], 5);
}

TEST_F(SaveTest, ANameValueStoreGoesByName) {
  constexpr ifr::Store kNamed{.id = 7, .guid = Guid("11111111-2222-3333-4444-555555555555")};
  driver_.answer = u"&Speed=0102";
  Open(NumberAt(1, kNamed.At(text_(u"Speed"), 2)), NameValueStore(kNamed));
  EXPECT_EQ(driver_.requests.back(), u"&Speed");
  EXPECT_EQ(Get(1), 0x102u);
  Set(1, 0xAB);
  EXPECT_TRUE(Save());
  EXPECT_EQ(driver_.routed, std::vector<std::u16string>{u"&Speed=00AB&"});
}

TEST_F(SaveTest, AnAbsentVariableStartsWholeFromItsDefaults) {
  Open(NumberAt(1, kNvram.At(1), Default(9)), EfiVarStore(kNvram));
  Set(1, 3);
  DiscardChanges();
  EXPECT_TRUE(Save());
  // The edit to 3 was discarded, but the variable did not exist yet, so the save creates it in
  // full size with the default 9 at offset 1.
  EXPECT_EQ(Stored(u"Nvram", kGuid), (Bytes{0, 9, 0, 0, 0, 0, 0, 0}));

  nvram().ClearWrites();
  EXPECT_TRUE(Save());
  EXPECT_EQ(nvram().CountWrites(u"Nvram"), 1u) << "every save writes every variable";
}

TEST_F(SaveTest, AVariableThatTheUserLeftAloneIsNeverDamaged) {
  const Ifr items = {NumberAt(1, kBuffer.At(0), Default(9)), NumberAt(2, kNvram.At(0))};
  nvram().Set(u"Nvram", kGuid, Bytes{1});

  driver_.extract_status = EFI_DEVICE_ERROR;
  Open(items, EfiVarStore(kNvram));
  driver_.extract_status = EFI_SUCCESS;
  nvram().Set(u"Nvram", kGuid, Bytes{2});
  EXPECT_TRUE(Save());
  EXPECT_EQ(Stored(u"Nvram", kGuid), Bytes{2}) << "somebody else wrote it meanwhile";

  // The first answer covers one byte of a larger store and the second is not hexadecimal. Neither
  // gives a full copy, and routing the default 9 would overwrite settings that were never read.
  for (const char16_t* answer : {u"&OFFSET=0&WIDTH=1&VALUE=05", u"&OFFSET=0&WIDTH=40&VALUE=zz"}) {
    driver_.answer = answer;
    Open(items, EfiVarStore(kNvram));
    EXPECT_TRUE(Save());
  }
  EXPECT_TRUE(driver_.routed.empty()) << "it was never read in full";
}

// A write that fails without an edit is no error. After an edit it is reported, keeps setup open
// and leaves the change pending for the next attempt, while the driver's store is saved all the
// same.
TEST_F(SaveTest, AFailedWriteIsReportedAndTheRestIsSaved) {
  nvram().Set(u"Nvram", kGuid, Bytes{1});
  nvram().RefuseWritesTo(u"Nvram");
  Open({NumberAt(1, kNvram.At(0)), NumberAt(2, kBuffer.At(0))}, EfiVarStore(kNvram));
  EXPECT_TRUE(Save()) << "nothing is lost while it is unchanged";

  Set(1, 5);
  Set(2, 6);
  RunExitAction(ExitAction::kSaveAndExit);
  EXPECT_EQ(view_.messages,
            std::vector<std::u16string>{u"ERROR: Some settings could not be saved."});
  EXPECT_FALSE(view_.quit);
  EXPECT_TRUE(Session().setup_changes_pending);
  EXPECT_EQ(driver_.storage[0], 6);

  nvram().RefuseWritesTo(u"UserDefaults");
  RunExitAction(ExitAction::kSaveUserDefaults);
  EXPECT_EQ(view_.messages.size(), 2u);

  nvram().AllowAllWrites();
  RunExitAction(ExitAction::kSaveAndExit);
  EXPECT_EQ(Stored(u"Nvram", kGuid), Bytes{5});
  EXPECT_TRUE(view_.quit);
}

TEST_F(SaveTest, EditsOfADriverThatHasGoneDoNotBarTheSave) {
  Open(NumberAt(1, kBuffer.At(0)));
  Set(1, 5);
  text_.Remove();
  ProcessHiiNotifyQueue();
  EXPECT_TRUE(Save());
}

// A save replaces the whole span of an edited question and leaves other bytes as the store has
// them. Question 1 writes bytes 0 and 1, so the foreign 1 in byte 1 is replaced by 0, while the
// foreign 7 in byte 2 stays.
TEST_F(SaveTest, AnEditKeepsWhatOthersHaveStoredMeanwhile) {
  Open({NumberAt(1, kBuffer.At(0, 2)), NumberAt(2, kBuffer.At(2))});
  Set(1, 5);
  driver_.storage[1] = 1;
  driver_.storage[2] = 7;
  EXPECT_TRUE(Save());
  EXPECT_TRUE(SameBytes(ByteView(driver_.storage).first(3), Bytes{5, 0, 7}));

  driver_.extract_status = EFI_DEVICE_ERROR;
  Open({NumberAt(1, kBuffer.At(0, 2)), NumberAt(2, kBuffer.At(2), Default(9))});
  Set(1, 6);
  driver_.extract_status = EFI_SUCCESS;
  EXPECT_TRUE(Save());
  EXPECT_TRUE(SameBytes(ByteView(driver_.storage).first(3), Bytes{6, 0, 7}))
      << "it could not be read at first";
}

TEST_F(SaveTest, ADriverThatComesBackShowsItsStoredValuesAgain) {
  const Ifr item = NumberAt(1, kBuffer.At(0), Default(9));
  driver_.storage[0] = 4;
  Open(item);
  // The refresh fails here. The form update after it has to read the store again, which gives 4
  // and not the default 9.
  driver_.extract_status = EFI_NOT_READY;
  RefreshCacheEntry(Item(1).variable);
  driver_.extract_status = EFI_SUCCESS;
  text_.Update(Forms(item));
  ProcessHiiNotifyQueue();
  EXPECT_EQ(Get(1), 4u);
}

TEST_F(SaveTest, FormsWithoutTheMainOnesSaveThoughSetupIsOutOfReach) {
  constexpr ifr::Store kSetup = StoreOf(setup_layout::kSetup);
  nvram().Set(u"StdDefaults", kDefaultsVariableGuid,
              virtual_board::BuildDefaultStore({{kSetup.guid, "Setup", {1}}}));
  Open(NumberAt(1, kBuffer.At(0)));
  EXPECT_TRUE(Save());
}

// Extraction fails to the end of the test. Before the defaults are loaded, a save leaves the
// unread variable alone; loading them supplies its content, so it can then be written without
// having been read.
TEST_F(SaveTest, LoadingDefaultsMendsASetupVariableThatCannotBeRead) {
  constexpr ifr::Store kSetup = StoreOf(setup_layout::kSetup);
  driver_.storage.assign(kSetup.size, 0xEE);
  driver_.extract_status = EFI_DEVICE_ERROR;
  Open(NumberAt(1, kSetup.At(0), Default(9)), VarStore(kSetup));
  EXPECT_TRUE(Save());
  EXPECT_EQ(driver_.storage[0], 0xEE);
  LoadDefaults(DefaultSet::kStandard, nullptr);
  EXPECT_TRUE(Save());
  EXPECT_EQ(driver_.storage[0], 9);
}

// The guest declares the same variable with just 2 bytes. Neither its arrival nor its removal may
// shrink the variable or redirect it, or the edit at offset 100 would be lost.
TEST_F(SaveTest, AnotherFormSetSharesSetupWithoutTakingItAway) {
  constexpr ifr::Store kSetup = StoreOf(setup_layout::kSetup);
  constexpr ifr::Store kStart{.id = 1, .guid = kSetup.guid, .name = "Setup", .size = 2};
  driver_.storage.assign(kSetup.size, 0xEE);
  Open(NumberAt(1, kSetup.At(100)), VarStore(kSetup));
  Set(1, 5);
  TestFormDriver guest_driver(kSetup.guid);
  TestFormSet guest;
  guest.Publish(FormSet(kSetupEngineVariableGuid, 1, 0, {VarStore(kStart), Form(1, 1)}),
                guest_driver.handle());
  ProcessHiiNotifyQueue();
  guest.Remove();
  ProcessHiiNotifyQueue();
  EXPECT_TRUE(Save());
  EXPECT_TRUE(SameBytes(ByteView(driver_.storage).subspan(99, 2), Bytes{0xEE, 5}));
}

// The string that names a question becomes the variable name, so the two bytes of Left read as
// 0x201 and question 2 creates Right with one byte.
TEST_F(SaveTest, AnEfiStoreWithoutANameKeepsEachQuestionInAVariableOfItsOwn) {
  constexpr ifr::Store kNameless{.id = 7, .guid = kGuid, .attributes = kStoredBootVariable};
  nvram().Set(u"Left", kGuid, Bytes{1, 2});
  Open({NumberAt(1, kNameless.At(text_(u"Left"), 2)), NumberAt(2, kNameless.At(text_(u"Right")))},
       EfiVarStore(kNameless));
  EXPECT_EQ(Get(1), 0x201u);
  Set(2, 5);
  EXPECT_TRUE(Save());
  EXPECT_EQ(Stored(u"Right", kGuid), Bytes{5});
}

// Each action runs twice, once refused and once agreed to. A refusal leaves the store at 1, the
// edit at 5 and setup open. Leaving without a save does not roll the cache back, so the value is
// still 5 there, and loading defaults asks for a reset but does not quit.
TEST_F(SaveTest, ExitActionsAskFirstAndDecideHowSetupEnds) {
  const struct {
    ExitAction action;
    EFI_STRING_ID question;
    bool saves, quits, resets;
    uint64_t value;
  } cases[] = {
      {ExitAction::kSaveAndLeave, 42, true, true, false, 5},
      {ExitAction::kDiscardAndExit, 49, false, true, true, 5},
      {ExitAction::kSave, 47, true, false, false, 5},
      {ExitAction::kDiscard, 33, false, false, false, 1},
      {ExitAction::kLoadDefaults, 39, false, false, true, 9},
      {ExitAction::kSaveAndExit, 45, true, true, true, 5},
      {ExitAction::kDiscardAndReset, 51, false, true, true, 5},
  };
  for (const auto& c : cases) {
    for (const bool agrees : {false, true}) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(c.action) << " agreed: " << agrees);
      // Open reads the store, and the session and the view keep flags from the round before, so
      // these are set first.
      driver_.storage[0] = 1;
      Session() = {};
      view_.quit = false;
      view_.agrees = agrees;
      Open(NumberAt(1, kBuffer.At(0), Default(9)));
      Set(1, 5);
      RunExitAction(c.action);
      EXPECT_EQ(view_.questions.back(), c.question);
      EXPECT_EQ(driver_.storage[0], agrees && c.saves ? 5 : 1);
      EXPECT_EQ(view_.quit, agrees && c.quits);
      EXPECT_EQ(Session().reset_on_setup_exit, agrees && c.resets);
      EXPECT_EQ(Get(1), agrees ? c.value : 5);
    }
  }
}

size_t value_changes = 0;
void CountValueChange() { ++value_changes; }

// The engine's own counters and lists change as setup runs; only the settings are the user's.
TEST_F(SaveTest, OnlyAnEditOfASettingIsAChange) {
  static HookTable hooks = kHooks;
  hooks.setup_value_changed = {.built_in = CountValueChange};
  InstallHookTable(hooks);
  Open(NumberAt(1, kBuffer.At(0)));
  // The numbers are positions among the fixed variables: 4, 9 to 15, 17 to 20, 22 and 24 to 30 are
  // not settings. Adding or moving a fixed variable shifts them, so this list has to follow.
  const auto is_setting = [](VariableIndex index) {
    return index != 4 && (index < 9 || index > 15) && (index < 17 || index > 20) && index != 22 &&
           (index < 24 || index > 30);
  };
  // The loop runs one past the fixed variables, to the first one that comes from an opened form
  // and has to count as a setting.
  for (VariableIndex index = 0; index <= variable_index::kFixedCount; ++index) {
    SCOPED_TRACE(index);
    ASSERT_TRUE(GetVariableRecord(index));
    Session().setup_changes_pending = false;
    value_changes = 0;
    SetVariableRegion(index, 0, BytesOf(uint8_t{0}));
    const bool setting = index == variable_index::kFixedCount || is_setting(index);
    EXPECT_EQ(Session().setup_changes_pending, setting);
    EXPECT_EQ(value_changes, setting ? 1u : 0u);
  }

  Session().setup_changes_pending = false;
  value_changes = 0;
  EXPECT_NE(SetVariableRegion(variable_index::kLanguage, 0, BytesOf(uint16_t{0xFFFF})), EFI_SUCCESS)
      << "there is no such language";
  EXPECT_FALSE(Session().setup_changes_pending);
  EXPECT_EQ(value_changes, 0u);
}

TEST_F(SaveTest, TheLanguageIsStoredAtOnceAndADiscardGoesBackToTheSavedOne) {
  // The codes differ in length, so that a shorter one cannot keep a longer one's tail.
  SetGlobal(u"PlatformLangCodes", BytesOf("en-US;fr;de-DE"));
  SetGlobal(u"PlatformLang", BytesOf("fr"));
  LoadLanguageTable();
  constexpr ifr::Store kLanguage = StoreOf(setup_layout::kPlatformLang);
  Open(OneOf({1, 1, 0, kLanguage.At(0, 2)}, Option(1, 0)), VarStore(kLanguage));
  // A value is an index into the code list: en-US is 0, fr is 1 and de-DE is 2, which is why 3 is
  // refused below.
  EXPECT_EQ(Get(1), 1u);
  Set(1, 2);
  EXPECT_TRUE(SameBytes(Stored(u"PlatformLang"), BytesOf("de-DE")));
  EXPECT_EQ(CurrentLanguage(), "de-DE");
  EXPECT_EQ(Set(1, 3), EFI_INVALID_PARAMETER);

  // From this save on, a discard returns to de-DE and no longer to the fr that was set at the
  // start.
  Save();
  Set(1, 1);
  EXPECT_TRUE(SameBytes(Stored(u"PlatformLang"), BytesOf("fr")));
  EXPECT_TRUE(SameBytes(GetCachedVariable(variable_index::kLanguage), BytesOf("fr")));
  DiscardChanges();
  EXPECT_EQ(Get(1), 2u);
  EXPECT_TRUE(SameBytes(Stored(u"PlatformLang"), BytesOf("de-DE")));
  EXPECT_EQ(CurrentLanguage(), "de-DE");
}

TEST_F(SaveTest, DefaultsComeFromTheDriverTheExpressionTheStoreAndTheQuestion) {
  nvram().Set(u"StdDefaults", kDefaultsVariableGuid,
              virtual_board::BuildDefaultStore({{kGuid, "Buffer", {11}}}));
  driver_.on_callback = [](const TestFormDriver::Call& call) {
    if (call.action != EFI_BROWSER_ACTION_DEFAULT_STANDARD || call.question != 3) {
      return EFI_UNSUPPORTED;
    }
    call.value->u8 = 33;
    return EFI_SUCCESS;
  };
  Open({NumberAt(1, kBuffer.At(0), Default(1)),
        NumberAt(2, kBuffer.At(1), {DefaultOf(0, 2), DefaultOf(1, 20)}, kInteractive),
        NumberAt(3, kBuffer.At(2), Default(3), kInteractive),
        NumberAt(4, kBuffer.At(3),
                 DefaultExpression(Apply(EFI_IFR_ADD_OP, {ValueOf(2), Number(2)})))});
  // Question 1 takes 11 from the default store in place of its own 1. Question 2 lies past that
  // one-byte entry, gets no answer from the callback and uses its own 2. Question 3 takes 33 from
  // the callback, and question 4 adds 2 to the fresh value of question 2, giving 4.
  LoadDefaults(DefaultSet::kStandard, nullptr);
  EXPECT_EQ((std::vector{Get(1), Get(2), Get(3), Get(4)}), (std::vector<uint64_t>{11, 2, 33, 4}));
  LoadDefaults(DefaultSet::kManufacturing, nullptr);
  EXPECT_EQ((std::vector{Get(1), Get(2)}), (std::vector<uint64_t>{1, 20}));
}

TEST_F(SaveTest, UserDefaultsFindAVariableThatMovedAndAreRefusedWhenCut) {
  nvram().Set(u"Nvram", kGuid, Bytes(kNvram.size));
  Open(NumberAt(1, kNvram.At(0)), EfiVarStore(kNvram));
  Set(1, 5);
  ASSERT_EQ(SaveUserDefaults(), EFI_SUCCESS);

  // The added store is declared first and can shift the other variable's place in the table, so
  // the saved defaults have to find it by more than its index.
  constexpr ifr::Store kAdded{.id = 7, .guid = kGuid, .name = "Added", .size = 8};
  Open(NumberAt(1, kNvram.At(0)), {VarStore(kAdded), EfiVarStore(kNvram)});
  const Bytes whole = GetCachedVariable(variable_index::kUserDefaults);
  // One missing byte must refuse the whole blob before a value is applied. Question 1 still shows
  // 0 because the 5 went into the user defaults and was never saved to the variable itself.
  ReplaceCachedVariable(variable_index::kUserDefaults, Slice(ByteView(whole), 0, whole.size() - 1));
  EXPECT_EQ(RestoreUserDefaults(), EFI_VOLUME_CORRUPTED);
  EXPECT_EQ(Get(1), 0u);

  RefreshCacheEntry(variable_index::kUserDefaults);
  EXPECT_EQ(RestoreUserDefaults(), EFI_SUCCESS);
  EXPECT_EQ(Get(1), 5u);
  EXPECT_TRUE(Session().reset_on_setup_exit);
}

class PasswordGuardTest : public EngineTest {
 protected:
  // Fills the variable with one byte value and puts quiet boot in the last byte. The password lies
  // in the filled part, so a change to it stands out in a comparison of the whole.
  static Bytes Engine(uint8_t password_fill, uint8_t quiet_boot) {
    Bytes engine(sizeof(VyxParlenSetup), password_fill);
    engine.back() = quiet_boot;
    return engine;
  }
  void StoreEngine(ByteView engine, uint32_t attributes = kStoredBootVariable) {
    nvram().Set(kSetupEngineVariableName, kSetupEngineVariableGuid, engine, attributes);
  }
  Bytes StoredEngine() { return Stored(kSetupEngineVariableName, kSetupEngineVariableGuid); }

  // Question 3 lies over the first eight password bytes and question 4 over the access level, both
  // with a default of 0, so that loading or resetting defaults is an attempt on both.
  void OpenSecurityPage() {
    constexpr ifr::Store kAccess = StoreOf(setup_layout::kSystemAccess);
    Open({Password({1, 1, 0, kEngine.At(16)}, {0, 8}), Checkbox({2, 1, 0, kEngine.At(32)}),
          NumberAt(3, kEngine.At(16, 8), Default(0)), NumberAt(4, kAccess.At(0), Default(0))},
         {VarStore(kEngine), VarStore(kAccess)});
  }
};

TEST_F(PasswordGuardTest, DefaultsAndUserDefaultsCarryQuietBootButNoPassword) {
  StoreEngine(Engine(0x11, 1));
  OpenSecurityPage();
  SaveUserDefaults();
  const Bytes blob = GetCachedVariable(variable_index::kUserDefaults);
  EXPECT_EQ(std::search_n(blob.begin(), blob.end(), 4, 0x11), blob.end());

  nvram().Set(u"StdDefaults", kDefaultsVariableGuid,
              virtual_board::BuildDefaultStore(
                  {{kSetupEngineVariableGuid, "VyxParlenSetup", Engine(0x33, 3)}}));
  StoreEngine(Engine(0x22, 0));
  OpenSecurityPage();
  LoadDefaults(DefaultSet::kStandard, nullptr);
  Save();
  // Quiet boot comes from the default store, 3, while the password stays 0x22 and does not become
  // 0x33. The user defaults then bring back quiet boot 1 in the same way.
  EXPECT_EQ(StoredEngine(), Engine(0x22, 3));
  RestoreUserDefaults();
  Save();
  EXPECT_EQ(StoredEngine(), Engine(0x22, 1));
}

TEST_F(PasswordGuardTest, AtUserLevelNothingChangesTheAdministratorPasswordOrTheLevel) {
  // Each entry takes another way to the password or the level: password text, a number over it,
  // the level itself, defaults, a page reset, a whole variable, and a config string sent during a
  // driver call. At user level the stored bytes must come out the same after each.
  const std::function<void()> attempts[] = {
      [&] { CommitQuestionText(Item(1), u""); },
      [&] { Set(3, 0); },
      [&] { Set(4, 0); },
      [&] { LoadDefaults(DefaultSet::kStandard, nullptr); },
      [&] { ResetPageToDefaults(Item(3), EFI_HII_DEFAULT_CLASS_STANDARD); },
      [&] { SetSetupVariable(variable_index::kSetupEngine, Bytes{0x11}); },
      [&] {
        const DriverCall call;
        // Config strings count in hexadecimal, so offset and width 10 mean 16, and byte 16 is
        // where the password question starts.
        char16_t change[] = u"OFFSET=10&WIDTH=10&VALUE=00";
        size_t size = sizeof change;
        FormBrowserProtocol()->BrowserCallback(FormBrowserProtocol(), &size, change, false,
                                               &kSetupEngineVariableGuid, u"VyxParlenSetup");
      },
  };
  StoreEngine(Engine(0x11, 0));
  SetSystemAccess(AccessLevel::kUser);
  for (const auto& attempt : attempts) {
    SCOPED_TRACE(&attempt - attempts);
    OpenSecurityPage();
    attempt();
    EXPECT_EQ(Get(4), 1u);
    EXPECT_EQ(SavePageValues(*view_.page), EFI_SUCCESS);
    EXPECT_TRUE(Save());
    EXPECT_EQ(StoredEngine(), Engine(0x11, 0));
    EXPECT_EQ(Stored(kSystemAccessVariableName, kSystemAccessVariableGuid), Bytes{1});
  }

  SetSystemAccess(AccessLevel::kAdministrator);
  // The same config string works for the administrator, which shows that the level held it back
  // above and not a mistake in the string.
  attempts[std::size(attempts) - 1]();
  Save();
  EXPECT_EQ(StoredEngine()[16], 0) << "the administrator may";
}

TEST_F(PasswordGuardTest, AShortOrExposedVariableIsCompletedAndHidden) {
  // These 32 bytes lack the last one, which is added as 0, and the variable is written back
  // without runtime access.
  StoreEngine(Bytes(32, 0x11), kStoredRuntimeVariable);
  OpenSecurityPage();
  EXPECT_EQ(StoredEngine(), Engine(0x11, 0));
  EXPECT_EQ(nvram().Find(kSetupEngineVariableName, kSetupEngineVariableGuid)->attributes, 3u);
}

class BootOrderTest : public EngineTest {
 protected:
  BootOrderTest() {
    for (const uint16_t number : {1, 2, 3}) {
      // The parts follow the load option layout of the UEFI standard: attributes, path length,
      // terminated description, then the path. In another order they would not parse as an option.
      Bytes option;
      Append(option, BytesOf(BootOptionRecord::kActive));
      Append(option, BytesOf(static_cast<uint16_t>(DevicePath().size())));
      Append(option, TerminatedBytes(u"Disk"));
      Append(option, DevicePath().bytes());
      SetGlobal(UnicodeSPrint(u"Boot%04X", number), option);
    }
    SetGlobal(u"BootOrder", ElementBytes(OrderList{1, 2, 3}));
  }

  void OpenOrderPage() {
    constexpr ifr::Store kOrder = StoreOf(setup_layout::kBootOrder);
    Open(OneOf({1, 1, 0, kOrder.At(0, 2)}, Option(1, 0)), VarStore(kOrder));
  }
  OrderList StoredOrder() { return ParseOrderList(Stored(u"BootOrder")); }
  bool FirstIsActive() { return Stored(u"Boot0001")[0] & BootOptionRecord::kActive; }
};

// The marker in an order stands for a disabled entry. Putting it first turns 1, 2, 3 into 2, 3, 1
// on the save, with option 1 inactive. The refused write must leave this work due for the next
// save.
TEST_F(BootOrderTest, ADisabledEntryBecomesInactiveAndCanBeEnabledAgain) {
  LoadBootOptions();
  OpenOrderPage();
  const uint16_t marker = BootOptions().marker;
  Set(1, marker);
  nvram().RefuseWritesTo(u"Boot0001");
  EXPECT_FALSE(Save());
  nvram().AllowAllWrites();
  EXPECT_TRUE(Save());
  EXPECT_EQ(StoredOrder(), (OrderList{2, 3, 1}));
  EXPECT_FALSE(FirstIsActive());

  Set(1, 3);
  DiscardChanges();
  EXPECT_EQ(GetCachedOrders().boot_order, (OrderList{2, 3, marker}));
  // Offset 4 is the third two-byte entry, where the marker now stands, so writing 1 there enables
  // option 1 again.
  SetVariableRegion(variable_index::kBootOrder, 4, BytesOf(uint16_t{1}));
  EXPECT_EQ(SavePageValues(*view_.page), EFI_SUCCESS);
  EXPECT_TRUE(FirstIsActive());
}

TEST_F(BootOrderTest, AnOrderThatTheOptionsDoNotMatchSurvivesASave) {
  OpenOrderPage();
  EXPECT_TRUE(Save());
  EXPECT_EQ(StoredOrder(), (OrderList{1, 2, 3})) << "the options are not loaded";

  LoadBootOptions();
  // The first order leaves out options 1 and 2, and the second names an option 9 that does not
  // exist. An untouched order stays as it was, and an option missing from it is not taken as
  // disabled.
  for (const OrderList& order : {OrderList{3}, OrderList{9, 3, 2, 1}}) {
    SetGlobal(u"BootOrder", ElementBytes(order));
    OpenOrderPage();
    EXPECT_TRUE(Save());
    EXPECT_EQ(StoredOrder(), order);
    EXPECT_TRUE(FirstIsActive());
  }
}

TEST_F(BootOrderTest, AnOptionThatWasAddedMeanwhileStaysInTheOrder) {
  LoadBootOptions();
  OpenOrderPage();
  Set(1, 2);
  // Option 4 joins the stored order after the page was opened, so the save has to merge it in
  // behind the edited order instead of dropping it.
  SetGlobal(u"BootOrder", ElementBytes(OrderList{1, 2, 3, 4}));
  EXPECT_TRUE(Save());
  EXPECT_EQ(StoredOrder(), (OrderList{2, 1, 3, 4}));
}

TEST_F(BootOrderTest, AStaleDefaultOrderIsFittedToTheOptions) {
  // The 9 has no option and is dropped, the second 3 is a duplicate, and the missing 1 and 2 are
  // added behind, which gives 3, 1, 2.
  nvram().Set(u"DefaultBootOrder", kDefaultBootOrderVariableGuid, ElementBytes(OrderList{9, 3, 3}));
  LoadBootOptions();
  OpenOrderPage();
  LoadDefaults(DefaultSet::kStandard, nullptr);
  EXPECT_TRUE(Save());
  EXPECT_EQ(StoredOrder(), (OrderList{3, 1, 2}));
  EXPECT_TRUE(FirstIsActive());
}

TEST_F(BootOrderTest, UserDefaultsDoNotDisableADriverThatCameLater) {
  SetGlobal(u"Driver0001", Stored(u"Boot0001"));
  LoadBootOptions();
  OpenOrderPage();
  SaveUserDefaults();

  // Driver 1 of the saved defaults goes and driver 2, which they do not know, appears. Restoring
  // must list driver 2 and leave it active.
  nvram().Erase(u"Driver0001", EFI_GLOBAL_VARIABLE);
  SetGlobal(u"Driver0002", Stored(u"Boot0002"));
  LoadBootOptions();
  OpenOrderPage();
  RestoreUserDefaults();
  EXPECT_TRUE(Save());
  EXPECT_EQ(ParseOrderList(Stored(u"DriverOrder")), OrderList{2});
  EXPECT_TRUE(FindDriverOption(2)->IsActive());
}

class LegacyOrderTest : public BootOrderTest {
 protected:
  // Option 1 stands for the hard disks 3 and 4, option 2 for the CD drive 5.
  LegacyOrderTest() {
    // The options must be loaded first, as the lines below fill in the loaded records. The drive
    // group follows the disk group in the variable, so its offset is the size of the disk group.
    LoadBootOptions();
    nvram().Set(kLegacyDevOrderVariableName, kLegacyDevOrderVariableGuid, Order({kDisks, kDrives}));
    BootOptionRecord& disks = *FindBootOption(1);
    disks.bbs_type = kDisks.bbs_type;
    disks.devices = {{3, u"First"}, {4, u"Second"}};
    BootOptionRecord& drives = *FindBootOption(2);
    drives.bbs_type = kDrives.bbs_type;
    drives.devices = {{5, u"Third"}};
    drives.group_offset = kDisks.ByteSize();
  }

  static Bytes Order(std::initializer_list<LegacyGroup> groups) {
    Bytes order;
    for (const LegacyGroup& group : groups) AppendLegacyGroup(order, group);
    return order;
  }

  const LegacyGroup kDisks = {2, {3, 4}};
  const LegacyGroup kDrives = {3, {5}};
};

TEST_F(LegacyOrderTest, GroupsFollowTheBootOrderAndKeepTheirDisabledDevices) {
  OpenOrderPage();
  SelectLegacyOption(FindBootOption(1));
  // This replaces the first device of the disk group, device 3. It is stored as 0xFF03 behind the
  // enabled 4, and the second save must not change that again.
  SetVariableRegion(variable_index::kLegacyDevOrder, LegacyGroup::kHeadSize,
                    BytesOf(BootOptions().marker));
  Set(1, 2);
  for (int saves = 0; saves < 2; ++saves) {
    EXPECT_TRUE(Save());
    EXPECT_EQ(ReadStoredLegacyOrder(), Order({kDrives, {2, {4, 0xFF03}}}));
  }

  // Without a type, option 2 can no longer be matched to the drive group, which still has to stay
  // in the variable.
  FindBootOption(2)->bbs_type.reset();
  EXPECT_TRUE(Save());
  EXPECT_EQ(ReadStoredLegacyOrder(), Order({kDrives, {2, {4, 0xFF03}}})) << "no group is lost";
}

TEST_F(LegacyOrderTest, LoadingDefaultsBringsBackTheDefaultDevices) {
  constexpr ifr::Store kOrder = StoreOf(setup_layout::kLegacyDevOrder);
  // Stands in for the legacy BIOS and lists six devices, numbers 0 to 5, so that the devices 3, 4
  // and 5 of the orders exist.
  struct Bios : EFI_LEGACY_BIOS_PROTOCOL {
    static EFI_STATUS EFIAPI List(EFI_LEGACY_BIOS_PROTOCOL* self, uint16_t*, HDD_INFO**,
                                  uint16_t* count, BBS_TABLE** table) {
      *table = static_cast<Bios*>(self)->devices;
      *count = std::extent_v<decltype(devices)>;
      return EFI_SUCCESS;
    }
    BBS_TABLE devices[6];
  } bios{};
  bios.GetBbsInfo = Bios::List;
  EFI_HANDLE handle = nullptr;
  InstallProtocol<EFI_LEGACY_BIOS_PROTOCOL>(handle, &bios);
  const LegacyGroup one_disabled = {2, {4, 0xFF03}};
  nvram().Set(u"DefaultLegacyDevOrder", kDefaultLegacyDevOrderVariableGuid,
              Order({kDrives, one_disabled}));
  Open(OneOf({1, 1, 0, kOrder.At(0, 2)}, Option(1, 0)), VarStore(kOrder));
  LoadDefaults(DefaultSet::kStandard, nullptr);
  EXPECT_TRUE(Save());
  // Device 3 is disabled as in the default order, but the groups follow the boot order, in which
  // option 1 for the disks comes first.
  EXPECT_EQ(ReadStoredLegacyOrder(), Order({one_disabled, kDrives}));
}

TEST_F(LegacyOrderTest, TheDefaultOrderMustPairUpWithThePresentOne) {
  Bytes overlong = Order({kDisks, kDrives});
  // This byte belongs to the length field behind the group's four-byte type. Raising it by 2
  // claims one more device than the data holds.
  overlong[kDisks.ByteSize() + sizeof(uint32_t)] += 2;
  // An accepted default keeps its device order but takes the group order and group types of the
  // present variable, so type 2 for device 5 becomes 3. A missing group or a wrong length refuses
  // the default whole.
  const std::pair<Bytes, Bytes> cases[] = {
      {Order({kDrives, {2, {4, 3}}}), Order({{2, {4, 3}}, kDrives})},
      {Order({kDisks, {2, {5}}}), Order({kDisks, kDrives})},
      {Order({kDisks}), {}},
      {overlong, {}},
  };
  for (const auto& [offered, taken] : cases) {
    nvram().Set(u"DefaultLegacyDevOrder", kDefaultLegacyDevOrderVariableGuid, offered);
    BuildDefaultCaches();
    const ByteView order =
        GetDefaultVariable(DefaultSet::kStandard, variable_index::kLegacyDevOrder);
    EXPECT_EQ(Bytes(order.begin(), order.end()), taken);
  }
}

}  // namespace
}  // namespace parlen::engine_test
