#pragma once

// Simulated drives reaching into the Linux platform.
#include "device/linux/sg_connection.h"
