// The user-default profiles: a snapshot of five setup variables, kept in an NVRAM slot or in a
// file of this board's format. Nothing here draws; the file dialog is in profile_dialog.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/result.h"
#include "uefi/types.h"

namespace parlen {

// The header of a profile file. The 8-bit sum of the whole file is 0.
struct [[gnu::packed]] ProfileFileHeader {
  char model[32];    // the board's name, NUL-terminated
  char version[8];   // the firmware's version text
  char release[15];  // "%d.%d.%d" of the firmware's release number
  uint8_t zero;
  uint8_t format;
  uint8_t checksum;
  uint16_t blob_size;
  uint8_t reserved[4];
  char name[21];  // the profile's name
};
static_assert(sizeof(ProfileFileHeader) == 85);

inline constexpr size_t kProfileFileSize = 61525;
inline constexpr uint8_t kProfileFileFormat = 2;

// For each of the five variables that the browser has: its size as a u32, then the working copy.
// The passwords are zeros. Refused when it would not fit a u16 size.
Result<Bytes> BuildProfileBlob();
// Checks every row against the working copies before it changes any, and then copies them all,
// passwords left as they are, and tells the questions' drivers. EFI_NOT_FOUND when a row does
// not fit this board's variables, EFI_VOLUME_CORRUPTED when the blob is not whole.
EFI_STATUS ApplyProfileBlob(ByteView blob);

// A whole file, padded to kProfileFileSize. EFI_NOT_FOUND without the firmware's identity.
Result<Bytes> BuildProfileFile(std::u16string_view name, ByteView blob);
struct ProfileFile {
  ProfileFileHeader header;
  ByteView blob;
};
// Checks the sum and the sizes. Nothing for a file that fails them.
std::optional<ProfileFile> ParseProfileFile(ByteView bytes);
// The text of a header field, which may lack its terminator.
std::string FieldText(std::span<const char> field);
// Whether the header was written by this board's model and firmware version.
bool IsOwnProfile(const ProfileFileHeader& header);

// The NVRAM slots, run from a form callback: they ask for a name or tell the outcome in a box.
EFI_STATUS SaveUserDefault(uint64_t slot);
EFI_STATUS LoadUserDefault(uint64_t slot);

// The file browser's parts, for the profile dialog.
void FilterProfileFiles(const File& folder, std::vector<FileInfo>& entries);
std::vector<std::u16string> DescribeProfileFile(const File& folder, const FileInfo& entry);
// Asks for the profile's name and writes the browser's new file. `named` is set once the user has
// given the name: then the outcome is to be told, with TellProfileSaved, after the browser has put
// the file in its place, because that too can fail.
EFI_STATUS WriteProfileFile(const File& file, bool& named);
void TellProfileSaved(bool saved);
EFI_STATUS ReadProfileFile(const File& file);

// Hook handlers at setup start, in this order.
void InstallProfileProtocol();
void AttachProfileFileMethods();

}  // namespace parlen
