// The capture file reader: whatever it accepts it writes back in a form it reads to the same
// capture, and a replay of it, recorded and replayed again, gives the same exchanges.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "device/atapi_device.h"
#include "device/sim/capture.h"
#include "device/sim/recording_platform.h"
#include "device/sim/simulated_platform.h"
#include "fuzz_support.h"

namespace korvalend::fuzz {
namespace {

bool SameExchange(const RecordedExchange& a, const RecordedExchange& b) {
    // The text keeps a time to the microsecond.
    return a.command == b.command && a.direction == b.direction && a.length == b.length &&
           a.data == b.data && a.sense == b.sense && a.rawSense == b.rawSense &&
           a.transferred == b.transferred && a.failure == b.failure && a.timeout == b.timeout &&
           a.systemError == b.systemError && std::fabs(a.seconds - b.seconds) <= 0.5e-6 + 1e-12 * a.seconds;
}

// The open states in order; the last repeats, so repeats at the end say nothing more.
std::vector<OpenError> OpenStates(const DriveCapture& capture) {
    std::vector<OpenError> states{capture.openError};
    states.insert(states.end(), capture.laterOpens.begin(), capture.laterOpens.end());
    while (states.size() > 1 && states.back() == states[states.size() - 2]) states.pop_back();
    return states;
}

bool SameCapture(const DriveCapture& a, const DriveCapture& b) {
    if (a.root != b.root || a.addressStatus != b.addressStatus || a.busType != b.busType ||
        OpenStates(a) != OpenStates(b) || a.exchanges.size() != b.exchanges.size()) {
        return false;
    }
    if (a.addressStatus == AddressStatus::Known &&
        (a.address.adapter != b.address.adapter || a.address.pathId != b.address.pathId ||
         a.address.target != b.address.target || a.address.lun != b.address.lun)) {
        return false;
    }
    for (std::size_t i = 0; i < a.exchanges.size(); ++i) {
        if (!SameExchange(a.exchanges[i], b.exchanges[i])) return false;
    }
    return true;
}

// Sends the capture's commands, in its order, to a simulated drive replaying it, and records
// what comes back, as the capture command would.
std::optional<DriveCapture> ReplayAndRecord(const DriveCapture& capture) {
    VirtualClock clock;
    SimulatedPlatform platform(clock);
    const std::string root = platform.AddDrive(capture).Capture().root;
    RecordingPlatform recorder(platform, clock);
    OpenResult opened = recorder.Open(root);
    if (!opened.connection) return std::nullopt;
    for (const RecordedExchange& ex : capture.exchanges) {
        // The device object never asks for more than its transfer buffer.
        if (ex.length > kTransferBufferSize) continue;
        std::vector<std::uint8_t> buffer(ex.direction == kDirectionNone ? 0 : ex.length);
        opened.connection->Execute(ex.command, ex.direction, buffer, kCommandTimeoutMs);
    }
    const DriveCapture* recorded = recorder.CaptureOf(root);
    return recorded ? std::optional<DriveCapture>(*recorded) : DriveCapture{};
}

}  // namespace
}  // namespace korvalend::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    korvalend::fuzz::IsolateFromUser();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvalend;
    using fuzz::Require;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CaptureParseResult first = ParseCapture(text, "input");
    if (!first.capture) {
        Require(first.error.rfind("input:", 0) == 0, "an error names the file", first.error);
        return 0;
    }
    const std::string written = FormatCapture(*first.capture);
    const CaptureParseResult again = ParseCapture(written, "written");
    Require(again.capture.has_value(), "a written capture reads back", again.error);
    Require(fuzz::SameCapture(*first.capture, *again.capture),
            "a written capture reads back to the same capture", written);
    // Once written, the text stands: a time under half a microsecond may first be written as
    // 0.000000, which reads back as no time at all.
    const std::string settled = FormatCapture(*again.capture);
    const CaptureParseResult third = ParseCapture(settled, "settled");
    Require(third.capture.has_value(), "a rewritten capture reads back", third.error);
    Require(FormatCapture(*third.capture) == settled, "writing a read-back capture changes it",
            settled);

    // Recorded from a replay, then replayed and recorded once more: nothing may change.
    const auto recorded = fuzz::ReplayAndRecord(*first.capture);
    if (!recorded) return 0;
    const std::string recordedText = FormatCapture(*recorded);
    const CaptureParseResult reread = ParseCapture(recordedText, "recorded");
    Require(reread.capture.has_value(), "a recorded capture reads back", reread.error);
    const auto rerecorded = fuzz::ReplayAndRecord(*reread.capture);
    Require(rerecorded.has_value(), "a recorded capture replays");
    Require(fuzz::SameCapture(*reread.capture, *rerecorded),
            "replaying a recorded capture gives the same exchanges",
            recordedText + "\nrecorded again:\n" + FormatCapture(*rerecorded));
    return 0;
}
