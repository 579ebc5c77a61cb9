#include "boot/boot_options.h"

#include <gtest/gtest.h>

#include "boot/boot_entries.h"
#include "boot/flow_state.h"
#include "boot/hot_keys.h"
#include "host/core.h"
#include "tests/support/boot_variables.h"
#include "uefi/services.h"

namespace parlen::test {
namespace {

constexpr uint32_t kActive = LOAD_OPTION_ACTIVE;
constexpr uint32_t kHidden = LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN;
constexpr uint16_t kMarker = 0xFFFF;

Bytes PciPath() { return NodePath(HARDWARE_DEVICE_PATH, HW_PCI_DP, Bytes{0, 2}); }

class BootOptionsTest : public testing::Test {
 protected:
  // Numbered from 1, and named "A", "B"...
  void AddOptions(const std::vector<uint32_t>& attributes) {
    for (uint16_t i = 0; i < attributes.size(); ++i) {
      SetBootOption(variables(), i + 1,
                    LoadOption(std::u16string(1, u'A' + i), PciPath(), attributes[i]));
    }
  }
  Numbers OrderAfterLoad(const Numbers& stored) {
    if (!stored.empty()) SetNumbers(variables(), u"BootOrder", stored);
    LoadBootOptions();
    return GetNumbers(variables(), u"BootOrder");
  }
  host::VariableStore& variables() { return core_.variables(); }

  host::Core core_;
};

TEST_F(BootOptionsTest, TheOrderListsEveryOptionOnceActiveFirstHiddenLast) {
  AddOptions({kActive, kActive, kActive, 0, kHidden});
  EXPECT_EQ(OrderAfterLoad({}), (Numbers{1, 2, 3, 4, 5}));
  EXPECT_EQ(OrderAfterLoad({3, 1}), (Numbers{3, 1, 2, 4, 5}));
  EXPECT_EQ(OrderAfterLoad({5, 4, 2, 9, 2, 2, 1}), (Numbers{2, 1, 3, 4, 5}));
  EXPECT_EQ(GetNumbers(variables(), u"BootManager", kBootManagerVariableGuid), Numbers{5});
}

TEST_F(BootOptionsTest, MalformedForeignAndTwiceSpeltOptionsCostNothingElse) {
  const Bytes sound = LoadOption(u"Sound", PciPath(), kActive, Bytes{7, 8});
  variables().Set(u"BOOT0001", EFI_GLOBAL_VARIABLE, LoadOption(u"Twin", PciPath()));
  SetBootOption(variables(), 1, sound);
  variables().Set(u"boot00aB", EFI_GLOBAL_VARIABLE, sound);
  variables().Set(u"Boot0002", kBootManagerVariableGuid, sound);
  variables().Set(u"Boot000G", EFI_GLOBAL_VARIABLE, sound);
  variables().Set(u"Driver0003", EFI_GLOBAL_VARIABLE, sound);
  SetBootOption(variables(), 4, LoadOption(u"Empty node", Bytes{1, 1, 0, 0, 0x7F, 0xFF, 4, 0}));
  SetBootOption(variables(), 5, LoadOption(u"No end", Bytes{1, 1, 6, 0, 0, 0}));
  for (size_t size = 1; size < sound.size() - 2; ++size)
    SetBootOption(variables(), 0x100 + size, ByteView(sound).first(size));

  EXPECT_EQ(OrderAfterLoad({4, 0xAB, 0x110, 1}), (Numbers{0xAB, 1}));
  EXPECT_EQ(FindBootOption(1)->description, u"Sound");
  EXPECT_EQ(FindBootOption(1)->optional_data, (Bytes{7, 8}));
  EXPECT_EQ(GetNumbers(variables(), u"DriverOrder"), Numbers{3});
}

TEST_F(BootOptionsTest, TheMarkerIsTheHighestFreeNumber) {
  for (uint16_t number : {0xFFFE, 0xFFFF})
    SetBootOption(variables(), number, LoadOption(u"High", PciPath()));
  LoadBootOptions();
  EXPECT_EQ(BootOptions().marker, 0xFFFD);
  EXPECT_EQ(DriverOptions().marker, 0xFFFF);
}

TEST_F(BootOptionsTest, ABrokenVariableWalkKeepsTheOrderAndStillFindsItsOptions) {
  AddOptions({kActive, kActive, kActive});
  host::BindStatus<EFI_DEVICE_ERROR>(RuntimeServices().GetNextVariableName);
  EXPECT_EQ(OrderAfterLoad({3, 1}), (Numbers{3, 1}));
  EXPECT_TRUE(FindBootOption(3) && FindBootOption(1));
  EXPECT_FALSE(BootOptions().complete);
}

TEST_F(BootOptionsTest, TheFirstOptionOnlyFlowLoadsOneOptionAndLeavesTheOrder) {
  AddOptions({kActive, kActive, kActive});
  WriteBootFlowVariable(BootFlow::kFirstOptionOnly);
  EXPECT_EQ(OrderAfterLoad({}), Numbers{});
  EXPECT_TRUE(BootOptions().records.empty());
  EXPECT_EQ(OrderAfterLoad({2, 1}), (Numbers{2, 1}));
  ASSERT_EQ(BootOptions().records.size(), 1u);
  EXPECT_EQ(BootOptions().records[0].number, 2);
}

TEST_F(BootOptionsTest, EditingAnEntrySwapsDisablesOrEnables) {
  AddOptions({kActive, kActive, kActive, kHidden});
  LoadBootOptions();
  const struct {
    Numbers before;
    size_t position;
    uint16_t value;
    Numbers after;
  } kCases[] = {
      {{1, 2, 3, 4}, 0, 3, {3, 2, 1, 4}},
      {{1, 2, 3, 4}, 0, kMarker, {2, 3, kMarker, 4}},
      {{2, kMarker, kMarker, 4}, 2, 1, {2, 1, kMarker, 4}},
      {{2, 3, kMarker, 4}, 2, 2, {3, 2, kMarker, 4}},
      {{2, 3, kMarker, 4}, 0, 1, {1, 3, kMarker, 4}},
      {{1, 2}, 1, kMarker, {1, kMarker}},
      {{1, 2}, 2, 3, {1, 2}},
      {{1, 2}, 0, 9, {1, 2}},
  };
  for (const auto& test : kCases)
    EXPECT_EQ(SetBootOrderEntry(test.before, test.position, test.value), test.after);
}

TEST_F(BootOptionsTest, NamesFollowTheCachedOrderWithDisabledOptionsAtTheMarkers) {
  AddOptions({0, kActive, kActive, kHidden});
  LoadBootOptions();
  const CachedOrders orders{{3, 2, kMarker, 4}, {}};
  std::u16string in_order, in_array;
  for (uint16_t index = 0; index < 5; ++index) {
    in_order += GetBootNowName(index, false, true, orders).value_or(u"-");
    in_array += GetBootNowName(index, true, false, orders).value_or(u"-");
  }
  EXPECT_EQ(in_order, u"CBA--");
  EXPECT_EQ(in_array, u"ABC--");
  EXPECT_EQ(GetBootNowName(1, false, true, {{3}, {}}), std::nullopt);
}

TEST_F(BootOptionsTest, AHotKeyNeedsItsExactModifiersAndAnUnchangedOption) {
  constexpr uint32_t kShift = 0x100;
  const Bytes option = LoadOption(u"Bound", PciPath());
  SetBootOption(variables(), 7, option);
  variables().Set(u"KEY0001", EFI_GLOBAL_VARIABLE, KeyOption(7, option, SCAN_F4, kShift));
  variables().Set(u"Key0002", EFI_GLOBAL_VARIABLE,
                  ByteView(KeyOption(7, option, SCAN_F5)).first(12));
  variables().Set(u"Key0003", EFI_GLOBAL_VARIABLE, KeyOption(8, option, SCAN_F6));
  LoadBootHotKeys();

  EXPECT_EQ(FindBootHotKey(SCAN_F4, 0, EFI_SHIFT_STATE_VALID | EFI_LEFT_SHIFT_PRESSED), 7);
  EXPECT_EQ(FindBootHotKey(SCAN_F4, 0, EFI_RIGHT_SHIFT_PRESSED), 7);
  EXPECT_FALSE(FindBootHotKey(SCAN_F4, 0, 0));
  EXPECT_FALSE(FindBootHotKey(SCAN_F4, 0, EFI_LEFT_SHIFT_PRESSED | EFI_LEFT_CONTROL_PRESSED));
  EXPECT_FALSE(FindBootHotKey(SCAN_F5, 0, 0));
  EXPECT_FALSE(FindBootHotKey(SCAN_F6, 0, 0));
  EXPECT_EQ(variables().GetAs<uint32_t>(u"BootOptionSupport", EFI_GLOBAL_VARIABLE), 1u);

  SetBootOption(variables(), 7, LoadOption(u"Changed", PciPath()));
  LoadBootHotKeys();
  EXPECT_FALSE(FindBootHotKey(SCAN_F4, 0, EFI_LEFT_SHIFT_PRESSED));
}

}  // namespace
}  // namespace parlen::test
