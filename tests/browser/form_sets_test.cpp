/*
 * Publishes, updates and removes whole form sets and checks how the browser's page and variable
 * tables follow. ParseAllFormSets or InitSetupData builds the tables; later changes wait in a
 * queue until ProcessHiiNotifyQueue applies them, or FinishPageUpdates if they were made during a
 * driver call. Page numbers, parents, cached values and the published count are then compared with
 * what is due. Some tests hand a raw package straight to ReadFormPackage to see it refused.
 */
#include "browser/browser_view.h"
#include "browser/driver_call.h"
#include "browser/form_set_parser.h"
#include "browser/page_visibility.h"
#include "browser/question_access.h"
#include "browser/refresh_groups.h"
#include "browser/setup_session.h"
#include "platform/device_path.h"
#include "platform/events.h"
#include "platform/variables.h"
#include "tests/browser/tables_fixture.h"
#include "uefi/services.h"

namespace parlen {
namespace {

using namespace virtual_board::ifr;

// The fixture is also the installed browser view, which lets it record the form sets that
// PagesChanged reports. The destructor takes the view out again, so that nothing is left pointing
// at a destroyed object.
class FormSets : public TablesFixture, public BrowserView {
 protected:
  FormSets() { InstallBrowserView(this); }
  ~FormSets() override { InstallBrowserView(nullptr); }

  void PagesChanged(EFI_HII_HANDLE form_set) override { changed.push_back(form_set); }

  static uint64_t PublishedCount() {
    constexpr auto kCount = setup_layout::kDynamicPageCount;
    return ReadVariableAs<uint64_t>(kCount.name, kCount.guid).value();
  }

  TestFormSet other;
  std::vector<EFI_HII_HANDLE> changed;
};

// The dynamic set is published first, yet the main set still gets the low page numbers: form 10291
// is page 3 before and after the parse, and the first dynamic page comes right behind the entries
// of kFormOrder.
TEST_F(FormSets, TheMainFormSetComesFirstWheneverItWasPublished) {
  // Setup is asked for a page before any parse.
  const PageRecord& stub = Tables().pages.at(3);
  EXPECT_EQ(stub.form_id, 10291);
  EXPECT_EQ(GetPageId(stub), (PageIdRecord{Guid("7B59104A-C00D-4158-87FF-F04D6396A915"), 1, 0}));

  text.Publish(MakeFormSet({Form(1, 30), Form(2, 31)}));
  Ifr forms{Class(1, 0), VarStore(StoreOf(setup_layout::kSetup))};
  for (const EFI_FORM_ID form : setup_layout::kFormOrder) forms += Form(form, 0, Text(0));
  other.Publish(FormSet(setup_layout::kFormSetGuid, 0, 0, forms));
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);

  EXPECT_EQ(Page(10291, setup_layout::kFormSetGuid).number, 3);
  EXPECT_EQ(Page(10374, setup_layout::kFormSetGuid).number, 4);
  EXPECT_EQ(GetPageControlCount(3), 1u);
  EXPECT_EQ(Tables().variables[variable_index::kSetup].handle, other.handle());
  EXPECT_EQ(ListDynamicPages(), std::vector<uint16_t>{std::size(setup_layout::kFormOrder) + 1});
  EXPECT_TRUE(Page(1).hidden);
  EXPECT_EQ(Page(1).title, 1);  // The form set's, not the form's.
  EXPECT_EQ(Page(2).title, 31);
  EXPECT_EQ(PublishedCount(), 1u);

  FreeSetupData();
  EXPECT_EQ(Tables().variables.size(), variable_index::kFixedCount);
  EXPECT_EQ(FindPageByFormSet(kGuid, 1), std::nullopt);
}

// The first set carries another class GUID and gets no page. The health set does get one, but it
// is hidden and not counted.
TEST_F(FormSets, OtherClassesGetNoPageAndHealthFormsAreNotListed) {
  text.Publish(FormSet(kGuid, 0, 0, Form(1, 0), kOtherGuid));
  other.Publish(FormSet(kOtherGuid, 0, 0, Form(1, 0), EFI_HII_DRIVER_HEALTH_FORMSET_GUID));
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  EXPECT_EQ(FindPageByFormSet(kGuid, 1), std::nullopt);
  EXPECT_TRUE(Page(1, kOtherGuid).hidden);
  EXPECT_EQ(PublishedCount(), 0u);
}

// The third set is published but is not among the handles, so it gets no page. Of the two that
// are, the one named by its GUID is shown and the other stays hidden.
TEST_F(FormSets, SendFormParsesItsHandlesAndOpensTheFormSetThatItNames) {
  constexpr EFI_GUID kThirdGuid = Guid("33333333-0000-0000-0000-000000000003");
  TestFormSet().Publish(MakeFormSet(Form(1, 0), kThirdGuid));
  CurrentSendForm() = {
      {text.Publish(MakeFormSet(Form(1, 0))), other.Publish(MakeFormSet(Form(1, 0), kOtherGuid))},
      kOtherGuid};
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  EXPECT_TRUE(Page(1).hidden);
  EXPECT_FALSE(Page(1, kOtherGuid).hidden);
  EXPECT_EQ(FindPageByFormSet(kThirdGuid, 1), std::nullopt);
}

TEST_F(FormSets, AMalformedPackageIsRefusedWhole) {
  const Ifr good = Form(1, 0, Checkbox({1}));
  const Bytes package = FormPackage(MakeFormSet(good));
  ASSERT_TRUE(ReadFormPackage(this, package));
  for (uint32_t length = 4; length < package.size(); ++length) {
    Bytes cut(package.begin(), package.begin() + length);
    // The header is rewritten to the shortened length, so the refusal has to come from the forms
    // that were cut and not from a length that disagrees with the buffer.
    parlen::Store(cut, 0, EFI_HII_PACKAGE_HEADER{length, EFI_HII_PACKAGE_FORMS});
    EXPECT_FALSE(ReadFormPackage(this, cut)) << length;
  }
  for (const uint8_t code : {EFI_IFR_FORM_MAP_OP, EFI_IFR_VARSTORE_EFI_OP, EFI_IFR_REF_OP}) {
    EXPECT_FALSE(ReadFormPackage(this, FormPackage(MakeFormSet({good, Op(code, Bytes(10))}))));
  }

  // A malformed set must not stop the parse of the others, so the good one is still listed.
  other.Publish(MakeFormSet({good, Ifr::FromBytes(Bytes{EFI_IFR_TEXT_OP, 0})}, kOtherGuid));
  Parse(good);
  EXPECT_EQ(ListDynamicPages(), std::vector{Page(1).number});
}

// The caller of this protocol frees the text, so it has to come from the pool and not from the
// constant array. The text must match the device text in one of the links below.
char16_t* EFIAPI SameTextForEveryPath(const EFI_DEVICE_PATH_PROTOCOL*, bool, bool) {
  constexpr char16_t kText[] = u"Pci(3,2)";
  void* copy = nullptr;
  BootServices().AllocatePool(EfiBootServicesData, sizeof(kText), &copy);
  return static_cast<char16_t*>(std::memcpy(copy, kText, sizeof(kText)));
}

TEST_F(FormSets, LinksCrossFormSetsWithoutMakingAParentCycle) {
  // A PCI node holds the function first and then the device, so the bytes 2, 3 are the path
  // written as Pci(3,2).
  const DevicePath path = AppendDevicePathNode({}, HARDWARE_DEVICE_PATH, HW_PCI_DP, Bytes{2, 3});
  EFI_HANDLE driver = nullptr;
  ASSERT_EQ(InstallProtocol(driver, path.get()), EFI_SUCCESS);
  const EFI_DEVICE_PATH_TO_TEXT_PROTOCOL to_text{nullptr, SameTextForEveryPath};
  ASSERT_EQ(InstallProtocol(driver, &to_text), EFI_SUCCESS);
  other.Publish(
      MakeFormSet({Form(1, 0, Ref({}, {1, 0, kGuid})), Form(2, 0, Checkbox({8}))}, kOtherGuid),
      driver);
  // The last link has no target of its own and takes it from this default: question 8 on form 2 of
  // the other set.
  const EFI_HII_REF value{8, 2, kOtherGuid, 0};
  const auto& links = ParseForm({
      Ref({}, {1, 0, kOtherGuid}),
      Ref({}, {1, 0, kGuid}),
      Ref({}, {5, 0, {}, text(u"Pci(3,2)")}),
      Ref({}, {5, 0, {}, text(u"no such device")}),
      Scope(EFI_IFR_REF_OP, BytesOf(EFI_IFR_QUESTION_HEADER{}),
            DefaultOf(0, EFI_IFR_TYPE_REF, BytesOf(value))),
  });
  const uint16_t here = Page(1).number;
  const uint16_t there = Page(1, kOtherGuid).number;
  std::vector<uint16_t> destinations;
  for (const ControlInfo& link : links) destinations.push_back(link.destination_page);
  // The other set has no form 5, so the link by device path ends on that set's first page. The
  // link with an unknown device leads back to this page.
  EXPECT_EQ(destinations, (std::vector{there, here, there, here, Page(2, kOtherGuid).number}));
  EXPECT_EQ(links.back().destination_question, 8);
  // The two sets link to each other. This page hangs under the other one, and the reverse link
  // gives no parent because it would close a cycle.
  EXPECT_EQ(Page(1).parent, there);
  EXPECT_EQ(Page(1, kOtherGuid).parent, kMainPage);
}

// If each were expanded, 1000 defaults of 65535 two-byte characters would take about 131 MB and
// 1000 stores about 65 MB, so such packages have to be refused.
TEST_F(FormSets, AFewBytesOfFormsCannotAskForAllTheMemory) {
  Ifr defaults, stores;
  for (uint16_t id = 0; id < 1000; ++id) {
    defaults += DefaultOf(id, EFI_IFR_TYPE_NUM_SIZE_8, Bytes{1});
    stores += EfiVarStore({id, kGuid, "Large", UINT16_MAX});
  }
  for (const Ifr& body : {Form(1, 0, Password({1}, {0, UINT16_MAX}, defaults)), stores}) {
    EXPECT_FALSE(ReadFormPackage(nullptr, FormPackage(MakeFormSet(body))));
  }
}

// Both sets have the same GUID and form ids and differ in their driver handle. A lookup by GUID
// alone would send both roots to the same page.
TEST_F(FormSets, OfTwoLikeDevicesEachLinksToItsOwnForms) {
  const Ifr forms = {Form(1, 0, Ref({}, {2, 0, kGuid})), Form(2, 0)};
  TestFormSet first;
  first.Publish(MakeFormSet(forms), core.image_handle());
  Parse(forms);
  for (const uint16_t root : ListDynamicPages()) {
    EXPECT_EQ(GetPageControl(root, 0)->destination_page, root + 1);
    EXPECT_EQ(GetPageRecord(root + 1)->parent, root);
  }
}

TEST_F(FormSets, AnUpdateLeavesTheTabsAndAnOpenedHealthFormWhereTheyAre) {
  constexpr EFI_FORM_ID kRoot = setup_layout::kRootForm, kTab = setup_layout::kMainForm;
  const Ifr main_forms =
      FormSet(setup_layout::kFormSetGuid, 1, 0, {Class(1, 0), Form(kRoot, 0), Form(kTab, 0)});
  const Ifr health_form = FormSet(kGuid, 1, 0, Form(1, 0), EFI_HII_DRIVER_HEALTH_FORMSET_GUID);
  TestFormSet board;
  board.Publish(main_forms);
  text.Publish(health_form);
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  ApplyPageVisibilityRows();
  const uint16_t tab = Page(kTab, setup_layout::kFormSetGuid).number;
  // This puts the health form in the state of one that is open under the tab; the update must keep
  // both fields.
  Page(1).hidden = false;
  Page(1).parent = tab;

  board.Update(main_forms);
  text.Update(health_form);
  ProcessHiiNotifyQueue();
  EXPECT_EQ(GetPageRecord(tab)->parent, kMainPage);
  EXPECT_TRUE(Page(kRoot, setup_layout::kFormSetGuid).hidden);
  EXPECT_EQ(std::tuple(Page(1).parent, Page(1).hidden), std::tuple(tab, false));
}

// Form 2 goes, form 4 comes and form 3 stays. The slot of form 2 is left empty instead of closing
// the gap, so form 3 keeps number first + 2 and form 4 is added at first + 3.
TEST_F(FormSets, AnUpdateKeepsPageNumbersVariablesAndValues) {
  // The qualified name is needed: inside parlen a plain Store finds the function that is called on
  // the cut package above, which hides the type from the using directive.
  constexpr virtual_board::ifr::Store kNames{2, kGuid};
  const Ifr kept{Numeric({1}, {0, 99}), Checkbox({2, 0, 0, kNames.At(text(u"A"))}),
                 Checkbox({3, 0, 0, kNames.At(text(u"B"))}), Checkbox({4, 0, 0, kStore.At(0)})};
  text.Publish(MakeFormSet({NameValueStore(kNames), Form(1, 0, kept), Form(2, 0), Form(3, 0)}));
  ASSERT_EQ(InitSetupData(), EFI_SUCCESS);
  const ControlInfo old_control = Control(1);
  ASSERT_EQ(CommitQuestionNumber(old_control, 42), EFI_SUCCESS);
  const uint16_t first = Page(1).number;
  const size_t variables = Tables().variables.size();

  text.Update(MakeFormSet(Form(9, 0)));  // Outdated before it is applied.
  text.Update(MakeFormSet(
      {NameValueStore(kNames), Form(1, 0, {Ref({5}, {4}), kept}), Form(4, 0), Form(3, 0)}));
  FinishPageUpdates();
  EXPECT_EQ(Page(1).controls.size(), 4u) << "only a change made inside a driver call is due";
  ASSERT_EQ(ProcessHiiNotifyQueue(), EFI_SUCCESS);

  // Two updates of one set were queued but one change is reported, and the forms found below are
  // those of the later update.
  EXPECT_EQ(changed, std::vector{text.handle()});
  EXPECT_EQ(Page(1).number, first);
  EXPECT_EQ(Tables().pages[first + 1].handle, nullptr);
  EXPECT_EQ(Page(3).number, first + 2);
  EXPECT_EQ(Control(5).destination_page, first + 3);
  EXPECT_EQ(Tables().pages.size(), first + 4u);
  EXPECT_EQ(Tables().variables.size(), variables);
  EXPECT_EQ(GetQuestionNumber(Control(1)), 42u);
  // The copied control still holds its old opcodes, although the tables have moved on to the new
  // forms.
  EXPECT_EQ(GetQuestionMaximum(old_control.opcode), 99u);
  EXPECT_EQ(PublishedCount(), 1u);
  EXPECT_EQ(ProcessHiiNotifyQueue(), EFI_NOT_FOUND);
}

TEST_F(FormSets, TheCountFollowsFormSetsThatComeAndGo) {
  other.Publish(FormSet(kOtherGuid, 0, 0, Form(1, 0), EFI_HII_DRIVER_HEALTH_FORMSET_GUID));
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  {
    // The tables must not change while this object lives. The block ends its life before
    // FinishPageUpdates applies what was held back.
    const DriverCall call;
    text.Publish(MakeFormSet(Form(1, 0)));
    text.Update(MakeFormSet(Form(1, 0, Checkbox({1}))));
    EXPECT_EQ(FindPageByFormSet(kGuid, 1), std::nullopt) << "the caller still walks the tables";
  }
  FinishPageUpdates();
  const uint16_t page = Page(1).number;
  EXPECT_TRUE(FindQuestion(page, 1));
  EXPECT_EQ(PublishedCount(), 1u);

  other.Remove();
  ProcessHiiNotifyQueue();
  EXPECT_EQ(PublishedCount(), 1u);
  text.Remove();
  ProcessHiiNotifyQueue();
  EXPECT_EQ(PublishedCount(), 0u);
  EXPECT_FALSE(FindQuestion(page, 1));

  FreeSetupData();
  text.Publish(MakeFormSet(Form(1, 0)));
  EXPECT_FALSE(HiiNotifyPending());
}

TEST_F(FormSets, ARefreshGroupIsServedFromTheLoopForAsLongAsItsFormLives) {
  const auto store = [](uint8_t value) { WriteVariable(u"Values", kGuid, 7, Bytes(64, value)); };
  store(1);
  text.Publish(
      MakeFormSet(Form(1, 0, Numeric({1, 0, 0, kStore.At(0)}, {}, RefreshId(kOtherGuid)))));
  ASSERT_EQ(InitSetupData(), EFI_SUCCESS);
  const uint16_t page = Page(1).number;
  // The store now changes behind the cache. Before the group is signalled nothing is read again,
  // and the signal itself changes no value either: question 1 moves from 1 to 2 inside
  // ProcessRefreshGroups.
  store(2);
  EXPECT_FALSE(ProcessRefreshGroups(page));
  SignalEventGroup(kOtherGuid);
  EXPECT_EQ(GetQuestionNumber(Control(1)), 1u);
  EXPECT_TRUE(ProcessRefreshGroups(page));
  EXPECT_EQ(GetQuestionNumber(Control(1)), 2u);

  text.Remove();
  ProcessHiiNotifyQueue();
  SignalEventGroup(kOtherGuid);
  EXPECT_FALSE(ProcessRefreshGroups(page));
}

}  // namespace
}  // namespace parlen
