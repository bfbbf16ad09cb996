#pragma once

#include "device/drive_probe.h"

namespace korvalend {

// The device object's questions to a drive, put as the command set and the classification of
// this layer put them.
const DriveProbe& MmcDriveProbe();

}  // namespace korvalend
