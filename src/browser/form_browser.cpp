#include "browser/form_browser.h"

#include <algorithm>
#include <span>
#include <utility>

#include "boot/flow_state.h"
#include "boot/legacy_order.h"
#include "browser/browser_view.h"
#include "browser/config_reader.h"
#include "browser/driver_call.h"
#include "browser/form_sets.h"
#include "browser/setup_tables.h"
#include "browser/variable_cache.h"
#include "platform/events.h"
#include "platform/hii_strings.h"
#include "platform/module_state.h"
#include "platform/text.h"
#include "uefi/services.h"
#include "uefi/vendor/post_services.h"

namespace parlen {
namespace {

EFI_STATUS RefuseNestedSendForm() {
  constexpr uint8_t kOkBox = 1;
  if (auto* post = LocateProtocol<PostServicesProtocol>()) {
    uint8_t answer = 0;
    post->PostMessageBox(u"SendForm Unsupported",
                         u"SendForm Not suppored Nestedly or from Valid Setup Context!", kOkBox,
                         &answer);
  }
  return EFI_UNSUPPORTED;
}

EFI_STATUS RunSetupFor(SendFormRequest request) {
  FormBrowserState& browser = FormBrowser();
  if (!IsVariableCacheLoaded()) LoadVariableCache();
  DropToApplicationPriority();
  if (browser.host.prepare_setup) browser.host.prepare_setup();
  if (auto* input = SystemTable().ConIn) input->Reset(input, false);

  const bool setup_was_requested = Flow().enter_setup_requested;
  browser.page_missing = false;
  CurrentSendForm() = std::move(request);
  const EFI_STATUS status = browser.host.enter_setup();
  CurrentSendForm().reset();
  Flow().enter_setup_requested = setup_was_requested;
  DiscardHiiNotifications();
  return browser.page_missing ? EFI_NOT_FOUND : status;
}

EFI_STATUS EFIAPI SendForm(EFI_FORM_BROWSER2_PROTOCOL*, const EFI_HII_HANDLE* handles, size_t count,
                           const EFI_GUID* form_set, EFI_FORM_ID, const EFI_SCREEN_DESCRIPTOR*,
                           EFI_BROWSER_ACTION_REQUEST*) {
  // While forms are opened and closed there is no application, but the tables are in use.
  if (HasApplication() || SendFormActive() || InBrowserCall() || Flow().setup_running_from_post) {
    return RefuseNestedSendForm();
  }
  if (!handles || count == 0) return EFI_INVALID_PARAMETER;
  const SendFormHost& host = FormBrowser().host;
  if (!host.enter_setup) return EFI_NOT_READY;
  if (host.prepare_screen) host.prepare_screen();

  SendFormRequest request;
  if (form_set) request.form_set = *form_set;
  for (const EFI_HII_HANDLE handle : std::span(handles, count)) {
    if (handle && ExportFormPackage(handle)) request.handles.push_back(handle);
  }
  return request.handles.empty() ? EFI_NOT_FOUND : RunSetupFor(std::move(request));
}

// The calling form set's own, else the last of that name.
std::optional<VariableIndex> FindBufferVariable(const EFI_GUID& guid, const char16_t* name) {
  std::optional<VariableIndex> found;
  for (VariableIndex index = 0; const VariableRecord* record = GetVariableRecord(index); ++index) {
    if (record->efi_varstore || record->name_value) continue;
    if (!name || record->guid != guid || record->name != name) continue;
    found = index;
    if (record->handle == CurrentCallbackContext().handle) break;
  }
  return found;
}

// What a driver means when it names no variable: that of the question in hand. When the question
// has no storage it is the form set's first buffer, and never another driver's.
std::optional<VariableIndex> FindImpliedVariable() {
  const auto [handle, variable] = CurrentCallbackContext();
  const VariableRecord* record = GetVariableRecord(variable);
  if (!record) return variable;
  const bool foreign_setup = variable == variable_index::kSetup && record->handle != handle;
  if (!foreign_setup && !record->private_to_question) return variable;
  const FormSetRecord* form_set = FindFormSet(handle);
  if (!form_set) return std::nullopt;
  const Opcode store = form_set->form_set.FindDescendant(EFI_IFR_VARSTORE_OP);
  if (!store) return std::nullopt;
  const auto declared = store.Read<EFI_IFR_VARSTORE>();
  const std::string name = AsciiFromBytes(store.BytesFrom(sizeof declared));
  return FindBufferVariable(EFI_GUID(declared.Guid), AsciiToUnicode(name).c_str());
}

EFI_STATUS RetrieveVariable(const VariableRecord& record, Bytes value, size_t& size,
                            char16_t* results) {
  const Result<std::u16string> header = GetConfigHeader(record);
  if (!header) return header.status();
  const std::u16string request = *header + u'&' + FormatConfigRange(0, record.size);
  value.resize(record.size);

  EFI_HII_CONFIG_ROUTING_PROTOCOL* routing = Hii().config_routing;
  if (!routing) return EFI_UNSUPPORTED;
  char16_t* answer = nullptr;
  const char16_t* progress = nullptr;
  const EFI_STATUS status = routing->BlockToConfig(routing, request.c_str(), value.data(),
                                                   value.size(), &answer, &progress);
  if (Failed(status)) return status;
  const PoolPtr<char16_t> owner(answer);

  std::u16string_view blocks = TextOrEmpty(answer);
  blocks.remove_prefix(std::min(header->size() + 1, blocks.size()));
  const Bytes text = TerminatedBytes(blocks);
  if (std::exchange(size, text.size()) < text.size()) return EFI_BUFFER_TOO_SMALL;
  CopyBytes({reinterpret_cast<uint8_t*>(results), text.size()}, text);
  return EFI_SUCCESS;
}

EFI_STATUS ChangeVariable(VariableIndex index, Bytes value, std::u16string_view text) {
  const auto blocks = ParseConfigBlocks(text);
  if (!blocks) return EFI_INVALID_PARAMETER;
  const size_t size = std::max<size_t>(value.size(), GetVariableRecord(index)->size);
  // An order is as long as what it lists, whatever size the form declares.
  if (!IsOrderVariable(index)) value.resize(size);
  for (const ConfigBlock& block : *blocks) {
    if (block.offset + block.width > size) return EFI_INVALID_PARAMETER;
    block.CopyInto(value);
  }
  if (index == variable_index::kLegacyDevOrder && !SelectedLegacyOption()) return EFI_SUCCESS;
  return SetVariableRegion(index, 0, value);
}

EFI_STATUS EFIAPI BrowserCallback(EFI_FORM_BROWSER2_PROTOCOL*, size_t* size, char16_t* results,
                                  bool retrieve, const EFI_GUID* guid, const char16_t* name) {
  if (!InBrowserCall()) return EFI_UNSUPPORTED;
  if (!size || (*size != 0 && !results)) return EFI_INVALID_PARAMETER;
  if (!retrieve && !FormBrowser().browser_writes_allowed) return EFI_UNSUPPORTED;

  auto index = guid ? FindBufferVariable(*guid, name) : FindImpliedVariable();
  if (!index && guid && EnterStoresOfNewFormSets()) index = FindBufferVariable(*guid, name);
  if (!index) return EFI_NOT_FOUND;
  const VariableRecord* record = GetVariableRecord(*index);
  if (record && record->efi_varstore) return EFI_INVALID_PARAMETER;
  Bytes value = GetCachedVariable(*index);
  // A store that could not be read has no copy: neither a read nor a change can be answered.
  if (value.empty()) return EFI_NOT_FOUND;
  if (record->name_value) return EFI_UNSUPPORTED;
  return retrieve ? RetrieveVariable(*record, std::move(value), *size, results)
                  : ChangeVariable(*index, std::move(value), TextOrEmpty(results));
}

struct FormBrowserInstance {
  EFI_FORM_BROWSER2_PROTOCOL protocol = {SendForm, BrowserCallback};
};

}  // namespace

FormBrowserState& FormBrowser() { return State<FormBrowserState>(); }

EFI_FORM_BROWSER2_PROTOCOL* FormBrowserProtocol() { return &State<FormBrowserInstance>().protocol; }

void UninstallExistingFormBrowser() {
  const std::vector<EFI_HANDLE> handles = LocateHandles(EFI_FORM_BROWSER2_PROTOCOL::kGuid);
  if (handles.empty()) return;
  UninstallProtocol(handles.front(), HandleProtocol<EFI_FORM_BROWSER2_PROTOCOL>(handles.front()));
}

}  // namespace parlen
