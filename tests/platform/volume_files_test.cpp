/*
 * Puts files with chosen sections into simulated firmware volumes and checks which section the
 * readers pick. Each test builds its volumes on the fixture's own core, then reads by file GUID
 * alone or by file and subtype GUID. Section type, content and the order of the volumes decide the
 * result, and a miss is reported as EFI_NOT_FOUND.
 */
#include "platform/volume_files.h"

#include <gtest/gtest.h>

#include "host/core.h"
#include "uefi/storage.h"

namespace parlen {
namespace {

constexpr EFI_GUID kFile = Guid("0B6E5233-A65C-44C9-9407-D9AB83BFC8BD");
constexpr EFI_GUID kSubtype = Guid("3C4A6EF1-2D58-4E87-9A1B-5F0C7D2E8B61");

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string TextOf(const Result<VolumeSection>& section) {
  // A failed read turns into text that no test stores, so a comparison fails with a readable
  // message instead of touching an empty result.
  if (!section) return "error";
  const ByteView bytes = section->bytes();
  return std::string(bytes.begin(), bytes.end());
}

// Builds the content of a freeform section: the subtype GUID, then the payload. The reader returns
// both, which is why a test cuts off sizeof(EFI_GUID) bytes before it compares.
Bytes Tagged(const EFI_GUID& subtype, std::string_view text) {
  Bytes section;
  Append(section, BytesOf(subtype));
  Append(section, Text(text));
  return section;
}

class VolumeFilesTest : public testing::Test {
 protected:
  host::Core core_;
};

TEST_F(VolumeFilesTest, TakesTheFirstRawSectionOrElseAPe32Image) {
  host::Volume& first = core_.AddVolume();
  first.AddFile(kFile, {{EFI_SECTION_PE32, Text("MZ image")}, {EFI_SECTION_RAW, Text("raw")}});
  EXPECT_EQ(TextOf(ReadFileSection(kFile)), "raw");
  // Adding a file under the same GUID replaces the earlier one; otherwise its raw section would
  // still win.
  first.AddFile(kFile, {{EFI_SECTION_PE32, Text("MZ image")}});
  EXPECT_EQ(TextOf(ReadFileSection(kFile)), "MZ image");
  // A volume without the file gives way to the next.
  first.RemoveFile(kFile);
  core_.AddVolume().AddFile(kFile, {{EFI_SECTION_RAW, Text("second volume")}});
  EXPECT_EQ(TextOf(ReadFileSection(kFile)), "second volume");
  EXPECT_EQ(ReadFileSection(kSubtype).status(), EFI_NOT_FOUND);
}

TEST_F(VolumeFilesTest, GivesOnlyTheDsdtOfTheAcpiTablesFile) {
  host::Volume& volume = core_.AddVolume();
  // The three bytes of "DSD" are shorter than the signature, so the search has to check the length
  // and move on.
  volume.AddFile(kAcpiStorageFileGuid, {{EFI_SECTION_RAW, Text("FACP table")},
                                        {EFI_SECTION_RAW, Text("DSD")},
                                        {EFI_SECTION_RAW, Text("DSDT table")},
                                        {EFI_SECTION_RAW, Text("SSDT table")}});
  EXPECT_EQ(TextOf(ReadFileSection(kAcpiStorageFileGuid)), "DSDT table");
  volume.AddFile(kAcpiStorageFileGuid,
                 {{EFI_SECTION_RAW, Text("FACP table")}, {EFI_SECTION_RAW, Text("SSDT table")}});
  // The first raw section is no substitute here, unlike for other files.
  EXPECT_EQ(ReadFileSection(kAcpiStorageFileGuid).status(), EFI_NOT_FOUND);
  // Of a freeform section too, the bytes must begin as a DSDT does.
  volume.AddFile(kAcpiStorageFileGuid,
                 {{EFI_SECTION_FREEFORM_SUBTYPE_GUID, Tagged(kSubtype, "DSDT table")}});
  // The subtype matches, but the section's bytes start with the GUID and not with DSDT.
  EXPECT_EQ(ReadFreeformSection(kAcpiStorageFileGuid, kSubtype).status(), EFI_NOT_FOUND);
}

TEST_F(VolumeFilesTest, SkipsFreeformSectionsOfAnotherSubtype) {
  // Eight bytes cannot hold a GUID, so this section must be passed over before its subtype is
  // read. The raw section at the end has the right tag but the wrong type.
  core_.AddVolume().AddFile(kFile, {{EFI_SECTION_FREEFORM_SUBTYPE_GUID, Bytes(8)},
                                    {EFI_SECTION_FREEFORM_SUBTYPE_GUID, Tagged(kFile, "other")},
                                    {EFI_SECTION_FREEFORM_SUBTYPE_GUID, Tagged(kSubtype, "ours")},
                                    {EFI_SECTION_RAW, Tagged(kSubtype, "raw")}});
  EXPECT_EQ(TextOf(ReadFreeformSection(kFile, kSubtype)).substr(sizeof(EFI_GUID)), "ours");
  EXPECT_EQ(ReadFreeformSection(kFile, kAcpiStorageFileGuid).status(), EFI_NOT_FOUND);
}

}  // namespace
}  // namespace parlen
