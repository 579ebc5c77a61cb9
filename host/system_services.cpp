#include "host/system_services.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "host/fault.h"
#include "host/path_bytes.h"
#include "host/pool.h"

namespace parlen::host {
namespace {

EFI_STATUS EFIAPI CalculateCrc32(const void* data, size_t size, uint32_t* crc) {
  if (!data || !size || !crc) return EFI_INVALID_PARAMETER;
  *crc = crc32_z(0, static_cast<const uint8_t*>(data), size);
  return EFI_SUCCESS;
}

void EFIAPI CopyMem(void* to, const void* from, size_t size) {
  if (size) std::memmove(to, from, size);
}

void EFIAPI SetMem(void* buffer, size_t size, uint8_t value) {
  if (size) std::memset(buffer, value, size);
}

void EFIAPI ResetSystem(EFI_RESET_TYPE type, EFI_STATUS, size_t, const void*) {
  if (!PowerIsOff()) throw SystemReset{type};
}

}  // namespace

SystemServices::SystemServices(EFI_SYSTEM_TABLE& system_table) : system_table_(system_table) {
  EFI_BOOT_SERVICES& services = *system_table.BootServices;
  BindService<&SystemServices::InstallTable>(services.InstallConfigurationTable);
  BindService<&SystemServices::OnSetWatchdog>(services.SetWatchdogTimer);
  BindStatus<EFI_UNSUPPORTED>(services.GetMemoryMap);
  BindStatus<EFI_UNSUPPORTED>(services.ExitBootServices);
  BindStatus<EFI_UNSUPPORTED>(services.GetNextMonotonicCount);
  services.CalculateCrc32 = CalculateCrc32;
  services.CopyMem = CopyMem;
  services.SetMem = SetMem;
  system_table.RuntimeServices->ResetSystem = ResetSystem;
  BindService<&SystemServices::OnReport>(ReportStatusCode);
  BindMethod<&SystemServices::OnInstallAcpiTable>(InstallAcpiTable);
  BindMethod<&SystemServices::OnUninstallAcpiTable>(UninstallAcpiTable);
}

EFI_STATUS SystemServices::InstallTable(const EFI_GUID* guid, void* table) {
  if (!guid) return EFI_INVALID_PARAMETER;
  const size_t removed = std::erase_if(
      tables_, [guid = *guid](const auto& entry) { return entry.VendorGuid == guid; });
  if (table) tables_.push_back({*guid, table});
  Pool::Instance().MarkPublished(table);
  system_table_.ConfigurationTable = tables_.data();
  system_table_.NumberOfTableEntries = tables_.size();
  return table || removed ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS SystemServices::OnReport(uint32_t type, uint32_t value, uint32_t, const EFI_GUID*,
                                    const void*) {
  status_codes_.push_back({type, value});
  return EFI_SUCCESS;
}

EFI_STATUS SystemServices::OnInstallAcpiTable(const void* data, size_t size, size_t* key) {
  if (!data || !key) return EFI_INVALID_PARAMETER;
  Bytes table = ToBytes({static_cast<const uint8_t*>(data), size});
  auto header = Load<EFI_ACPI_DESCRIPTION_HEADER>(table);
  if (!header || header->Length != size) return EFI_INVALID_PARAMETER;
  header->Checksum -= std::accumulate(table.begin(), table.end(), 0);
  Store(table, 0, *header);
  *key = ++last_acpi_key_;
  acpi_tables_[*key] = std::move(table);
  return EFI_SUCCESS;
}

EFI_STATUS SystemServices::OnUninstallAcpiTable(size_t key) {
  return acpi_tables_.erase(key) ? EFI_SUCCESS : EFI_NOT_FOUND;
}

std::vector<Bytes> SystemServices::AcpiTables() const {
  std::vector<Bytes> tables;
  tables.reserve(acpi_tables_.size());
  for (const auto& [key, table] : acpi_tables_) tables.push_back(table);
  return tables;
}

EFI_STATUS SystemServices::OnSetWatchdog(size_t timeout, uint64_t, size_t, const char16_t*) {
  watchdog_timeouts_.push_back(timeout);
  return EFI_SUCCESS;
}

}  // namespace parlen::host
