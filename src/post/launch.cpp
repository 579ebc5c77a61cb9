#include "post/launch.h"

#include "boot/boot_entries.h"
#include "boot/flow_state.h"
#include "boot/hdd_security.h"
#include "boot/legacy_devices.h"
#include "browser/variable_cache.h"
#include "graphics/console/post_console.h"
#include "platform/events.h"
#include "platform/hooks.h"
#include "platform/module_state.h"
#include "platform/post_state.h"
#include "platform/variables.h"
#include "post/bgrt.h"
#include "post/boot_image.h"
#include "post/logo.h"
#include "uefi/console.h"
#include "uefi/firmware_services.h"
#include "uefi/legacy_bios.h"
#include "uefi/services.h"
#include "uefi/vendor/boot_flow.h"

namespace parlen {
namespace {

constexpr uint32_t kLaunchCode = 0x03051001;
constexpr uint32_t kLoadFailedCode = 0x03051002;
constexpr uint32_t kStartFailedCode = 0x03051003;

struct ShellWatch {
  std::vector<ProtocolWatch> watches;
};

// The optional data of images that stayed resident after their start: they may read their
// LoadOptions at any time.
struct ResidentLoadOptions {
  std::vector<std::pair<EFI_HANDLE, Bytes>> kept;
};

bool IsLoaded(EFI_HANDLE image) {
  return HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(image) != nullptr;
}

void ShowCursor(bool visible) {
  if (auto* output = SystemTable().ConOut) output->EnableCursor(output, visible);
}

void CloseShellWatch() { State<ShellWatch>().watches.clear(); }

// A loader takes over the logo, but a shell would print across it.
void ClearScreenForShell() {
  ReinstallBgrt();
  ClearGraphicsScreen();
  if (auto* output = SystemTable().ConOut) output->ClearScreen(output);
  ShowCursor(true);
  CloseShellWatch();
}

void PrepareImageStart() {
  HookBeforeImageBoot();
  const auto logo_time = LogoTimeResolution();
  if (logo_time && GraphicsOutput() && logo_time != GetGopResolution())
    SetGopModeNearest(*logo_time);
  // A loader may give up when its console fails, which is worse than losing the logo.
  MakeRoomForTextConsole();
  if (logo_time != GetGopResolution()) ReinstallBgrt();
  CloseShellWatch();
  SignalProtocolEvent(kBeforeImageStartEventGuid);
  for (const EFI_GUID& shell : {EFI_SHELL_INTERFACE_GUID, EFI_SHELL_PROTOCOL_GUID}) {
    if (auto watch = WatchProtocol(shell, ClearScreenForShell))
      State<ShellWatch>().watches.push_back(std::move(*watch));
  }
}

void PrepareLegacyBoot() {
  HookBeforeLegacyBoot();
  RemoveBgrt();
}

EFI_STATUS HandOverFirstOption(bool legacy) {
  legacy ? PrepareLegacyBoot() : PrepareImageStart();
  auto* service = LocateProtocol<FirstOptionBootProtocol>();
  const EFI_STATUS status = service ? service->Boot(service) : EFI_UNSUPPORTED;
  if (legacy) RestoreBgrt();
  SignalProtocolEvent(kAfterBootReturnEventGuid);
  return status;
}

EFI_STATUS BootLegacyDevice(const DevicePath& path) {
  if (GetConsoleMode() == ConsoleMode::kGraphics) {
    SetConsoleMode(ConsoleMode::kText);
    ReinstallBgrt();
  }
  PrepareLegacyBoot();
  auto* bios = LocateProtocol<EFI_LEGACY_BIOS_PROTOCOL>();
  const EFI_STATUS status = bios ? bios->LegacyBoot(bios, path.get(), 0, nullptr) : EFI_NOT_FOUND;
  RestoreBgrt();
  HookAfterLegacyBoot();
  return status;
}

EFI_STATUS StartBootImage(EFI_HANDLE image, ByteView load_options) {
  ShowCursor(false);
  auto& resident = State<ResidentLoadOptions>().kept;
  std::erase_if(resident, [](const auto& entry) { return !IsLoaded(entry.first); });
  // The caller's copy goes when the launch returns.
  Bytes options(load_options.begin(), load_options.end());
  if (auto* loaded = HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(image)) {
    loaded->LoadOptions = options.empty() ? nullptr : options.data();
    loaded->LoadOptionsSize = static_cast<uint32_t>(options.size());
  }
  PrepareImageStart();
  const EFI_STATUS status = BootServices().StartImage(image, nullptr, nullptr);
  if (!options.empty() && IsLoaded(image)) resident.emplace_back(image, std::move(options));
  CloseShellWatch();
  HookAfterImageBoot();
  SignalProtocolEvent(kAfterBootReturnEventGuid);
  ClearGraphicsScreen();
  ReinstallBgrt();
  return status;
}

EFI_STATUS BootImage(const DevicePath& path, ByteView load_options, bool from_option) {
  const auto image = LoadBootImage(path);
  const EFI_STATUS status = image ? StartBootImage(*image, load_options) : image.status();
  if (!Failed(status)) return status;
  if (from_option)
    ReportStatusCode(StatusCodeType::kError, image ? kStartFailedCode : kLoadFailedCode);
  if (image) {
    ClearScreenBuffer(kNormalText);
    ClearConsoleForBoot();
    ResetPostScrollRegion();
  }
  return status;
}

// By value: the loader keeps a pointer to the optional data, and may have the options reloaded.
EFI_STATUS LaunchAsBootCurrent(BootOptionRecord option) {
  WriteVariable(u"BootCurrent", EFI_GLOBAL_VARIABLE, kVolatileRuntimeVariable,
                BytesOf(option.number));
  const EFI_STATUS status =
      LaunchBootOption(option.device_path, option.optional_data, /*from_option=*/true);
  DeleteVariable(u"BootCurrent", EFI_GLOBAL_VARIABLE);
  return status;
}

template <typename PathOnDevice>
EFI_STATUS BootFromFirst(const EFI_GUID& device_protocol, PathOnDevice path_on) {
  EFI_STATUS status = EFI_UNSUPPORTED;
  for (EFI_HANDLE handle : LocateHandles(device_protocol)) {
    if (!DevicePath::OfHandle(handle)) continue;
    status = LaunchBootOption(path_on(handle), {}, /*from_option=*/false);
    if (!Failed(status)) break;
  }
  return status;
}

}  // namespace

EFI_STATUS LaunchBootOption(const DevicePath& path, ByteView load_options, bool from_option) {
  const PostState state = GetPostState();
  SetPostState(PostState::kBooting);
  if (const EFI_STATUS status = SignalEventGroup(EFI_EVENT_GROUP_READY_TO_BOOT); Failed(status))
    return status;
  ReportStatusCode(StatusCodeType::kProgress, kLaunchCode);
  StopHddSecurity();

  const bool legacy = LegacyDeviceType(path).has_value();
  if (Flow().chosen_boot_flow == BootFlow::kFirstOptionOnly) return HandOverFirstOption(legacy);
  SetTextScreenSize(kFullTextSize);
  if (legacy) {
    const EFI_STATUS status = BootLegacyDevice(path);
    SetPostState(state);
    SignalProtocolEvent(kAfterBootReturnEventGuid);
    return status;
  }
  const EFI_TPL priority = CurrentPriority();
  DropToApplicationPriority();
  const EFI_STATUS status = BootImage(path, load_options, from_option);
  SetPostState(state);
  if (priority > TPL_APPLICATION) BootServices().RaiseTPL(priority);
  return status;
}

EFI_STATUS BootOptionByNumber(uint16_t number, std::span<const uint16_t> order) {
  const BootOptionRecord* option = FindBootOption(number);
  if (!option) return EFI_NOT_FOUND;
  if (Flow().chosen_boot_flow != BootFlow::kFirstOptionOnly)
    SetBbsPrioritiesForBoot(*option, order);
  return LaunchAsBootCurrent(*option);
}

EFI_STATUS BootByIndex(uint16_t index, bool expand) {
  HookBeforeBootNow();
  const auto entry = FindBootNowEntry(index, expand);
  if (!entry)
    return expand && !BootOptions().records.empty() ? EFI_OUT_OF_RESOURCES : EFI_NOT_FOUND;
  if (entry->option->IsLegacy() &&
      Failed(BootLegacyOption(*entry->option, entry->device,
                              GetVariableByIndex(variable_index::kLegacyDevOrder)))) {
    return EFI_UNSUPPORTED;
  }
  return LaunchAsBootCurrent(*entry->option);
}

EFI_STATUS BootFvApplication(const EFI_GUID& file) {
  return BootFromFirst(EFI_FIRMWARE_VOLUME2_PROTOCOL::kGuid, [&](EFI_HANDLE volume) {
    return AppendDevicePathNode(*DevicePath::OfHandle(volume), MEDIA_DEVICE_PATH,
                                MEDIA_PIWG_FW_FILE_DP, BytesOf(file));
  });
}

EFI_STATUS BootFileOnAnyVolume(std::u16string_view file) {
  return BootFromFirst(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::kGuid,
                       [&](EFI_HANDLE volume) { return BuildFileDevicePath(volume, file); });
}

void ClearConsoleForBoot() {
  auto* output = SystemTable().ConOut;
  if (!output) return;
  MakeRoomForTextConsole();
  output->EnableCursor(output, false);
  output->SetAttribute(output, kBrightText);
  output->ClearScreen(output);
  ForgetConsoleContents();
}

}  // namespace parlen
