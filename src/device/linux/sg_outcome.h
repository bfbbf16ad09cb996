#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "device/transport.h"

namespace korvalend {

// What an SG_IO request came back with, as plain values so that the judgement below can be
// checked without a drive.
struct SgOutcome {
    int errorNumber = 0;             // errno of the failed ioctl; 0 when the ioctl returned success
    std::uint8_t status = 0;         // SCSI status byte (GOOD 0x00, CHECK CONDITION 0x02, ...)
    std::uint16_t hostStatus = 0;    // DID_* code of the host adapter; 0 is DID_OK
    std::uint16_t driverStatus = 0;  // DRIVER_* code; 0x08 only flags that sense was taken
    std::int32_t resid = 0;          // bytes asked for minus bytes moved, as the kernel says
    std::span<const std::uint8_t> sense;  // the sense bytes the kernel wrote (sb_len_wr)
    std::uint32_t requested = 0;          // length of the data phase that was asked for
};

// The SG_IO view of a command judged as every transport judges it (JudgeCommandOutcome): the
// ioctl must succeed, and a host status other than DID_OK or a driver error is an adapter error.
// transferred is requested − resid held to 0..requested.
// A failed ioctl, and a host adapter or driver error without sense data, are the system's failure
// to carry the command, and say so in systemError (the errno text, the DID_ or DRIVER_ name); a
// refusal by the block layer's command filter (EPERM) is not: it refuses that one command, which
// the caller meets with its fallbacks (or with the generic node).
TransportResult InterpretSgOutcome(const SgOutcome& outcome);

// "DID_NO_CONNECT", "DRIVER_TIMEOUT", ... ; a code without a name as "0x2A".
std::string HostStatusName(std::uint16_t hostStatus);
std::string DriverStatusName(std::uint16_t driverStatus);

}  // namespace korvalend
