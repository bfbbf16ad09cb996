#include <algorithm>

#include "device/atapi_device.h"
#include "device/vendor_commands.h"

namespace korvalend {
namespace {

constexpr std::uint8_t kTestUnitReady = 0x00;
constexpr std::uint8_t kSenseNotReady = 0x02;
constexpr std::uint8_t kSenseUnitAttention = 0x06;
constexpr std::uint8_t kAscMediumMayHaveChanged = 0x28;
constexpr std::uint8_t kAscMediumNotPresent = 0x3A;

// The drive says its disc changed or went since the command before. TEST UNIT READY is how an
// empty tray is found, so medium not present counts only for the commands that follow it.
bool SignalsMediumChange(std::uint8_t opcode, const SenseTriple& sense) {
    if (sense.senseKey == kSenseUnitAttention) {
        return sense.asc == kAscMediumMayHaveChanged || sense.asc == kAscMediumNotPresent;
    }
    return sense.senseKey == kSenseNotReady && sense.asc == kAscMediumNotPresent &&
           opcode != kTestUnitReady;
}

}  // namespace

bool AtapiDevice::IsPermittedCommand(std::span<const std::uint8_t, kCommandBlockSize> block) {
    switch (block[0]) {
        case 0x00:  // TEST UNIT READY
        case 0x12:  // INQUIRY
        case 0x23:  // READ FORMAT CAPACITIES
        case 0x43:  // READ TOC/PMA/ATIP
        case 0x46:  // GET CONFIGURATION
        case 0x51:  // READ DISC INFORMATION
        case 0x5A:  // MODE SENSE(10)
        case 0xAC:  // GET PERFORMANCE
        case 0xAD:  // READ DVD STRUCTURE
        case 0xB6:  // SET STREAMING
        case 0xBB:  // SET CD SPEED
            return true;
        case 0xDF:  // only as the two constant blocks the program knows
            return std::equal(block.begin(), block.end(), kVendorReadMediaIdBlock.begin()) ||
                   std::equal(block.begin(), block.end(), kVendorProbeBlock.begin());
        default:
            return false;
    }
}

bool AtapiDevice::ExecuteCommand(std::span<const std::uint8_t, kCommandBlockSize> commandBlock,
                                 std::uint8_t direction, std::uint32_t transferLength) {
    if (direction == kDirectionIn && dataIn_) {
        std::fill_n(dataIn_.get(), dataInLength_, std::uint8_t{0});
    }
    // Refused before sending: nothing reaches the drive and LastCommand keeps the outcome of
    // the previous command. Only the read and speed commands of the command set ever go out,
    // so no fault above can write, blank or format a disc.
    if (!IsPermittedCommand(commandBlock)) return false;
    if (direction > kDirectionNone) return false;
    if (direction == kDirectionNone && transferLength != 0) return false;
    if (transferLength > kTransferBufferSize) return false;
    if (!connection_) return false;

    std::span<std::uint8_t> data;
    if (direction == kDirectionIn && transferLength > 0) {
        data = std::span<std::uint8_t>(dataIn_.get(), dataIn_ ? transferLength : 0);
    } else if (direction == kDirectionOut && transferLength > 0) {
        data = std::span<std::uint8_t>(dataOut_.get(), dataOut_ ? transferLength : 0);
    }
    const bool bufferMissing = transferLength > 0 && direction != kDirectionNone && data.empty();

    TransportResult result;
    commandTimer_.Start(true);
    if (!bufferMissing) {
        result = connection_->Execute(commandBlock, direction, data, commandTimeout_);
    }
    commandTimer_.Stop();
    if (!result.systemError.empty()) {
        NoteSystemFailure(currentIndex_, result.systemError, OpenError::None);
    }

    lastCommand_.elapsedSeconds = commandTimer_.TotalSeconds();
    lastCommand_.timedOut = lastCommand_.elapsedSeconds > commandTimeout_ / 1000;
    lastCommand_.transferred = std::min(result.transferred, transferLength);
    lastCommand_.senseTriple = TripleOf(result.sense);
    if (SignalsMediumChange(commandBlock[0], lastCommand_.senseTriple)) {
        ++mediumChanges_;
        lastMediumChange_ = lastCommand_.senseTriple;
    }

    const bool success = result.completed && result.systemError.empty() &&
                         lastCommand_.senseTriple.senseKey == 0 && !lastCommand_.timedOut;
    if (!success) lastCommand_.transferred = 0;

    return success;
}

void AtapiDevice::NoteSystemFailure(std::int16_t index, const std::string& words,
                                    OpenError openError) {
    transportError_ = words;
    if (index < 0 || index >= static_cast<std::int16_t>(kMaxDrives)) return;
    SystemFailures& failures = systemFailures_[static_cast<std::size_t>(index)];
    ++failures.count;
    failures.words = words;
    failures.openError = openError;
}

const SystemFailures& AtapiDevice::SystemFailuresOf(unsigned index) const {
    static const SystemFailures kNone;
    return index < driveCount_ && index < kMaxDrives ? systemFailures_[index] : kNone;
}

}  // namespace korvalend
