// The copy of the storage driver from the board's support CD: the entries of its folder SATADRV
// go to the root of a USB disk that the user picks, with a box that names each file.
#pragma once

#include "platform/files.h"
#include "tools/progress_box.h"

namespace parlen {

inline constexpr char16_t kSupportCdFolder[] = u"SATADRV";

// A handler of the first entry to setup: publishes the protocol for the board's setup item.
void InstallCopyDriverProtocol();

// The entries of `source`, and the folders below it, into `destination`. A file of the same name
// is replaced and a copy is never read-only; the first failure ends the copy, and deletes a file
// that was copied only in part. An open `progress` names each file, and keeps the clock going
// between pieces.
EFI_STATUS CopyFolderTree(const File& source, const File& destination, ProgressBox& progress);

}  // namespace parlen
