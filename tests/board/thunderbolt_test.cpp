#include "board/thunderbolt.h"

#include <gtest/gtest.h>

#include "host/core.h"
#include "host/fault.h"
#include "platform/hardware.h"
#include "platform/setup_variable.h"
#include "platform/variables.h"
#include "uefi/vendor/board_services.h"
#include "virtual_board/chips/gpio_block.h"
#include "virtual_board/chips/post_code_port.h"
#include "virtual_board/chips/thunderbolt.h"
#include "virtual_board/chipset.h"
#include "virtual_board/settings.h"

namespace parlen {
namespace {

using namespace std::chrono_literals;
using virtual_board::Gpio;
using virtual_board::GpioBlock;
using virtual_board::PostCodes;
using virtual_board::Thunderbolt;
using Access = GpioBlock::Access;

// The router hangs behind 0:1.1, which location code 1 names.
constexpr uint8_t kLocation = 1;

class ThunderboltTest : public testing::Test {
 protected:
  ThunderboltTest() {
    virtual_board::InstallChipset();
    EnableAcpiIo();
  }

  std::chrono::milliseconds Elapsed() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(core_.events().now() - start_);
  }
  static bool Powered() { return Gpio().DrivesHigh(GpioBlock::kThunderboltPowerPin); }
  static std::vector<Access> GpioWrites() {
    std::vector<Access> writes;
    for (const Access& access : Gpio().trace()) {
      if (access.write) writes.push_back(access);
    }
    return writes;
  }
  void Start() {
    Gpio().StartTrace();
    start_ = core_.events().now();
  }

  host::Core core_;
  host::Duration start_{};
};

TEST_F(ThunderboltTest, SetsTheLevelThroughTheMailboxOfARouterThatItPowersForTheExchange) {
  struct Case {
    uint8_t option;
    TbtLevelResult result;
    uint8_t level_after;
    std::vector<uint8_t> post_codes;
    std::chrono::milliseconds waits;
  };
  // The router starts at level 1. Option 0 asks for level -1, which no router has: its command
  // carries 0xFF, which the router refuses, but a finished command counts as done.
  const Case cases[] = {
      {2, TbtLevelResult::kAlreadySet, 1, {0x01}, 700ms},
      {1, TbtLevelResult::kSet, 0, {0x01, 0xC0, 0x5D}, 1400ms},
      {5, TbtLevelResult::kSet, 4, {0x00, 0xC4, 0x5D}, 1400ms},
      {0, TbtLevelResult::kSet, 4, {0x04, 0xBF, 0x5D}, 1400ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const size_t codes = PostCodes().codes().size();
    Start();
    EXPECT_FALSE(Thunderbolt().answers());
    EXPECT_EQ(ApplyTbtSecurityLevel(c.option, kLocation), c.result);
    EXPECT_EQ(Thunderbolt().level(), c.level_after);
    EXPECT_EQ(std::vector(PostCodes().codes().begin() + codes, PostCodes().codes().end()),
              c.post_codes);
    // The waits are the router's: 500 ms to come up, 100 ms after each answer and after the power
    // goes, and 600 ms before a new level. Each reading of the timer takes a tenth of a ms.
    EXPECT_GE(Elapsed(), c.waits);
    EXPECT_LT(Elapsed(), c.waits + 20ms);
    const std::vector<Access> power = {
        {true, 0x503, 0x10}, {true, 0x507, 0xEF}, {true, 0x50F, 0x10}, {true, 0x50F, 0x00}};
    EXPECT_EQ(GpioWrites(), power);
    EXPECT_FALSE(Powered());
    EXPECT_FALSE(Thunderbolt().answers());
  }
  EXPECT_EQ(ReadVariableAs<uint8_t>(u"ThunderboltLevel", virtual_board::kVirtualBoardGuid), 4);
  EXPECT_EQ(Thunderbolt().writes_while_off(), 0u);
}

TEST_F(ThunderboltTest, AHungRouterTimesOutAsAFailureAndIsPoweredDownAgain) {
  Thunderbolt().SetHung(true);
  Start();
  EXPECT_FALSE(TbtMailboxCommand(virtual_board::ThunderboltRouter::kBus, 0, 9));  // still off
  EXPECT_EQ(Elapsed(), 0ms);
  // The read times out; the last status read, 0, then differs from level option 2's level 1, and
  // the set command times out too.
  EXPECT_EQ(ApplyTbtSecurityLevel(2, kLocation), TbtLevelResult::kFailed);
  EXPECT_GE(Elapsed(), 500ms + 2 * 9437ms + 600ms + 100ms);
  EXPECT_LT(Elapsed(), 21s);
  EXPECT_FALSE(Powered());
  EXPECT_EQ(Thunderbolt().level(), 1);

  Thunderbolt().SetHung(false);
  Start();
  EXPECT_EQ(ApplyTbtSecurityLevel(3, kLocation), TbtLevelResult::kSet);
  EXPECT_LT(Elapsed(), 2s);
}

TEST_F(ThunderboltTest, NothingIsWrittenToARouterThatDoesNotComeUpOrBehindAnAbsentPort) {
  Start();
  EXPECT_EQ(ApplyTbtSecurityLevel(2, 0x24), TbtLevelResult::kFailed);  // 0:2.0 has no port
  SetTbtSecurityLevel(0x24, 2);
  EXPECT_TRUE(GpioWrites().empty());
  EXPECT_EQ(Elapsed(), 0ms);

  // Powered, the router stays silent: each exchange ends before its command.
  Thunderbolt().SetFitted(false);
  EXPECT_EQ(ApplyTbtSecurityLevel(2, kLocation), TbtLevelResult::kFailed);
  SetTbtSecurityLevel(kLocation, 2);
  EXPECT_EQ(Thunderbolt().writes_while_off(), 0u);
  EXPECT_FALSE(Powered());
  EXPECT_EQ(GpioWrites().size(), 8u);
}

TEST_F(ThunderboltTest, TheHandlersFollowSetupAndResetWhenTheLevelOrTheLocationChanged) {
  parlen::Setup setup = virtual_board::DefaultSetup();
  const auto store = [&] {
    WriteVariable(kSetupVariableName, kSetupVariableGuid, kStoredRuntimeVariable, BytesOf(setup));
  };
  store();
  ApplyTbtSecurityAtSetupEntry();  // the stored level is the router's: nothing to set
  EXPECT_EQ(PostCodes().codes(), std::vector<uint8_t>{0x01});
  ApplyTbtSettingsAtSetupExit();  // nothing changed: no reset

  setup.thunderbolt_security = 4;
  store();
  EXPECT_THROW(ApplyTbtSettingsAtSetupExit(), host::SystemReset);
  EXPECT_EQ(Thunderbolt().level(), 3);
  // Set, then set once more without a read first.
  EXPECT_EQ(PostCodes().codes(), (std::vector<uint8_t>{0x01, 0x01, 0x01, 0xC3, 0x5D, 0x03, 0x5D}));

  setup.thunderbolt_option = 1;  // differs from the entry copy: a reset though the level is right
  store();
  EXPECT_THROW(ApplyTbtSettingsAtSetupExit(), host::SystemReset);

  // Status 1 keeps setup away from the router, at entry and at exit.
  const std::array<uint8_t, 2> keep_away = {ThunderboltStatusVariable::kKeepAway, 0};
  WriteVariable(ThunderboltStatusVariable::kName, ThunderboltStatusVariable::kGuid,
                kStoredBootVariable, keep_away);
  setup.thunderbolt_security = 1;
  store();
  Start();
  ApplyTbtSecurityAtSetupEntry();
  ApplyTbtSettingsAtSetupExit();
  EXPECT_TRUE(Gpio().trace().empty());
  EXPECT_EQ(Thunderbolt().level(), 3);
}

}  // namespace
}  // namespace parlen
