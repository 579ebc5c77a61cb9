// Images, firmware volumes, disks and files.
#pragma once

#include "uefi/device_path.h"
#include "uefi/system_table.h"

namespace parlen {

// Lays out the binary interfaces to loaded images, firmware volumes, block devices and file
// systems. Most structs with a kGuid are tables of function pointers, looked up on a handle by
// that GUID and called with the table itself as This; the order and width of their members are
// therefore fixed by the firmware, and a void* member keeps a slot's place without giving its
// signature. The packed structs mirror bytes that come from flash, a drive or a file system
// driver, and their static_asserts pin the sizes. Files are reached in steps: OpenVolume yields
// the root directory, whose Open yields further handles of the same type.
struct EFI_LOADED_IMAGE_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("5B1B31A1-9562-11D2-8E3F-00A0C969723B");

  uint32_t Revision;
  EFI_HANDLE ParentHandle;
  EFI_SYSTEM_TABLE* SystemTable;
  EFI_HANDLE DeviceHandle;
  const EFI_DEVICE_PATH_PROTOCOL* FilePath;
  void* Reserved;
  // In bytes. The options are untyped data, so their end comes from this count and not from a
  // terminator.
  uint32_t LoadOptionsSize;
  const void* LoadOptions;
  void* ImageBase;
  uint64_t ImageSize;
  EFI_MEMORY_TYPE ImageCodeType;
  EFI_MEMORY_TYPE ImageDataType;
  EFI_STATUS(EFIAPI* Unload)(EFI_HANDLE ImageHandle);
};

struct EFI_LOAD_FILE_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("56EC3091-954C-11D2-8E3F-00A0C969723B");

  // BufferSize is read and written: a call with too small a buffer returns EFI_BUFFER_TOO_SMALL
  // and stores the size needed for a second call.
  EFI_STATUS(EFIAPI* LoadFile)
  (EFI_LOAD_FILE_PROTOCOL* This, const EFI_DEVICE_PATH_PROTOCOL* FilePath, bool BootPolicy,
   size_t* BufferSize, void* Buffer);
};

// A wildcard for the search in GetNextFile, not the type of a stored file.
inline constexpr uint8_t EFI_FV_FILETYPE_ALL = 0x00;
inline constexpr uint8_t EFI_FV_FILETYPE_RAW = 0x01;
inline constexpr uint8_t EFI_FV_FILETYPE_FREEFORM = 0x02;
inline constexpr uint8_t EFI_FV_FILETYPE_DRIVER = 0x07;
inline constexpr uint8_t EFI_FV_FILETYPE_APPLICATION = 0x09;

inline constexpr uint8_t EFI_SECTION_GUID_DEFINED = 0x02;
inline constexpr uint8_t EFI_SECTION_PE32 = 0x10;
inline constexpr uint8_t EFI_SECTION_DXE_DEPEX = 0x13;
inline constexpr uint8_t EFI_SECTION_USER_INTERFACE = 0x15;
inline constexpr uint8_t EFI_SECTION_FREEFORM_SUBTYPE_GUID = 0x18;
inline constexpr uint8_t EFI_SECTION_RAW = 0x19;

// A firmware volume's layout, as flash holds it: the volume header, then files of sections.
struct [[gnu::packed]] EFI_FIRMWARE_VOLUME_HEADER {
  uint8_t ZeroVector[16];
  EFI_GUID FileSystemGuid;
  uint64_t FvLength;
  // Four letters without a terminator, so compare exactly four bytes.
  char Signature[4];
  uint32_t Attributes;
  // The header in flash runs on past the 52 bytes declared here, so its end comes from this field
  // and not from sizeof.
  uint16_t HeaderLength;
  uint16_t Checksum;
};
static_assert(sizeof(EFI_FIRMWARE_VOLUME_HEADER) == 52);

struct [[gnu::packed]] EFI_FFS_FILE_HEADER {
  EFI_GUID Name;
  uint16_t IntegrityCheck;
  uint8_t Type;
  uint8_t Attributes;
  // Counts this header too. It shares one 32-bit word with State and takes the low three bytes, so
  // it can hold at most 0xFFFFFF.
  uint32_t Size : 24;
  uint32_t State : 8;
};
static_assert(sizeof(EFI_FFS_FILE_HEADER) == 24);

struct [[gnu::packed]] EFI_COMMON_SECTION_HEADER {
  // Includes these 4 bytes, and sections start at multiples of 4 within the file: one with 5 bytes
  // of data has Size 9, and the next begins 12 bytes on.
  uint32_t Size : 24;
  uint32_t Type : 8;
};
static_assert(sizeof(EFI_COMMON_SECTION_HEADER) == 4);

// Filler between real files; a walk through the volume has to step over it.
inline constexpr uint8_t EFI_FV_FILETYPE_FFS_PAD = 0xF0;

struct EFI_FIRMWARE_VOLUME2_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("220E73B6-6BDB-4413-8405-B974B108619A");

  void* GetVolumeAttributes;
  void* SetVolumeAttributes;
  // With *Buffer null the volume allocates the buffer from pool and the caller frees it; otherwise
  // *BufferSize states the room available.
  EFI_STATUS(EFIAPI* ReadFile)
  (EFI_FIRMWARE_VOLUME2_PROTOCOL* This, const EFI_GUID* NameGuid, void** Buffer, size_t* BufferSize,
   uint8_t* FoundType, uint32_t* FileAttributes, uint32_t* AuthenticationStatus);
  // SectionInstance counts from 0 among the file's sections of the type asked for.
  EFI_STATUS(EFIAPI* ReadSection)
  (EFI_FIRMWARE_VOLUME2_PROTOCOL* This, const EFI_GUID* NameGuid, uint8_t SectionType,
   size_t SectionInstance, void** Buffer, size_t* BufferSize, uint32_t* AuthenticationStatus);
  void* WriteFile;
  // Key is the caller's buffer of KeySize bytes, zeroed before the first call and then passed back
  // untouched. FileType is both filter and result, so set it again before each call or the search
  // narrows to the type just found.
  EFI_STATUS(EFIAPI* GetNextFile)
  (EFI_FIRMWARE_VOLUME2_PROTOCOL* This, void* Key, uint8_t* FileType, EFI_GUID* NameGuid,
   uint32_t* Attributes, size_t* Size);
  uint32_t KeySize;
  EFI_HANDLE ParentHandle;
  void* GetInfo;
  void* SetInfo;
};

struct EFI_BLOCK_IO_MEDIA {
  // Goes into each read and write, so that a request meant for a medium since replaced fails with
  // EFI_MEDIA_CHANGED.
  uint32_t MediaId;
  bool RemovableMedia;
  bool MediaPresent;
  bool LogicalPartition;
  bool ReadOnly;
  bool WriteCaching;
  uint32_t BlockSize;
  // Buffers must start at a multiple of this; 0 and 1 both mean any address will do.
  uint32_t IoAlign;
  // The address of the last block, not the count: 2047 with 512-byte blocks is 2048 * 512 bytes,
  // or 1 MiB.
  EFI_LBA LastBlock;
};

struct EFI_BLOCK_IO_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("964E5B21-6459-11D2-8E39-00A0C969723B");

  uint64_t Revision;
  EFI_BLOCK_IO_MEDIA* Media;
  EFI_STATUS(EFIAPI* Reset)(EFI_BLOCK_IO_PROTOCOL* This, bool ExtendedVerification);
  // Lba counts blocks but BufferSize counts bytes, and must be a multiple of the medium's
  // BlockSize.
  EFI_STATUS(EFIAPI* ReadBlocks)
  (EFI_BLOCK_IO_PROTOCOL* This, uint32_t MediaId, EFI_LBA Lba, size_t BufferSize, void* Buffer);
  EFI_STATUS(EFIAPI* WriteBlocks)
  (EFI_BLOCK_IO_PROTOCOL* This, uint32_t MediaId, EFI_LBA Lba, size_t BufferSize,
   const void* Buffer);
  EFI_STATUS(EFIAPI* FlushBlocks)(EFI_BLOCK_IO_PROTOCOL* This);
};

struct EFI_BLOCK_IO2_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("A77B2472-E282-4E9F-A245-C2C0E27BBCC1");

  EFI_BLOCK_IO_MEDIA* Media;
  void* Reset;
  // A null Token makes the call block until the transfer is done.
  EFI_STATUS(EFIAPI* ReadBlocksEx)
  (EFI_BLOCK_IO2_PROTOCOL* This, uint32_t MediaId, EFI_LBA Lba, void* Token, size_t BufferSize,
   void* Buffer);
  EFI_STATUS(EFIAPI* WriteBlocksEx)
  (EFI_BLOCK_IO2_PROTOCOL* This, uint32_t MediaId, EFI_LBA Lba, void* Token, size_t BufferSize,
   const void* Buffer);
  void* FlushBlocksEx;
};

struct EFI_DISK_IO_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("CE345171-BA0B-11D2-8E4F-00A0C969723B");

  uint64_t Revision;
  // Offset is in bytes and needs no block alignment, unlike the Lba of ReadBlocks.
  EFI_STATUS(EFIAPI* ReadDisk)
  (EFI_DISK_IO_PROTOCOL* This, uint32_t MediaId, uint64_t Offset, size_t BufferSize, void* Buffer);
  EFI_STATUS(EFIAPI* WriteDisk)
  (EFI_DISK_IO_PROTOCOL* This, uint32_t MediaId, uint64_t Offset, size_t BufferSize,
   const void* Buffer);
};

struct EFI_DISK_INFO_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("D432A67F-14DC-484B-B3BB-3F0291849327");

  // Holds one of the interface GUIDs below and so tells how to read the data from Identify and
  // Inquiry.
  EFI_GUID Interface;
  EFI_STATUS(EFIAPI* Inquiry)
  (EFI_DISK_INFO_PROTOCOL* This, void* InquiryData, uint32_t* InquiryDataSize);
  EFI_STATUS(EFIAPI* Identify)
  (EFI_DISK_INFO_PROTOCOL* This, void* IdentifyData, uint32_t* IdentifyDataSize);
  EFI_STATUS(EFIAPI* SenseData)
  (EFI_DISK_INFO_PROTOCOL* This, void* SenseData, uint32_t* SenseDataSize,
   uint8_t* SenseDataNumber);
  EFI_STATUS(EFIAPI* WhichIde)
  (EFI_DISK_INFO_PROTOCOL* This, uint32_t* IdeChannel, uint32_t* IdeDevice);
};

inline constexpr EFI_GUID EFI_DISK_INFO_IDE_INTERFACE_GUID =
    Guid("5E948FE3-26D3-42B5-AF17-610287188DEC");
inline constexpr EFI_GUID EFI_DISK_INFO_AHCI_INTERFACE_GUID =
    Guid("9E498932-4ABC-45AF-A34D-0247787BE7C6");
inline constexpr EFI_GUID EFI_DISK_INFO_USB_INTERFACE_GUID =
    Guid("CB871572-C11A-47B5-B492-675EAFA77727");

// The answer to IDENTIFY DEVICE. Its texts have the two bytes of each word swapped.
struct [[gnu::packed]] ATA_IDENTIFY_DATA {
  // The names count 16-bit words: ten of them put SerialNo at word 10, byte 20.
  uint16_t Words0To9[10];
  char SerialNo[20];
  uint16_t Words20To22[3];
  char FirmwareVer[8];
  char ModelName[40];
  uint16_t Words47To75[29];
  // Word 76: 10 + 10 + 3 + 4 + 20 + 29 words stand before it.
  uint16_t SerialAtaCapabilities;
  uint16_t Words77To255[179];
};
static_assert(sizeof(ATA_IDENTIFY_DATA) == 512);

inline constexpr uint64_t EFI_FILE_MODE_READ = 0x01;
inline constexpr uint64_t EFI_FILE_MODE_WRITE = 0x02;
// Valid only together with both the read and the write bit.
inline constexpr uint64_t EFI_FILE_MODE_CREATE = 0x8000000000000000;
// From here on the bits are file attributes. They reuse the values of the open modes, so Open's
// last two arguments must not be swapped.
inline constexpr uint64_t EFI_FILE_READ_ONLY = 0x01;
inline constexpr uint64_t EFI_FILE_HIDDEN = 0x02;
inline constexpr uint64_t EFI_FILE_SYSTEM = 0x04;
inline constexpr uint64_t EFI_FILE_DIRECTORY = 0x10;
inline constexpr uint64_t EFI_FILE_ARCHIVE = 0x20;

// Passed to GetInfo and SetInfo as InformationType, where it selects the struct that the buffer
// holds.
inline constexpr EFI_GUID EFI_FILE_INFO_ID = Guid("09576E92-6D3F-11D2-8E39-00A0C969723B");
inline constexpr EFI_GUID EFI_FILE_SYSTEM_INFO_ID = Guid("09576E93-6D3F-11D2-8E39-00A0C969723B");

// The file's name follows.
struct [[gnu::packed]] EFI_FILE_INFO {
  // The bytes of this record with its name, not of the file: "a.txt" takes 6 char16_t with its
  // terminator, so 80 + 12 = 92.
  uint64_t Size;
  uint64_t FileSize;
  uint64_t PhysicalSize;
  EFI_TIME CreateTime;
  EFI_TIME LastAccessTime;
  EFI_TIME ModificationTime;
  uint64_t Attribute;
};
static_assert(sizeof(EFI_FILE_INFO) == 80);

// The volume's label follows.
struct [[gnu::packed]] EFI_FILE_SYSTEM_INFO {
  uint64_t Size;
  uint8_t ReadOnly;
  uint8_t Padding[7];
  uint64_t VolumeSize;
  uint64_t FreeSpace;
  uint32_t BlockSize;
};
// Packing matters here: the label starts at byte 36, while natural alignment would round the
// struct up to 40.
static_assert(sizeof(EFI_FILE_SYSTEM_INFO) == 36);

struct EFI_FILE_PROTOCOL {
  uint64_t Revision;
  // FileName is relative to This, which may be a directory. The new handle needs its own Close.
  EFI_STATUS(EFIAPI* Open)
  (EFI_FILE_PROTOCOL* This, EFI_FILE_PROTOCOL** NewHandle, const char16_t* FileName,
   uint64_t OpenMode, uint64_t Attributes);
  EFI_STATUS(EFIAPI* Close)(EFI_FILE_PROTOCOL* This);
  // Closes the handle even when the file stays; that case returns EFI_WARN_DELETE_FAILURE, which
  // Failed() does not report.
  EFI_STATUS(EFIAPI* Delete)(EFI_FILE_PROTOCOL* This);
  // BufferSize returns the bytes read, 0 at the end. On a directory each call gives one
  // EFI_FILE_INFO instead.
  EFI_STATUS(EFIAPI* Read)(EFI_FILE_PROTOCOL* This, size_t* BufferSize, void* Buffer);
  EFI_STATUS(EFIAPI* Write)(EFI_FILE_PROTOCOL* This, size_t* BufferSize, const void* Buffer);
  EFI_STATUS(EFIAPI* GetPosition)(EFI_FILE_PROTOCOL* This, uint64_t* Position);
  // A Position with all bits set moves to the end of the file, for appending.
  EFI_STATUS(EFIAPI* SetPosition)(EFI_FILE_PROTOCOL* This, uint64_t Position);
  EFI_STATUS(EFIAPI* GetInfo)
  (EFI_FILE_PROTOCOL* This, const EFI_GUID* InformationType, size_t* BufferSize, void* Buffer);
  EFI_STATUS(EFIAPI* SetInfo)
  (EFI_FILE_PROTOCOL* This, const EFI_GUID* InformationType, size_t BufferSize, const void* Buffer);
  EFI_STATUS(EFIAPI* Flush)(EFI_FILE_PROTOCOL* This);
};

struct EFI_SIMPLE_FILE_SYSTEM_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("964E5B22-6459-11D2-8E39-00A0C969723B");

  uint64_t Revision;
  EFI_STATUS(EFIAPI* OpenVolume)(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* This, EFI_FILE_PROTOCOL** Root);
};

}  // namespace parlen
