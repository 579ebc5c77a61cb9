// Where the driver download puts its files: the folder "HalvernSupport" of the chosen volume. A
// file is written under a temporary name, a piece at a time through one buffer, and takes the
// place of an older one only when it has arrived whole; a server's name never leaves the folder.
#pragma once

#include <string>
#include <string_view>

#include "platform/buffer.h"
#include "platform/files.h"
#include "uefi/vendor/network_helper.h"

namespace parlen {

inline constexpr char16_t kDownloadFolder[] = u"HalvernSupport";

// The name after the last '/' of a server path, with "Setup.txt" stored as "Setup.ini".
std::u16string StoredFileName(std::string_view server_path);
// Whether a name from a server may name a file in the folder: not empty, "." or "..", and
// without '\', ':', '/' or control characters.
bool IsSafeFileName(std::u16string_view name);

class DownloadStore {
 public:
  // Opens the folder in the volume's root, and makes it when it is missing.
  static Result<DownloadStore> Open(const File& root);

  // Starts a file of that name; EFI_ACCESS_DENIED for a name that is not safe.
  EFI_STATUS Begin(std::u16string_view name);
  // A piece of the reply, whose header is skipped by its count. A failure is kept for Finish.
  void Take(const HttpTransferRecord& record);
  // With `complete`, the file takes the place of any older one; else it goes. The first failure
  // of the file is returned.
  EFI_STATUS Finish(bool complete);

 private:
  DownloadStore(File folder, Buffer<> pending)
      : folder_(std::move(folder)), pending_(std::move(pending)) {}
  EFI_STATUS Flush();

  File folder_;
  File file_;
  std::u16string name_;
  Buffer<> pending_;
  size_t held_ = 0;
  uint32_t header_skipped_ = 0;
  EFI_STATUS error_ = EFI_SUCCESS;
};

}  // namespace parlen
