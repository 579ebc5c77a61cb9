#include "boot/access.h"
#include "boot/boot_options.h"
#include "boot/legacy_order.h"
#include "browser/conditions.h"
#include "resources/file_guids.h"
#include "tests/browser/tables_fixture.h"

namespace parlen {
namespace {

using namespace virtual_board::ifr;

constexpr EFI_GUID kSectionGuid = Guid("FE612B72-203C-47B1-8560-A66D946EB371");

class SetupData : public TablesFixture {
 protected:
  Bytes BuiltSection() {
    const ByteView section = core.volume()
                                 .Find(files::kSetupDriver)
                                 ->FindSection(EFI_SECTION_FREEFORM_SUBTYPE_GUID)
                                 .value();
    return {section.begin(), section.end()};
  }

  // Pages 0, form 1 and form 2 of `kGuid`; form 1 holds one control, a check box with access bits.
  // The offsets are spelt out, because they are what is tested.
  static Bytes PrebuiltBlock(uint32_t package_length, uint64_t opcode, int64_t condition) {
    constexpr uint32_t kPages = 100, kControls = 300, kVariables = 400, kLengths = 560,
                       kSpecials = 570, kPageIds = 580;
    Bytes block(700);
    const auto put = [&](size_t at, auto... values) {
      ((parlen::Store(block, at, values), at += sizeof(values)), ...);
    };
    using U16 = uint16_t;
    put(40, 68u, kPages, kControls, kVariables, kLengths, kSpecials, kPageIds);
    put(kPages, 3u, 120u, 160u, 200u);
    put(160 + 8, U16{1}, U16{1}, U16{0}, U16{50}, U16{1}, U16{0}, 0x10u, 0u, 1u, 0u);
    put(200 + 8, U16{1}, U16{2}, U16{0}, U16{51}, U16{2}, U16{1});
    put(kControls + 12, U16{7}, U16{0}, U16{1}, U16{0}, U16{10}, U16{1}, U16{0xFFFF}, U16{0},
        0x0A25u, U16{61});
    put(kControls + 40, opcode, condition, U16{1}, U16{1}, U16{60}, U16{0}, uint8_t{3}, uint8_t{4},
        U16{2}, uint8_t{5});
    put(kVariables, 1u, 8u, kGuid, u'V');
    put(kVariables + 8 + 96, 7u, 1u, 0x1002u);
    put(kVariables + 8 + 120, U16{64});
    put(kLengths, package_length);
    put(kPageIds, 2u, 16u, 36u, 0u, kOtherGuid, 0u, kGuid, 0u);
    return block;
  }
};

TEST_F(SetupData, IsFoundBehindADecoyAndMissedWhenAbsent) {
  const host::Section block{EFI_SECTION_FREEFORM_SUBTYPE_GUID, BuiltSection()};
  host::Section decoy = block;
  decoy.data.resize(40);
  decoy.data[0] ^= 1;
  core.volume().AddFile(files::kSetupDriver, {decoy, block});
  EXPECT_EQ(LoadSetupData(core.image_handle()), EFI_SUCCESS);
  core.volume().AddFile(files::kSetupDriver, {decoy});
  EXPECT_EQ(LoadSetupData(core.image_handle()), EFI_NOT_FOUND);
}

TEST_F(SetupData, ATruncatedBlockIsRefused) {
  const Bytes section = BuiltSection();
  ASSERT_EQ(Load<EFI_GUID>(section), kSectionGuid);
  const ByteView block = ByteView(section).subspan(sizeof(EFI_GUID));
  for (size_t size = 0; size < block.size(); size += 37) {
    EXPECT_EQ(MapSetupDataTables(block.first(size)), EFI_VOLUME_CORRUPTED) << size;
  }
}

TEST_F(SetupData, NamesTheVariablesThatTheDriverItselfWrites) {
  using namespace variable_index;
  const std::tuple<VariableIndex, std::u16string, EFI_GUID, SpecialKind> expected[] = {
      {kSetupEngine, u"VyxParlenSetup", kSetupEngineVariableGuid, SpecialKind::kNone},
      {kSystemAccess, u"SystemAccess", kSystemAccessVariableGuid, SpecialKind::kNone},
      {kBootOrder, u"BootOrder", EFI_GLOBAL_VARIABLE, SpecialKind::kNone},
      {kBootManager, u"BootManager", kBootManagerVariableGuid, SpecialKind::kBootOption},
      {kBootNowCount, u"BootNowCount", kBootNowCountVariableGuid, SpecialKind::kBootOption},
      {kDriverManager, u"DriverManager", kDriverManagerVariableGuid, SpecialKind::kDriverOption},
      {kLegacyGroup, u"LegacyGroup", kLegacyDevOrderVariableGuid, SpecialKind::kLegacyGroup},
  };
  for (const auto& [index, name, guid, kind] : expected) {
    SCOPED_TRACE(index);
    EXPECT_EQ(Tables().variables.at(index).name, name);
    EXPECT_EQ(Tables().variables.at(index).guid, guid);
    const SpecialItem* const item = FindSpecialItem(guid);
    EXPECT_EQ(item ? item->kind : SpecialKind::kNone, kind);
  }
}

TEST_F(SetupData, PrebuiltPagesHoldUntilTheirPackageChangesLength) {
  const Ifr checkbox = Checkbox({7, 0, 0, kStore.At(1)});
  const Ifr form_set =
      MakeFormSet({Form(1, 0, {Text(0), SuppressIf(True(), checkbox)}), Form(2, 0)});
  const Bytes package = FormPackage(form_set);
  const auto at =
      std::search(package.begin(), package.end(), checkbox.bytes().begin(), checkbox.bytes().end());
  const auto length = static_cast<uint32_t>(package.size());
  text.Publish(form_set);

  ASSERT_EQ(MapSetupDataTables(PrebuiltBlock(length, at - package.begin(), -4)), EFI_SUCCESS);
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  ASSERT_EQ(Page(1).controls.size(), 1u);
  const ControlRecord& control = Control(7);
  EXPECT_TRUE(SameBytes(control.opcode.bytes(), checkbox.bytes()));
  EXPECT_TRUE(control.condition.Is(EFI_IFR_SUPPRESS_IF_OP));
  EXPECT_EQ(std::tuple(control.access, control.interactive, control.refresh_ticks, control.prompt,
                       control.help),
            std::tuple(ControlAccess::kReadOnlyForUser, true, 10, 60, 61));
  EXPECT_EQ(control.manufacturing_default, Bytes{3});
  EXPECT_EQ(control.standard_default, Bytes{4});
  EXPECT_EQ(control.store_defaults.at(0).value, Bytes{5});
  const VariableRecord& variable = Tables().variables.at(0);
  EXPECT_EQ(std::tuple(variable.handle, variable.read_only, variable.efi_varstore, variable.size),
            std::tuple(text.handle(), true, true, 64));
  EXPECT_TRUE(Page(1).modal);
  EXPECT_EQ(std::tuple(Page(2).title, Page(2).parent), std::tuple(51, 1));

  ASSERT_EQ(MapSetupDataTables(PrebuiltBlock(length + 1, 0, 0)), EFI_SUCCESS);
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  EXPECT_EQ(Tables().pages.size(), 3u);
  EXPECT_EQ(Page(1).controls.size(), 2u);
  EXPECT_TRUE(ListDynamicPages().empty());
}

}  // namespace
}  // namespace parlen
