// The driver download: the board's network driver, its setup files or a storage-driver package,
// fetched from the driver server for the chosen operating system into a folder of a chosen disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/net/driver_lists.h"
#include "uefi/vendor/driver_download.h"

namespace parlen {

// A handler of the first entry to setup: publishes the protocol for the board's setup item.
void InstallDriverDownloadProtocol();

// Counts the list's systems into the table, adding those that it lacks to free rows, and gives
// the rows that have files, in table order. Names match whole, without regard to case. The added
// names must have room reserved for every row, as the table points into them.
std::vector<size_t> CountOperatingSystems(OsTableRow (&table)[DriverDownloadProtocol::kOsRows],
                                          std::vector<std::string>& added_names,
                                          const std::vector<DownloadFileEntry>& list);

}  // namespace parlen
