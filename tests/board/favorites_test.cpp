/*
 * Drives the setup screen of a simulated machine with keys and clicks and checks which settings
 * end up on the favorites page and in the stored variable. Pins stay in memory until setup saves,
 * so the tests compare the variable after SaveAndReset. The list that ties settings to numbers is
 * a protocol, which a test can remove and replace while the machine runs. Results are read from
 * the screen text, the focused prompt and the variable store.
 */
#include "board/favorites.h"

#include "graphics/image_files.h"
#include "resources/board_string_ids.h"
#include "resources/file_guids.h"
#include "tests/support/boot_variables.h"
#include "tests/support/setup_machine.h"
#include "uefi/services.h"
#include "uefi/vendor/favorites.h"

namespace parlen::test {
namespace {

constexpr std::u16string_view kVariable = u"SetupFavorite";

class FavoritesTest : public SetupMachine {
 protected:
  void Store(const Numbers& indices) {
    SetNumbers(machine_.variables(), kVariable, indices, kBoardVariableGuid);
  }
  Numbers Stored() { return GetNumbers(machine_.variables(), kVariable, kBoardVariableGuid); }

  void ClickStar() { machine_.Click(872, 131); }
  void ClickPinboard() { machine_.Click(995, 131); }

  void RemoveBoardList() {
    machine_.Run([] {
      UninstallProtocol(LocateHandles(FavoritesProtocol::kGuid).at(0),
                        LocateProtocol<FavoritesProtocol>());
    });
  }

  // The list can be removed only once PowerOn has brought it in, and it has to be gone before
  // Delete, so that setup opens with no list to read.
  void EnterSetupWithoutList() {
    machine_.PowerOn();
    RemoveBoardList();
    machine_.Press(keys::kDelete);
    WaitForSetup();
  }

  void InstallList(const FavoritesProtocol& list) {
    machine_.Run([&] {
      // A null handle asks for a new one. The protocol database keeps the pointer, so the list has
      // to outlive this call.
      EFI_HANDLE handle = nullptr;
      InstallProtocol(handle, &list);
    });
  }
};

TEST_F(FavoritesTest, PinnedSettingsAreSavedInOrderAndAloneOnThePageAfterAReset) {
  EnterSetup();
  GoToTab(u"Boot");
  GoToItem(u"Show the Logo");
  machine_.Press(keys::F(5));
  EXPECT_TRUE(Shows(u"Add to Favorite"));
  GoToTab(u"Advanced");
  GoToItem(u"Double-Click Speed");
  ClickStar();
  EXPECT_EQ(Stored(), Numbers{});
  SaveAndReset();
  EXPECT_EQ(Stored(), (Numbers{2, 5}));
  EXPECT_EQ(machine_.variables().Find(kVariable, kBoardVariableGuid)->attributes, 7u);

  EnterSetup();
  ClickPinboard();
  // The logo was pinned first, yet the page starts with the click speed: it does not follow the
  // order of pinning.
  EXPECT_EQ(FocusedPrompt(), u"Double-Click Speed");
  EXPECT_TRUE(Shows(u"Show the Logo"));
  EXPECT_FALSE(Shows(u"First Page"));
  EXPECT_FALSE(Shows(u"Num Lock at Start"));
}

// Below the tab bar the screen shows its background for a few rows before the buttons begin.
TEST_F(FavoritesTest, TheButtonsStandClearOfTheTabs) {
  EnterSetup();
  GoToTab(u"Exit");
  GoToItem(u"Save Changes");
  Image background;
  machine_.Run([&] { background = CachedImage(files::kBackgroundSmall).Clone(); });
  // An empty picture would give Find nothing to point at, so the test stops before the dereference
  // below.
  ASSERT_FALSE(background.empty());
  constexpr int kTabBarBottom = 110;
  for (int y = kTabBarBottom; y < kTabBarBottom + 6; ++y) {
    for (int x = 826; x < 1024; ++x) {
      ASSERT_EQ(machine_.display().Pixel(x, y), *background.surface().Find({x, y}) & kColorMask)
          << x << ", " << y;
    }
  }
}

TEST_F(FavoritesTest, UnpinningAllOnThePageDeletesTheVariable) {
  Store({2, 5, 900});
  EnterSetup();
  ClickPinboard();
  // Enter opens the value list of the focused setting and Escape closes it; the F5 in between must
  // not unpin the setting underneath.
  machine_.Press({keys::kEnter, keys::F(5), keys::kEscape});
  EXPECT_EQ(FocusedPrompt(), u"Double-Click Speed") << "F5 acted under the open list";

  machine_.Press(keys::F(5));
  EXPECT_TRUE(Shows(u"Remove from Favorite"));
  EXPECT_FALSE(Shows(u"Double-Click Speed"));
  EXPECT_EQ(FocusedPrompt(), u"Show the Logo");
  machine_.Press(keys::F(5), 2);
  SaveAndReset();
  EXPECT_EQ(machine_.variables().Find(kVariable, kBoardVariableGuid), nullptr);
}

TEST_F(FavoritesTest, ARefusedWriteIsShown) {
  machine_.variables().RefuseWritesTo(kVariable);
  EnterSetup();
  GoToItem(u"First Page");
  machine_.Press(keys::F(5));
  Confirm(keys::F(10));
  ASSERT_TRUE(machine_.running());
  EXPECT_TRUE(Shows(u"ERROR"));
}

TEST_F(FavoritesTest, TheTabLeadsBackToThePageBeforeOrElseToTheFirst) {
  EnterSetup();
  Open(u"First Page");
  // Eight steps down reach the Pinboard as start page, which is where setup opens after the reset.
  machine_.Press(keys::kDown, 8);
  machine_.Press(keys::kEnter);
  GoToTab(u"Boot");
  ClickPinboard();
  EXPECT_EQ(PageTitle(), u"Pinboard");
  ClickPinboard();
  EXPECT_EQ(PageTitle(), u"Boot");
  SaveAndReset();

  EnterSetup();
  EXPECT_EQ(PageTitle(), u"Pinboard");
  ClickPinboard();
  EXPECT_EQ(PageTitle(), u"Main");
}

TEST_F(FavoritesTest, WithoutAListThePageShowsEverythingAndTheVariableIsKept) {
  Store({2});
  EnterSetupWithoutList();
  ClickPinboard();
  // Without the list the stored 2 matches no setting, so the page is not filtered, F5 offers
  // nothing and the save must not write an empty list over the 2.
  EXPECT_EQ(FocusedPrompt(), u"First Page");
  machine_.Press(keys::F(5));
  EXPECT_FALSE(Shows(u"Add to Favorite"));
  SaveAndReset();
  EXPECT_EQ(Stored(), Numbers{2});
}

TEST_F(FavoritesTest, AListThatArrivesLateAndALargerOneAfterItAreLoaded) {
  static constexpr FavoritePair kLow[] = {{board_strings::kFirstPage, 0}};
  // The first list gives First Page the number 0, which is stored, so it counts as pinned. This
  // one gives it 0xFFFF, which is not stored yet; F5 adds that number and keeps the 0, although no
  // entry here has it.
  static constexpr FavoritePair kHigh[] = {{0, 1}, {board_strings::kFirstPage, 0xFFFF}};
  static constexpr FavoritesProtocol kFirstList{kLow, std::size(kLow)};
  static constexpr FavoritesProtocol kSecondList{kHigh, std::size(kHigh)};
  Store({0});
  EnterSetupWithoutList();
  GoToItem(u"First Page");
  EXPECT_EQ(GetFavoriteState(), FavoriteState::kNotListed);
  InstallList(kFirstList);
  EXPECT_EQ(GetFavoriteState(), FavoriteState::kPinned);

  RemoveBoardList();
  InstallList(kSecondList);
  EXPECT_EQ(GetFavoriteState(), FavoriteState::kUnpinned);
  machine_.Press(keys::F(5));
  SaveAndReset();
  EXPECT_EQ(Stored(), (Numbers{0, 0xFFFF}));
}

}  // namespace
}  // namespace parlen::test
