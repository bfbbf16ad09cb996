#include "device/linux/sg_outcome.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "device/sense_data.h"

namespace korvalend {
namespace {

// Bits 0 and 7 of the status byte are reserved or vendor-specific; the status code proper
// sits in bits 1 to 5.
constexpr std::uint8_t kStatusCodeMask = 0x7E;
constexpr std::uint8_t kStatusGood = 0x00;
// The low three bits of the driver status carry DRIVER_BUSY ... DRIVER_HARD; DRIVER_SENSE
// (0x08) only says that sense data was fetched, and the high nibble holds mere suggestions.
constexpr std::uint16_t kDriverErrorMask = 0x07;

std::uint32_t TransferredBytes(std::uint32_t requested, std::int32_t resid) {
    const std::int64_t moved = static_cast<std::int64_t>(requested) - resid;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(moved, 0, requested));
}

std::string Hex(unsigned value) {
    std::array<char, 16> text{};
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
    return hostStatus < kNames.size() ? kNames[hostStatus] : Hex(hostStatus);
}

std::string DriverStatusName(std::uint16_t driverStatus) {
    static constexpr std::array<const char*, 8> kNames = {
        "DRIVER_OK",    "DRIVER_BUSY",    "DRIVER_SOFT",    "DRIVER_MEDIA",
        "DRIVER_ERROR", "DRIVER_INVALID", "DRIVER_TIMEOUT", "DRIVER_HARD"};
    return kNames[driverStatus & kDriverErrorMask];
}

TransportResult InterpretSgOutcome(const SgOutcome& outcome) {
    TransportResult result;
    if (outcome.errorNumber != 0) {
        // The request never reached the drive.
        if (outcome.errorNumber != EPERM) {
            result.systemError =
                "SG_IO failed: " + std::system_category().message(outcome.errorNumber);
        }
        return result;
    }

    result.sense = NormalizeSense(outcome.sense);
    const bool statusGood = (outcome.status & kStatusCodeMask) == kStatusGood;
    const bool hostGood = outcome.hostStatus == 0;
    const bool driverGood = (outcome.driverStatus & kDriverErrorMask) == 0;
    const bool senseClean = TripleOf(result.sense).senseKey == 0;
    result.completed = statusGood && hostGood && driverGood && senseClean;
    if (result.completed) result.transferred = TransferredBytes(outcome.requested, outcome.resid);
    // With sense data the drive answered, whatever the layers in between add.
    if (senseClean && !hostGood) {
        result.systemError = "the host adapter reported " + HostStatusName(outcome.hostStatus);
    } else if (senseClean && !driverGood) {
        result.systemError = "the driver reported " + DriverStatusName(outcome.driverStatus);
    }
    return result;
}

}  // namespace korvalend
