#include "browser/refresh_groups.h"

#include <memory>
#include <utility>
#include <vector>

#include "browser/form_callbacks.h"
#include "browser/question_access.h"
#include "platform/events.h"
#include "platform/module_state.h"
#include "uefi/services.h"

namespace parlen {
namespace {

struct RefreshEntry {
  ControlInfo control;
  volatile bool signalled = false;
  Event event;
};

struct RefreshEventTable {
  std::vector<std::unique_ptr<RefreshEntry>> entries;
};

std::vector<std::unique_ptr<RefreshEntry>>& Entries() { return State<RefreshEventTable>().entries; }

}  // namespace

EFI_STATUS CreateRefreshGroupEvent(const ControlInfo& control) {
  const auto id = control.opcode.FindDescendant(EFI_IFR_REFRESH_ID_OP).As<EFI_IFR_REFRESH_ID>();
  if (!id) return EFI_UNSUPPORTED;
  auto entry = std::make_unique<RefreshEntry>();
  entry->control = control;
  // The signal may come in the middle of anything, so it is only noted.
  const auto note = [entry = entry.get()] { entry->signalled = true; };
  auto event = Event::Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, note, &id->RefreshEventGroupId);
  if (!event) return event.status();
  entry->event = std::move(*event);
  Entries().push_back(std::move(entry));
  return EFI_SUCCESS;
}

void CloseRefreshGroupEvents(EFI_HII_HANDLE handle) {
  std::erase_if(Entries(), [&](const auto& entry) { return entry->control.handle == handle; });
}

void CloseAllRefreshGroupEvents() { Entries().clear(); }

bool ProcessRefreshGroups(size_t current_page) {
  // A callback may replace the entries, those of the rest of its group among them.
  std::vector<ControlInfo> signalled;
  for (const auto& entry : Entries()) {
    if (!entry->signalled) continue;
    entry->signalled = false;
    signalled.push_back(entry->control);
  }
  bool redraw = false;
  for (const ControlInfo& control : signalled) {
    EFI_STATUS status = RefreshControlValue(control);
    if (control.interactive) status = RunQuestionCallback(control, EFI_BROWSER_ACTION_CHANGED);
    redraw |= !Failed(status) && control.page == current_page;
  }
  return redraw;
}

}  // namespace parlen
