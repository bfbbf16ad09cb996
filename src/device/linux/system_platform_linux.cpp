#include "device/linux/linux_platform.h"
#include "device/system_platform.h"

namespace korvalend {

// Linux has no manager library, so there are no messages to show.
std::unique_ptr<DevicePlatform> CreateSystemPlatform(AspiMessageFunction /*showMessage*/) {
    return std::make_unique<LinuxPlatform>();
}

}  // namespace korvalend
