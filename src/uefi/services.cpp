#include "uefi/services.h"

namespace parlen {
namespace {

// The one record outside State<>(): allocating a state record already needs it.
struct ServiceTables {
  EFI_HANDLE image;
  EFI_SYSTEM_TABLE* system_table;
};
constinit ServiceTables service_tables{};

// Not LocateHandleBuffer: its failure for lack of memory would pass for "no such device".
std::vector<EFI_HANDLE> Locate(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID* protocol) {
  std::vector<EFI_HANDLE> handles;
  size_t size = 0;
  EFI_STATUS status;
  do {
    handles.resize(size / sizeof(EFI_HANDLE));
    status = BootServices().LocateHandle(type, protocol, nullptr, &size, handles.data());
    // A firmware that asks for no more room than it had will not be satisfied by more tries.
  } while (status == EFI_BUFFER_TOO_SMALL && size > handles.size() * sizeof(EFI_HANDLE));
  handles.resize(Failed(status) ? 0 : size / sizeof(EFI_HANDLE));
  return handles;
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
