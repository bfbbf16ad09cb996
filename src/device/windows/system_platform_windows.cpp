/*
 * Builds the Windows platform on the system's own calls and passes the message function on to it.
 */
#include "device/system_platform.h"
#include "device/windows/windows_platform.h"

namespace korvalend {

std::unique_ptr<DevicePlatform> CreateSystemPlatform(AspiMessageFunction showMessage) {
    return std::make_unique<win::WindowsPlatform>(win::SystemWin32Api(), std::move(showMessage));
}

}  // namespace korvalend
