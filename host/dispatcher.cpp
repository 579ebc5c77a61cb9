#include "host/dispatcher.h"

#include "host/built_files.h"
#include "host/handles.h"
#include "host/path_bytes.h"
#include "host/pool.h"
#include "resources/file_guids.h"
#include "uefi/hii.h"

namespace parlen::host {
namespace {

const Volume& FlashWithDriverVolume() {
  static const Volume flash = [] {
    Volume volume;
    volume.AddResource(files::kSetupVolume, BuiltVolumeImage());
    return volume;
  }();
  return flash;
}

}  // namespace

Dispatcher::Dispatcher(Program driver_entry, const std::vector<EFI_GUID>& missing_files)
    : EFI_DXE_SERVICES{},
      driver_entry_(std::move(driver_entry)),
      flash_(driver_entry_ ? FlashWithDriverVolume() : Volume()),
      driver_volume_(Volume::Built()) {
  BindService<&Dispatcher::OnProcessVolume>(ProcessFirmwareVolume);
  BindService<&Dispatcher::OnDispatch>(Dispatch);
  for (const EFI_GUID& file : missing_files) driver_volume_.RemoveFile(file);
  board_image_ = Images::Instance().AddLinkedDriver(flash_.Publish(), files::kVirtualBoard);
  if (driver_entry_) return;
  driver_volume_.Publish();
  LoadDriver();
}

Volume& Dispatcher::Publish(Volume volume) {
  Volume& kept = other_volumes_.emplace_back(std::move(volume));
  kept.Publish();
  return kept;
}

void Dispatcher::LoadDriver() {
  driver_image_ = Images::Instance().AddLinkedDriver(driver_volume_.handle(), files::kSetupDriver);
  Handles::Instance().Install(EFI_HII_PACKAGE_LIST_PROTOCOL::kGuid, BuiltPackageList().data(),
                              driver_image_);
}

EFI_STATUS Dispatcher::OnProcessVolume(const void* start, size_t size, EFI_HANDLE* handle) {
  const ByteView image(static_cast<const uint8_t*>(start), size);
  if (!driver_volume_.handle() && SameBytes(image, BuiltVolumeImage())) {
    // This copy of it has the changes that the test asked for.
    *handle = driver_volume_.Publish();
  } else if (auto volume = Volume::Parse(ToBytes(image))) {
    *handle = Publish(std::move(*volume)).handle();
  } else {
    return EFI_VOLUME_CORRUPTED;
  }
  // Real firmware goes on using the caller's buffer.
  Pool::Instance().MarkPublished(start);
  return EFI_SUCCESS;
}

EFI_STATUS Dispatcher::OnDispatch() {
  if (driver_image_ || !driver_volume_.handle() || !driver_volume_.Find(files::kSetupDriver)) {
    return EFI_NOT_FOUND;
  }
  LoadDriver();
  driver_entry_(driver_image_);
  return EFI_SUCCESS;
}

}  // namespace parlen::host
