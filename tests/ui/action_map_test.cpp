#include "ui/action_map.h"

#include <gtest/gtest.h>

namespace parlen {
namespace {

TEST(ActionMapTest, KeysMapByCharacterScanCodeAndShiftState) {
  const struct {
    uint16_t scan_code;
    char16_t character;
    uint32_t shift_state;
    uint32_t action;
  } kCases[] = {
      {0, u'\r', 0x80000000, 9}, {0, u'\t', 0, 7}, {0, u'\t', 0x80000002, 8},
      {0, u'\t', 0x80000004, 0}, {0, u'=', 0, 10}, {0, u'+', 0, 10},
      {0, u'k', 0, 16},          {0, u'K', 0, 14}, {0, u'7', 0, 15},
      {0, u'[', 0, 0},           {4, 0, 0, 1},     {8, 0, 0, 25},
      {0x17, 0, 0, 13},          {0x0B, 0, 0, 0},
  };
  for (const auto& test : kCases) {
    const KeyCodeData key{.key = {test.scan_code, test.character}, .state = {test.shift_state, 0}};
    EXPECT_EQ(KeyToAction(key), UiAction{test.action}) << "action " << test.action;
  }
}

TEST(ActionMapTest, ButtonsOutrankMovementWhichOutranksTheOtherEvents) {
  const struct {
    uint32_t event;
    bool moved;
    uint32_t action;
  } kCases[] = {{1, true, 13}, {2, true, 20},  {4, false, 9},   {6, true, 21},
                {9, true, 22}, {21, true, 26}, {21, false, 27}, {22, false, 28},
                {0, false, 0}, {5, false, 0},  {13, false, 0},  {25, false, 0}};
  for (const auto& test : kCases) {
    EXPECT_EQ(MouseEventToAction({.moved = test.moved, .button_event = test.event}),
              UiAction{test.action});
  }
}

}  // namespace
}  // namespace parlen
