// The firmware volumes, and the DXE services that publish one and start its driver.
#pragma once

#include <list>

#include "host/images.h"
#include "host/volume.h"

namespace parlen::host {

class Dispatcher : public Singleton<Dispatcher>, public EFI_DXE_SERVICES {
 public:
  // Without a `driver_entry`, the driver's volume is published and its image loaded at once.
  Dispatcher(Program driver_entry, const std::vector<EFI_GUID>& missing_files);

  Volume& flash() { return flash_; }
  Volume& driver_volume() { return driver_volume_; }
  EFI_HANDLE board_image() const { return board_image_; }
  EFI_HANDLE driver_image() const { return driver_image_; }
  Volume& Publish(Volume volume);

 private:
  EFI_STATUS OnProcessVolume(const void* image, size_t size, EFI_HANDLE* handle);
  EFI_STATUS OnDispatch();
  void LoadDriver();

  Program driver_entry_;
  Volume flash_;
  Volume driver_volume_;
  std::list<Volume> other_volumes_;
  EFI_HANDLE board_image_ = nullptr;
  EFI_HANDLE driver_image_ = nullptr;
};

}  // namespace parlen::host
