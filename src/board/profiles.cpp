#include "board/profiles.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "board/profile_dialog.h"
#include "boot/access.h"
#include "browser/form_browser.h"
#include "browser/form_callbacks.h"
#include "browser/question.h"
#include "browser/setup_session.h"
#include "browser/setup_tables.h"
#include "browser/variable_cache.h"
#include "browser/variable_storage.h"
#include "platform/module_state.h"
#include "platform/print.h"
#include "platform/setup_variable.h"
#include "platform/text.h"
#include "platform/variables.h"
#include "resources/string_ids.h"
#include "uefi/services.h"
#include "uefi/vendor/firmware_id.h"
#include "uefi/vendor/profiles.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/popup_edit_box.h"

namespace parlen {
namespace {

struct ProfileRow {
  std::u16string_view name;
  const EFI_GUID& guid;
};
const ProfileRow kRows[] = {
    {kSetupVariableName, kSetupVariableGuid},
    {kUsbSupportName, kSetupVariableGuid},
    {kSetupEngineVariableName, kSetupEngineVariableGuid},
    {kChipsetSetupName, kSetupVariableGuid},
    {u"PNP0501_0_NV", kSerialPortSetupGuid},
};

constexpr size_t kPasswordsSize = offsetof(VyxParlenSetup, quiet_boot);
constexpr size_t kMaxNameLength = 20;
constexpr size_t kNameVariableSize = (kMaxNameLength + 1) * sizeof(char16_t);
constexpr size_t kPaddedBlobSize = kProfileFileSize - sizeof(ProfileFileHeader);
constexpr size_t kMaxFileSize = sizeof(ProfileFileHeader) + UINT16_MAX;
constexpr uint32_t kSlotAttributes = kStoredRuntimeVariable;
constexpr size_t kMaxBoardText = 64;

struct Profiles {
  ProfileProtocol protocol{};
  EFI_HANDLE handle = nullptr;
};

// The variables of the rows, in table order, as far as the browser has them.
struct FoundRow {
  VariableIndex index;
  bool holds_passwords;
};
std::vector<FoundRow> FindRows() {
  std::vector<FoundRow> found;
  for (const ProfileRow& row : kRows) {
    for (VariableIndex index = 0; const VariableRecord* record = GetVariableRecord(index);
         ++index) {
      if (record->guid != row.guid || record->name != row.name) continue;
      found.push_back({index, IsSetupEngineVariable(*record)});
      break;
    }
  }
  return found;
}

uint8_t Sum(ByteView bytes) {
  return static_cast<uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

// Another driver's text, read no further than it can be long.
std::string BoardText(const char* text) {
  if (!text) return {};
  return std::string(text, std::find(text, text + kMaxBoardText, '\0'));
}

// Cut to the field, with room for the terminator.
template <size_t kSize>
void StoreText(char (&field)[kSize], std::string_view text) {
  std::memset(field, 0, kSize);
  std::memcpy(field, text.data(), std::min(text.size(), kSize - 1));
}

std::u16string SlotVariable(std::u16string_view stem, uint64_t slot) {
  return UnicodeSPrint(u"%s%02d", stem, slot);
}

// The drivers of the questions on the copied variables hear of the change, as after a user's edit.
void RunChangedCallbacks(const std::vector<FoundRow>& rows) {
  ForEachQuestion([&](const ControlInfo& control) {
    if (!control.interactive || !control.opcode || GetQuestionWidth(control.opcode) == 0) return;
    if (std::none_of(rows.begin(), rows.end(),
                     [&](const FoundRow& row) { return row.index == control.variable; })) {
      return;
    }
    FormBrowser().browser_writes_allowed = false;
    (void)RunQuestionCallback(control, EFI_BROWSER_ACTION_CHANGED);
    FormBrowser().browser_writes_allowed = true;
  });
}

void Tell(EFI_STRING_ID title, EFI_STRING_ID text) {
  (void)ShowMessageBoxByIds(title, text, MessageBoxType::kOk);
}

EFI_STATUS EFIAPI SaveUserDefaultEntry(uint64_t slot) { return SaveUserDefault(slot); }
EFI_STATUS EFIAPI LoadUserDefaultEntry(uint64_t slot) { return LoadUserDefault(slot); }
EFI_STATUS EFIAPI SaveProfileToDisk() {
  RunProfileFileDialog(true);
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI LoadProfileFromDisk() {
  RunProfileFileDialog(false);
  return EFI_SUCCESS;
}

}  // namespace

Result<Bytes> BuildProfileBlob() {
  Bytes blob;
  for (const FoundRow& row : FindRows()) {
    Bytes data = GetCachedVariable(row.index);
    // Passwords stay in the board: a profile goes to disks and to a variable that an operating
    // system can read.
    if (row.holds_passwords) WipeBytes(Slice(MutableByteView(data), 0, kPasswordsSize));
    Append(blob, BytesOf(static_cast<uint32_t>(data.size())));
    Append(blob, data);
    if (blob.size() > UINT16_MAX) return Error{EFI_BAD_BUFFER_SIZE};
  }
  return blob;
}

EFI_STATUS ApplyProfileBlob(ByteView blob) {
  struct Copy {
    VariableIndex index;
    size_t from;
    ByteView data;
  };
  std::vector<Copy> copies;
  ByteReader in(blob);
  const std::vector<FoundRow> rows = FindRows();
  for (const FoundRow& row : rows) {
    const auto size = in.Read<uint32_t>();
    const auto data = size ? in.Take(*size) : std::nullopt;
    if (!data) return EFI_VOLUME_CORRUPTED;
    if (data->size() != GetCachedVariable(row.index).size()) return EFI_NOT_FOUND;
    copies.push_back({row.index, row.holds_passwords ? kPasswordsSize : 0, *data});
  }
  if (!in.AtEnd()) return EFI_NOT_FOUND;  // Made with variables that this board lacks.
  for (const Copy& copy : copies) {
    (void)CopyVariableRegion(copy.index, copy.from, Slice(copy.data, copy.from));
  }
  Session().NoteChange();
  RunChangedCallbacks(rows);
  return EFI_SUCCESS;
}

Result<Bytes> BuildProfileFile(std::u16string_view name, ByteView blob) {
  const auto* id = LocateProtocol<FirmwareIdRecord>();
  if (!id) return Error{EFI_NOT_FOUND};
  if (blob.size() > UINT16_MAX) return Error{EFI_BAD_BUFFER_SIZE};
  ProfileFileHeader header{};
  StoreText(header.model, BoardText(id->board_name));
  StoreText(header.version, BoardText(id->firmware_version));
  const uint8_t* release = id->identity.release;
  StoreText(header.release,
            AsciiSPrint("%d.%d.%d", release[0] | release[1] << 8, release[2], release[3]));
  header.format = kProfileFileFormat;
  header.blob_size = static_cast<uint16_t>(blob.size());
  StoreText(header.name, UnicodeToAscii(name.substr(0, kMaxNameLength)));
  Bytes file(BytesOf(header).begin(), BytesOf(header).end());
  Append(file, blob);
  file.resize(sizeof header + std::max(blob.size(), kPaddedBlobSize));
  file[offsetof(ProfileFileHeader, checksum)] = static_cast<uint8_t>(-Sum(file));
  return file;
}

std::optional<ProfileFile> ParseProfileFile(ByteView bytes) {
  const auto header = Load<ProfileFileHeader>(bytes);
  if (!header || Sum(bytes) != 0 || header->blob_size > bytes.size() - sizeof *header) {
    return std::nullopt;
  }
  return ProfileFile{*header, bytes.subspan(sizeof *header, header->blob_size)};
}

std::string FieldText(std::span<const char> field) {
  return std::string(field.begin(), std::find(field.begin(), field.end(), '\0'));
}

bool IsOwnProfile(const ProfileFileHeader& header) {
  const auto* id = LocateProtocol<FirmwareIdRecord>();
  if (!id) return false;
  ProfileFileHeader own{};
  StoreText(own.model, BoardText(id->board_name));
  StoreText(own.version, BoardText(id->firmware_version));
  return FieldText(header.model) == FieldText(own.model) &&
         FieldText(header.version) == FieldText(own.version);
}

EFI_STATUS SaveUserDefault(uint64_t slot) {
  const std::u16string name_variable = SlotVariable(u"HLV_USER_DEF_NAME", slot);
  const auto stored = ReadVariable(name_variable, kBoardVariableGuid);
  const std::u16string proposal =
      stored ? TextFromBytes(stored->data) : UnicodeSPrint(u"User Default %d", slot + 1);
  const auto name = PopupTextEntry(strings::kEnterProfileName, kMaxNameLength, EntryMode::kPlain,
                                   proposal.substr(0, kMaxNameLength));
  if (!name) return EFI_ABORTED;

  Bytes name_bytes = TerminatedBytes(*name);
  name_bytes.resize(kNameVariableSize);
  const auto blob = BuildProfileBlob();
  EFI_STATUS status = blob ? WriteVariable(SlotVariable(u"HLV_USER_DEF", slot), kBoardVariableGuid,
                                           kSlotAttributes, *blob)
                           : blob.status();
  if (!Failed(status)) {
    status = WriteVariable(name_variable, kBoardVariableGuid, kSlotAttributes, name_bytes);
  }
  if (Failed(status)) Tell(strings::kSaveUserDefault, strings::kProfileSaveFailed);
  return status;
}

EFI_STATUS LoadUserDefault(uint64_t slot) {
  const auto name = ReadVariable(SlotVariable(u"HLV_USER_DEF_NAME", slot), kBoardVariableGuid);
  if (!name) return name.status();
  const auto blob = ReadVariable(SlotVariable(u"HLV_USER_DEF", slot), kBoardVariableGuid);
  if (!blob) return blob.status();
  if (Failed(ApplyProfileBlob(blob->data))) {
    Tell(strings::kRestoreProfileTitle, strings::kProfileLoadFailed);
  } else {
    (void)ShowTextMessageBox(
        GetOwnString(strings::kRestoreProfileTitle),
        UnicodeSPrint(GetOwnString(strings::kProfileRestored), TextFromBytes(name->data)),
        MessageBoxType::kOk);
  }
  return EFI_SUCCESS;
}

void FilterProfileFiles(const File& folder, std::vector<FileInfo>& entries) {
  std::erase_if(entries, [&](const FileInfo& entry) {
    if (entry.IsFolder()) return false;
    const auto file = folder.Open(entry.name, FileMode::kRead);
    ProfileFileHeader header{};
    const auto read = file ? file->Read(MutableBytesOf(header).first(64)) : Result<size_t>(0);
    return !read || *read < 64 || !IsOwnProfile(header);
  });
}

std::vector<std::u16string> DescribeProfileFile(const File& folder, const FileInfo& entry) {
  if (entry.IsFolder()) return {u""};
  const auto file = folder.Open(entry.name, FileMode::kRead);
  ProfileFileHeader header{};
  const auto read = file ? file->Read(MutableBytesOf(header)) : Result<size_t>(0);
  if (!read || *read < sizeof header) return {u""};
  const auto row = [](EFI_STRING_ID label, std::span<const char> field) {
    return UnicodeSPrint(u"%s : %a", GetOwnString(label), FieldText(field));
  };
  return {row(strings::kProfileNameLabel, header.name), row(strings::kModelNameLabel, header.model),
          row(strings::kBiosVersionLabel, header.version)};
}

EFI_STATUS WriteProfileFile(const File& file, bool& named) {
  if (!LocateProtocol<FirmwareIdRecord>()) return EFI_NOT_FOUND;
  const auto name = PopupTextEntry(strings::kEnterProfileName, kMaxNameLength, EntryMode::kPlain,
                                   u"User Default");
  if (!name) return EFI_ABORTED;
  named = true;
  const auto blob = BuildProfileBlob();
  const auto bytes = blob ? BuildProfileFile(*name, *blob) : Result<Bytes>(blob.error());
  return bytes ? file.Write(*bytes) : bytes.status();
}

void TellProfileSaved(bool saved) {
  Tell(strings::kSaveProfileTitle, saved ? strings::kProfileSaved : strings::kProfileSaveFailed);
}

EFI_STATUS ReadProfileFile(const File& file) {
  const auto bytes = file.ReadAll(kMaxFileSize);
  // A file longer than any profile is as corrupt as one whose sum is wrong.
  if (!bytes && bytes.status() != EFI_BAD_BUFFER_SIZE) return EFI_INVALID_PARAMETER;
  const auto profile = bytes ? ParseProfileFile(bytes->bytes()) : std::nullopt;
  if (!profile) {
    Tell(strings::kLoadProfileTitle, strings::kFileCorrupted);
    return EFI_INVALID_PARAMETER;
  }
  if (ShowMessageBoxByIds(strings::kLoadProfileTitle, strings::kRestoreProfileQuestion,
                          MessageBoxType::kYesNoDefaultNo) != kFirstButton) {
    return EFI_ABORTED;
  }
  const EFI_STATUS status = ApplyProfileBlob(profile->blob);
  Tell(strings::kLoadProfileTitle,
       Failed(status) ? strings::kProfileLoadFailed : strings::kProfileLoaded);
  return status;
}

void InstallProfileProtocol() {
  if (LocateProtocol<ProfileProtocol>()) return;
  Profiles& profiles = State<Profiles>();
  profiles.protocol = {SaveUserDefaultEntry, LoadUserDefaultEntry, nullptr, nullptr};
  (void)InstallProtocol(profiles.handle, &profiles.protocol);
}

void AttachProfileFileMethods() {
  auto* protocol = LocateProtocol<ProfileProtocol>();
  if (!protocol) return;
  protocol->SaveProfileToDisk = SaveProfileToDisk;
  protocol->LoadProfileFromDisk = LoadProfileFromDisk;
}

}  // namespace parlen
