#pragma once

#include <cstdint>

#include "device/media_types.h"

namespace korvalend {

class AtapiDevice;

// The questions the device object's own algorithms put to its current drive: the unit-ready
// wait asks whether it is ready, discovery who it is and what it can write, selection what it
// is. They are MMC commands and their reading, which belong to the command layer above
// (src/mmc); that layer supplies them here (MmcDriveProbe), so that this layer never calls up.
class DriveProbe {
  public:
    virtual ~DriveProbe() = default;

    // TEST UNIT READY, once; the sense of the answer stays in LastCommand.
    virtual bool TestUnitReady(AtapiDevice& device) const = 0;
    // INQUIRY of 96 bytes into the data-in buffer.
    virtual bool Inquiry(AtapiDevice& device) const = 0;
    // The drive maker's probe command.
    virtual bool VendorProbe(AtapiDevice& device) const = 0;
    // Whether the drive writes CD-R.
    virtual bool CanWriteCdR(AtapiDevice& device) const = 0;
    // Classifies the drive and stores the type in the drive list's entry `index`.
    virtual bool StoreDriveType(AtapiDevice& device, unsigned index) const = 0;
    // Classifies the drive.
    virtual DriveType GetDriveType(AtapiDevice& device) const = 0;
};

}  // namespace korvalend
