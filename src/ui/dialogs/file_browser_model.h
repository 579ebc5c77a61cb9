// What the file browser lists and opens, without a screen: the open folders from the root down, the
// entries of the current one, the wildcard pattern, and the names that saving and loading use.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace parlen {

// Letters without regard to case; "*" is any run of characters, "?" exactly one.
bool WildcardMatch(std::u16string_view pattern, std::u16string_view name);
// From the pattern's first "." to its end, as ".BIN" of "*.BIN"; none when nothing follows it.
std::u16string PatternExtension(std::u16string_view pattern);
// Without blanks before and after.
std::u16string TrimBlanks(std::u16string_view text);

class FileBrowserModel {
 public:
  static constexpr size_t kMaxNameLength = 64;
  static constexpr std::u16string_view kUp = u"..";

  explicit FileBrowserModel(std::u16string pattern = u"*.*");

  const std::u16string& pattern() const { return pattern_; }
  bool has_volume() const { return !folders_.empty(); }
  bool at_root() const { return folders_.size() == 1; }
  // The open folder; only while there is a volume.
  const File& folder() const { return folders_.back(); }

  // "..", when below the root, then the folders in the order read, then the files that match.
  // The owner may drop entries after each reading.
  std::vector<FileInfo>& entries() { return entries_; }
  const std::vector<FileInfo>& entries() const { return entries_; }

  // Starts over in that root. Nothing changes when it cannot be read.
  EFI_STATUS OpenRoot(File root);
  // Goes into a folder, or up for "..". A file is refused with EFI_INVALID_PARAMETER. Nothing
  // changes when the folder cannot be opened or read.
  EFI_STATUS OpenEntry(size_t index);

  // The name to save under: the typed one, with the pattern's extension unless it matches already.
  // Nothing for a name of blanks.
  std::optional<std::u16string> SaveName(std::u16string_view typed) const;
  // The typed name, or else that name with the pattern's extension. Folders are refused.
  Result<File> OpenForLoad(std::u16string_view typed) const;

 private:
  Result<std::vector<FileInfo>> ReadFolder(const File& folder, bool below_root) const;

  std::u16string pattern_;
  std::vector<File> folders_;  // From the root to the open folder.
  std::vector<FileInfo> entries_;
};

}  // namespace parlen
