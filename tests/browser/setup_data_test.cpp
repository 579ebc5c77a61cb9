#include <algorithm>

#include "boot/access.h"
#include "boot/boot_options.h"
#include "boot/legacy_order.h"
#include "browser/conditions.h"
#include "platform/text.h"
#include "resources/file_guids.h"
#include "resources/setup_layout.h"
#include "tests/browser/tables_fixture.h"
#include "virtual_board/forms/setup_forms.h"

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

constexpr EFI_GUID kGlobal = EFI_GLOBAL_VARIABLE;
constexpr EFI_GUID kSetupGuid = Guid("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9");
constexpr EFI_GUID kMainFormSet = Guid("7B59104A-C00D-4158-87FF-F04D6396A915");
constexpr EFI_GUID kLegacyOrderGuid = Guid("A56074DB-65FE-45F7-BD21-2D2BDD8E9652");

// The block as the build makes it, read by hand at its offsets rather than through the driver's
// reader. The driver and the board's forms rely on each of these places.
class BuiltBlock {
 public:
  explicit BuiltBlock(Bytes section) : section_(std::move(section)) {}

  template <typename T = uint32_t>
  T At(size_t offset) const {
    return Load<T>(block(), offset).value();
  }
  ByteView block() const { return ByteView(section_).subspan(sizeof(EFI_GUID)); }
  EFI_GUID guid() const { return At<EFI_GUID>(20); }
  uint32_t header_record() const { return At(40); }
  uint32_t page_list() const { return At(44); }
  uint32_t control_area() const { return At(48); }
  uint32_t variable_list() const { return At(52); }
  uint32_t package_lengths() const { return At(56); }
  uint32_t special_list() const { return At(60); }
  uint32_t page_id_list() const { return At(64); }

  uint32_t variable_count() const { return At(variable_list()); }
  size_t Variable(uint32_t index) const {
    return variable_list() + At(variable_list() + 4 + 4 * index);
  }
  std::vector<EFI_GUID> VariableGuids() const {
    std::vector<EFI_GUID> guids;
    for (uint32_t index = 0; index < variable_count(); ++index) {
      guids.push_back(At<EFI_GUID>(Variable(index)));
    }
    return guids;
  }

 private:
  Bytes section_;
};

TEST_F(SetupData, TheBuiltBlockHasItsHeaderPageIdsAndPagesAtTheirPlaces) {
  const BuiltBlock built(BuiltSection());
  ASSERT_GE(built.block().size(), 68u);
  EXPECT_NE(built.guid(), kMainFormSet);
  EXPECT_EQ(built.header_record(), 68u);
  EXPECT_GE(built.page_list() - built.header_record(), 14u);

  // Page ids: the block's own root, then the main form set; the rows follow each other.
  const uint32_t page_ids = built.page_id_list();
  ASSERT_EQ(built.At(page_ids), 2u);
  EXPECT_EQ(std::tuple(built.At(page_ids + 4), built.At(page_ids + 8)), std::tuple(12u, 32u));
  EXPECT_EQ(built.At<PageIdRecord>(page_ids + 12), (PageIdRecord{built.guid(), 0, 0}));
  EXPECT_EQ(built.At<PageIdRecord>(page_ids + 32), (PageIdRecord{kMainFormSet, 1, 0}));
  EXPECT_EQ(built.At<uint64_t>(built.package_lengths()), 0u);

  // Page 0, then one page without controls for each form of the board's own form set, in the order
  // of its IFR.
  std::vector<uint16_t> forms{0};
  const Opcode board_forms = Opcode::Parse(virtual_board::BuildSetupForms().bytes());
  ASSERT_TRUE(board_forms);
  for (const Opcode& opcode : board_forms.Descendants()) {
    if (opcode.Is(EFI_IFR_FORM_OP)) forms.push_back(opcode.Read<EFI_IFR_FORM>().FormId);
  }
  EXPECT_TRUE(std::ranges::equal(std::span(forms).subspan(1), setup_layout::kFormOrder));
  // The board opens setup on page 3 and keeps the favourites on page 4.
  ASSERT_GT(forms.size(), 4u);
  EXPECT_EQ(std::pair(forms[3], forms[4]),
            std::pair(setup_layout::kMainForm, setup_layout::kFavoritesForm));
  const uint32_t pages = built.page_list();
  ASSERT_EQ(built.At(pages), forms.size());
  for (uint16_t page = 0; page < forms.size(); ++page) {
    SCOPED_TRACE(page);
    const uint32_t record = built.At(pages + 4 + 4 * page);
    if (page > 0) {
      EXPECT_EQ(record - built.At(pages + 4 * page), 40u);
    }
    EXPECT_EQ(built.At<uint64_t>(record), 0u);
    EXPECT_EQ(std::tuple(built.At<uint16_t>(record + 8), built.At<uint16_t>(record + 10),
                         built.At<uint16_t>(record + 16), built.At<uint16_t>(record + 18)),
              std::tuple(page ? 1 : 0, forms[page], page, 0));
    EXPECT_EQ(built.At(record + 28), 0u);
  }
  EXPECT_TRUE(std::ranges::all_of(built.block().subspan(built.control_area(), 64),
                                  [](uint8_t b) { return b == 0; }));
}

TEST_F(SetupData, TheBuiltBlockHasEachVariableAtItsIndex) {
  const BuiltBlock built(BuiltSection());
  // Index, name, GUID (null: one of our own), size, attributes, flags.
  struct Row {
    uint32_t index;
    std::u16string_view name;
    std::optional<EFI_GUID> guid;
    uint16_t size;
    uint32_t attributes, flags;
  };
  const Row fixed[] = {
      {0, u"Setup", kSetupGuid, 464, 7, 0},
      {1, u"PlatformLang", kGlobal, 0, 7, 0},
      {2, u"Timeout", kGlobal, 2, 7, 0},
      {3, u"UserDefaults", std::nullopt, 0, 3, 0},
      {5, u"VyxParlenSetup", Guid("C811FA38-42C8-4579-A9BB-60E94EDDFB34"), 33, 3, 0},
      {6, u"IDESecDev", Guid("3DD0DE67-02D7-4129-914A-9F377CC34B0D"), 144, 2, 0},
      {7, u"BootOrder", kGlobal, 0, 7, 0},
      {8, u"LegacyDevOrder", kLegacyOrderGuid, 0, 7, 0},
      {11, u"BootManager", Guid("B4909CF3-7B93-4751-9BD8-5BA8220B9BB2"), 2, 2, 0},
      {12, u"BootNowCount", Guid("052E6EB0-F240-42C5-8309-45874545C6B4"), 2, 2, 0},
      {14, u"LegacyDev", kLegacyOrderGuid, 2, 2, 0},
      {15, u"LegacyGroup", kLegacyOrderGuid, 2, 2, 0},
      {17, u"SystemAccess", Guid("E770BB69-BCB4-4D04-9E97-23FF9456FEAC"), 1, 2, 0x1000},
      {18, u"DynamicPageCount", std::nullopt, 8, 2, 0x1000},
      {19, u"DriverHealthCount", std::nullopt, 2, 2, 0x1000},
      {20, u"DrvHealthCtrlCnt", std::nullopt, 8, 2, 0x1000},
      {22, u"DriverManager", Guid("C0B4FB05-15E5-4588-9FE9-B3D39C067715"), 2, 2, 0},
      {23, u"DriverOrder", kGlobal, 0, 7, 0},
      {26, u"ExitSelector", std::nullopt, 2, 2, 0x1000},
      {27, u"IdlevaultPassword", Guid("8F132913-6907-4192-A227-6CBCD7A50E6C"), 16, 3, 0x1000},
  };
  const uint32_t count = built.variable_count();
  ASSERT_GE(count, 31u);
  const std::vector<EFI_GUID> guids = built.VariableGuids();
  const EFI_GUID filler = guids[4];
  std::vector<EFI_GUID> own;
  for (uint32_t index = 0; index < count; ++index) {
    SCOPED_TRACE(index);
    const size_t record = built.Variable(index);
    if (index > 0) {
      EXPECT_EQ(record - built.Variable(index - 1), 128u);
    }
    const auto row = std::ranges::find(fixed, index, &Row::index);
    if (row == std::end(fixed)) {
      EXPECT_EQ(std::tuple(guids[index], built.At(record + 96), built.At(record + 104),
                           built.At<uint16_t>(record + 120)),
                std::tuple(filler, 0u, 0x6u, 0));
      continue;
    }
    EXPECT_EQ(TextFromBytes(built.block().subspan(record + 16, 80)), row->name);
    EXPECT_EQ(
        std::tuple(built.At<uint16_t>(record + 120), built.At(record + 96), built.At(record + 104)),
        std::tuple(row->size, row->attributes, row->flags));
    if (row->guid) {
      EXPECT_EQ(guids[index], *row->guid);
    } else {
      own.push_back(guids[index]);
    }
  }
  // Each of our own GUIDs serves one role, and the fillers' serves none.
  own.push_back(filler);
  for (const EFI_GUID& guid : own) {
    EXPECT_EQ(std::ranges::count(guids, guid), guid == filler ? count - std::size(fixed) : 1);
    for (const Row& row : fixed) EXPECT_NE(row.guid, guid);
  }
}

TEST_F(SetupData, TheBuiltBlockActsOnEachRoleByItsGuid) {
  const BuiltBlock built(BuiltSection());
  const std::vector<EFI_GUID> guids = built.VariableGuids();
  ASSERT_GE(guids.size(), 31u);
  // One special item for each GUID that names a role, never Setup's or the global one.
  const std::pair<EFI_GUID, SpecialKind> specials[] = {
      {guids[11], SpecialKind::kBootOption},   {guids[12], SpecialKind::kBootOption},
      {guids[26], SpecialKind::kExitAction},   {kLegacyOrderGuid, SpecialKind::kLegacyGroup},
      {guids[6], SpecialKind::kHddSecurity},   {guids[18], SpecialKind::kDynamicPage},
      {guids[19], SpecialKind::kHealthDriver}, {guids[20], SpecialKind::kHealthController},
      {guids[22], SpecialKind::kDriverOption},
  };
  const uint32_t list = built.special_list();
  ASSERT_EQ(built.At(list), std::size(specials));
  for (uint32_t item = 0; item < std::size(specials); ++item) {
    const auto special = built.At<SpecialItem>(list + built.At(list + 4 + 4 * item));
    const auto expected =
        std::ranges::find(specials, special.guid, &std::pair<EFI_GUID, SpecialKind>::first);
    ASSERT_NE(expected, std::end(specials)) << item;
    EXPECT_EQ(std::tuple(special.flags, special.kind, special.paths[0]),
              std::tuple(SpecialItem::kActByKind, expected->second, u'\0'));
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
