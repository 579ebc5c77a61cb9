// The driver download: the board's network driver, its setup files or a storage-driver package,
// fetched from the driver server for the chosen operating system into a folder of a chosen disk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/net/driver_lists.h"
#include "uefi/vendor/driver_download.h"

namespace parlen {

// A handler of the first entry to setup: publishes the protocol for the board's setup item.
void InstallDriverDownloadProtocol();

using OsTable = OsTableRow[DriverDownloadProtocol::kOsRows];

// The row whose name is the system's name, without regard to case, so that a list's
// "windows 7 64BIT" is the row "Windows 7 64bit" while "WINDOWS 10" is not "Windows 10 64bit".
// An empty name is no system.
std::optional<size_t> OperatingSystemRow(const OsTable& table, std::string_view os);

// Counts each file of the list into its system's row, adding the systems that no row has to free
// rows; counts and added names stay for later lists of the boot. Gives the rows that this list
// has files for, in table order. The added names must have room reserved for every row, as the
// table points into them.
std::vector<size_t> CountOperatingSystems(OsTable& table, std::vector<std::string>& added_names,
                                          const std::vector<DownloadFileEntry>& list);

}  // namespace parlen
