#include "device/linux/sg_outcome.h"

#include <algorithm>

#include "device/command_outcome.h"

namespace korvalend {
namespace {

// The low three bits of the driver status carry DRIVER_BUSY ... DRIVER_HARD; DRIVER_SENSE
// (0x08) only says that sense data was fetched, and the high nibble holds mere suggestions.
constexpr std::uint16_t kDriverErrorMask = 0x07;

std::uint32_t TransferredBytes(std::uint32_t requested, std::int32_t resid) {
    const std::int64_t moved = static_cast<std::int64_t>(requested) - resid;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(moved, 0, requested));
}

}  // namespace

TransportResult InterpretSgOutcome(const SgOutcome& outcome) {
    CommandOutcome judged;
    judged.carried = outcome.errorNumber == 0;
    judged.scsiStatus = outcome.status;
    judged.adapterError = outcome.hostStatus != 0 || (outcome.driverStatus & kDriverErrorMask) != 0;
    judged.sense = outcome.sense;
    judged.transferred = TransferredBytes(outcome.requested, outcome.resid);
    return JudgeCommandOutcome(judged);
}

}  // namespace korvalend
