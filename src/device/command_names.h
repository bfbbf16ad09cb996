#pragma once

#include <span>

#include "device/transport.h"

namespace korvalend {

// The name of a command as MMC and the drive maker call it ("INQUIRY", "MODE SENSE(10)",
// "VENDOR PROBE"), for traces; "UNKNOWN" for anything the program does not send.
const char* CommandName(std::span<const std::uint8_t, kCommandBlockSize> command);

}  // namespace korvalend
