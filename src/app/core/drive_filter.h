#pragma once

#include <string>
#include <vector>

#include "device/transport.h"

namespace korvalend {

// Whether `wanted` names the drive at `root`: its device path, the short name the list shows
// for it (sr0 for /dev/sr0), its drive letter (E, e: or E:\ for the root E:\), or, with
// resolvePaths, another path to the same device file (/dev/cdrom).
bool DriveNameMatches(const std::string& root, const std::string& wanted, bool resolvePaths);

// Lets discovery see only the drive that `wanted` names, as wodim's dev= does: the other drives
// are never opened, identified or waited for, so a drive that is spinning up cannot hold back a
// report on another one. Everything else passes through. Where a manager library (ASPI) may
// carry the drives, every drive is seen, since their bus kinds choose the transport.
class SingleDrivePlatform final : public DevicePlatform {
  public:
    SingleDrivePlatform(DevicePlatform& inner, std::string wanted, bool resolvePaths)
        : inner_(&inner), wanted_(std::move(wanted)), resolvePaths_(resolvePaths) {}

    std::vector<std::string> EnumerateOpticalDrives() override;
    AddressResult QueryAddress(const std::string& root) override {
        return inner_->QueryAddress(root);
    }
    std::uint32_t QueryBusType(const std::string& root) override {
        return inner_->QueryBusType(root);
    }
    OpenResult Open(const std::string& root) override { return inner_->Open(root); }
    AspiManager* Aspi() override { return inner_->Aspi(); }

  private:
    DevicePlatform* inner_;
    std::string wanted_;
    bool resolvePaths_;
};

}  // namespace korvalend
