// Variables, events, hardware and video modes.
#include "uefi/services.h"

#include <gtest/gtest.h>

#include "host/core.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/hardware.h"
#include "platform/variables.h"

namespace parlen {
namespace {

using namespace std::chrono_literals;

constexpr EFI_GUID kTestGuid = Guid("0E7C1F10-52A4-4C0B-9E51-7A3D2B6C8F01");

TEST(Variables, LongNamesAndLargeValuesComeBackWhole) {
  host::Core core;
  const std::u16string name(300, u'N');
  const Bytes value(5000, 7);
  ASSERT_EQ(WriteVariable(name, kTestGuid, kStoredBootVariable, value), EFI_SUCCESS);
  const auto variable = ReadVariable(name, kTestGuid);
  ASSERT_TRUE(variable);
  EXPECT_EQ(variable->data, value);
  EXPECT_EQ(variable->attributes, kStoredBootVariable);
  EXPECT_FALSE(ReadVariableAs<uint32_t>(name, kTestGuid));
  EXPECT_EQ(ReadVariable(name, kTestGuid, value.size() - 1).status(), EFI_BUFFER_TOO_SMALL);
  EXPECT_TRUE(ReadVariable(name, kTestGuid, value.size()));
  EXPECT_EQ(ListVariables()->back().name, name);

  EXPECT_EQ(DeleteVariable(name, kTestGuid), EFI_SUCCESS);
  EXPECT_EQ(ReadVariable(name, kTestGuid).status(), EFI_NOT_FOUND);
}

EFI_STATUS EFIAPI WantRoomForOneHandle(EFI_LOCATE_SEARCH_TYPE, const EFI_GUID*, void*, size_t* size,
                                       EFI_HANDLE*) {
  *size = sizeof(EFI_HANDLE);
  return EFI_BUFFER_TOO_SMALL;
}

TEST(Handles, AFirmwareThatIsNeverSatisfiedGivesNone) {
  host::Core core;
  EXPECT_FALSE(LocateAllHandles().empty());
  BootServices().LocateHandle = WantRoomForOneHandle;
  EXPECT_TRUE(LocateAllHandles().empty());
}

TEST(Events, ATimerMayCloseItselfFromItsNotification) {
  host::Core core;
  const size_t open_before = core.events().open_count();
  Event timer;
  std::string ticks;
  timer = std::move(*CreateTimerEvent(TimerPeriodic, Milliseconds(100), [&, mark = "x" + ticks] {
    if (ticks.size() == 2) timer.Close();
    ticks += mark;
  }));
  core.events().Advance(1s);
  EXPECT_EQ(ticks, "xxx");
  EXPECT_EQ(core.events().open_count(), open_before);
}

TEST(Events, AMilestoneWakesItsWatcherOnceAndLeavesNoHandle) {
  host::Core core;
  int woken = 0;
  const auto watch = WatchProtocol(kTestGuid, [&] { ++woken; });
  const size_t handles = core.handles().count();
  {
    const RaisedPriority outer(TPL_NOTIFY);
    const RaisedPriority lower(TPL_CALLBACK);
    SignalProtocolEvent(kTestGuid);
    EXPECT_EQ(CurrentPriority(), TPL_NOTIFY);
    EXPECT_EQ(woken, 0);
  }
  EXPECT_EQ(woken, 1);
  EXPECT_EQ(core.handles().count(), handles);
}

// Has a timer that runs on with every reading, and answers other reads with their address.
struct FakeChipset : BoardHardwareProtocol {
  uint64_t ticks = 0xFFF000;
  uint64_t ticks_per_reading = 10'000;
  uint32_t pci_address = 0;
  uint64_t memory_address = 0;

  FakeChipset() : BoardHardwareProtocol{In, Out, Read} {}
  static FakeChipset& Of(BoardHardwareProtocol* self) { return static_cast<FakeChipset&>(*self); }
  static uint32_t EFIAPI In(BoardHardwareProtocol* self, uint16_t port, uint8_t) {
    FakeChipset& chipset = Of(self);
    return port == 0x408 ? (chipset.ticks += chipset.ticks_per_reading) & 0xFFFFFF : port;
  }
  static void EFIAPI Out(BoardHardwareProtocol* self, uint16_t port, uint8_t, uint32_t value) {
    if (port == 0xCF8) Of(self).pci_address = value;
  }
  static uint32_t EFIAPI Read(BoardHardwareProtocol* self, uint64_t address, uint8_t) {
    return Of(self).memory_address = address;
  }
};

TEST(Hardware, WaitsAcrossTimerWrapsAndAddressesPci) {
  FakeChipset chipset;
  host::Core core;
  core.handles().Install<BoardHardwareProtocol>(&chipset);

  const uint64_t start = chipset.ticks;
  StallMicroseconds(10'000'000);
  EXPECT_NEAR(chipset.ticks - start, 35'810'000, 10'000);
  chipset.ticks_per_reading = 0;
  StallMicroseconds(1'000);  // returns, although the timer has stopped

  EXPECT_EQ(ReadPciConfig16(1, 2, 3, 0xFE), 0xCFE);
  EXPECT_EQ(chipset.pci_address, 0x800113FC);
  EXPECT_EQ(ReadPciConfig8(1, 2, 3, 0x0B), 0xFF);
  ReadPciConfig16(1, 2, 3, 0x100);
  EXPECT_EQ(chipset.memory_address, 0x60113100u);
}

TEST(Display, ChoosesModes) {
  std::array<uint8_t, 128> edid{};
  edid[24] = 0x02;
  edid[56] = 0x80, edid[58] = 0x71, edid[59] = 0x38, edid[61] = 0x40;
  EFI_EDID_ACTIVE_PROTOCOL active = {64, edid.data()};
  host::Core core({.modes = {{640, 480}, {1024, 768}, {800, 600}, {1920, 1080}}});
  core.handles().Install(&active);
  ASSERT_TRUE(LocateGop());

  SetGopModeNearest({912, 684});  // as near to 1024 x 768, which is listed earlier
  EXPECT_EQ(GetGopResolution(), (Resolution{800, 600}));
  SetNativeGopMode();
  EXPECT_EQ(GetGopResolution(), (Resolution{1024, 768})) << "a short EDID counts as none";
  active.SizeOfEdid = edid.size();
  SetNativeGopMode();
  EXPECT_EQ(GetGopResolution(), (Resolution{1920, 1080}));
  edid[24] = 0;
  EXPECT_EQ(SetNativeGopMode(), EFI_UNSUPPORTED);
}

}  // namespace
}  // namespace parlen
