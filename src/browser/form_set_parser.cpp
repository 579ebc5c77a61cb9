#include "browser/form_set_parser.h"

#include <algorithm>
#include <utility>

#include "browser/browser_view.h"
#include "browser/built_in_tables.h"
#include "browser/form_map.h"
#include "browser/form_parser.h"
#include "browser/form_sets.h"
#include "browser/memory_limit.h"
#include "browser/question.h"
#include "browser/refresh_groups.h"
#include "browser/setup_tables.h"
#include "browser/varstore_map.h"

namespace parlen {
namespace {

constexpr size_t kSupportedControls = 65534;
constexpr size_t kLinksInFirstGroup = 7;

// A GUID opcode, of whatever GUID, that gives the form set's class or subclass.
struct [[gnu::packed]] ClassExtension {
  static constexpr uint8_t kClass = 3;
  static constexpr uint8_t kSubclass = 4;

  EFI_IFR_GUID head;
  uint8_t code;
  uint16_t value;
};
static_assert(sizeof(ClassExtension) == 21);

// Below this length an opcode lacks fields without which its record would mean something else.
size_t RequiredLength(const Opcode& opcode) {
  switch (opcode.code()) {
    case EFI_IFR_FORM_OP:
      return sizeof(EFI_IFR_FORM);
    case EFI_IFR_FORM_MAP_OP:
      return sizeof(EFI_IFR_FORM_MAP) + sizeof(EFI_IFR_FORM_MAP_METHOD);
    case EFI_IFR_VARSTORE_OP:
      return sizeof(EFI_IFR_VARSTORE);
    case EFI_IFR_VARSTORE_NAME_VALUE_OP:
    case EFI_IFR_VARSTORE_EFI_OP:
      return sizeof(EFI_IFR_VARSTORE_NAME_VALUE);
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP:
      return sizeof(EFI_IFR_NUMERIC);
    default:
      return IsQuestion(opcode) ? sizeof(EFI_IFR_QUESTION) : 0;
  }
}

PageIdRecord GetFormSetClass(const Opcode& form_set) {
  PageIdRecord id{form_set.Read<EFI_IFR_FORM_SET>().Guid};
  for (const Opcode& inner : form_set.Children()) {
    const auto extension = inner.Is(EFI_IFR_GUID_OP) ? inner.As<ClassExtension>() : std::nullopt;
    if (!extension) continue;
    if (extension->code == ClassExtension::kClass) id.form_set_class = extension->value;
    if (extension->code == ClassExtension::kSubclass) {
      id.subclass = extension->value;
      break;
    }
  }
  return id;
}

std::vector<EFI_GUID> ClassGuids(const Opcode& form_set) {
  return LoadArray<EFI_GUID>(form_set.BytesFrom(sizeof(EFI_IFR_FORM_SET)));
}

// Such a form set is opened by its driver, not from the list of form sets.
bool IsHealthOrCredential(const Opcode& form_set) {
  const std::vector<EFI_GUID> classes = ClassGuids(form_set);
  return std::any_of(classes.begin(), classes.end(), [](const EFI_GUID& guid) {
    return guid == EFI_HII_DRIVER_HEALTH_FORMSET_GUID ||
           guid == EFI_HII_USER_CREDENTIAL_FORMSET_GUID;
  });
}

uint16_t FindOrAddPageId(const PageIdRecord& id) {
  std::vector<PageIdRecord>& rows = Tables().page_ids;
  const size_t index = std::find(rows.begin(), rows.end(), id) - rows.begin();
  if (index == rows.size()) rows.push_back(id);
  return static_cast<uint16_t>(index);
}

void ReadFormHead(const Opcode& form, PageInfo& page) {
  page.form_id = GetFormId(form);
  page.title = GetTitleStringId(form);
  if (!form.Is(EFI_IFR_FORM_MAP_OP)) return;
  const auto methods = LoadArray<EFI_IFR_FORM_MAP_METHOD>(form.BytesFrom(sizeof(EFI_IFR_FORM_MAP)));
  const auto standard = std::find_if(methods.begin(), methods.end(), [](const auto& method) {
    return method.MethodIdentifier == EFI_HII_STANDARD_FORM_GUID;
  });
  page.standard_map = standard != methods.end();
  page.title = (page.standard_map ? *standard : methods.front()).MethodTitle;
}

// For the first page of another driver's form set. `earlier` is what it was before an update.
void MakeRootPage(const FormSetRecord& row, PageInfo& page, const PageInfo& earlier) {
  page.title = GetTitleStringId(row.form_set);
  const bool listed = !IsHealthOrCredential(row.form_set);
  if (const std::optional<SendFormRequest>& request = CurrentSendForm()) {
    page.hidden = request->form_set ? *request->form_set != row.id.form_set : !listed;
    return;
  }
  page.dynamic = listed;
  SetPageParent(page.number, listed ? Tables().dynamic_page_parent : earlier.parent);
  // An unlisted one has a parent once it has been opened, and the user may be looking at it.
  page.hidden = listed || page.parent == kMainPage;
}

void AddPageRecord(PageRecord page) {
  for (const ControlInfo& control : page.controls) {
    // Without its event the question still works; it is only not refreshed.
    if (control.has_refresh_id) CreateRefreshGroupEvent(control);
  }
  if (page.controls.size() >= kSupportedControls) {
    ShowUnrecoverableError(u"Reached Parlen Maximum supported Controls");
  }
  std::vector<PageRecord>& pages = Tables().pages;
  if (page.number == pages.size()) pages.emplace_back();
  pages[page.number] = std::move(page);
}

}  // namespace

std::optional<FormSetRecord> ReadFormPackage(EFI_HII_HANDLE handle, ByteView package) {
  const auto header = Load<EFI_HII_PACKAGE_HEADER>(package);
  if (!header || header->Type != EFI_HII_PACKAGE_FORMS || header->Length != package.size()) {
    return std::nullopt;
  }
  const Opcode form_set = Opcode::Parse(package.subspan(sizeof(*header)));
  if (!form_set.Is(EFI_IFR_FORM_SET_OP) || !form_set.As<EFI_IFR_FORM_SET>()) return std::nullopt;
  for (const Opcode& opcode : form_set.Descendants()) {
    if (opcode.length() < RequiredLength(opcode)) return std::nullopt;
  }
  if (!IsWithinMemoryLimit(form_set)) return std::nullopt;
  return FormSetRecord{handle, form_set, package.size(), GetFormSetClass(form_set)};
}

bool IsSetupFormsetClass(const Opcode& form_set) {
  const std::vector<EFI_GUID> classes = ClassGuids(form_set);
  return !classes.empty() && (classes.front() == EFI_HII_PLATFORM_SETUP_FORMSET_GUID ||
                              classes.front() == EFI_HII_DRIVER_HEALTH_FORMSET_GUID);
}

EFI_STATUS ParseFormSet(FormSetRecord& row) {
  if (Tables().pages.empty()) Tables().pages.emplace_back();
  const std::optional<FormMap> forms = FormMap::Build(row);
  RemoveFormSetPages(row.handle);
  const bool linked = std::exchange(row.parsed, true);
  if (!forms) return EFI_OUT_OF_RESOURCES;

  VarStoreMap stores(row);
  if (forms->rows().empty()) return EFI_SUCCESS;
  const uint16_t page_id = FindOrAddPageId(row.id);
  const uint16_t root = forms->rows().front().page;
  const PageInfo earlier_root = GetPageRecord(root) ? PageInfo(*GetPageRecord(root)) : PageInfo();
  for (const FormMap::Row& form : forms->rows()) {
    PageRecord page{
        {.handle = row.handle, .page_id = page_id, .number = form.page, .parent = form.parent}};
    ReadFormHead(form.form, page);
    ParseFormOpcodes(form.form, *forms, stores, page);
    AddPageRecord(std::move(page));
  }
  if (!IsBuiltInFormSet(row.id.form_set)) MakeRootPage(row, *GetPageRecord(root), earlier_root);
  if (!linked) AddMainPageLink(row.handle, root);
  InvalidateQuestionIndex();
  return EFI_SUCCESS;
}

void RemoveFormSetPages(EFI_HII_HANDLE handle) {
  CloseRefreshGroupEvents(handle);
  for (PageRecord& page : Tables().pages) {
    if (page.handle != handle) continue;
    page.handle = nullptr;
    page.controls = {};
  }
  InvalidateQuestionIndex();
}

void AddMainPageLink(EFI_HII_HANDLE handle, uint16_t page, Opcode ref) {
  std::vector<ControlRecord>& controls = Tables().pages[kMainPage].controls;
  const size_t spacers = Tables().main_page_links++ == kLinksInFirstGroup ? 2 : 1;
  controls.insert(controls.end(), spacers, BuiltIn().first_control);
  ControlInfo link = MakeControl(ControlKind::kRef, handle, std::move(ref));
  link.destination_page = page;
  controls.push_back({link});
}

}  // namespace parlen
