#pragma once

#include <memory>

#include "device/aspi_manager.h"
#include "device/transport.h"

namespace korvalend {

// The platform of the machine the program runs on. Where the platform has a manager library,
// showMessage receives the messages of a failed load; without one they appear the platform's
// own way (error boxes on Windows).
std::unique_ptr<DevicePlatform> CreateSystemPlatform(AspiMessageFunction showMessage = {});

}  // namespace korvalend
