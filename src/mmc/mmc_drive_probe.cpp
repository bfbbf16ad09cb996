/*
 * Supplies the DriveProbe that AtapiDevice uses during discovery; it forwards each question
 * straight to the matching AtapiDevice command, and the public constructor installs it.
 */
#include "mmc/mmc_drive_probe.h"

#include "device/atapi_device.h"

namespace korvalend {
namespace {

// It holds no state, so one const instance serves every device.
class CommandSetProbe final : public DriveProbe {
  public:
    bool TestUnitReady(AtapiDevice& device) const override { return device.TestUnitReady(); }
    // Asks for 96 bytes of the standard inquiry answer, with no page.
    bool Inquiry(AtapiDevice& device) const override { return device.Inquiry(0, 0, 0x00, 96, 0); }
    bool VendorProbe(AtapiDevice& device) const override { return device.VendorProbe(); }
    bool CanWriteCdR(AtapiDevice& device) const override { return device.CanWriteCdR(); }
    bool StoreDriveType(AtapiDevice& device, unsigned index) const override {
        return device.StoreDriveType(index);
    }
    DriveType GetDriveType(AtapiDevice& device) const override { return device.GetDriveType(); }
};

}  // namespace

const DriveProbe& MmcDriveProbe() {
    // The instance is built on the first call and shared by every device after that.
    static const CommandSetProbe probe;
    return probe;
}

// The device object as the programs make it: discovery asks its questions through this
// layer's command set.
AtapiDevice::AtapiDevice(DevicePlatform& platform, Clock& clock, int applicationTag, OSInfo osInfo)
    : AtapiDevice(MmcDriveProbe(), platform, clock, applicationTag, osInfo) {}

}  // namespace korvalend
