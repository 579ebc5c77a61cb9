#include "uefi/services.h"

namespace parlen {
namespace {

// The one record outside State<>(): allocating a state record already needs it.
struct ServiceTables {
  EFI_HANDLE image;
  EFI_SYSTEM_TABLE* system_table;
};
constinit ServiceTables service_tables{};

std::vector<EFI_HANDLE> Locate(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID* protocol) {
  size_t count = 0;
  EFI_HANDLE* handles = nullptr;
  if (Failed(BootServices().LocateHandleBuffer(type, protocol, nullptr, &count, &handles))) {
    return {};
  }
  const PoolPtr<EFI_HANDLE> owner(handles);
  return std::vector<EFI_HANDLE>(handles, handles + count);
}

}  // namespace

void InitLibrary(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  service_tables = {image, system_table};
}

EFI_HANDLE ImageHandle() { return service_tables.image; }

EFI_SYSTEM_TABLE& SystemTable() { return *service_tables.system_table; }

void UpdateSystemTableCrc() {
  EFI_SYSTEM_TABLE& system = SystemTable();
  system.Hdr.CRC32 = 0;
  uint32_t crc = 0;
  BootServices().CalculateCrc32(&system, system.Hdr.HeaderSize, &crc);
  system.Hdr.CRC32 = crc;
}

std::vector<EFI_HANDLE> LocateHandles(const EFI_GUID& protocol) {
  return Locate(ByProtocol, &protocol);
}

std::vector<EFI_HANDLE> LocateAllHandles() { return Locate(AllHandles, nullptr); }

}  // namespace parlen
