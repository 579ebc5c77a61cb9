#include <cstring>

#include "platform/module_state.h"
#include "platform/setup_variable.h"
#include "platform/variables.h"
#include "uefi/firmware_services.h"
#include "uefi/services.h"
#include "uefi/vendor/storage_ports.h"
#include "virtual_board/board_services.h"

namespace parlen::virtual_board {
namespace {

constexpr size_t kIdlevaultEntrySize = 229;
constexpr size_t kEntryEnable = 5, kEntryRail = 6, kEntryPowerOn = 22, kEntryPowerOff = 54,
                 kEntryDiskCount = 86, kEntryDisks = 87;

// The board's power rail and its GPIO levels, and what the disk power saver found at its last
// detection, for the operating system at every boot.
void FillIdlevaultEntry(MutableByteView entry) {
  const auto text = [&](size_t offset, std::string_view value) {
    std::memcpy(&entry[offset], value.data(), value.size());
  };
  text(kEntryRail, "SATA_PWR_1");
  text(kEntryPowerOn, "SIO GPIO10=High");
  text(kEntryPowerOff, "SIO GPIO10=Low");
  entry[kEntryDiskCount] = kIdlevaultDisks;
  const auto option = ReadVariable(u"IdlevaultSetupData", kBoardVariableGuid);
  const auto disks = ReadVariable(kIdlevaultDataName, kBoardVariableGuid);
  const size_t size = kIdlevaultDisks * sizeof(IdlevaultDiskRecord);
  if (!option || option->data.empty() || option->data[0] == 0 || !disks ||
      disks->data.size() != size) {
    return;
  }
  entry[kEntryEnable] = 1;
  CopyBytes(entry.subspan(kEntryDisks, size), disks->data);
}

// The board's feature table: a short entry with the board's revision, then the disk power
// saver's entry, disabled until its detection has run.
Bytes BuildHlftTable() {
  EFI_ACPI_DESCRIPTION_HEADER header{};
  std::memcpy(header.Signature, "HLFT", 4);
  header.Revision = 1;
  std::memcpy(header.OemId, "PARLEN", 6);
  std::memcpy(header.OemTableId, "VIRTBORD", 8);
  header.OemRevision = 1;
  Bytes table(sizeof header);
  Append(table, Bytes{1, 4, 1, 0});
  Bytes entry(kIdlevaultEntrySize);
  entry[0] = 20;
  const auto length = static_cast<uint32_t>(kIdlevaultEntrySize);
  std::memcpy(&entry[1], &length, sizeof length);
  FillIdlevaultEntry(entry);
  Append(table, entry);
  header.Length = static_cast<uint32_t>(table.size());
  std::memcpy(table.data(), &header, sizeof header);
  return table;
}

struct Tables {
  Bytes hlft;
  size_t published_key = 0;
  bool published = false;
};

Tables& Acpi() { return State<Tables>(); }

void SetChecksum(Bytes& table) {
  constexpr size_t kChecksum = offsetof(EFI_ACPI_DESCRIPTION_HEADER, Checksum);
  table[kChecksum] = 0;
  uint8_t sum = 0;
  for (const uint8_t byte : table) sum += byte;
  table[kChecksum] = static_cast<uint8_t>(-sum);
}

void Publish() {
  Tables& tables = Acpi();
  auto* acpi = LocateProtocol<EFI_ACPI_TABLE_PROTOCOL>();
  if (!acpi) return;
  if (tables.published) acpi->UninstallAcpiTable(acpi, tables.published_key);
  tables.published = !Failed(
      acpi->InstallAcpiTable(acpi, tables.hlft.data(), tables.hlft.size(), &tables.published_key));
}

EFI_STATUS EFIAPI GetAcpiTable(EFI_ACPI_SUPPORT_PROTOCOL*, intptr_t index, void** table,
                               uint32_t* version, size_t* handle) {
  if (!table || !version || !handle) return EFI_INVALID_PARAMETER;
  if (index != 0) return EFI_NOT_FOUND;
  const Bytes& hlft = Acpi().hlft;
  if (Failed(BootServices().AllocatePool(EfiBootServicesData, hlft.size(), table)))
    return EFI_OUT_OF_RESOURCES;
  std::memcpy(*table, hlft.data(), hlft.size());
  *version = EFI_ACPI_SUPPORT_PROTOCOL::kVersions1bTo4;
  *handle = 1;
  return EFI_SUCCESS;
}

// Only the board's own table may be replaced.
EFI_STATUS EFIAPI SetAcpiTable(EFI_ACPI_SUPPORT_PROTOCOL*, const void* table, bool checksum,
                               uint32_t, size_t* handle) {
  if (!table || !handle || *handle != 1) return EFI_INVALID_PARAMETER;
  EFI_ACPI_DESCRIPTION_HEADER header;
  std::memcpy(&header, table, sizeof header);
  if (std::memcmp(header.Signature, "HLFT", 4) != 0 || header.Length < sizeof header)
    return EFI_INVALID_PARAMETER;
  Bytes& hlft = Acpi().hlft;
  hlft.assign(static_cast<const uint8_t*>(table),
              static_cast<const uint8_t*>(table) + header.Length);
  if (checksum) SetChecksum(hlft);
  Publish();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PublishTables(EFI_ACPI_SUPPORT_PROTOCOL*, uint32_t) {
  Publish();
  return EFI_SUCCESS;
}

constexpr EFI_ACPI_SUPPORT_PROTOCOL kSupport{GetAcpiTable, SetAcpiTable, PublishTables};

}  // namespace

ByteView PublishedHlftTable() { return Acpi().hlft; }

void InstallAcpiSupport() {
  Tables& tables = Acpi();
  tables.hlft = BuildHlftTable();
  SetChecksum(tables.hlft);
  Publish();
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &kSupport);
}

}  // namespace parlen::virtual_board
