// What the build made of the driver's resources. Each is read once in a process.
#pragma once

#include "platform/bytes.h"

namespace parlen::host {

const Bytes& BuiltVolumeImage();
const Bytes& BuiltPackageList();

}  // namespace parlen::host
