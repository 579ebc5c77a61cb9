#include "post/special_control.h"

#include <gtest/gtest.h>

#include "boot/flow_state.h"
#include "boot/legacy_order.h"
#include "browser/browser_view.h"
#include "browser/page_visibility.h"
#include "browser/question.h"
#include "browser/setup_session.h"
#include "browser/setup_tables.h"
#include "browser/variable_cache.h"
#include "host/machine.h"
#include "platform/hii_strings.h"
#include "platform/text.h"
#include "resources/setup_layout.h"
#include "tests/support/boot_variables.h"
#include "ui/dynamic_lists.h"
#include "virtual_board/settings.h"

namespace parlen::test {
namespace {

// Works on the board's own forms, without a screen. Loaders and boxes write into the log.
class SpecialControlTest : public testing::Test, public BrowserView {
 protected:
  SpecialControlTest() {
    parlen::Setup setup = virtual_board::DefaultSetup();
    setup.legacy_bios = true;
    machine_.variables().Set(kSetupVariableName, kSetupVariableGuid, BytesOf(setup));
    SetNumbers(machine_.variables(), u"Timeout", {0xFFFF});
    host::Disk& disk = machine_.AddDisk();
    for (std::u16string file : {u"\\A", u"\\B"}) {
      disk.AddProgram(file, [=, this](EFI_HANDLE) {
        log_ += file;
        return EFI_SUCCESS;
      });
      SetBootOption(machine_.variables(), file.back(), LoadOption(file, disk.PathOf(file)));
    }
  }

  void InSetup(const std::function<void()>& test) {
    machine_.PowerOn();
    bool finished = false;
    machine_.Run([&] {
      ASSERT_EQ(InitSetupData(), EFI_SUCCESS);
      InstallBrowserView(this);
      test();
      finished = true;
    });
    EXPECT_TRUE(machine_.RunUntil([&] { return finished; }));
  }

  // The link that a list of this kind has for one of its items.
  static ControlInfo Link(SpecialKind kind, uint16_t item) {
    for (const PageRecord& page : Tables().pages) {
      for (const ControlInfo& control : page.controls) {
        const auto condition = FindConditionOpcode(control);
        if (control.kind != ControlKind::kRef || !condition || condition->item->kind != kind)
          continue;
        const ControlInfo link = CloneControl(control).value();
        SetConditionCompareValue(FindConditionOpcode(link).value(), item);
        return link;
      }
    }
    throw std::logic_error("the board has no such list");
  }

  bool Confirm(EFI_STRING_ID, EFI_STRING_ID) override {
    log_ += u"[save?]";
    return false;
  }
  void ShowMessage(std::u16string_view, std::u16string_view text) override { log_ += text; }

  std::u16string log_;
  host::Machine machine_;
};

TEST_F(SpecialControlTest, AnOverrideBootsUnlessBootingIsForbiddenOrAResetIsDue) {
  InSetup([&] {
    const ControlInfo link = Link(SpecialKind::kBootOption, 1);
    EXPECT_TRUE(RunSpecialControlAction(link));
    Flow().setup_instead_of_boot = true;
    RunSpecialControlAction(link);
    Flow().setup_instead_of_boot = false;
    Session().reset_on_setup_exit = true;
    RunSpecialControlAction(link);
  });
  EXPECT_EQ(log_, u"\\B[save?]");
}

TEST_F(SpecialControlTest, NotFoundShowsOnlyWhenNoFileOfTheListBoots) {
  InSetup([&] {
    const ControlInfo link = Link(SpecialKind::kBootOption, 0);
    auto& item = const_cast<SpecialItem&>(*FindConditionOpcode(link)->item);
    item.flags = SpecialItem::kBootFirmwareFile | SpecialItem::kBootPaths;
    CopyBytes(MutableBytesOf(item.paths), TerminatedBytes(u"\\none|\\A|\\B"));
    EXPECT_TRUE(RunSpecialControlAction(link));
    CopyBytes(MutableBytesOf(item.paths), TerminatedBytes(u"\\none|"));
    EXPECT_FALSE(RunSpecialControlAction(link));
  });
  EXPECT_EQ(log_, u"\\ANot Found");
}

TEST_F(SpecialControlTest, ALegacyLinkSelectsItsGroup) {
  machine_.AddDisk(host::DiskKind::kUsb, 0);
  machine_.AddDisk(host::DiskKind::kUsb, 1);
  InSetup([&] {
    RunSpecialControlAction(Link(SpecialKind::kLegacyGroup, 1));
    ASSERT_TRUE(SelectedLegacyOption());
    EXPECT_EQ(SelectedLegacyOption()->description, u"USB Drive");
    EXPECT_EQ(GetVariableValue<uint16_t>(variable_index::kLegacyGroup), 2);
  });
}

TEST_F(SpecialControlTest, ExpandedOverridesNameAndBootEachLegacyDeviceOnItsOwn) {
  machine_.AddDisk(host::DiskKind::kSata, 1);
  machine_.AddDisk(host::DiskKind::kSata, 2);
  std::vector<std::u16string> names[2];
  InSetup([&] {
    const uint16_t exit =
        FindPageByFormSet(setup_layout::kFormSetGuid, setup_layout::kExitForm).value();
    std::optional<ControlInfo> last_disk;
    for (const bool expand : {false, true}) {
      SetExpandLegacyDevices(expand);
      for (const ControlInfo& row : ExpandDynamicPage(exit)) {
        const auto condition = FindConditionOpcode(row);
        if (row.kind != ControlKind::kRef || !condition ||
            condition->item->kind != SpecialKind::kBootOption) {
          continue;
        }
        names[expand].push_back(GetHiiString(row.handle, row.prompt));
        if (names[expand].back() == u"AHCI P2: Disk") last_disk = row;
      }
    }
    ASSERT_TRUE(last_disk);
    EXPECT_TRUE(RunSpecialControlAction(*last_disk));
    SetExpandLegacyDevices(false);
  });
  // Unexpanded, the disks are one legacy item, named after the first of its order.
  EXPECT_EQ(names[0], (std::vector<std::u16string>{u"\\A", u"\\B", u"AHCI P0: Disk"}));
  EXPECT_EQ(names[1], (std::vector<std::u16string>{u"\\A", u"\\B", u"AHCI P0: Disk",
                                                   u"AHCI P1: Disk", u"AHCI P2: Disk"}));
  const std::u16string& console = machine_.text_screen().transcript();
  EXPECT_NE(console.find(u"priority 0000: P2: Disk"), console.npos) << "the chosen disk first";
}

TEST_F(SpecialControlTest, EveryTabIsATopLevelPageOnceSetupHasStarted) {
  InSetup([&] {
    ApplyPageVisibilityRows();
    EXPECT_EQ(TabOrderTable().size(), 8u);
    for (const TabOrderRow& tab : TabOrderTable()) {
      EXPECT_EQ(GetPageRecord(FindPageByFormSet(tab.form_set, tab.form_id).value())->parent,
                kMainPage);
    }
    EXPECT_TRUE(GetPageRecord(1)->hidden);
  });
}

}  // namespace
}  // namespace parlen::test
