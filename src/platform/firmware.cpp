#include "platform/firmware.h"

#include <span>

#include "uefi/services.h"

namespace parlen {

void* GetConfigurationTable(const EFI_GUID& guid) {
  const EFI_SYSTEM_TABLE& system = SystemTable();
  for (const auto& entry : std::span(system.ConfigurationTable, system.NumberOfTableEntries)) {
    if (entry.VendorGuid == guid) return entry.VendorTable;
  }
  return nullptr;
}

EFI_UNICODE_COLLATION2_PROTOCOL* LocateUnicodeCollation() {
  if (auto* const collation = LocateProtocol<EFI_UNICODE_COLLATION2_PROTOCOL>()) return collation;
  return LocateProtocol<EFI_UNICODE_COLLATION_PROTOCOL>();
}

}  // namespace parlen
