#include "ui/dialogs/file_browser_model.h"

#include <utility>

#include "platform/text.h"

namespace parlen {

bool WildcardMatch(std::u16string_view pattern, std::u16string_view name) {
  // The last star's place in both, to go back to when the rest fails: it then takes one more.
  size_t p = 0, n = 0;
  std::optional<std::pair<size_t, size_t>> star;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      star = {++p, n};
    } else if (p < pattern.size() &&
               (pattern[p] == u'?' || ToUpperAscii(pattern[p]) == ToUpperAscii(name[n]))) {
      ++p, ++n;
    } else if (star) {
      p = star->first;
      n = ++star->second;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

std::u16string PatternExtension(std::u16string_view pattern) {
  const size_t dot = pattern.find(u'.');
  if (dot == pattern.npos || dot + 1 == pattern.size()) return {};
  return std::u16string(pattern.substr(dot));
}

std::u16string TrimBlanks(std::u16string_view text) {
  const size_t first = text.find_first_not_of(u' ');
  if (first == text.npos) return {};
  return std::u16string(text.substr(first, text.find_last_not_of(u' ') - first + 1));
}

FileBrowserModel::FileBrowserModel(std::u16string pattern) : pattern_(std::move(pattern)) {
  if (pattern_.empty()) pattern_ = u"*.*";
}

Result<std::vector<FileInfo>> FileBrowserModel::ReadFolder(const File& folder,
                                                           bool below_root) const {
  const auto own = folder.Info();
  if (!own) return own.error();
  if (!own->IsFolder()) return Error{EFI_INVALID_PARAMETER};
  // A look into the folder puts back what a power failure kept aside during a save.
  auto listed = ListRestoringSetAside(folder);
  if (!listed) return listed.error();
  std::vector<FileInfo> entries;
  if (below_root) {
    FileInfo up;
    up.record.Attribute = EFI_FILE_DIRECTORY;
    up.name = kUp;
    entries.push_back(std::move(up));
  }
  std::vector<FileInfo> files;
  for (FileInfo& entry : *listed) {
    if (entry.IsHidden()) continue;
    if (entry.IsFolder()) {
      entries.push_back(std::move(entry));
    } else if (WildcardMatch(pattern_, entry.name)) {
      files.push_back(std::move(entry));
    }
  }
  for (FileInfo& file : files) entries.push_back(std::move(file));
  return entries;
}

EFI_STATUS FileBrowserModel::OpenRoot(File root) {
  auto entries = ReadFolder(root, false);
  if (!entries) return entries.status();
  folders_.clear();
  folders_.push_back(std::move(root));
  entries_ = std::move(*entries);
  return EFI_SUCCESS;
}

EFI_STATUS FileBrowserModel::OpenEntry(size_t index) {
  if (!has_volume() || index >= entries_.size()) return EFI_INVALID_PARAMETER;
  const FileInfo& entry = entries_[index];
  if (!entry.IsFolder()) return EFI_INVALID_PARAMETER;
  if (entry.name == kUp && !at_root()) {
    auto entries = ReadFolder(folders_[folders_.size() - 2], folders_.size() > 2);
    if (!entries) return entries.status();
    folders_.pop_back();
    entries_ = std::move(*entries);
    return EFI_SUCCESS;
  }
  auto opened = folder().Open(entry.name, FileMode::kRead);
  if (!opened) return opened.status();
  auto entries = ReadFolder(*opened, true);
  if (!entries) return entries.status();
  folders_.push_back(std::move(*opened));
  entries_ = std::move(*entries);
  return EFI_SUCCESS;
}

std::optional<std::u16string> FileBrowserModel::SaveName(std::u16string_view typed) const {
  std::u16string name = TrimBlanks(typed);
  if (name.empty()) return std::nullopt;
  if (!WildcardMatch(pattern_, name)) name += PatternExtension(pattern_);
  return name;
}

Result<File> FileBrowserModel::OpenForLoad(std::u16string_view typed) const {
  if (!has_volume()) return Error{EFI_NOT_READY};
  const std::u16string name = TrimBlanks(typed);
  if (name.empty()) return Error{EFI_NOT_FOUND};
  auto file = folder().Open(name, FileMode::kRead);
  if (!file) file = folder().Open(name + PatternExtension(pattern_), FileMode::kRead);
  if (!file) return file.error();
  const auto info = file->Info();
  if (!info || info->IsFolder()) return Error{EFI_ACCESS_DENIED};
  return file;
}

}  // namespace parlen
