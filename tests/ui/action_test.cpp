#include "ui/action.h"

#include "tests/ui/toolkit_test.h"
#include "ui/hot_key.h"

namespace parlen {
namespace {

using namespace std::chrono_literals;

class ActionTest : public testing::Test {
 protected:
  ActionKind Next() {
    action.ClearAction();
    action.GetAction();
    return action.kind;
  }

  UiRig rig;
  Action action;
};

TEST_F(ActionTest, UnreadTicksComeAsOneActionThatStaysUntilCleared) {
  rig.events().Advance(250ms);
  ASSERT_EQ(Next(), ActionKind::kTick);
  EXPECT_EQ(action.ticks, 2u);
  rig.keyboard().Press(u'a');
  EXPECT_EQ(action.GetAction(), EFI_SUCCESS);
  EXPECT_TRUE(action.is_tick());
  EXPECT_EQ(rig.keyboard().unread(), 1u);
}

// As when a slow redraw lets several keys wait: each comes in its turn, and a redraw of 150 ms
// after the second key puts a tick between them.
TEST_F(ActionTest, KeysTypedAheadComeOneAtATimeInTheirOrder) {
  using Typed = std::pair<uint16_t, char16_t>;
  const std::vector<Typed> typed = {
      {0, u'e'}, {0, u'e'}, {SCAN_DOWN, 0}, {SCAN_DOWN, 0}, {0, u'\t'}};
  for (const auto& [scan_code, character] : typed) rig.keyboard().Press({scan_code, character});
  std::vector<Typed> read;
  while (Next() != ActionKind::kNone) {
    if (action.is_key()) read.emplace_back(action.key.key.ScanCode, action.key.key.UnicodeChar);
    if (read.size() == 2 && !action.is_tick()) rig.events().Advance(150ms);
  }
  EXPECT_EQ(read, typed);
}

TEST_F(ActionTest, DrawingSlowerThanTheTicksDoesNotStarveTheKeys) {
  rig.keyboard().Press(keys::kEnter);
  rig.events().Advance(150ms);
  EXPECT_EQ(Next(), ActionKind::kTick);
  rig.events().Advance(150ms);
  EXPECT_EQ(Next(), ActionKind::kKey);
  EXPECT_EQ(Next(), ActionKind::kTick);
}

TEST_F(ActionTest, KeysArriveAtARaisedPriorityToo) {
  const RaisedPriority priority(TPL_CALLBACK);
  rig.keyboard().Press(keys::kEnter);
  EXPECT_EQ(Next(), ActionKind::kKey);
}

TEST_F(ActionTest, F12GoesToTheHostAndNeverToTheCaller) {
  rig.keyboard().Press(keys::F(12));
  EXPECT_EQ(action.GetAction(), EFI_INVALID_PARAMETER);
  FakeUiHost host;
  int captures = 0;
  host.on_capture = [&] { ++captures; };
  rig.keyboard().Press(keys::F(12));
  EXPECT_EQ(Next(), ActionKind::kNone);
  EXPECT_EQ(captures, 1);
}

TEST_F(ActionTest, AHotKeyTakesItsOwnKeyOnly) {
  int calls = 0;
  HotKey hot_key({SCAN_F10, 0}, 0, [&] { ++calls; });
  ActionRecord stale = KeyAction(keys::F(10));
  stale.kind = ActionKind::kTick;
  for (ActionRecord other :
       {KeyAction(keys::F(9)), KeyAction(keys::F(10).With(EFI_LEFT_ALT_PRESSED)), stale}) {
    EXPECT_EQ(hot_key.HandleAction(other), EFI_UNSUPPORTED);
  }
  ActionRecord own = KeyAction(keys::F(10));
  EXPECT_EQ(hot_key.HandleAction(own), EFI_SUCCESS);
  EXPECT_EQ(own.kind, ActionKind::kNone);
  EXPECT_EQ(calls, 1);
}

TEST(ActionWithoutInputTest, StillWaitsAndTicks) {
  UiRig rig({.missing_protocols = {KeyCodeProtocol::kGuid}});
  Action action;
  int empty_turns = 0;
  while (Failed(action.GetAction())) ++empty_turns;
  EXPECT_TRUE(action.is_tick());
  EXPECT_EQ(empty_turns, 2);
}

}  // namespace
}  // namespace parlen
