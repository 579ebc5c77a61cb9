// Somebody presses keys and clicks at random, from power-on through setup to the loader and back.
//
// A run is a row of visits, each to a new machine and each made by its seed alone. For a long one:
//   PARLEN_SEED=1000 PARLEN_ACTIONS=50000 build/sanitize/system_tests --gtest_filter='*RandomUse*'
// Each screen size then gets that many actions. A visit that fails is repeated by giving its seed.
// scripts/random_use.py shares a run between processes.
#include <map>

#include "boot/flow_state.h"
#include "browser/setup_actions.h"
#include "platform/post_state.h"
#include "platform/text.h"
#include "tests/system/furnished_machine.h"
#include "tests/system/restless_driver.h"
#include "uefi/services.h"
#include "ui/application.h"
#include "ui/decorations.h"
#include "ui/graphical_ui.h"

namespace parlen::test {
namespace {

using namespace std::chrono_literals;

constexpr uint64_t kActionsOfVisit = 250;
constexpr uint64_t kActionsToMeetEverything = 20'000;
// How often something was seen, by its name.
using Tally = std::map<std::string, size_t>;

// These are stored as soon as they are chosen, or are the records of the Tools page's own tools:
// the disks that a detection found and its request for the next boot, the backup copy into the
// other chip that the user confirmed for the next boot, and the contact details that a support
// request keeps when it closes.
bool IsWrittenAtOnce(const host::Variable& variable) {
  for (const auto start :
       {u"PlatformLang", u"HlvOP", u"DriveSecurity", u"HLV_", u"UserDefaults", u"StdDefaults",
        u"MfgDefaults", u"SetupBackup", u"SetupFavorite", u"IdlevaultData", u"IdlevaultInit",
        u"DualChipStep", u"RequestMailItemData"}) {
    if (variable.name.starts_with(start)) return true;
  }
  return false;
}

const char* NameOfEditor(const Frame& frame) {
  if (frame.type() == FrameType::kLanguage) return "languages";
  if (frame.type() == FrameType::kDateTime) return "clock";
  switch (frame.current()->info().kind) {
    case ControlKind::kOneOf:
      return "options";
    case ControlKind::kOrderedList:
      return "ordered list";
    case ControlKind::kNumeric:
      return "number";
    case ControlKind::kString:
      return "text";
    default:
      return "other editor";
  }
}

class Visit : FurnishedMachine {
 public:
  Visit(uint64_t seed, host::Resolution screen, Tally& tally)
      : dice_(seed * screen.width), restless_(dice_.Any()), tally_(tally) {
    machine_.options().modes = {screen, {800, 600}, {640, 480}};
    // By the seed and not by chance, so that a few visits in a row meet everything.
    if (seed % 2 == 0) FillBootSlots();
    if (seed % 3 == 1) SetPasswords();
    if (seed % 4 == 2) LockDrive();
    ChangeEngine([&](VyxParlenSetup& engine) { engine.quiet_boot = dice_.OneIn(2); });
    ChangeSetup([&](Setup& setup) {
      setup.boot_picker = seed % 2 == 0;
      setup.first_page = dice_.Below(10);
    });
    machine_.AddDriver([this](host::Core&) { restless_.Start(); });
  }
  ~Visit() override { machine_.PowerOff(); }

  void TestBody() override {
    for (uint64_t done = 0; done < kActionsOfVisit && !HasFailure(); ++done) {
      if (done == 0 || !machine_.running() || ShouldPressReset()) PowerOn();
      const Before before = Observe();
      Act();
      Check(before);
      NoteSavesAwaitingAPage();
      Count();
    }
    CheckThatBoxesClose();
  }

 private:
  struct Before {
    PostState state;
    bool in_setup;
    Variables settings;
    Bytes driver_storage;
    size_t saves;
    size_t saves_requested;
    bool save_awaits_a_page;
  };

  void PowerOn() {
    machine_.PowerOn();
    ++tally_["boots"];
    actions_outside_setup_ = 0;
  }

  // Outside setup there is less to see, and wrong passwords stop the machine for good.
  bool ShouldPressReset() {
    actions_outside_setup_ = InSetup() ? 0 : actions_outside_setup_ + 1;
    return actions_outside_setup_ > 25 || dice_.OneIn(250);
  }

  void Act() {
    const int kind = dice_.Below(100);
    if (in_loader_ && kind < 10) return SendForm();
    if (!InSetup() && kind < 45) return ActOutsideSetup();
    if (kind < 10) return VisitRestlessForms();
    if (kind < 62) return PressKey();
    if (kind < 66) return TypeText();
    if (kind < 93) return UseMouse();
    if (kind < 99) return machine_.RunFor(dice_.Pick({100ms, 100ms, 600ms, 1100ms, 3000ms}));
    machine_.Run([this] { restless_.ChangeForms(); });
  }

  void ActOutsideSetup() {
    if (PopupNestingCount() > 0 && GetAccessLevel() == AccessLevel::kUndecided && dice_.OneIn(2)) {
      if (GetPostState() < PostState::kBootFlow) return Enter(kDrivePassword);
      return Enter(dice_.OneIn(4) ? kUserPassword : kAdministratorPassword);
    }
    machine_.Press(dice_.Pick({keys::kDelete, keys::kDelete, keys::F(2), keys::F(11), keys::F(11),
                               keys::kTab, keys::kEnter, keys::kEscape, kLoaderHotKey}));
  }

  // As a card's configuration program does.
  void SendForm() {
    ++tally_["sent forms"];
    machine_.Run([this] {
      auto* const browser = LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>();
      const EFI_HII_HANDLE handle = restless_.handle();
      in_loader_ = false;
      browser->SendForm(browser, &handle, 1, nullptr, 0, nullptr, nullptr);
      in_loader_ = true;
    });
  }

  // Chance alone finds them too seldom.
  void VisitRestlessForms() {
    if (!InSetup() || BoxIsOpen() || OnRestlessPage()) return machine_.Press(keys::kEnter);
    if (ReachTab(setup_layout::kAdvancedForm)) FollowNextLink();
  }

  void PressKey() {
    using namespace keys;
    switch (dice_.Below(20)) {
      case 0 ... 6:
        return machine_.Press(dice_.Pick({kDown, kDown, kDown, kUp}));
      case 7 ... 11:
        return machine_.Press(kEnter);
      case 12 ... 13:
        return machine_.Press(OnRestlessPage() && dice_.OneIn(2) ? kDown
                                                                 : dice_.Pick({kLeft, kRight}));
      case 14:
        return machine_.Press(kEscape);
      case 15 ... 16:
        return machine_.Press(dice_.Pick<host::Key>({u'+', u'-', u' ', u'1', u'2', kBackspace}));
      case 17 ... 18:
        return machine_.Press(
            dice_.Pick({kTab, kShiftTab, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete}));
      default:
        return machine_.Press(F(dice_.OneIn(4) ? 10 : dice_.Between(1, 12))
                                  .With(dice_.OneIn(8) ? EFI_LEFT_CONTROL_PRESSED : 0));
    }
  }

  void TypeText() {
    machine_.Type(dice_.Pick<std::u16string_view>({u"7", u"31", u"-5", u"Ff", u"\u00E9\u8BBE",
                                                   u"99999999999999999999999", u"abc\rabc\r",
                                                   u"admin\r", u"drive\rdrive\r"}));
  }

  Point PointIn(Rect area) {
    const host::Resolution screen = machine_.display().resolution();
    const int x = area.x + dice_.Below(std::max(area.width, 1));
    const int y = area.y + dice_.Below(std::max(area.height, 1));
    return {std::clamp<int>(x, 0, screen.width - 1), std::clamp<int>(y, 0, screen.height - 1)};
  }

  // Mostly on something: a control, the scroll bars' edge, or the middle, where the popups are.
  Point Aim() {
    const host::Resolution screen = machine_.display().resolution();
    const int width = screen.width, height = screen.height;
    if (dice_.OneIn(5)) return PointIn({0, 0, width, height});
    if (!InSetup() || PopupNestingCount() > 0) {
      const int part = dice_.Pick({2, 4, 6});
      return PointIn(
          {(width - width / part) / 2, (height - height / part) / 2, width / part, height / part});
    }
    Frame& frame = dice_.OneIn(3) ? CurrentSetupPage()->frame(FrameType(dice_.Below(5)))
                                  : CurrentSetupPage()->main_frame();
    const Rect area = frame.rect();
    if (dice_.OneIn(6)) return PointIn({area.x + area.width - 25, area.y, 30, area.height});
    return PointIn(frame.empty() ? area : frame.control(dice_.Below(frame.size())).rect());
  }

  void UseMouse() {
    const Point at = Aim();
    switch (dice_.Below(14)) {
      case 0 ... 5:
        return machine_.Click(at.x, at.y);
      case 6:
        return machine_.DoubleClick(at.x, at.y);
      case 7:
        return machine_.Click(at.x, at.y,
                              dice_.Pick({host::Button::kRight, host::Button::kMiddle}));
      case 8 ... 9: {
        const Point to = Aim();
        return machine_.Drag(at.x, at.y, to.x, to.y);
      }
      case 10:
        return machine_.MoveMouse(at.x, at.y);
      case 11:
        // The button stays down through the actions that follow.
        machine_.MoveMouse(at.x, at.y);
        return machine_.PressButton();
      default:
        return machine_.Scroll(dice_.Pick({-9, -1, -1, 1, 3}));
    }
  }

  bool OnRestlessPage() {
    return InSetup() && CurrentSetupPage() && CurrentSetupPage()->handle() == restless_.handle();
  }

  Before Observe() {
    Variables settings = nvram().NonVolatile();
    std::erase_if(settings, IsWrittenAtOnce);
    const auto& milestones = machine_.core().handles().installed();
    const size_t saves = std::count(milestones.begin(), milestones.end(), kSetupSavedEventGuid);
    return {GetPostState(),      InSetup(), std::move(settings),
            restless_.storage(), saves,     restless_.saves_requested,
            save_awaits_a_page_};
  }

  // A save that the driver asks for while setup opens its forms is carried out on the first page,
  // however many steps later that shows. Once a page shows with nothing over it, it is done.
  void NoteSavesAwaitingAPage() {
    if (restless_.saves_requested_before_a_page != saves_before_a_page_) {
      saves_before_a_page_ = restless_.saves_requested_before_a_page;
      save_awaits_a_page_ = true;
    }
    const PostState state = machine_.running() ? GetPostState() : PostState::kLoaded;
    const bool opening = state == PostState::kEnteringSetup || state == PostState::kInSetup;
    if (!opening || (InSetup() && CurrentSetupPage() && !BoxIsOpen())) save_awaits_a_page_ = false;
  }

  void Check(const Before& before) {
    // Until the board has handed over, it may bring its boot options up to date.
    if (before.state < PostState::kBootFlow) return;
    const Before after = Observe();
    if (before.in_setup && after.in_setup) {
      EXPECT_EQ(machine_.core().keyboard().unread(), 0u) << "setup does not read its keys";
      // A sent form may be withdrawn beneath a box; setup then ends with the box.
      EXPECT_TRUE(CurrentSetupPage() || BoxIsOpen()) << "setup has no page";
    }
    const bool driver_saves =
        after.saves_requested != before.saves_requested || before.save_awaits_a_page;
    if (after.saves != before.saves) {
      ++tally_["saves"];
      return;
    }
    EXPECT_TRUE(driver_saves || after.driver_storage == before.driver_storage)
        << "the driver was given settings without a save";
    const std::string written = Differences(before.settings, after.settings);
    EXPECT_TRUE(written.empty() || (driver_saves && written == "Restless "))
        << "written without a save: " << written;
  }

  void Count() {
    ++tally_["actions"];
    tally_["rewrites"] += std::exchange(restless_.rewrites_in_callbacks, 0);
    if (!machine_.running()) return;
    const bool popup = PopupNestingCount() > 0;
    if (in_loader_) {
      ++tally_["loader"];
    } else if (!InSetup()) {
      const bool asks = popup && GetAccessLevel() == AccessLevel::kUndecided &&
                        (GetPasswordFlags().any() || GetPostState() < PostState::kBootFlow);
      ++tally_[asks ? "prompt" : GetPostState() == PostState::kMenu ? "boot menu" : "POST"];
    } else if (IsPageEditActive()) {
      ++tally_[NameOfEditor(*CurrentSetupPage()->PopupFrame())];
    } else {
      ++tally_[popup ? "box" : OnRestlessPage() ? "foreign page" : "own page"];
    }
  }

  void CheckThatBoxesClose() {
    restless_.calm = true;
    machine_.ReleaseButton();
    const auto is_open = [this] { return InSetup() && BoxIsOpen(); };
    // Enter after ever longer runs of Esc: a fixed round of keys can match a screen's own round.
    // On the fan screen Esc ends a move, asks whether to discard, declines; Enter starts a move.
    for (int i = 0, run = 1, escapes = 0; i < 20 && is_open(); ++i) {
      machine_.RunFor(500ms);
      if (!is_open()) break;
      const bool enter = escapes == run;
      escapes = enter ? 0 : escapes + 1;
      run += enter;
      machine_.Press(enter ? keys::kEnter : keys::kEscape);
    }
    EXPECT_FALSE(is_open());
  }

  Dice dice_;
  RestlessDriver restless_;
  Tally& tally_;
  int actions_outside_setup_ = 0;
  size_t saves_before_a_page_ = 0;
  bool save_awaits_a_page_ = false;
};

using RandomUse = testing::TestWithParam<host::Resolution>;

TEST_P(RandomUse, BreaksNothingAndWritesNoSettingWithoutASave) {
  const uint64_t actions = NumberFromEnvironment("PARLEN_ACTIONS", kActionsOfVisit);
  Tally tally;
  for (uint64_t seed = NumberFromEnvironment("PARLEN_SEED", GetParam().height % 7);
       tally["actions"] < actions && !HasFailure(); ++seed) {
    std::printf("seed %lu after %zu actions\n", seed, tally["actions"]);
    std::fflush(stdout);
    Visit(seed, GetParam(), tally).TestBody();
  }
  for (const auto& [what, count] : tally) std::printf("%s: %zu\n", what.c_str(), count);

  EXPECT_GT(tally["own page"], 0u);
  if (actions < kActionsToMeetEverything || HasFailure()) return;
  for (const char* what :
       {"prompt", "boot menu", "loader", "sent forms", "foreign page", "rewrites", "box", "options",
        "number", "text", "ordered list", "clock", "saves"}) {
    EXPECT_GT(tally[what], 0u) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(Screen, RandomUse,
                         testing::Values(host::Resolution{800, 600}, host::Resolution{1024, 768},
                                         host::Resolution{1920, 1080}),
                         [](const auto& each) { return std::to_string(each.param.width); });

}  // namespace
}  // namespace parlen::test
