/*
 * Follows a run of TEST UNIT READY polls that keep getting "not ready" or unit attention, and
 * turns it into a status text with the seconds waited. The text goes to the show callback only
 * when it changes, and an empty text goes once when the run ends. The watcher keeps three pieces
 * of state: whether a run is going, when it began, and the last text shown.
 */
#include "app/core/wait_status.h"

#include "device/sense_data.h"
#include "device/sense_table.h"

namespace korvalend {
namespace {

constexpr std::uint8_t kTestUnitReady = 0x00;
constexpr std::uint8_t kNotReady = 0x02;
constexpr std::uint8_t kUnitAttention = 0x06;
constexpr std::uint8_t kBecomingReadyCode = 0x04;

}  // namespace

std::string WaitStatusText(const std::string& root, const std::string& senseText,
                           std::uint32_t seconds) {
    return "Waiting for " + root + ": " + senseText + " (" + std::to_string(seconds) + " s)";
}

double WaitWatcher::NowSeconds() const {
    const std::int64_t frequency = clock_->Frequency();
    // A clock without a positive frequency gives 0, so every status then shows 0 seconds.
    return frequency > 0 ? static_cast<double>(clock_->Now()) / static_cast<double>(frequency)
                         : 0.0;
}

void WaitWatcher::OnCommand(const std::string& root,
                            std::span<const std::uint8_t, kCommandBlockSize> command,
                            std::uint8_t /*direction*/, std::span<const std::uint8_t> /*data*/,
                            const TransportResult& result, double /*seconds*/) {
    const SenseTriple sense = TripleOf(result.sense);
    // The polls of the unit-ready wait go on for exactly these answers.
    const bool notReady = command[0] == kTestUnitReady && !result.completed &&
                          ((sense.senseKey == kNotReady && sense.asc == kBecomingReadyCode) ||
                           sense.senseKey == kUnitAttention);
    if (!notReady) {
        // Any other command or answer ends the run. The empty text is sent once to clear the front
        // end, not again on later commands.
        if (waiting_) {
            waiting_ = false;
            shown_.clear();
            show_({});
        }
        return;
    }
    const double now = NowSeconds();
    if (!waiting_) {
        waiting_ = true;
        // The first not-ready poll sets the start time, so the first status shows 0 s.
        since_ = now;
    }
    std::string text = SenseTextOf(sense.senseKey, sense.asc, sense.ascq);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Truncates to whole seconds, so 3.7 s shows "3 s"; a clock that went backwards shows 0.
    const auto elapsed = static_cast<std::uint32_t>(now > since_ ? now - since_ : 0.0);
    std::string status = WaitStatusText(root, text, elapsed);
    // Polls that fall within the same whole second produce the same text and are not shown again.
    if (status != shown_) {
        shown_ = status;
        show_(status);
    }
}

}  // namespace korvalend
