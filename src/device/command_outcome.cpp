#include "device/command_outcome.h"

#include "device/sense_data.h"

namespace korvalend {
namespace {

// Bits 0 and 7 of the status byte are reserved or vendor-specific; the status code proper
// sits in bits 1 to 5.
constexpr std::uint8_t kStatusCodeMask = 0x7E;

}  // namespace

TransportResult JudgeCommandOutcome(const CommandOutcome& outcome) {
    TransportResult result;
    if (!outcome.carried) {
        // The request never reached the drive, or never came back.
        result.systemError = outcome.systemWords;
        return result;
    }

    result.sense = NormalizeSense(outcome.sense);
    const std::uint8_t status = outcome.scsiStatus & kStatusCodeMask;
    const bool statusGood = status == kScsiStatusGood || status == kScsiStatusConditionMet;
    const bool senseClean = TripleOf(result.sense).senseKey == 0;
    result.completed = statusGood && !outcome.adapterError && senseClean;
    if (result.completed) result.transferred = outcome.transferred;
    if (outcome.adapterError && senseClean) result.systemError = outcome.systemWords;
    return result;
}

}  // namespace korvalend
