#pragma once

// The device layer reaching up into the command set.
#include "device/transport.h"
#include "mmc/mmc_drive_probe.h"
