#include "ui/dynamic_lists.h"

#include <algorithm>

#include "boot/boot_entries.h"
#include "boot/hdd_security.h"
#include "boot/legacy_order.h"
#include "browser/driver_health.h"
#include "browser/form_callbacks.h"
#include "browser/question.h"
#include "browser/setup_tables.h"
#include "browser/variable_cache.h"
#include "platform/hii_strings.h"
#include "platform/languages.h"
#include "platform/module_state.h"
#include "platform/print.h"
#include "resources/string_ids.h"
#include "uefi/legacy_bios.h"

namespace parlen {
namespace {

constexpr EFI_QUESTION_ID kListAboutToBeRead = 0xFFFE;

struct [[gnu::packed]] FormSetListRow {
  static constexpr size_t kFirstOffset = 4;  // After the count.

  EFI_HII_HANDLE handle;
  EFI_STRING_ID prompt;
  EFI_STRING_ID help;
};
static_assert(sizeof(FormSetListRow) == 12);

struct DynamicListOptions {
  bool expand_legacy_devices = false;
};

struct GeneratedStrings {
  struct Entry {
    EFI_HII_HANDLE package;
    std::u16string text;
    EFI_STRING_ID id;
  };
  std::vector<Entry> entries;
};

// Lists are rebuilt at every page switch, and a package has only so many ids: a text that was
// added before is used again, unless its driver has replaced the package since.
EFI_STRING_ID StringFor(EFI_HII_HANDLE package, const std::u16string& text) {
  auto& entries = State<GeneratedStrings>().entries;
  const auto known = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) {
    return entry.package == package && entry.text == text;
  });
  if (known != entries.end()) {
    if (FindHiiString(package, known->id) == text) return known->id;
    entries.erase(known);
  }
  const std::optional<EFI_STRING_ID> id = NewStringAllLanguages(package, text);
  if (id) entries.push_back({package, text, *id});
  return id.value_or(0);
}

void SetPrompt(ControlInfo& item, EFI_STRING_ID id) {
  item.prompt = id;
  SetPromptStringId(item.opcode, id);
}

void SetHelp(ControlInfo& item, EFI_STRING_ID id) {
  item.help = id;
  SetHelpStringId(item.opcode, id);
}

bool SetPromptText(ControlInfo& item, const std::optional<std::u16string>& text) {
  if (text) SetPrompt(item, StringFor(item.handle, *text));
  return text.has_value();
}

std::optional<std::u16string> LegacyGroupTitle(size_t position) {
  constexpr std::pair<uint16_t, EFI_STRING_ID> kTitles[] = {
      {BBS_FLOPPY, strings::kFloppyPriorities},  {BBS_HARDDISK, strings::kHardDrivePriorities},
      {BBS_CDROM, strings::kCdRomPriorities},    {BBS_PCMCIA, strings::kPcmciaPriorities},
      {BBS_USB, strings::kUsbPriorities},        {BBS_EMBED_NETWORK, strings::kNetworkPriorities},
      {BBS_BEV_DEVICE, strings::kBevPriorities},
  };
  const BootOptionRecord* option = LegacyOptionAt(position);
  if (!option) return std::nullopt;
  for (const auto& [type, title] : kTitles) {
    if (type == option->bbs_type) return GetOwnString(title);
  }
  return GetOwnString(strings::kUnknownDevicePriorities);
}

bool LinkToListedFormSet(ControlInfo& item, size_t index) {
  const Result<Bytes> list = GetSetupVariable(variable_index::kFormSetList);
  if (!list || index >= Load<uint16_t>(*list).value_or(0)) return false;
  const auto row =
      Load<FormSetListRow>(*list, FormSetListRow::kFirstOffset + index * sizeof(FormSetListRow));
  if (!row) return false;
  item.handle = row->handle;
  item.help = row->help;
  SetPrompt(item, row->prompt);
  return true;
}

bool LinkToDynamicPage(ControlInfo& item, size_t index) {
  const std::vector<uint16_t> pages = ListDynamicPages();
  if (index >= pages.size()) return false;
  PageRecord& root = *GetPageRecord(pages[index]);
  SetPromptText(item, GetHiiString(root.handle, root.title));
  if (const FormSetRecord* form_set = FindFormSet(root.handle)) {
    const EFI_STRING_ID help = form_set->form_set.Read<EFI_IFR_FORM_SET>().Help;
    if (help != 0) SetHelp(item, StringFor(item.handle, GetHiiString(root.handle, help)));
  }
  item.destination_page = root.number;
  Tables().dynamic_page_parent = item.page;
  SetPageParent(root.number, item.page);
  return true;
}

std::optional<std::u16string> DriveName(uint16_t index) {
  const HddRecord* drive = GetHddRecord(index);
  return drive ? FindHiiString(drive->names_package, drive->short_name) : std::nullopt;
}

// For a link that has its own copy of its opcode. False when the list has no such element.
bool UpdateDynamicItemText(ControlInfo& item, SpecialKind kind, uint16_t index) {
  switch (kind) {
    case SpecialKind::kBootOption:
      return SetPromptText(item, GetBootNowName(index, ExpandLegacyDevices(),
                                                /*in_boot_order=*/false, GetCachedOrders()));
    case SpecialKind::kFormCallback:
      return LinkToListedFormSet(item, index);
    case SpecialKind::kLegacyGroup:
      return SetPromptText(item, LegacyGroupTitle(index));
    case SpecialKind::kDynamicPage:
      return LinkToDynamicPage(item, index);
    case SpecialKind::kHddSecurity:
      return SetPromptText(item, DriveName(index));
    case SpecialKind::kHealthDriver:
      return SetPromptText(item, GetHealthDriverName(index));
    case SpecialKind::kHealthController:
      return SetPromptText(item, GetHealthControllerName(index));
    default:
      return true;
  }
}

struct OrderChoice {
  std::u16string name;
  uint16_t value;
};

// What the entries of an order variable can hold, and where the first of them lies.
struct OrderChoices {
  std::vector<OrderChoice> choices;
  uint16_t disabled = BootOptions().marker;
  size_t first_offset = 0;
};

OrderChoices ChoicesOf(const OptionList& options) {
  const CachedOrders orders = GetCachedOrders();
  OrderChoices order{.choices = {}, .disabled = options.marker};
  for (const BootOptionRecord& option : options.records) {
    if (option.IsHidden()) continue;
    order.choices.push_back(
        {GetBootOptionName(option, orders).value_or(option.description), option.number});
  }
  return order;
}

OrderChoices LegacyDeviceChoices() {
  OrderChoices order;
  const BootOptionRecord* option = SelectedLegacyOption();
  if (!option) return order;
  order.first_offset = option->group_offset + LegacyGroup::kHeadSize;
  for (const LegacyDeviceRecord& device : option->devices) {
    order.choices.push_back({device.name, device.bbs_index});
  }
  return order;
}

std::optional<OrderChoices> FindOrderChoices(const ControlInfo& model, SpecialKind kind) {
  if (kind == SpecialKind::kLegacyGroup) return LegacyDeviceChoices();
  if (kind == SpecialKind::kBootOption && model.variable == variable_index::kBootOrder) {
    return ChoicesOf(BootOptions());
  }
  if (kind == SpecialKind::kDriverOption && model.variable == variable_index::kDriverOrder) {
    return ChoicesOf(DriverOptions());
  }
  return std::nullopt;
}

std::optional<ControlInfo> BuildOrderOptions(const ControlInfo& model, const OrderChoices& order,
                                             size_t element) {
  std::vector<QuestionOption> options;
  for (const OrderChoice& choice : order.choices) {
    const uint8_t flags = options.size() == element ? EFI_IFR_OPTION_DEFAULT : 0;
    options.push_back({StringFor(model.handle, choice.name), choice.value, flags});
  }
  options.push_back({StringFor(model.handle, GetOwnString(strings::kDisabled)), order.disabled});
  return ExpandControlOpcodes(model, options);
}

bool SetElementIndex(const std::optional<ControlInfo>& copy, uint16_t index) {
  const auto condition = copy ? FindConditionOpcode(*copy) : std::nullopt;
  if (condition) SetConditionCompareValue(*condition, index);
  return condition.has_value();
}

// The prompt is the driver's text and no format: only its first "%d" stands for the number.
std::u16string NumberedPrompt(std::u16string_view prompt, size_t number) {
  constexpr std::u16string_view kNumber = u"%d";
  std::u16string text(prompt);
  if (const size_t at = text.find(kNumber); at != text.npos) {
    text.replace(at, kNumber.size(), UnicodeSPrint(u"%d", number));
  }
  return text;
}

void ExpandOneOf(const ControlInfo& model, SpecialKind kind, size_t count,
                 std::vector<ControlInfo>& controls) {
  const std::optional<OrderChoices> order = FindOrderChoices(model, kind);
  if (order) count = std::min(count, order->choices.size());
  const std::u16string prompt = FindHiiString(model.handle, model.prompt).value_or(u" ");
  for (size_t element = 0; element < count; ++element) {
    std::optional<ControlInfo> copy =
        order ? BuildOrderOptions(model, *order, element) : CloneControl(model);
    if (!SetElementIndex(copy, element)) continue;
    SetPromptText(*copy, NumberedPrompt(prompt, element + 1));
    SetQuestionOffset(copy->opcode, (order ? order->first_offset : 0) + element * sizeof(uint16_t));
    if (kind == SpecialKind::kLanguage) copy = BuildLanguageList(*copy);
    if (copy) controls.push_back(std::move(*copy));
  }
}

size_t CountElements(VariableIndex list) {
  const VariableRecord* record = GetVariableRecord(list);
  if (record && record->name == u"PlatformLangCodes") return 1;
  if (list == variable_index::kFormSetList) RefreshCacheEntry(list);
  return GetVariableValue<uint16_t>(list).value_or(0);
}

void ExpandDynamicControl(const ControlInfo& model, const SpecialCondition& list,
                          std::vector<ControlInfo>& controls) {
  if (list.item->flags & SpecialItem::kNotifyBeforeExpanding) {
    NotifyFormChanged(model.handle, kListAboutToBeRead, list.item);
  }
  size_t count = CountElements(list.variable);
  // The list counts options; with their devices one by one the last options would fall off it.
  if (list.item->kind == SpecialKind::kBootOption && model.kind == ControlKind::kRef &&
      ExpandLegacyDevices()) {
    count = std::max<size_t>(count, CountBootNowEntries());
  }
  if (model.kind == ControlKind::kOneOf) {
    return ExpandOneOf(model, list.item->kind, count, controls);
  }
  for (size_t element = 0; element < count; ++element) {
    std::optional<ControlInfo> copy = CloneControl(model);
    if (!SetElementIndex(copy, element)) continue;
    if (model.kind != ControlKind::kRef || UpdateDynamicItemText(*copy, list.item->kind, element)) {
      controls.push_back(std::move(*copy));
    }
  }
}

}  // namespace

bool HasDynamicLists(uint16_t page) {
  for (size_t index = 0; const ControlRecord* record = GetPageControl(page, index); ++index) {
    if (FindConditionOpcode(*record)) return page != kMainPage;
  }
  return false;
}

std::vector<ControlInfo> ExpandDynamicPage(uint16_t page) {
  std::vector<ControlInfo> controls;
  for (size_t index = 0; const ControlRecord* record = GetPageControl(page, index); ++index) {
    ControlInfo control = *record;
    const std::optional<SpecialCondition> list = FindConditionOpcode(control);
    if (list && list->value == SpecialCondition::kTemplate) {
      ExpandDynamicControl(control, *list, controls);
      continue;
    }
    if (list && control.kind == ControlKind::kRef) {
      std::optional<ControlInfo> copy = CloneControl(control);
      if (copy && UpdateDynamicItemText(*copy, list->item->kind, list->value)) control = *copy;
    }
    controls.push_back(std::move(control));
  }
  return controls;
}

void SetExpandLegacyDevices(bool expand) {
  State<DynamicListOptions>().expand_legacy_devices = expand;
}

bool ExpandLegacyDevices() { return State<DynamicListOptions>().expand_legacy_devices; }

std::optional<ControlInfo> BuildLanguageList(const ControlInfo& question) {
  LoadLanguageTable();
  std::vector<QuestionOption> options;
  for (size_t row = 0; row < LanguageTable().size(); ++row) {
    options.push_back({LanguageNameId(row), row});
  }
  std::optional<ControlInfo> list = ExpandControlOpcodes(question, options);
  if (!list) return std::nullopt;
  list->handle = OwnHiiHandle();
  SetPromptText(*list, GetHiiString(question.handle, question.prompt));
  SetHelp(*list, StringFor(list->handle, GetHiiString(question.handle, question.help)));
  return list;
}

}  // namespace parlen
