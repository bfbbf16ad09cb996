#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "device/observing_platform.h"

namespace korvalend {

// What a front end shows while a drive keeps answering "not ready" (becoming ready, or a unit
// attention) and the program polls it: "Waiting for /dev/sr0: 020401 LOGICAL UNIT IS IN
// PROCESS OF BECOMING READY (3 s)".
std::string WaitStatusText(const std::string& root, const std::string& senseText,
                           std::uint32_t seconds);

// Watches the commands on their way to the drives. While TEST UNIT READY keeps answering "not
// ready" it tells `show` the status text (again each time the text or the whole seconds
// change), and an empty text once the drive answers otherwise or another command follows.
class WaitWatcher final : public PlatformObserver {
  public:
    using Show = std::function<void(const std::string& status)>;
    WaitWatcher(Clock& clock, Show show) : clock_(&clock), show_(std::move(show)) {}

    void OnCommand(const std::string& root,
                   std::span<const std::uint8_t, kCommandBlockSize> command, std::uint8_t direction,
                   std::span<const std::uint8_t> data, const TransportResult& result,
                   double seconds) override;

  private:
    double NowSeconds() const;

    Clock* clock_;
    Show show_;
    bool waiting_ = false;
    double since_ = 0.0;
    std::string shown_;
};

// A platform whose commands a WaitWatcher sees.
class WaitWatchingPlatform final : public ObservingPlatform {
  public:
    WaitWatchingPlatform(DevicePlatform& inner, Clock& clock, WaitWatcher::Show show)
        : ObservingPlatform(inner, clock, watcher_), watcher_(clock, std::move(show)) {}

  private:
    WaitWatcher watcher_;
};

}  // namespace korvalend
