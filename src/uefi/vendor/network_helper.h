// The board's network service, HTTP/1.1 over TCP connections, and its choice of download server.
#pragma once

#include "uefi/types.h"

namespace parlen {

// The counters of one HTTP exchange. The service clears them at the start of each request.
struct HttpTransferRecord {
  uint32_t header_bytes;  // of the reply, with its empty line
  uint32_t body_bytes;    // the announced length for GET, 0 for HEAD
  uint32_t received;      // header and body bytes so far
  uint32_t reserved0;
  uint32_t content_length;  // as the reply announced it
  uint32_t body_received;
  // The piece just received, for a sink; the first piece holds the whole header. After a
  // streamed request: a pool buffer that the caller frees when it is not null.
  uint8_t* piece;
  uint32_t piece_length;
  uint32_t reserved1;
};
static_assert(offsetof(HttpTransferRecord, content_length) == 16);
static_assert(offsetof(HttpTransferRecord, piece) == 24);
static_assert(offsetof(HttpTransferRecord, piece_length) == 32);
static_assert(sizeof(HttpTransferRecord) == 40);

using HttpTransferCallback = void(EFIAPI*)(HttpTransferRecord* record);

// A reply that is not 2xx, ends early or brings more than it announced fails the request.
struct NetworkHelperProtocol {
  static constexpr EFI_GUID kGuid = Guid("7E0DDD3E-2C56-4F96-AC41-847A32894A6C");

  EFI_STATUS(EFIAPI* Init)(void** context);
  void(EFIAPI* Release)(void* context);
  EFI_STATUS(EFIAPI* CreateConnection)(void* context, void** connection);
  void(EFIAPI* DestroyConnection)(void* context, void* connection);
  // The address has its first octet in the low byte.
  EFI_STATUS(EFIAPI* SetRemote)(void* context, void* connection, uint32_t address, uint16_t port);
  EFI_STATUS(EFIAPI* Connect)(void* context, void* connection);
  void(EFIAPI* Close)(void* context, void* connection);
  void* reserved[3];
  // The whole reply, header included, in a new pool buffer that the caller frees.
  EFI_STATUS(EFIAPI* Request)
  (void* context, void* connection, const char* request, uint8_t** reply,
   HttpTransferRecord* record, HttpTransferCallback progress);
  EFI_STATUS(EFIAPI* Head)
  (void* context, void* connection, const char* request, HttpTransferRecord* record);
  // Hands every piece of the reply to `sink`, the header in the first.
  EFI_STATUS(EFIAPI* StreamedRequest)
  (void* context, void* connection, const char* request, HttpTransferRecord* record,
   HttpTransferCallback progress, HttpTransferCallback sink);
};
static_assert(offsetof(NetworkHelperProtocol, Request) == 10 * 8);

// Picks a download server while a connection is open. The host name and the path prefix are
// ASCII and fit in 40 bytes with their terminator.
struct ServerSelectProtocol {
  static constexpr EFI_GUID kGuid = Guid("061D32D8-0453-4ADB-8E4E-4ACA9C9FC731");
  static constexpr size_t kTextRoom = 40;

  EFI_STATUS(EFIAPI* SelectServer)
  (const NetworkHelperProtocol* network, void* context, void* connection, char* host, char* prefix,
   uint32_t* address);
};

}  // namespace parlen
