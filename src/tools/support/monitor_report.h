// The hardware monitor's readings for a support request. The board's package holds each reading
// as the string after one equal to our label, in every language; the report is in the current one.
#pragma once

#include <string>

#include "uefi/hii.h"

namespace parlen {

// "Hardware Monitor:" and a line of label and reading for each label that the package pairs.
std::u16string BuildHardwareMonitorReport(EFI_HII_HANDLE package);

}  // namespace parlen
