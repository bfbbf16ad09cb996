/*
 * Builds sources of simulated drives in virtual time, optionally behind a layer that makes every
 * command take real time. SlowPlatform forwards discovery to the inner platform and wraps each
 * opened connection in a SlowConnection. All connections share one atomic counter, which a test
 * polls with WaitForCommands to know the drive work has reached a given command while that command
 * is still held up.
 */
#include "support/slow_drives.h"

#include <thread>

#include "app/core/demo_captures.h"
#include "device/sim/simulated_platform.h"

namespace korvalend::test {
namespace {

class SlowConnection final : public DriveConnection {
  public:
    SlowConnection(std::unique_ptr<DriveConnection> inner, std::chrono::milliseconds delay,
                   std::shared_ptr<std::atomic<int>> counter)
        : inner_(std::move(inner)), delay_(delay), counter_(std::move(counter)) {}

    TransportResult Execute(std::span<const std::uint8_t, kCommandBlockSize> command,
                            std::uint8_t direction, std::span<std::uint8_t> data,
                            std::uint32_t timeoutMilliseconds) override {
        // The count goes up before the sleep, so a waiting test sees the command as started while
        // it is still delayed.
        counter_->fetch_add(1);
        std::this_thread::sleep_for(delay_);
        return inner_->Execute(command, direction, data, timeoutMilliseconds);
    }

  private:
    std::unique_ptr<DriveConnection> inner_;
    std::chrono::milliseconds delay_;
    std::shared_ptr<std::atomic<int>> counter_;
};

class SlowPlatform final : public DevicePlatform {
  public:
    SlowPlatform(std::unique_ptr<DriveSource> inner, std::chrono::milliseconds delay,
                 std::shared_ptr<std::atomic<int>> counter)
        : inner_(std::move(inner)), delay_(delay), counter_(std::move(counter)) {}

    std::vector<std::string> EnumerateOpticalDrives() override {
        return inner_->platform->EnumerateOpticalDrives();
    }
    AddressResult QueryAddress(const std::string& root) override {
        return inner_->platform->QueryAddress(root);
    }
    std::uint32_t QueryBusType(const std::string& root) override {
        return inner_->platform->QueryBusType(root);
    }
    // A failed open is passed through unwrapped.
    OpenResult Open(const std::string& root) override {
        OpenResult opened = inner_->platform->Open(root);
        if (opened.connection) {
            opened.connection =
                std::make_unique<SlowConnection>(std::move(opened.connection), delay_, counter_);
        }
        return opened;
    }

  private:
    std::unique_ptr<DriveSource> inner_;  // keeps the virtual clock alive
    std::chrono::milliseconds delay_;
    std::shared_ptr<std::atomic<int>> counter_;
};

}  // namespace

std::unique_ptr<DriveSource> SimulatedSource(std::vector<DriveCapture> captures) {
    auto source = std::make_unique<DriveSource>();
    // The clock is made first because the platform is built on a reference to it; the source owns
    // both, and clock is a raw pointer to the owned clock.
    source->virtualClock = std::make_unique<VirtualClock>();
    source->clock = source->virtualClock.get();
    auto platform = std::make_unique<SimulatedPlatform>(*source->virtualClock);
    for (DriveCapture& capture : captures) platform->AddDrive(std::move(capture));
    source->platform = std::move(platform);
    source->simulated = true;
    return source;
}

std::unique_ptr<DriveSource> SlowSource(std::vector<DriveCapture> captures,
                                        std::chrono::milliseconds delay,
                                        std::shared_ptr<std::atomic<int>>& counter) {
    // Each call hands back a fresh counter at zero.
    counter = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<DriveSource> inner = SimulatedSource(std::move(captures));
    auto source = std::make_unique<DriveSource>();
    // The clock pointer comes from the inner source, which the slow platform owns and keeps alive.
    source->clock = inner->clock;
    source->platform = std::make_unique<SlowPlatform>(std::move(inner), delay, counter);
    source->simulated = true;
    return source;
}

bool WaitForCommands(const std::atomic<int>& counter, int count) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 5 ms; true once the counter reaches count, false after 20 seconds.
    while (counter.load() < count) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

DriveCapture DemoDriveAt(const char* demo, std::int16_t host) {
    // The first capture of the named demo, with its root name cleared and its address moved to the
    // given host.
    DriveCapture capture = DemoCaptures(demo)->front();
    capture.root.clear();
    capture.address = DriveAddress{host, 0, 0, 0};
    return capture;
}

}  // namespace korvalend::test
