/*
 * Builds one DriveCapture for each device root from what an ObservingPlatform reports.
 * CaptureRecorder is the observer: address, bus and open reports fill in the header of the drive's
 * entry, and each command becomes a RecordedExchange, made by ExchangeOf and appended in order.
 * opens_ counts the opens of each root, so the first goes to openError and later ones to
 * laterOpens. CaptureOf then hands a finished capture to FormatCapture.
 */
#include "device/sim/recording_platform.h"

#include <algorithm>

namespace korvalend {
// Keeps only what a replay would not produce by itself, so captures stay short.
RecordedExchange ExchangeOf(std::span<const std::uint8_t, kCommandBlockSize> command,
                            std::uint8_t direction, std::span<const std::uint8_t> data,
                            const TransportResult& result, double seconds) {
    RecordedExchange ex;
    std::copy(command.begin(), command.end(), ex.command.begin());
    ex.direction = direction;
    ex.length = static_cast<std::uint32_t>(data.size());
    ex.seconds = seconds;
    const SenseTriple triple = TripleOf(result.sense);
    if (direction == kDirectionIn) {
        // What the buffer holds after the command; trailing zeros are what a replay gives too.
        const auto end =
            std::find_if(data.rbegin(), data.rend(), [](std::uint8_t b) { return b != 0; });
        ex.data.assign(data.begin(), end.base());
    }
    // The count left unrecorded: the trimmed data size for data in, the full length otherwise.
    // With the buffer above and 8 bytes moved, natural is 2, so transferred 8 is recorded.
    const std::uint32_t natural =
        direction == kDirectionIn ? static_cast<std::uint32_t>(ex.data.size()) : ex.length;
    const bool anySense = std::any_of(result.sense.begin(), result.sense.end(),
                                      [](std::uint8_t b) { return b != 0; });
    // A failed command with a non-zero key keeps the key, ASC and ASCQ; otherwise any non-zero
    // sense byte keeps the first 18 raw bytes.
    if (!result.completed && triple.senseKey != 0) {
        ex.sense = triple;
    } else if (anySense) {
        // Sense data with key 0: kept as bytes, so a replay reports the same codes.
        ex.rawSense.assign(result.sense.begin(), result.sense.begin() + 18);
    }
    // A system error takes the place of failure; failure is set only for a command that did not
    // complete, with no system error and no sense key.
    if (!result.systemError.empty()) {
        ex.systemError = CaptureLineText(result.systemError);
    } else if (!result.completed && triple.senseKey == 0) {
        ex.failure = true;
    }
    if (!ex.failure && ex.systemError.empty() && result.transferred != natural) {
        ex.transferred = result.transferred;
    }
    return ex;
}

void CaptureRecorder::OnAddress(const std::string& root, const AddressResult& result) {
    DriveCapture& capture = Entry(root);
    capture.addressStatus = result.status;
    capture.address = result.address;
    // The address query opens the drive too (a replay's does so as well): one open that worked.
    if (result.status != AddressStatus::Unavailable) NoteOpen(capture, root, OpenError::None);
}

void CaptureRecorder::OnBusType(const std::string& root, std::uint32_t bus) {
    Entry(root).busType = bus;
}

void CaptureRecorder::OnOpen(const std::string& root, const OpenResult& result) {
    NoteOpen(Entry(root), root, result.error);
}

void CaptureRecorder::NoteOpen(DriveCapture& capture, const std::string& root, OpenError state) {
    // Every open in order: a drive that goes away between two opens replays so.
    if (opens_[root]++ == 0) {
        capture.openError = state;
    } else {
        capture.laterOpens.push_back(state);
    }
}

void CaptureRecorder::OnCommand(const std::string& root,
                                std::span<const std::uint8_t, kCommandBlockSize> command,
                                std::uint8_t direction, std::span<const std::uint8_t> data,
                                const TransportResult& result, double seconds) {
    Entry(root).exchanges.push_back(ExchangeOf(command, direction, data, result, seconds));
}

// Null for a root that was never reported.
const DriveCapture* CaptureRecorder::CaptureOf(const std::string& root) const {
    const auto it = captures_.find(root);
    return it == captures_.end() ? nullptr : &it->second;
}

DriveCapture& CaptureRecorder::Entry(const std::string& root) {
    // Creates a default entry on first use and sets root every time, so a capture's root always
    // matches its key.
    DriveCapture& capture = captures_[root];
    capture.root = root;
    return capture;
}

}  // namespace korvalend
