// Smaller services of the firmware: collation, status codes, ACPI tables and the boot manager.
#pragma once

#include "uefi/device_path.h"

namespace parlen {

struct EFI_UNICODE_COLLATION2_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("A4C751FC-23AE-4C3E-92E9-4964CF63F349");

  int64_t(EFIAPI* StriColl)(EFI_UNICODE_COLLATION2_PROTOCOL* This, const char16_t* String1,
                            const char16_t* String2);
  bool(EFIAPI* MetaiMatch)(EFI_UNICODE_COLLATION2_PROTOCOL* This, const char16_t* String,
                           const char16_t* Pattern);
  void(EFIAPI* StrLwr)(EFI_UNICODE_COLLATION2_PROTOCOL* This, char16_t* String);
  void(EFIAPI* StrUpr)(EFI_UNICODE_COLLATION2_PROTOCOL* This, char16_t* String);
  void* FatToStr;
  void* StrToFat;
  const char* SupportedLanguages;
};

// The older form has the same operations.
struct EFI_UNICODE_COLLATION_PROTOCOL : EFI_UNICODE_COLLATION2_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("1D85CD7F-F43D-11D2-9A0C-0090273FC14D");
};

inline constexpr uint32_t EFI_PROGRESS_CODE = 0x01;
inline constexpr uint32_t EFI_ERROR_CODE = 0x02;
inline constexpr uint32_t EFI_ERROR_MAJOR = 0x80000000;

struct EFI_STATUS_CODE_RUNTIME_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("D2B2B828-0826-48A7-B3DF-983C006024F0");

  EFI_STATUS(EFIAPI* ReportStatusCode)(uint32_t Type, uint32_t Value, uint32_t Instance,
                                       const EFI_GUID* CallerId, const void* Data);
};

struct [[gnu::packed]] EFI_ACPI_DESCRIPTION_HEADER {
  char Signature[4];
  uint32_t Length;
  uint8_t Revision;
  uint8_t Checksum;
  char OemId[6];
  char OemTableId[8];
  uint32_t OemRevision;
  uint32_t CreatorId;
  uint32_t CreatorRevision;
};
static_assert(sizeof(EFI_ACPI_DESCRIPTION_HEADER) == 36);

struct EFI_ACPI_TABLE_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("FFE06BDD-6107-46A6-7BB2-5A9C7EC5275C");

  EFI_STATUS(EFIAPI* InstallAcpiTable)(EFI_ACPI_TABLE_PROTOCOL* This, const void* AcpiTableBuffer,
                                       size_t AcpiTableBufferSize, size_t* TableKey);
  EFI_STATUS(EFIAPI* UninstallAcpiTable)(EFI_ACPI_TABLE_PROTOCOL* This, size_t TableKey);
};

// The framework's older service for the same tables, which boards still publish for their own.
struct EFI_ACPI_SUPPORT_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("DBFF9D55-89B7-46DA-BDDF-677D3DC0241D");
  static constexpr uint32_t kVersions1bTo4 = 0x1E;  // ACPI 1.0b, 2.0, 3.0 and 4.0

  // The table is a pool buffer of the caller.
  EFI_STATUS(EFIAPI* GetAcpiTable)(EFI_ACPI_SUPPORT_PROTOCOL* This, intptr_t Index, void** Table,
                                   uint32_t* Version, size_t* Handle);
  // A null table withdraws the one of the handle; a handle of 0 adds a table.
  EFI_STATUS(EFIAPI* SetAcpiTable)(EFI_ACPI_SUPPORT_PROTOCOL* This, const void* Table,
                                   bool Checksum, uint32_t Version, size_t* Handle);
  EFI_STATUS(EFIAPI* PublishTables)(EFI_ACPI_SUPPORT_PROTOCOL* This, uint32_t Versions);
};

struct EFI_BDS_ARCH_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("665E3FF6-46CC-11D4-9A38-0090273FC14D");

  void(EFIAPI* Entry)(EFI_BDS_ARCH_PROTOCOL* This);
};

struct EFI_DEFERRED_IMAGE_LOAD_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("15853D7C-3DDF-43E0-A1CB-EBF85B8F872C");

  EFI_STATUS(EFIAPI* GetImageInfo)(EFI_DEFERRED_IMAGE_LOAD_PROTOCOL* This, size_t ImageIndex,
                                   const EFI_DEVICE_PATH_PROTOCOL** ImageDevicePath, void** Image,
                                   size_t* ImageSize, bool* BootOption);
};

inline constexpr EFI_GUID EFI_DXE_SMM_READY_TO_LOCK_PROTOCOL_GUID =
    Guid("60FF8964-E906-41D0-AFED-F241E974E08E");
inline constexpr EFI_GUID EFI_SHELL_INTERFACE_GUID = Guid("47C7B223-C42A-11D2-8E57-00A0C969723B");
inline constexpr EFI_GUID EFI_SHELL_PROTOCOL_GUID = Guid("6302D008-7F9B-4F30-87AC-60C9FEF5DA4E");

}  // namespace parlen
