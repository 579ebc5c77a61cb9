#include "post/boot_flow_table.h"

#include <memory>
#include <utility>

#include "boot/flow_state.h"
#include "browser/setup_tables.h"
#include "graphics/console/post_console.h"
#include "graphics/console/text_screen.h"
#include "graphics/images/bmp.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/hii_strings.h"
#include "platform/hooks.h"
#include "platform/module_state.h"
#include "platform/variables.h"
#include "post/bgrt.h"
#include "post/boot_flow.h"
#include "post/boot_menu.h"
#include "post/launch.h"
#include "post/post_images.h"
#include "uefi/services.h"
#include "uefi/vendor/boot_flow.h"
#include "ui/dialogs/message_box.h"
#include "ui/draw_pass.h"
#include "ui/graphical_ui.h"

namespace parlen {
namespace {

constexpr EFI_GUID kShellFileGuid = Guid("C57AD6B7-0515-40A8-9D21-551652854E37");
constexpr uint32_t kSetupEnteredCode = 0x03050007;

// The box keeps the graphical UI for as long as it shows; the UI's end puts the screen back.
struct FlowMessage {
  // Nothing but its time or the next screen ends it, so it offers no close button.
  explicit FlowMessage(std::u16string_view text) : box(u"", text, MessageBoxType::kNoButtons) {
    box.SetStyle({.close_button = false});
  }
  ScopedGraphicalUi ui;
  MessageBox box;
  Event timer;
};

struct BootFlowTableState {
  BootFlowHandler board_hot_key_handler = nullptr;
  bool setup_entry_announced = false;
  std::unique_ptr<FlowMessage> message;
};

EFI_STATUS ShowBootFlowImage() {
  auto* service = LocateProtocol<BootFlowImageProtocol>();
  if (!service) return EFI_NOT_FOUND;
  size_t x = 0;
  size_t y = 0;
  const uint8_t* image = nullptr;
  size_t buffer_size = 0;
  const EFI_STATUS status = service->GetImage(service, &x, &y, &image, &buffer_size);
  if (Failed(status)) return status;
  const ByteView buffer = image ? ByteView(image, buffer_size) : ByteView();
  if (const auto header = Load<BmpHeader>(buffer); header && IsBmp(buffer)) {
    // The header's own length may claim more than the driver gave.
    (void)DrawImage(buffer.first(std::min<size_t>(header->file_size, buffer.size())),
                    {Placement::kTopLeft, static_cast<int64_t>(x), static_cast<int64_t>(y)},
                    ImageFit::kKeepMode);
  }
  return service->Run(service);
}

// What the launched image answered is its own affair: the flow goes on with the boot.
EFI_STATUS BootHotKeyOption() {
  const auto number = Flow().hot_key_option;
  if (!number) return EFI_NOT_FOUND;
  BootOptionByNumber(*number);
  return EFI_SUCCESS;
}

EFI_STATUS RunBoardHotKey() {
  const BootFlowHandler handler = State<BootFlowTableState>().board_hot_key_handler;
  return handler ? handler() : EFI_SUCCESS;
}

EFI_STATUS ChooseFirstOptionOnly() {
  Flow().chosen_boot_flow = BootFlow::kFirstOptionOnly;
  return EFI_SUCCESS;
}

constexpr BootFlowRow kBootFlowTable[] = {
    {.flow = BootFlow::kNormal},
    {.flow = BootFlow::kSetupOnly,
     .page = {0xF00C, 0, 1},
     .boot_allowed = false,
     .default_paths_on_failure = true},
    {.flow = BootFlow::kSecuritySetup, .page = {0x40, 0, 1}, .default_paths_on_failure = true},
    {.flow = BootFlow::kPlatformSetup, .page = {0x79, 0, 1}, .default_paths_on_failure = true},
    {.flow = BootFlow::kFirmwareUi, .page = {1, 0, 0x2833}, .default_paths_on_failure = true},
    {.flow = BootFlow::kImage, .handler = ShowBootFlowImage},
    {.flow = BootFlow::kHotKeyOption, .handler = BootHotKeyOption},
    {.flow = BootFlow::kBootMenu, .handler = BootMenuHotKey},
    {.flow = BootFlow::kBoardHotKey, .handler = RunBoardHotKey},
    {.flow = BootFlow::kNoWait, .keep_waiting_on_failure = true, .skip_wait = true},
    {.flow = BootFlow::kFirstOptionOnly,
     .default_paths_on_failure = true,
     .skip_wait = true,
     .handler = ChooseFirstOptionOnly},
};

// A value without a row acts as the normal flow.
const BootFlowRow& CurrentRow(std::span<const BootFlowRow> table) {
  BootFlow flow = ReadTpmBootFlowVariable();
  if (flow == BootFlow::kNormal) flow = ReadBootFlowVariable();
  for (const BootFlowRow& row : table) {
    if (row.flow == flow) return row;
  }
  return kBootFlowTable[0];
}

// Over the cleared text screen, while the flow goes on beneath it and its hot keys still count.
void ShowFlowMessage(const BootFlowRow& row) {
  CloseFlowMessage();
  SetConsoleMode(ConsoleMode::kText);
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* output = SystemTable().ConOut;
  if (!output) return;
  output->Reset(output, false);
  SetTextScreenSize(QueryConsoleSize().value_or(kFallbackTextSize));
  ClearScreen(kNormalText);
  auto message = std::make_unique<FlowMessage>(GetOwnString(row.message));
  if (Failed(message->ui.status()) || Failed(DrawAndCompose(message->box))) return;
  if (row.message_seconds != 0) {
    // The notify destroys the message, its own timer with it.
    auto timer = CreateTimerEvent(TimerRelative, Seconds(row.message_seconds), CloseFlowMessage);
    if (timer) message->timer = std::move(*timer);
  }
  State<BootFlowTableState>().message = std::move(message);
}

}  // namespace

std::span<const BootFlowRow> BuiltInBootFlowTable() { return kBootFlowTable; }

FlowVerdict ProcessBootFlow(std::span<const BootFlowRow> table) {
  const BootFlowRow& row = CurrentRow(table);
  // Such a handler may boot, long before the flow's own check.
  if (row.handler && row.flow != BootFlow::kFirstOptionOnly)
    FlowHost().check_password(/*force=*/false);
  EFI_STATUS status = row.handler ? row.handler() : EFI_SUCCESS;
  if (!row.boot_allowed) status = EFI_UNSUPPORTED;
  if (row.message != 0) ShowFlowMessage(row);
  if (row.page.form_set_class != 0) RequestSetupPage(row.page);
  if (row.skip_wait) {
    Flow().enter_setup_requested = false;
    status = EFI_NOT_STARTED;
  }
  if (status == EFI_UNSUPPORTED) return FlowVerdict::kSetupInsteadOfBoot;
  return status == EFI_NOT_STARTED ? FlowVerdict::kSkipWait : FlowVerdict::kGoOn;
}

bool ProcessBootFlowOnFailure(std::span<const BootFlowRow> table) {
  const BootFlowRow& row = CurrentRow(table);
  // A page that this build does not have is no page: the options would be tried for ever.
  if (row.page.form_set_class != 0 && RequestSetupPage(row.page)) return true;
  if (row.default_paths_on_failure) {
    BootFileOnAnyVolume(EFI_REMOVABLE_MEDIA_FILE_NAME);
    SignalProtocolEvent(kBootFlowShellFallbackEventGuid);
    BootFvApplication(kShellFileGuid);
  }
  return row.keep_waiting_on_failure;
}

bool RequestSetupPage(const SetupPageRequest& request) {
  for (const PageRecord& page : Tables().pages) {
    const PageIdRecord id = GetPageId(page);
    if (id.form_set_class == request.form_set_class && id.subclass == request.subclass &&
        page.form_id == request.form_id) {
      Flow().enter_setup_requested = true;
      Flow().page_to_open = page.number;
      return true;
    }
  }
  return false;
}

void CloseFlowMessage() { State<BootFlowTableState>().message.reset(); }

void SetBoardHotKeyHandler(BootFlowHandler handler) {
  State<BootFlowTableState>().board_hot_key_handler = handler;
}

void NotifySetupEntry() {
  CloseFlowMessage();
  const bool first = !std::exchange(State<BootFlowTableState>().setup_entry_announced, true);
  if (first) {
    ReinstallBgrt();
    HookProcessEnterSetup();
  }
  SignalProtocolEvent(kSetupEnterEventGuid);
  if (first) ReportStatusCode(StatusCodeType::kProgress, kSetupEnteredCode);
}

void OsIndicationsToBootFlow() {
  ResetPostConsole();
  constexpr uint64_t kSupported = EFI_OS_INDICATIONS_BOOT_TO_FW_UI;
  if (Failed(WriteVariable(u"OsIndicationsSupported", EFI_GLOBAL_VARIABLE, kVolatileRuntimeVariable,
                           BytesOf(kSupported))))
    return;

  auto indications = ReadVariable(u"OsIndications", EFI_GLOBAL_VARIABLE);
  if (!indications || indications->data.empty() || indications->data.size() > sizeof(uint64_t))
    return;
  uint8_t& low_byte = indications->data.front();
  if (!(low_byte & EFI_OS_INDICATIONS_BOOT_TO_FW_UI)) return;
  WriteBootFlowVariable(BootFlow::kFirmwareUi);
  low_byte &= ~EFI_OS_INDICATIONS_BOOT_TO_FW_UI;
  WriteVariable(u"OsIndications", EFI_GLOBAL_VARIABLE, indications->attributes, indications->data);
}

}  // namespace parlen
