/*
 * Translates the result of one Linux SG_IO ioctl into the transport-neutral CommandOutcome and
 * leaves the completion verdict to JudgeCommandOutcome. InterpretSgOutcome maps errno, host and
 * driver status and resid onto it and writes the message the user sees, using HostStatusName and
 * DriverStatusName to turn kernel codes into names.
 */
#include "device/linux/sg_outcome.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "device/command_outcome.h"

namespace korvalend {
namespace {

// The low three bits of the driver status carry DRIVER_BUSY ... DRIVER_HARD; DRIVER_SENSE
// (0x08) only says that sense data was fetched, and the high nibble holds mere suggestions.
constexpr std::uint16_t kDriverErrorMask = 0x07;

std::uint32_t TransferredBytes(std::uint32_t requested, std::int32_t resid) {
    // Computed in 64 bits so a negative or oversized resid cannot wrap: requested 96 with resid 60
    // gives 36, resid -4 gives 100 clamped to 96, and resid 200 gives -104 clamped to 0.
    const std::int64_t moved = static_cast<std::int64_t>(requested) - resid;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(moved, 0, requested));
}

std::string Hex(unsigned value) {
    std::array<char, 16> text{};
    // At least two uppercase digits, e.g. 42 becomes "0x2A"; 16 characters hold any 32-bit value.
    std::snprintf(text.data(), text.size(), "0x%02X", value);
    return text.data();
}

}  // namespace

std::string HostStatusName(std::uint16_t hostStatus) {
    // The kernel's DID_ codes, in their order.
    static constexpr std::array<const char*, 0x15> kNames = {"DID_OK",
                                                             "DID_NO_CONNECT",
                                                             "DID_BUS_BUSY",
                                                             "DID_TIME_OUT",
                                                             "DID_BAD_TARGET",
                                                             "DID_ABORT",
                                                             "DID_PARITY",
                                                             "DID_ERROR",
                                                             "DID_RESET",
                                                             "DID_BAD_INTR",
                                                             "DID_PASSTHROUGH",
                                                             "DID_SOFT_ERROR",
                                                             "DID_IMM_RETRY",
                                                             "DID_REQUEUE",
                                                             "DID_TRANSPORT_DISRUPTED",
                                                             "DID_TRANSPORT_FAILFAST",
                                                             "DID_TARGET_FAILURE",
                                                             "DID_NEXUS_FAILURE",
                                                             "DID_ALLOC_FAILURE",
                                                             "DID_MEDIUM_ERROR",
                                                             "DID_TRANSPORT_MARGINAL"};
    // Codes 0 to 0x14 index the table directly; anything higher is shown in hex.
    return hostStatus < kNames.size() ? kNames[hostStatus] : Hex(hostStatus);
}

std::string DriverStatusName(std::uint16_t driverStatus) {
    static constexpr std::array<const char*, 8> kNames = {
        "DRIVER_OK",    "DRIVER_BUSY",    "DRIVER_SOFT",    "DRIVER_MEDIA",
        "DRIVER_ERROR", "DRIVER_INVALID", "DRIVER_TIMEOUT", "DRIVER_HARD"};
    // Only the low three bits select a name, so the index is always in range; 0x28 names
    // DRIVER_OK.
    return kNames[driverStatus & kDriverErrorMask];
}

TransportResult InterpretSgOutcome(const SgOutcome& outcome) {
    CommandOutcome judged;
    judged.carried = outcome.errorNumber == 0;
    judged.scsiStatus = outcome.status;
    const bool hostError = outcome.hostStatus != 0;
    const bool driverError = (outcome.driverStatus & kDriverErrorMask) != 0;
    judged.adapterError = hostError || driverError;
    judged.sense = outcome.sense;
    judged.transferred = TransferredBytes(outcome.requested, outcome.resid);
    if (!judged.carried) {
        // EPERM leaves systemWords empty, so no systemError comes back and ExecuteCommand records
        // no system failure for the refusal.
        if (outcome.errorNumber != EPERM) {
            judged.systemWords =
                "SG_IO failed: " + std::system_category().message(outcome.errorNumber);
        }
    } else if (hostError) {
        // Host status takes precedence when both are set, so only one name is reported.
        judged.systemWords = "the host adapter reported " + HostStatusName(outcome.hostStatus);
    } else if (driverError) {
        judged.systemWords = "the driver reported " + DriverStatusName(outcome.driverStatus);
    }
    return JudgeCommandOutcome(judged);
}

}  // namespace korvalend
