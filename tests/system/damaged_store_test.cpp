// Each variable that the firmware reads is damaged in turn, in each of several ways.
#include "platform/text.h"
#include "resources/board_string_ids.h"
#include "tests/system/dice.h"
#include "tests/system/furnished_machine.h"

namespace parlen::test {
namespace {

using namespace std::chrono_literals;

enum class Damage { kMissing, kEmpty, kOneByte, kShort, kOversized, kRandom, kAllOnes };
constexpr Damage kDamages[] = {Damage::kMissing, Damage::kEmpty,     Damage::kOneByte,
                               Damage::kShort,   Damage::kOversized, Damage::kRandom,
                               Damage::kAllOnes};

bool IsGarbled(Damage damage) { return damage == Damage::kRandom || damage == Damage::kAllOnes; }

// The bytes may happen to ask for a long wait, for a picker without a countdown, or for setup. A
// remote console asks for setup with a variable of any bytes.
bool MayMeanToWait(const host::Variable& variable, Damage damage) {
  if (variable.name == u"OsIndications") return damage > Damage::kEmpty;
  if (variable.name == u"RemoteSetupRequest") return damage != Damage::kMissing;
  return IsGarbled(damage) && (variable.name == u"Timeout" || variable.name == kSetupVariableName);
}

class DamagedStore : public FurnishedMachine {
 protected:
  // A variable that is absent or volatile comes back stored, as an operating system can make it.
  void Inflict(Damage damage, host::Variable variable) {
    if (!variable.non_volatile()) variable.attributes = host::VariableStore::kPersistent;
    Bytes& data = variable.data;
    if (data.empty()) data.resize(dice_.Pick({2, 4, 8, 64}), 1);
    const auto any_byte = [this] { return static_cast<uint8_t>(dice_.Any()); };
    switch (damage) {
      case Damage::kMissing:
        return nvram().Erase(variable.name, variable.guid);
      case Damage::kEmpty:
        data.clear();
        break;
      case Damage::kOneByte:
        data.resize(1);
        break;
      case Damage::kShort:
        data.pop_back();
        break;
      case Damage::kOversized:
        std::generate_n(std::back_inserter(data), dice_.Pick({1, 4001}), any_byte);
        break;
      case Damage::kRandom:
        std::generate(data.begin(), data.end(), any_byte);
        break;
      case Damage::kAllOnes:
        std::fill(data.begin(), data.end(), UINT8_MAX);
        break;
    }
    nvram().Set(variable.name, variable.guid, data, variable.attributes);
  }

  // Shows every tab, and uses what reads the stored defaults.
  void UseSetup() {
    ReachTab(setup_layout::kPerformanceForm);
    ASSERT_TRUE(ReachTab(setup_layout::kBootForm));
    machine_.Press({keys::kEnter, keys::kEscape, u'-', keys::kEnd});
    ASSERT_TRUE(ReachTab(setup_layout::kExitForm));
    ASSERT_TRUE(ReachItem(board_strings::kRestoreUserDefaults));
    Confirm(keys::kEnter);
    CloseBoxes();
    Confirm(keys::F(9));
    CloseBoxes();
    Confirm(keys::F(10));
  }

  // Goes every way once, and gives what the firmware has read on them.
  Variables FindWhatIsRead() {
    FillBootSlots();
    LockDrive();
    EXPECT_TRUE(ReachSetup() && ReachTab(setup_layout::kExitForm) &&
                ReachItem(board_strings::kSaveUserDefaults));
    Confirm(keys::kEnter);
    UseSetup();
    EXPECT_TRUE(ReachLoader());
    Variables read = nvram().sought();
    for (host::Variable& variable : read) {
      if (const auto* found = nvram().Find(variable.name, variable.guid)) variable = *found;
    }
    return read;
  }

  Dice dice_{NumberFromEnvironment("PARLEN_SEED", 0)};
};

TEST_F(DamagedStore, TheMachineBootsAndSetupOpens) {
  const Variables read = FindWhatIsRead();
  // Without the drive's lock, whose prompts take long.
  Variables sound = nvram().NonVolatile();
  std::erase_if(sound, [](const auto& each) { return each.name.starts_with(u"DriveSecurity"); });
  ASSERT_GT(read.size(), 40u);
  std::printf("%zu variables\n", read.size());

  size_t index = 0;
  for (const host::Variable& variable : read) {
    for (const Damage damage : kDamages) {
      if (!IsInSample(index++, 37)) continue;
      SCOPED_TRACE(UnicodeToAscii(variable.name) + ", damage " + std::to_string(int(damage)));
      Restore(sound);
      Inflict(damage, variable);
      const Variables damaged = nvram().NonVolatile();
      EXPECT_TRUE(ReachLoader() || MayMeanToWait(variable, damage));

      Restore(damaged);
      if (IsGarbled(damage) && variable.name == kSetupEngineVariableName) {
        EXPECT_FALSE(ReachSetup()) << "these are passwords that nobody knows";
      } else if (ReachSetup()) {
        UseSetup();
      } else {
        ADD_FAILURE() << "setup does not open";
      }
    }
  }
}

TEST_F(DamagedStore, ASetupVariableOfTheWrongSizeDoesNotSwitchThePasswordsOff) {
  SetPasswords();
  const Variables sound = nvram().NonVolatile();
  const host::Variable setup = *nvram().Find(kSetupVariableName, kSetupVariableGuid);
  for (const Damage damage : kDamages) {
    // Of the right size, it says itself when to ask, and a value of no meaning says "never".
    if (IsGarbled(damage)) continue;
    SCOPED_TRACE(int(damage));
    Restore(sound);
    Inflict(damage, setup);
    machine_.PowerOn();
    machine_.Press(keys::kDelete);
    machine_.RunFor(2s);
    EXPECT_FALSE(InSetup());
    Enter(kUserPassword);
    EXPECT_TRUE(InSetup());
    EXPECT_EQ(GetAccessLevel(), AccessLevel::kUser);
  }
}

}  // namespace
}  // namespace parlen::test
