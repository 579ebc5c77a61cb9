#include "board/board_logo.h"

#include <algorithm>

#include "boot/flow_state.h"
#include "graphics/images/image.h"
#include "graphics/pointer.h"
#include "graphics/saved_screen.h"
#include "platform/events.h"
#include "platform/hardware.h"
#include "platform/languages.h"
#include "platform/module_state.h"
#include "platform/volume_files.h"
#include "post/bgrt.h"
#include "post/logo.h"
#include "post/post_images.h"
#include "resources/file_guids.h"
#include "uefi/services.h"

namespace parlen {
namespace {

constexpr EFI_GUID kConsoleInReadyEventGroupGuid = Guid("1BB13967-8B24-411B-9828-18D285A9CC4D");

// Sections of the logo file; each logo is followed by its corner logo.
constexpr size_t kStandardLogo = 0;
constexpr size_t kChineseLogo = 2;

struct PciAddress {
  uint8_t bus, device, function;
};
constexpr PciAddress kMultiGpuBridgeTable[] = {{0, 3, 0}, {0, 2, 0},  {0, 1, 0},
                                               {0, 1, 1}, {0, 28, 6}, {0, 28, 7}};
constexpr int kMaxGraphicsCards = 2;
constexpr uint16_t kStrapPort = 0x538;
constexpr uint32_t kAnyCardCountStrap = 1 << 8;

constexpr uint16_t kVendorRegister = 0x00;
constexpr uint16_t kClassRegister = 0x0A;
constexpr uint16_t kBaseClassRegister = 0x0B;
constexpr uint16_t kSecondaryBusRegister = 0x19;
constexpr uint16_t kNoDevice = 0xFFFF;
constexpr uint16_t kBridgeClass = 0x0604;
constexpr uint8_t kDisplayBaseClass = 3;
constexpr uint16_t kGraphicsVendors[] = {0x10DE, 0x1002};
constexpr uint16_t kDualCardBridgeVendor = 0x10B5;

// Published, so that other drivers can take the corner logo away too.
struct LogoAreaRecord {
  static constexpr EFI_GUID kGuid = Guid("6E99D063-745E-448F-85BC-9043AA6E7A37");

  const Color* pixels;
  uint64_t x, y, width, height;
};

struct BoardLogoState {
  Image under_corner_logo;
  LogoAreaRecord area{};
  ProtocolWatch console_in_watch;
};

void DrawCornerLogo(size_t variant) {
  if (!LocateGop()) return;
  const auto file = ReadRawFileFromFv(files::kLogo, variant + 1);
  if (!file) return;
  const Result<Image> decoded = DecodeImage(file->bytes());
  if (!decoded) return;
  const Image& logo = *decoded;
  const Size screen = DisplaySize();
  const Point at = {screen.width - logo.width(), screen.height - logo.height()};
  if (at.x < 0 || at.y < 0) return;

  BoardLogoState& state = State<BoardLogoState>();
  state.under_corner_logo = ReadScreenArea(Rect::At(at, logo.size()));
  const ConstSurface saved = state.under_corner_logo;
  state.area = {saved.pixels(), static_cast<uint64_t>(at.x), static_cast<uint64_t>(at.y),
                static_cast<uint64_t>(saved.width()), static_cast<uint64_t>(saved.height())};
  EFI_HANDLE handle = nullptr;
  if (!saved.empty() && Failed(InstallProtocol(handle, &state.area))) state.under_corner_logo = {};
  BlitWithPlacement(logo, {Placement::kBottomRight});
}

bool HasGraphicsCard(PciAddress bridge) {
  const auto [bus, device, function] = bridge;
  if (ReadPciConfig16(bus, device, function, kVendorRegister) == kNoDevice ||
      ReadPciConfig16(bus, device, function, kClassRegister) != kBridgeClass) {
    return false;
  }
  const uint8_t slot = ReadPciConfig8(bus, device, function, kSecondaryBusRegister);
  const uint16_t vendor = ReadPciConfig16(slot, 0, 0, kVendorRegister);
  return std::count(std::begin(kGraphicsVendors), std::end(kGraphicsVendors), vendor) != 0 ||
         ReadPciConfig8(slot, 0, 0, kBaseClassRegister) == kDisplayBaseClass ||
         (vendor == kDualCardBridgeVendor &&
          ReadPciConfig16(slot, 0, 0, kClassRegister) == kBridgeClass);
}

}  // namespace

void DrawPostLogoLocalised() {
  const size_t variant = GetPlatformLang() == "zh-chs" ? kChineseLogo : kStandardLogo;
  SetNativeGopMode();
  auto logo = ReadRawFileFromFv(files::kLogo, variant);
  if (!logo && variant != kStandardLogo) logo = ReadRawFileFromFv(files::kLogo, kStandardLogo);

  HideMouse();
  TrackDrawnRect(true);
  if (logo && DrawImage(logo->bytes(), {Placement::kCentre}, ImageFit::kFitScreen)) {
    PublishLogoBgrt();
  }
  const bool has_badges = DrawOemBadges(!logo).has_value();
  TrackDrawnRect(false);
  if (!has_badges && Flow().chosen_boot_flow != BootFlow::kFirstOptionOnly) DrawCornerLogo(variant);
  RefreshMouse();
  RememberLogoTimeResolution();
}

void RestoreLogoArea() {
  const auto* const area = LocateProtocol<LogoAreaRecord>();
  if (!area) return;
  BlitWithPlacement(
      {area->pixels, {static_cast<int>(area->width), static_cast<int>(area->height)}},
      {Placement::kTopLeft, static_cast<int64_t>(area->x), static_cast<int64_t>(area->y)});
}

bool ShowMultiGpuWarning() {
  const auto cards = std::count_if(std::begin(kMultiGpuBridgeTable), std::end(kMultiGpuBridgeTable),
                                   HasGraphicsCard);
  if (cards <= kMaxGraphicsCards || (ReadPort<uint32_t>(kStrapPort) & kAnyCardCountStrap)) {
    return false;
  }
  RestoreLogoArea();
  const auto warning = ReadRawFileFromFv(files::kMultiGpuWarning);
  if (!warning) return false;
  (void)DrawImage(warning->bytes(), {Placement::kCentre}, ImageFit::kFitScreen);
  HaltMachine();
}

void SignalConsoleInReady() {
  ProtocolWatch& pending = State<BoardLogoState>().console_in_watch;
  if (SystemTable().ConIn) {
    pending.event.Close();
    SignalEventGroup(kConsoleInReadyEventGroupGuid);
  } else if (!pending.event) {
    auto watch = WatchProtocol(EFI_SIMPLE_TEXT_INPUT_PROTOCOL::kGuid, SignalConsoleInReady);
    if (watch) pending = std::move(*watch);
  }
}

}  // namespace parlen
