// The network half of the update from the internet: which release is current, and its archive
// downloaded and unpacked, over a connection of the board's network service that the caller
// has opened.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/buffer.h"
#include "platform/result.h"
#include "uefi/vendor/network_helper.h"

namespace parlen {

struct NetworkConnection {
  const NetworkHelperProtocol* network;
  void* context;
  void* connection;
};

// Shows the percentage of a request that has arrived.
using PercentShown = std::function<void(uint32_t percent)>;

struct LatestFirmware {
  std::string version;      // "1.20"
  std::string path;         // of its archive on the download servers
  std::string description;  // the release notes, 8-bit text
};

// The listed release when it is newer than the running firmware, or with `force` whatever it is.
// EFI_UNSUPPORTED when it is not newer; EFI_ABORTED when the query failed or the reply lacks
// what is needed.
Result<LatestFirmware> QueryLatestFirmware(const NetworkConnection& network, std::string_view host,
                                           bool force, const PercentShown& shown);

// The first member of the archive at the escaped path, unpacked. EFI_ABORTED when the download
// fails, is refused by the server, or brings another length than announced.
Result<Buffer<>> DownloadFirmware(const NetworkConnection& network, std::string_view host,
                                  std::string_view path, const PercentShown& shown);

// The archive itself, as DownloadFirmware fetches it.
Result<Buffer<>> DownloadArchive(const NetworkConnection& network, std::string_view host,
                                 std::string_view path, const PercentShown& shown);

// The first member of a ZIP archive, which must be raw deflate data that ends exactly where
// the local header says. The checksum is not looked at: the image's signature covers it.
Result<Buffer<>> UnzipFirstMember(ByteView archive);

// The percentage of a request's bytes that has arrived: 0 while nothing is known.
uint32_t TransferPercent(const HttpTransferRecord& record);

}  // namespace parlen
