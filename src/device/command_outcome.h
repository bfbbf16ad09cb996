#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "device/transport.h"

namespace korvalend {

// SCSI status codes a transport may see from the target.
inline constexpr std::uint8_t kScsiStatusGood = 0x00;
inline constexpr std::uint8_t kScsiStatusCheckCondition = 0x02;
inline constexpr std::uint8_t kScsiStatusConditionMet = 0x04;
inline constexpr std::uint8_t kScsiStatusBusy = 0x08;

// What came back from one command, in the terms every platform's pass-through shares. Each
// transport fills it from its own request block; JudgeCommandOutcome then decides the same way
// for all of them what "completed" means.
struct CommandOutcome {
    // The system took the request and handed it back (the call did not fail, the request was
    // not left pending, aborted or refused).
    bool carried = false;
    // The target's status byte; bits 0 and 7 are ignored.
    std::uint8_t scsiStatus = kScsiStatusGood;
    // The host adapter, the driver or the path to the target reported an error of its own.
    bool adapterError = false;
    // The sense bytes as the system delivered them, fixed or descriptor format.
    std::span<const std::uint8_t> sense;
    // Bytes moved as far as the transport can tell.
    std::uint32_t transferred = 0;
    // What the system said when it did not carry the command, or of the adapter's error; empty
    // when it said nothing the user needs (a refusal of one command the caller falls back from).
    std::string systemWords;
};

// Completed only when the request was carried, the target's status is GOOD (or CONDITION MET),
// no adapter or driver error came with it and any sense data has sense key 0. So a CHECK
// CONDITION is never completed, even when its sense area came back empty, and neither is a
// BUSY or any other status. The sense goes on in fixed format whatever the outcome;
// transferred is kept for a completed command and 0 otherwise. The system's words become the
// result's systemError for a command it did not carry, and for an adapter error that came
// without sense data (with sense data the drive answered, whatever the adapter adds).
TransportResult JudgeCommandOutcome(const CommandOutcome& outcome);

}  // namespace korvalend
