// The operations behind the driver-health pages, and the repair attempt before a boot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/device_path.h"
#include "uefi/types.h"

namespace parlen {

// `driver` counts the handles that carry EFI_DRIVER_HEALTH_PROTOCOL. The text ends in the status.
std::optional<std::u16string> GetHealthDriverName(size_t driver);

// Publishes how many such drivers there are, for the form that lists them.
void PublishHealthDriverCount();

// Chooses a driver: lists its controllers and publishes their number as DrvHealthCtrlCnt.
void SaveDriverHealthCount(size_t driver);

// `entry` counts the chosen driver's controllers.
std::optional<std::u16string> GetHealthControllerName(size_t entry);
// Does what the controller's status asks for. A configuration form opens as a child of `page`.
void RepairHealthDriver(uint16_t page, size_t entry);

// Success when the device is healthy, if need be after a repair.
EFI_STATUS CheckDriverHealth(const DevicePath& path);

}  // namespace parlen
