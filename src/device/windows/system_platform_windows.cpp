#include "device/system_platform.h"

namespace korvalend {
namespace {

// Placeholder until the drive-letter platform lands: no drives.
class NoDrivesPlatform final : public DevicePlatform {
  public:
    std::vector<std::string> EnumerateOpticalDrives() override { return {}; }
    AddressResult QueryAddress(const std::string&) override { return {}; }
    std::uint32_t QueryBusType(const std::string&) override { return kBusOther; }
    OpenResult Open(const std::string&) override { return {nullptr, OpenError::NotFound, {}}; }
};

}  // namespace

std::unique_ptr<DevicePlatform> CreateSystemPlatform() {
    return std::make_unique<NoDrivesPlatform>();
}

}  // namespace korvalend
