/*
 * Turns a command block into a readable name for traces by switching on its opcode byte. The
 * opcodes named are the same ones AtapiDevice::IsPermittedCommand lets through, and 0xDF gets a
 * specific name only when the whole block matches one of the two vendor constant blocks.
 */
#include "device/command_names.h"

#include <algorithm>

#include "device/vendor_commands.h"

namespace korvalend {

const char* CommandName(std::span<const std::uint8_t, kCommandBlockSize> command) {
    switch (command[0]) {
        case 0x00:
            return "TEST UNIT READY";
        case 0x12:
            return "INQUIRY";
        case 0x23:
            return "READ FORMAT CAPACITIES";
        case 0x43:
            return "READ TOC/PMA/ATIP";
        case 0x46:
            return "GET CONFIGURATION";
        case 0x51:
            return "READ DISC INFORMATION";
        case 0x5A:
            return "MODE SENSE(10)";
        case 0xAC:
            return "GET PERFORMANCE";
        case 0xAD:
            return "READ DVD STRUCTURE";
        case 0xB6:
            return "SET STREAMING";
        case 0xBB:
            return "SET CD SPEED";
        case 0xDF:
            // std::equal compares every byte of the block, so a 0xDF block differing anywhere
            // falls through to plain "VENDOR".
            if (std::equal(command.begin(), command.end(), kVendorReadMediaIdBlock.begin())) {
                return "VENDOR READ MEDIA ID";
            }
            if (std::equal(command.begin(), command.end(), kVendorProbeBlock.begin())) {
                return "VENDOR PROBE";
            }
            return "VENDOR";
        default:
            return "UNKNOWN";
    }
}

}  // namespace korvalend
