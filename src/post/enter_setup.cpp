#include "post/enter_setup.h"

#include "boot/flow_state.h"
#include "browser/page_visibility.h"
#include "browser/setup_session.h"
#include "browser/setup_tables.h"
#include "graphics/console/text_screen.h"
#include "graphics/pointer.h"
#include "graphics/screen.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/hooks.h"
#include "platform/module_state.h"
#include "platform/post_state.h"
#include "platform/setup_variable.h"
#include "post/boot_flow_table.h"
#include "post/gif_animation.h"
#include "post/teardown_setup.h"
#include "resources/setup_layout.h"
#include "uefi/services.h"
#include "ui/application.h"

namespace parlen {
namespace {

constexpr uint32_t kSetupRunningCode = 0x03050006;

struct SetupRun {
  bool running = false;  // only the outermost run releases what it built
};

// By the value of Setup::first_page. Boot comes before Security, unlike their tabs.
constexpr uint16_t kFirstPageForms[] = {
    setup_layout::kMainForm,     setup_layout::kPerformanceForm, setup_layout::kAdvancedForm,
    setup_layout::kToolsForm,    setup_layout::kMonitorForm,     setup_layout::kBootForm,
    setup_layout::kSecurityForm, setup_layout::kExitForm,        setup_layout::kFavoritesForm,
};

// A page's number may change with the parse; its form does not.
std::optional<PageKey> RequestedForm() {
  const std::optional<Setup> setup = ReadSetupVariable();
  if (setup && setup->first_page < std::size(kFirstPageForms)) {
    RequestSetupPage({.form_set_class = setup_layout::kFormSetClass,
                      .form_id = kFirstPageForms[setup->first_page]});
  }
  const PageRecord* page = GetPageRecord(Flow().page_to_open);
  if (!page || page->number == kMainPage) return std::nullopt;
  return PageKey{GetPageId(*page).form_set, page->form_id};
}

void RunApplication(Application& application) {
  ReportStatusCode(StatusCodeType::kProgress, kSetupRunningCode);
  SetPostState(PostState::kInSetup);
  application.Run();
  StopMouse();
}

EFI_STATUS ShowSetup(const std::optional<PageKey>& form) {
  if (const EFI_STATUS status = InitSetupData(); Failed(status)) return status;
  if (GetConsoleMode() == ConsoleMode::kGraphics) SetConsoleMode(ConsoleMode::kText);
  HookSetupStart();
  if (const EFI_STATUS status = StartGraphicalUi(); Failed(status)) return status;
  StartMouse();

  Application application;
  SetResetRequiredWord(false);
  const auto page = form ? FindPageByFormSet(form->form_set, form->form_id) : std::nullopt;
  application.ChooseFirstPage(page.value_or(kMainPage));
  RunApplication(application);
  return EFI_SUCCESS;
}

void ResetIfRequired() {
  if (!Session().reset_on_setup_exit) return;
  HookBeforeSetupReset();
  RuntimeServices().ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
}

// The tables and the screen stay, since the outer loop goes on with them.
EFI_STATUS ReenterSetup(Application& application) {
  InitSetupStyle();
  RunApplication(application);
  ResetIfRequired();
  ClearScreen(kNormalText);
  application.RequestRepaint();
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS EnterSetup() {
  if (SetupIsRunning() && !SetupApplication()) return EFI_NOT_READY;
  SetPostState(PostState::kEnteringSetup);
  Flow().enter_setup_requested = false;
  StopAnimations();
  NotifySetupEntry();
  if (SetupApplication()) return ReenterSetup(*SetupApplication());

  const std::optional<PageKey> form = RequestedForm();
  SetTextScreenSize(kFullTextSize);
  State<SetupRun>().running = true;
  const EFI_STATUS status = TeardownSetup(ShowSetup(form));
  State<SetupRun>().running = false;
  ResetIfRequired();
  return status;
}

bool SetupIsRunning() { return State<SetupRun>().running; }

void InitSetupStyle() {
  SetTextMode();
  const Size mode = Screen().mode;
  if (Screen().live() && GraphicsModeSize() != mode) {
    SetGopModeExact({static_cast<uint32_t>(mode.width), static_cast<uint32_t>(mode.height)});
  }
  ClearScreen(kNormalText);
  StartMouse();
  if (SetupApplication()) SetupApplication()->RequestRepaint();
}

}  // namespace parlen
