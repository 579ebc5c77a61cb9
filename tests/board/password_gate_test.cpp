/*
 * Starts a simulated machine with stored passwords and checks when the prompt appears, what each
 * entry opens and what a user may change. Install powers the machine off, erases the stored
 * variables and writes passwords, settings and a boot option; a test adds its own changes after
 * that and before Start or LogIn. Status codes tell whether the prompt came up, booted_ whether
 * the loader ran, and an installed GUID whether setup or the menu opened. The level reached is
 * read from SystemAccess, where 0 is the administrator and 1 the user.
 */
#include "board/password_gate.h"

#include "boot/access.h"
#include "boot/flow_state.h"
#include "boot/password_encoding.h"
#include "boot/usb_key.h"
#include "platform/text.h"
#include "tests/support/boot_variables.h"
#include "tests/support/fake_usb_stick.h"
#include "tests/support/setup_machine.h"
#include "uefi/services.h"
#include "uefi/vendor/boot_flow.h"
#include "uefi/vendor/boot_slots.h"
#include "virtual_board/clear_jumpers.h"
#include "virtual_board/settings.h"

namespace parlen::test {
namespace {

using namespace std::chrono_literals;
using virtual_board::ClearJumpers;
using virtual_board::kVirtualBoardGuid;

// From Python, with the default build settings:
// hashlib.pbkdf2_hmac("sha256", "ADMIN\0\0\0".encode("utf-16le"), b"Parlen virtual board", 10000,
// 16)
const Bytes kAdmin = {0x5E, 0xA8, 0x3F, 0x8D, 0x44, 0x7D, 0x50, 0xD8,
                      0xDD, 0xBC, 0xBD, 0x12, 0x2D, 0x12, 0xBA, 0xF4};
const Bytes kUser = {0x81, 0x85, 0x9B, 0xED, 0xAE, 0xC4, 0x96, 0x40,
                     0xCC, 0xB7, 0x83, 0x0F, 0x72, 0x8A, 0x8E, 0xD9};
const Bytes kNone(16);

// Builds the password variable: 16 bytes for the user, 16 for the administrator and a final 1,
// which makes 33 bytes. The order matters, as the form test below addresses the administrator's
// part at offset 16.
Bytes Engine(const Bytes& user, const Bytes& administrator) {
  Bytes engine = user;
  Append(engine, administrator);
  engine.push_back(1);
  return engine;
}

class PasswordGateTest : public SetupMachine {
 protected:
  PasswordGateTest() {
    host::Disk& disk = machine_.AddDisk();
    disk.AddProgram(u"\\loader.efi", [this](EFI_HANDLE) { return Boot(); });
    loader_path_ = disk.PathOf(u"\\loader.efi");
    option_ = LoadOption(u"Loader", loader_path_);
    machine_.AddDriver([this](host::Core& core) {
      // Runs during each start, so a boot from an earlier start is not counted. The stick is
      // looked at here as well, which lets a test change it between starts.
      booted_ = false;
      if (stick_) core.handles().Install<EFI_USB_IO_PROTOCOL>(&*stick_);
      if (early_driver_) early_driver_();
    });
    Install(Engine(kUser, kAdmin));
  }

  // Stays in this loop for good. A loader that returned would hand control back to the boot flow,
  // which could go on to something else.
  EFI_STATUS Boot() {
    booted_ = true;
    for (size_t index;;) BootServices().WaitForEvent(1, &SystemTable().ConIn->WaitForKey, &index);
  }

  // Leaves nothing of earlier starts.
  void Install(const Bytes& engine, PasswordCheck check = PasswordCheck::kAtSetup) {
    machine_.PowerOff();
    for (const host::Variable& old : nvram().NonVolatile()) nvram().Erase(old.name, old.guid);
    // Cleared along with the variables, so a test that needs an early driver has to set it after
    // Install.
    early_driver_ = nullptr;
    nvram().Set(kSetupEngineVariableName, kSetupEngineVariableGuid, engine, kStoredBootVariable);
    ChangeSetup([&](parlen::Setup& setup) { setup.password_check = check; });
    SetBootOption(nvram(), 1, option_);
    SetNumbers(nvram(), u"BootOrder", {1});
    SetNumbers(nvram(), u"Timeout", {1});
  }
  void ChangeSetup(const std::function<void(parlen::Setup&)>& change) {
    // Changes the stored settings, or the defaults when none are stored, as is the case right
    // after the erasing in Install.
    auto setup = nvram()
                     .GetAs<parlen::Setup>(kSetupVariableName, kSetupVariableGuid)
                     .value_or(virtual_board::DefaultSetup());
    change(setup);
    nvram().Set(kSetupVariableName, kSetupVariableGuid, BytesOf(setup));
  }
  // The first value asks for the passwords to be cleared, the second for the settings: {0, 1}
  // removes the settings alone.
  void SetJumpers(ClearJumpers jumpers) {
    nvram().Set(u"ClearJumpers", kVirtualBoardGuid, BytesOf(jumpers), kStoredBootVariable);
  }

  // Runs past the wait for hot keys.
  void Start(std::optional<host::Key> key = {}) {
    machine_.PowerOn();
    if (key) machine_.Press(*key);
    // Install sets the timeout to one second, so two seconds are enough.
    machine_.RunFor(2s);
  }
  void Enter(std::u16string_view text) {
    machine_.Type(text);
    machine_.Press(keys::kEnter);
  }
  void LogIn(std::u16string_view password) {
    Start(keys::kDelete);
    Enter(password);
    WaitForSetup();
  }
  // Counts exact pairs of type and value. The codes belong to the current start, so a prompt from
  // the start before does not show up here.
  size_t CountCode(uint32_t type, uint32_t value) {
    const auto& codes = machine_.core().status_codes();
    return std::count(codes.begin(), codes.end(), host::StatusCode{type, value});
  }
  bool Asked() { return CountCode(1, 0x03051006) != 0; }
  bool OpenedSetupOrMenu() {
    const auto& installed = machine_.core().handles().installed();
    return std::count(installed.begin(), installed.end(), kSetupEnterEventGuid) != 0;
  }
  Bytes StoredEngine() { return *nvram().Get(kSetupEngineVariableName, kSetupEngineVariableGuid); }
  // Empty as long as no entry has been accepted, which the tests take as a refusal.
  std::optional<Bytes> SystemAccess() {
    return nvram().Get(kSystemAccessVariableName, kSystemAccessVariableGuid);
  }
  host::VariableStore& nvram() { return machine_.variables(); }

  // Slot 0 as the default tile of the picker, for the loader's option.
  void BindLoaderToPicker() {
    // Lays out the slot by hand: three lead bytes, the title in UTF-16 padded with zeros up to
    // byte 67, which leaves 64 bytes for it, then the loader's path and 38 zero bytes.
    Bytes slot = {1, static_cast<uint8_t>(BootSlotKeyType::kDevicePath), 1};
    Append(slot, ElementBytes(std::u16string_view(u"Tile")));
    slot.resize(67);
    Append(slot, loader_path_);
    slot.resize(slot.size() + 38);
    nvram().Set(u"HlvOP00", kBoardVariableGuid, slot);
    ChangeSetup([](parlen::Setup& setup) { setup.boot_picker = 1; });
  }

  Bytes loader_path_;
  Bytes option_;
  bool booted_ = false;
  std::optional<FakeUsbStick> stick_;
  std::function<void()> early_driver_;
};

TEST_F(PasswordGateTest, NoRoadLeadsPastThePrompt) {
  enum Goal { kBoot, kPicker, kSetupOrMenu };
  // Each row is one way into the system, with the key to press, if there is one, and the variables
  // to prepare.
  const struct {
    const char* name;
    Goal goal;
    std::optional<host::Key> key;
    std::function<void()> prepare = [] {};
  } roads[] = {
      {"BootOrder", kBoot, {}},
      {"BootNext", kBoot, {}, [&] { SetNumbers(nvram(), u"BootNext", {1}); }},
      {"Key####", kBoot, keys::F(4),
       [&] { nvram().Set(u"Key0000", EFI_GLOBAL_VARIABLE, KeyOption(1, option_, SCAN_F4)); }},
      {"the picker", kPicker, {}, [&] { BindLoaderToPicker(); }},
      {"first option only",
       kBoot,
       {},
       [&] { early_driver_ = [] { WriteBootFlowVariable(BootFlow::kFirstOptionOnly); }; }},
      {"Del", kSetupOrMenu, keys::kDelete},
      {"F11", kSetupOrMenu, keys::F(11)},
      {"OsIndications",
       kSetupOrMenu,
       {},
       [&] { nvram().Set(u"OsIndications", EFI_GLOBAL_VARIABLE, BytesOf(uint64_t{1})); }},
      {"a missing Setup", kSetupOrMenu, keys::kDelete, [&] { SetJumpers({0, 1}); }},
      {"a longer password variable", kSetupOrMenu, keys::kDelete,
       [&] {
         // Seven bytes more than the usual 33, with both digests still in front: the prompt must
         // appear all the same and accept the user's password.
         Bytes longer = StoredEngine();
         longer.resize(40);
         nvram().Set(kSetupEngineVariableName, kSetupEngineVariableGuid, longer, 3);
       }},
      {"a backup planted by the OS", kSetupOrMenu, keys::kDelete,
       [&] { nvram().Set(u"VyxParlenSetupBackup", kSetupEngineVariableGuid, Bytes(33)); }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    const bool& booted = booted_;
    const auto arrived = [&] { return road.goal == kBoot ? booted : OpenedSetupOrMenu(); };
    // A boot asks for a password only with the check at every boot, whereas setup and the menu
    // have to ask with the milder setting too.
    Install(Engine(kUser, kAdmin),
            road.goal == kSetupOrMenu ? PasswordCheck::kAtSetup : PasswordCheck::kAtEveryBoot);
    // Has to follow Install, which would erase the prepared variables and clear early_driver_.
    road.prepare();
    Start(road.key);
    EXPECT_TRUE(Asked());
    // Nothing may have opened behind the waiting prompt. The password is entered only afterwards
    // and must then lead to the goal, so a prompt that never lets go fails as well.
    EXPECT_FALSE(booted_ || OpenedSetupOrMenu());
    Enter(u"user");
    if (road.goal == kPicker) {
      EXPECT_TRUE(WaitForText(machine_, u"Tile", 10s));
      machine_.Press(keys::kEnter);
      EXPECT_TRUE(machine_.RunUntil([&] { return booted_; }, 10s));
    } else {
      EXPECT_TRUE(machine_.RunUntil(arrived, 10s));
    }
  }
}

TEST_F(PasswordGateTest, BootingIsFreeUnlessTheSettingSaysOtherwiseAndNoPasswordAsksNothing) {
  // The constructor has installed both passwords with the check at setup only, so a start without
  // a key boots unasked.
  Start();
  EXPECT_TRUE(booted_);
  Install(Engine(kNone, kNone), PasswordCheck::kAtEveryBoot);
  Start(keys::kDelete);
  EXPECT_FALSE(Asked());
  EXPECT_EQ(SystemAccess(), Bytes{0});
}

TEST_F(PasswordGateTest, TheEntryDecidesTheLevel) {
  // Readable text in the place of a digest: typing that same text must not match it.
  const Bytes clear_text = {'A', 0, 'B', 0, 'C', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // An entry that fits both passwords gives the administrator's level, and so does the user's
  // password when no administrator password is set. With only an administrator password, an empty
  // entry is refused and does not count as the user's.
  const struct {
    Bytes engine;
    std::u16string_view typed;
    std::optional<Bytes> system_access;  // 1 is the user; none is a refusal.
  } cases[] = {
      {Engine(kUser, kAdmin), u"USER", Bytes{1}},
      {Engine(kUser, kAdmin), u"admin", Bytes{0}},
      {Engine(kAdmin, kAdmin), u"Admin", Bytes{0}},
      {Engine(kUser, kNone), u"user", Bytes{0}},
      {Engine(kNone, kAdmin), u"", {}},
      {Engine(kUser, kAdmin), u"admi", {}},
      {Engine(kNone, clear_text), u"ABC", {}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(&each - cases);
    Install(each.engine, PasswordCheck::kAtEveryBoot);
    Start();
    Enter(each.typed);
    machine_.RunFor(1s);
    EXPECT_EQ(SystemAccess(), each.system_access);
    // The loader runs exactly in those cases that yield a level.
    EXPECT_EQ(booted_, each.system_access.has_value());
  }
}

TEST_F(PasswordGateTest, ThreeWrongEntriesOrEscapeStopTheMachine) {
  for (const bool escape : {false, true}) {
    Start(keys::kDelete);
    // The first two wrong entries offer a retry and the third one stops the machine. The loop is
    // skipped for Escape, which stops it at once.
    for (int retry = 0; retry < 2 && !escape; ++retry) {
      Enter(u"wrong");
      EXPECT_TRUE(Shows(u"Press ENTER to retry!"));
      machine_.Press(keys::kEnter);
    }
    escape ? machine_.Press(keys::kEscape) : Enter(u"wrong");
    EXPECT_TRUE(Shows(u"System stop!"));
    EXPECT_EQ(CountCode(0x80000002, 0x03051001), 1u);
    // After the stop neither keys nor the right password may have an effect, even over twenty more
    // seconds.
    machine_.Press({keys::kEnter, keys::kEscape, keys::kDelete});
    Enter(u"admin");
    machine_.RunFor(20s);
    EXPECT_FALSE(booted_ || OpenedSetupOrMenu());
    EXPECT_TRUE(Shows(u"System stop!")) << "the box stays while the machine stops";
  }
}

TEST_F(PasswordGateTest, APasswordSetInSetupIsStoredHashedAndHiddenFromTheOs) {
  Install(Engine(kNone, kNone));
  EnterSetup();
  GoToTab(u"Security");
  Open(u"Administrator Password");
  Enter(u"Admin");
  // The two entries differ in case and still agree, and the stored digest is the same as for any
  // other spelling.
  Enter(u"admiN");
  SaveAndReset();
  EXPECT_EQ(StoredEngine(), Engine(kNone, kAdmin));
  // 3 lacks the runtime access bit, without which the operating system does not see the variable.
  EXPECT_EQ(nvram().Find(kSetupEngineVariableName, kSetupEngineVariableGuid)->attributes, 3u);
}

TEST_F(PasswordGateTest, TheUserCannotChangeTheAdministratorPasswordOrTheLevel) {
  using namespace ifr;
  // These stores describe the real variables to a form of the test's own. Its password question
  // points at the administrator's 16 bytes and its choice at the level, so saving the form would
  // change both if nothing held it back.
  constexpr ifr::Store kEngine{1, kSetupEngineVariableGuid, "VyxParlenSetup", 33, 3};
  constexpr ifr::Store kAccess{2, kSystemAccessVariableGuid, "SystemAccess", 1, 2};
  AddForm({Password({1, text_(u"Their Password"), 0, kEngine.At(16)}, {0, 8}),
           OneOf({2, text_(u"Their Level"), 0, kAccess.At(0)},
                 {Option(text_(u"Highest"), 0), Option(text_(u"Lowest"), 1)})},
          {EfiVarStore(kEngine), EfiVarStore(kAccess)});
  const auto click = [&](std::u16string_view tab, std::u16string_view item) {
    GoToTab(tab);
    EXPECT_TRUE(ClickText(machine_, item));
  };
  // Each is tried to its end, whether or not anything opens.
  const struct {
    const char* name;
    std::function<void()> attempt;
  } attempts[] = {
      {"F9", [&] { machine_.Press(keys::F(9)); }},
      {"defaults", [&] { click(u"Exit", u"Load UEFI Defaults"); }},
      {"user defaults", [&] { click(u"Exit", u"Restore User Defaults"); }},
      {"the password's item", [&] { click(u"Security", u"Administrator Password"); }},
      {"another driver's page", [&] { click(u"Advanced", u"Test Form"); }},
  };
  LogIn(u"user");
  for (const auto& [name, attempt] : attempts) {
    SCOPED_TRACE(name);
    attempt();
    // Each attempt must end without a question to confirm, without a prompt for the current
    // password and without the other driver's page.
    EXPECT_FALSE(Shows(u"Yes") || Shows(u"Enter Current Password") || Shows(u"Their Level"));
  }

  // A driver may open its page by itself, and its questions are under no condition of ours.
  GoToTab(u"Security");
  Open(u"User Password");
  // The current password comes first, then two empty entries as the new password and its
  // repetition, which removes the user's password.
  for (const auto* text : {u"user", u"", u""}) Enter(text);
  SaveAndReset();
  EXPECT_EQ(StoredEngine(), Engine(kNone, kAdmin)) << "the user's own password is the user's";

  Install(Engine(kUser, kAdmin), PasswordCheck::kAtEveryBoot);
  Start();
  Enter(u"user");
  // Sends the form straight to the browser while the machine boots, so the page opens without the
  // menus of setup in front of it.
  machine_.Run([&] {
    auto* browser = LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>();
    EFI_HII_HANDLE handle = text_.handle();
    browser->SendForm(browser, &handle, 1, nullptr, 0, nullptr, nullptr);
  });
  WaitForSetup();
  Open(u"Their Password");
  for (const auto* text : {u"admin", u"", u""}) Enter(text);
  // The message may or may not appear; either way the page has to be free for the next question.
  if (Shows(u"Invalid Password")) machine_.Press(keys::kEnter);
  Choose(u"Their Level", u"Highest");
  Confirm(keys::F(10));
  // Saving must leave the digests and the level as they were, whatever the page accepted on the
  // screen.
  EXPECT_EQ(StoredEngine(), Engine(kUser, kAdmin));
  EXPECT_EQ(SystemAccess(), Bytes{1});
}

TEST_F(PasswordGateTest, OnlyTheExactUsbKeyStandsInForTheAdministrator) {
  stick_.emplace().serial = u"AB";
  LogIn(u"admin");
  GoToTab(u"Security");
  Open(u"Register USB Key");
  // Vendor 0x1234 and product 0x5678 in little-endian order, then the serial number as a USB
  // string descriptor: 6 bytes long including its two lead bytes, type 3, and AB in UTF-16.
  const Bytes record = {0x34, 0x12, 0x78, 0x56, 6, 3, 'A', 0, 'B', 0};
  ASSERT_EQ(nvram().Get(kUsbKeyVariableName, kBoardVariableGuid), record);
  Open(u"Forget USB Keys");
  EXPECT_FALSE(nvram().Find(kUsbKeyVariableName, kBoardVariableGuid));

  // Records follow each other without a count, so the length byte leads to the next one: 4 bytes
  // of IDs and a descriptor of 4 put it at byte 8.
  Bytes second = {0x34, 0x12, 0x78, 0x56, 4, 3, 'Z', 0};
  Append(second, record);
  // An odd length cannot hold whole characters, but it still leads on: 4 + 5 = 9 bytes further the
  // good record is found.
  Bytes after_odd = {0x34, 0x12, 0x78, 0x56, 5, 3, 'A', 0, 'B'};
  Append(after_odd, record);
  // A length of 1 does not even cover the two lead bytes, so the search ends here and the good
  // record behind it is not reached.
  Bytes after_short = {0x34, 0x12, 0x78, 0x56, 1, 3};
  Append(after_short, record);
  // The serial has to match in full, neither longer nor shorter. The last three cases have a
  // descriptor without characters, one of length 0, and one that claims 6 bytes where the variable
  // ends after 4.
  const struct {
    Bytes records;
    std::u16string serial;
    uint16_t product;
    bool opens;
  } cases[] = {
      {second, u"AB", 0x5678, true},
      {after_odd, u"AB", 0x5678, true},
      {after_short, u"AB", 0x5678, false},
      {record, u"ABC", 0x5678, false},
      {record, u"A", 0x5678, false},
      {record, u"AB", 0x5679, false},
      {{0x34, 0x12, 0x78, 0x56, 2, 3}, u"AB", 0x5678, false},
      {{0x34, 0x12, 0x78, 0x56, 0, 3}, u"AB", 0x5678, false},
      {{0x34, 0x12, 0x78, 0x56, 6, 3, 'A', 0}, u"A", 0x5678, false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(&each - cases);
    Install(Engine(kUser, kAdmin), PasswordCheck::kAtEveryBoot);
    nvram().Set(kUsbKeyVariableName, kBoardVariableGuid, each.records, kStoredBootVariable);
    stick_->serial = each.serial;
    stick_->product_id = each.product;
    Start();
    // A matching stick replaces the prompt and gives the administrator's level; without a match
    // the prompt appears and no such level is set.
    EXPECT_EQ(Asked(), !each.opens);
    EXPECT_EQ(SystemAccess() == Bytes{0}, each.opens);
  }
}

TEST_F(PasswordGateTest, ClearedPasswordsComeBackAtTheFirstStartWithoutTheRequest) {
  LogIn(u"admin");
  GoToTab(u"Security");
  Choose(u"Clear Passwords", u"Enabled");
  SaveAndReset();
  // The request to clear is pending, but its backup cannot be written, so the passwords have to
  // stay.
  nvram().RefuseWritesTo(u"VyxParlenSetupBackup");
  Start();
  EXPECT_EQ(StoredEngine(), Engine(kUser, kAdmin)) << "nothing is cleared without a backup";
  nvram().AllowAllWrites();

  SetJumpers({1, 1});
  Start();
  EXPECT_EQ(StoredEngine(), Engine(kNone, kNone));
  // The settings are gone after this start, and with them the choice to clear that was made in
  // setup. They exist again after the next start, which goes into setup.
  EXPECT_FALSE(nvram().Find(kSetupVariableName, kSetupVariableGuid));
  Start(keys::kDelete);
  EXPECT_FALSE(Asked());
  EXPECT_TRUE(nvram().Find(kSetupVariableName, kSetupVariableGuid));

  // With the jumpers back and the choice erased no request is left, so this start restores the
  // passwords from the backup and then deletes it.
  SetJumpers({0, 0});
  Start(keys::kDelete);
  EXPECT_TRUE(Asked());
  EXPECT_EQ(StoredEngine(), Engine(kUser, kAdmin));
  EXPECT_FALSE(nvram().Find(u"VyxParlenSetupBackup", kSetupEngineVariableGuid));
}

TEST(EncodePasswordTest, UpperCasesAndMasksEachPlaceWithItsMultiple) {
  char16_t text[] = {u'a', u'B', 0};
  EncodePassword(text);
  // The masks are multiples of 0x6D2B cut to 16 bits: once, twice as 0xDA56, and three times as
  // 0x14781, which leaves 0x4781. The zero in third place therefore becomes the mask itself.
  EXPECT_EQ(std::u16string(text, 3), (std::u16string{'A' ^ 0x6D2B, 'B' ^ 0xDA56, 0x4781}));
}

}  // namespace
}  // namespace parlen::test
