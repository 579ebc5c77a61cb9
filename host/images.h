// Loading and starting images. Their code cannot be machine code here, so a host function stands
// in.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/binding.h"
#include "platform/bytes.h"
#include "uefi/storage.h"

namespace parlen::host {

using Program = std::function<EFI_STATUS(EFI_HANDLE image)>;

// The content of a file that, when loaded and started, runs `program`. Put it on a Disk, or into
// the PE32 section of a Volume's file.
Bytes ProgramFile(Program program, bool is_driver = false);

struct StartedImage {
  // The whole path that the image was loaded from, with its end node.
  Bytes device_path;
  // The file path nodes of it, joined.
  std::u16string file_name;
  Bytes load_options;
};

class Images : public Singleton<Images> {
 public:
  explicit Images(EFI_SYSTEM_TABLE& system_table);

  const std::vector<StartedImage>& started() const { return started_; }
  // Images that are loaded and neither finished nor unloaded.
  size_t loaded_count() const { return images_.size(); }

  // Makes the handle of a driver that is linked into this process.
  EFI_HANDLE AddLinkedDriver(EFI_HANDLE volume, const EFI_GUID& file);
  EFI_STATUS Load(bool boot_policy, EFI_HANDLE parent, const EFI_DEVICE_PATH_PROTOCOL* path,
                  const void* source, size_t source_size, EFI_HANDLE* image);
  EFI_STATUS Start(EFI_HANDLE image, size_t* exit_data_size, char16_t** exit_data);

 private:
  struct Image {
    EFI_LOADED_IMAGE_PROTOCOL protocol{};
    Bytes path;
    Program program;
    bool is_driver = false;
    bool started = false;
  };

  EFI_HANDLE Add(Image image, EFI_HANDLE device, size_t file_path_offset);
  EFI_STATUS Unload(EFI_HANDLE image);

  EFI_SYSTEM_TABLE& system_table_;
  std::map<EFI_HANDLE, std::unique_ptr<Image>> images_;
  std::vector<StartedImage> started_;
};

}  // namespace parlen::host
