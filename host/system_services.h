// The core's small services: configuration and ACPI tables, status codes, the watchdog and reset.
#pragma once

#include <map>
#include <vector>

#include "host/binding.h"
#include "platform/bytes.h"
#include "uefi/firmware_services.h"

namespace parlen::host {

struct StatusCode {
  uint32_t type;
  uint32_t value;
  bool operator==(const StatusCode&) const = default;
};

class SystemServices : public Singleton<SystemServices>,
                       public EFI_STATUS_CODE_RUNTIME_PROTOCOL,
                       public EFI_ACPI_TABLE_PROTOCOL {
 public:
  explicit SystemServices(EFI_SYSTEM_TABLE& system_table);

  const std::vector<StatusCode>& status_codes() const { return status_codes_; }
  const std::vector<size_t>& watchdog_timeouts() const { return watchdog_timeouts_; }
  std::vector<Bytes> AcpiTables() const;

  EFI_STATUS InstallTable(const EFI_GUID* guid, void* table);

 private:
  EFI_STATUS OnReport(uint32_t type, uint32_t value, uint32_t instance, const EFI_GUID* caller,
                      const void* data);
  EFI_STATUS OnInstallAcpiTable(const void* table, size_t size, size_t* key);
  EFI_STATUS OnUninstallAcpiTable(size_t key);
  EFI_STATUS OnSetWatchdog(size_t timeout, uint64_t code, size_t size, const char16_t* data);

  EFI_SYSTEM_TABLE& system_table_;
  std::vector<EFI_CONFIGURATION_TABLE> tables_;
  std::map<size_t, Bytes> acpi_tables_;
  size_t last_acpi_key_ = 0;
  std::vector<StatusCode> status_codes_;
  std::vector<size_t> watchdog_timeouts_;
};

}  // namespace parlen::host
