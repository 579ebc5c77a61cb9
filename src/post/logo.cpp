#include "post/logo.h"

#include "graphics/pointer.h"
#include "platform/module_state.h"
#include "platform/volume_files.h"
#include "post/bgrt.h"
#include "post/post_images.h"
#include "resources/file_guids.h"
#include "uefi/services.h"
#include "uefi/vendor/oem_badging.h"

namespace parlen {
namespace {

struct LogoScreen {
  std::optional<Resolution> resolution;
};

}  // namespace

void DrawPostLogo() {
  SetNativeGopMode();
  const auto logo = ReadRawFileFromFv(files::kLogo);
  HideMouse();
  TrackDrawnRect(true);
  bool all_drawn = !logo || DrawImage(logo->bytes(), {Placement::kCentre}, ImageFit::kFitScreen);
  all_drawn &= DrawOemBadges(!logo).value_or(true);
  TrackDrawnRect(false);
  if (all_drawn) PublishLogoBgrt();
  RefreshMouse();
  RememberLogoTimeResolution();
}

std::optional<bool> DrawOemBadges(bool screen_is_empty) {
  const auto providers = LocateHandles(EFI_OEM_BADGING_PROTOCOL::kGuid);
  if (providers.empty()) return std::nullopt;
  bool all_drawn = true;
  for (const EFI_HANDLE provider : providers) {
    auto* const badging = HandleProtocol<EFI_OEM_BADGING_PROTOCOL>(provider);
    uint32_t instance = 0, format = 0, placement = 0;
    uint8_t* data = nullptr;
    size_t size = 0, x = 0, y = 0;
    while (badging && !Failed(badging->GetImage(badging, &instance, &format, &data, &size,
                                                &placement, &x, &y))) {
      const PoolPtr<uint8_t> file(std::exchange(data, nullptr));
      if (!file) continue;
      const ImagePosition position = {Placement{placement}, static_cast<int64_t>(x),
                                      static_cast<int64_t>(y)};
      // A change of mode would wipe out what is there already.
      const ImageFit fit = screen_is_empty ? ImageFit::kFitScreen : ImageFit::kKeepMode;
      if (!DrawImage({file.get(), size}, position, fit)) all_drawn = false;
      screen_is_empty = false;
    }
  }
  return all_drawn;
}

std::optional<Resolution> LogoTimeResolution() { return State<LogoScreen>().resolution; }

void RememberLogoTimeResolution() { State<LogoScreen>().resolution = GetGopResolution(); }

}  // namespace parlen
