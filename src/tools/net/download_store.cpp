#include "tools/net/download_store.h"

#include <algorithm>

#include "platform/text.h"
#include "tools/net/driver_lists.h"

namespace parlen {
namespace {

// Writes of this size keep the file system's work per byte low.
constexpr size_t kWriteSize = 0x80000;

}  // namespace

std::u16string StoredFileName(std::string_view server_path) {
  const size_t slash = server_path.rfind('/');
  std::string_view name =
      slash == std::string_view::npos ? server_path : server_path.substr(slash + 1);
  if (EqualWithoutCase(name, "Setup.txt")) name = "Setup.ini";
  return Latin1ToUnicode(name);
}

bool IsSafeFileName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  return std::ranges::none_of(name, [](char16_t c) {
    return c < 0x20 || c == 0x7F || c == u'\\' || c == u'/' || c == u':';
  });
}

Result<DownloadStore> DownloadStore::Open(const File& root) {
  auto folder = root.CreateFolder(kDownloadFolder);
  if (!folder) return folder.error();
  // Writing into a folder is a look into it: what a power failure kept aside goes back.
  (void)ListRestoringSetAside(*folder);
  auto pending = Buffer<>::AllocateUninitialized(kWriteSize);
  if (!pending) return Error{EFI_OUT_OF_RESOURCES};
  return DownloadStore(std::move(*folder), std::move(*pending));
}

EFI_STATUS DownloadStore::Begin(std::u16string_view name) {
  file_ = File();
  held_ = 0;
  header_skipped_ = 0;
  error_ = EFI_SUCCESS;
  name_ = name;
  if (!IsSafeFileName(name)) return error_ = EFI_ACCESS_DENIED;
  if (Failed(error_ = FindCurrentMedia())) return error_;
  auto file = CreateTemporaryFile(folder_, name);
  if (!file) return error_ = file.status();
  file_ = std::move(*file);
  return EFI_SUCCESS;
}

void DownloadStore::Take(const HttpTransferRecord& record) {
  if (Failed(error_) || !file_ || !record.piece) return;
  ByteView piece(record.piece, record.piece_length);
  const uint32_t header = std::min<uint32_t>(
      record.header_bytes - std::min(record.header_bytes, header_skipped_), uint32_t(piece.size()));
  header_skipped_ += header;
  piece = piece.subspan(header);
  while (!piece.empty()) {
    const size_t taken = CopyBytes(pending_.bytes().subspan(held_), piece);
    held_ += taken;
    piece = piece.subspan(taken);
    if (held_ == pending_.size() && Failed(error_ = Flush())) return;
  }
}

EFI_STATUS DownloadStore::Flush() {
  // On a medium changed during the download, the file refuses the rest.
  if (const EFI_STATUS status = FindCurrentMedia(); Failed(status)) return status;
  const EFI_STATUS status = file_.Write(pending_.bytes().first(held_));
  held_ = 0;
  return status;
}

EFI_STATUS DownloadStore::Finish(bool complete) {
  if (!file_) return Failed(error_) ? error_ : EFI_NOT_STARTED;
  if (!Failed(error_)) error_ = Flush();
  if (!complete && !Failed(error_)) error_ = EFI_ABORTED;
  if (Failed(error_)) {
    file_.Delete();
    return error_;
  }
  return CommitTemporaryFile(folder_, std::move(file_), name_);
}

}  // namespace parlen
