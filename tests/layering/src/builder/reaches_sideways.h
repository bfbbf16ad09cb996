#pragma once

// The builder reaching sideways into the device layer.
#include "device/atapi_device.h"
#include "sysinfo/regular_file.h"
