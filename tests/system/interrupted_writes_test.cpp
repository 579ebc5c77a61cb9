// The power fails, or the flash refuses, at each write in turn.
#include "platform/text.h"
#include "platform/variable_index.h"
#include "tests/system/dice.h"
#include "tests/system/furnished_machine.h"

namespace parlen::test {
namespace {

constexpr ifr::Store kFanStore{
    .id = 2, .guid = kTestFormSetGuid, .name = "Fan", .size = 4, .attributes = kStoredBootVariable};

// Each save counts itself, so a save made again counts twice.
Variables WithoutSaveCount(Variables variables) {
  std::erase_if(variables, [](const host::Variable& variable) {
    return variable.name == u"SetUpdateCountVar";
  });
  return variables;
}

class InterruptedWrites : public FurnishedMachine {
 protected:
  InterruptedWrites() {
    AddForm(ifr::Checkbox({1, text_(u"Fan"), 0, kFanStore.At(0)}), ifr::EfiVarStore(kFanStore));
    // Stored as zeros before the first start, so that `before_` has an old value for the save to
    // replace.
    nvram().Set(u"Fan", kTestFormSetGuid, Bytes(kFanStore.size), kFanStore.attributes);
  }

  void PressOn(VariableIndex variable, std::initializer_list<host::Key> presses) {
    ASSERT_TRUE(ReachItem([=](const ControlInfo& item) { return item.variable == variable; }));
    machine_.Press(presses);
  }

  // "Disabled" ends the list.
  void DisableEntry() {
    machine_.Press(keys::kEnter);
    machine_.Press(keys::kDown, 7);
    machine_.Press(keys::kEnter);
  }

  // Changes something in each kind of variable, and stops at the question whether to save.
  void EditEverything() {
    ASSERT_TRUE(ReachSetup());
    ASSERT_TRUE(ReachTab(setup_layout::kAdvancedForm));
    machine_.Press(u'+');
    ASSERT_TRUE(FollowNextLink());
    machine_.Press({u'+', keys::kEscape});
    ASSERT_TRUE(ReachTab(setup_layout::kBootForm));
    DisableEntry();
    ASSERT_TRUE(FollowNextLink());
    DisableEntry();
    machine_.Press(keys::kEscape);
    PressOn(variable_index::kDriverOrder, {u'-'});
    PressOn(variable_index::kBootTimeout, {u'+'});
    PressOn(variable_index::kSetupEngine, {u'+'});
    // Only the question opens here. The writes of the save begin with the Enter that follows,
    // which leaves callers room to count or to arm a disturbance.
    machine_.Press(keys::F(10));
  }

  // Makes `before_` and `after_`, and gives the number of writes between them.
  size_t SaveUndisturbed() {
    EXPECT_TRUE(ReachSetup());
    before_ = nvram().NonVolatile();
    EditEverything();
    // Taken after the edits and before Enter, so that write 1 is the first write of the save and
    // those of the start are left out.
    const size_t writes = nvram().flash_writes();
    machine_.Press(keys::kEnter);
    EXPECT_TRUE(machine_.RunUntilStopped());
    after_ = nvram().NonVolatile();
    // Proves that each edit met its item. One that missed would drop a name here, and the failure
    // keeps AtEachWriteOfASave from going on with a smaller save.
    EXPECT_EQ(Differences(before_, after_),
              "Boot0001 BootOrder DisabledDevs DriverOrder Fan LegacyDevOrder SetUpdateCountVar "
              "Setup Timeout VyxParlenSetup ");
    return nvram().flash_writes() - writes;
  }

  // `save` is called at the question, with the number of the write to disturb.
  void AtEachWriteOfASave(const std::function<void(size_t)>& save) {
    const size_t writes = SaveUndisturbed();
    std::printf("%zu writes\n", writes);
    // An ASSERT leaves only the function it stands in, so HasFailure is what ends the loop.
    for (size_t write = 1; write <= writes && !HasFailure(); ++write) {
      // Writes are numbered from 1. With the default seed and stride, a save of 10 writes is
      // disturbed at 3, 6 and 9.
      if (!IsInSample(write, 3)) continue;
      SCOPED_TRACE(write);
      // The same store and the same edits should give the same writes in the same order, which is
      // what makes `write` mean the same one each time.
      Restore(before_);
      EditEverything();
      save(write);
    }
  }

  // The first loop finds values that are neither old nor new, but cannot notice a variable that is
  // gone; the second finds those. One that only the save creates may be absent.
  void ExpectEachOldOrNew() {
    const Variables now = nvram().NonVolatile();
    for (const host::Variable& variable : now) {
      EXPECT_TRUE(Holds(before_, variable) || Holds(after_, variable))
          << UnicodeToAscii(variable.name);
    }
    for (const host::Variable& old : before_) {
      EXPECT_TRUE(nvram().Find(old.name, old.guid)) << UnicodeToAscii(old.name);
    }
  }

  Variables before_;
  Variables after_;
};

TEST_F(InterruptedWrites, APowerCutInASaveLeavesEachVariableOldOrNew) {
  AtEachWriteOfASave([this](size_t write) {
    nvram().CutPowerAtWrite(write);
    machine_.Press(keys::kEnter);
    // Without a cut the checks below would look at an ordinary finished save and prove nothing.
    ASSERT_TRUE(nvram().power_cut());
    ExpectEachOldOrNew();
    EXPECT_TRUE(ReachLoader());
    EXPECT_TRUE(ReachSetup());
  });
}

TEST_F(InterruptedWrites, ARefusalIsShownAndSavingAgainLosesNothing) {
  AtEachWriteOfASave([this](size_t write) {
    nvram().RefuseWrite(write);
    machine_.Press(keys::kEnter);
    ExpectEachOldOrNew();
    // Some writes only repeat what is stored.
    if (!Differences(nvram().NonVolatile(), after_).empty()) {
      EXPECT_TRUE(InSetup() && Shows(u"Some settings could not be saved."));
      // Closes the message, so that the keys of the second save reach the page.
      machine_.Press(keys::kEnter);
      SaveAndReset();
    }
    EXPECT_EQ(Differences(WithoutSaveCount(nvram().NonVolatile()), WithoutSaveCount(after_)), "");
  });
}

TEST_F(InterruptedWrites, AFirstBootSurvivesBoth) {
  const Variables at_first = nvram().NonVolatile();
  ASSERT_TRUE(ReachLoader());
  const size_t writes = nvram().flash_writes();
  for (size_t write = 1; write <= writes && !HasFailure(); ++write) {
    if (!IsInSample(write, 3)) continue;
    SCOPED_TRACE(write);
    Restore(at_first);
    nvram().RefuseWrite(write);
    EXPECT_TRUE(ReachLoader());

    // The boot above may have stored what a first boot stores, so the store goes back for the cut
    // to meet a first boot as well.
    Restore(at_first);
    nvram().CutPowerAtWrite(write);
    // The cut has to stop this start short of the loader. The next one gets no Restore, and so
    // must manage with whatever the cut left behind.
    EXPECT_FALSE(ReachLoader());
    EXPECT_TRUE(ReachLoader());
  }
}

}  // namespace
}  // namespace parlen::test
