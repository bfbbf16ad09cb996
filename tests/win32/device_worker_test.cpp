// The drive work of Korvalend.exe on its own thread, without windows: what it reports and in
// which order, and that ending it while a drive is busy waits only for the command in flight.

#include "app/win32/device_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/core/demo_captures.h"
#include "device/sim/simulated_platform.h"
#include "support/example_reports.h"
#include "support/sim_machine.h"

namespace korvalend::wintest {
namespace {

using namespace std::chrono_literals;
using win32::DeviceWorker;
using win32::WorkerEvent;

// Each command reaching a drive takes `delay` of real time and is counted, so that a test can
// end the work while a drive is busy.
class SlowConnection final : public DriveConnection {
  public:
    // The counter is shared, so the test can still read it after the platform and the worker have
    // taken ownership of this connection.
    SlowConnection(std::unique_ptr<DriveConnection> inner, std::chrono::milliseconds delay,
                   std::shared_ptr<std::atomic<int>> counter)
        : inner_(std::move(inner)), delay_(delay), counter_(std::move(counter)) {}

    TransportResult Execute(std::span<const std::uint8_t, kCommandBlockSize> command,
                            std::uint8_t direction, std::span<std::uint8_t> data,
                            std::uint32_t timeoutMilliseconds) override {
        // Counting before the sleep means a command that is still being delayed is already
        // counted, so the counter includes the command in flight.
        counter_->fetch_add(1);
        std::this_thread::sleep_for(delay_);
        return inner_->Execute(command, direction, data, timeoutMilliseconds);
    }

  private:
    std::unique_ptr<DriveConnection> inner_;
    std::chrono::milliseconds delay_;
    std::shared_ptr<std::atomic<int>> counter_;
};

// Passes every call straight to the wrapped platform and changes only the connections it opens, so
// discovery answers stay those of the simulated drives.
class SlowPlatform final : public DevicePlatform {
  public:
    SlowPlatform(std::unique_ptr<DevicePlatform> inner, std::chrono::milliseconds delay,
                 std::shared_ptr<std::atomic<int>> counter)
        : inner_(std::move(inner)), delay_(delay), counter_(std::move(counter)) {}

    std::vector<std::string> EnumerateOpticalDrives() override {
        return inner_->EnumerateOpticalDrives();
    }
    AddressResult QueryAddress(const std::string& root) override {
        return inner_->QueryAddress(root);
    }
    std::uint32_t QueryBusType(const std::string& root) override {
        return inner_->QueryBusType(root);
    }
    OpenResult Open(const std::string& root) override {
        OpenResult opened = inner_->Open(root);
        // A failed open has no connection and is returned unchanged, so failures reach the worker
        // as the simulated platform gave them.
        if (opened.connection) {
            opened.connection =
                std::make_unique<SlowConnection>(std::move(opened.connection), delay_, counter_);
        }
        return opened;
    }

  private:
    std::unique_ptr<DevicePlatform> inner_;
    std::chrono::milliseconds delay_;
    std::shared_ptr<std::atomic<int>> counter_;
};

// Simulated drives whose commands are slowed down.
std::unique_ptr<DriveSource> SlowSource(std::vector<DriveCapture> captures,
                                        std::chrono::milliseconds delay,
                                        std::shared_ptr<std::atomic<int>> counter) {
    auto source = std::make_unique<DriveSource>();
    // The source owns the virtual clock; both clock and the simulated platform only refer to it.
    source->virtualClock = std::make_unique<VirtualClock>();
    source->clock = source->virtualClock.get();
    auto platform = std::make_unique<SimulatedPlatform>(*source->virtualClock);
    for (DriveCapture& capture : captures) platform->AddDrive(std::move(capture));
    // The slow wrapper sits outside the simulated platform, so every command the worker sends
    // through a connection is delayed and counted.
    source->platform = std::make_unique<SlowPlatform>(std::move(platform), delay, counter);
    source->simulated = true;
    return source;
}

DriveCapture DemoAt(const char* demo, std::int16_t host) {
    DriveCapture capture = DemoCaptures(demo)->front();
    // Only the demo's first drive is used, and its address is set from host, so two demos given
    // different hosts are at different addresses.
    capture.root.clear();
    capture.address = DriveAddress{host, 0, 0, 0};
    return capture;
}

// Collects the worker's events as the window would, woken by the worker.
class EventCollector {
  public:
    // This is the callback the worker calls when it has new events. It only counts the wake and
    // wakes WaitFor; the events themselves are taken on the test's own thread.
    std::function<void()> Wake() {
        return [this] {
            std::lock_guard lock(mutex_);
            ++wakes_;
            changed_.notify_all();
        };
    }
    // Takes events until one of this kind has come; false when none came in time.
    bool WaitFor(DeviceWorker& worker, WorkerEvent::Kind kind) {
        const auto end = std::chrono::steady_clock::now() + 20s;
        for (;;) {
            // Taken events accumulate in events, so one found on an earlier pass still counts;
            // callers clear events between waits.
            for (WorkerEvent& event : worker.TakeEvents()) events.push_back(std::move(event));
            for (const WorkerEvent& event : events) {
                if (event.kind == kind) return true;
            }
            // A wake or the 20-second limit ends each wait, and the loop then takes events again;
            // only the limit makes WaitFor give up.
            std::unique_lock lock(mutex_);
            if (changed_.wait_until(lock, end) == std::cv_status::timeout) return false;
        }
    }

    std::vector<WorkerEvent> events;

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int wakes_ = 0;
};

TEST(DeviceWorkerTest, StartsAndReportsLineByLineWithPleaseWaitFirst) {
    auto counter = std::make_shared<std::atomic<int>>(0);
    EventCollector collector;
    // A zero delay is used because this test needs only the order of events, not a busy drive.
    DeviceWorker worker(SlowSource({DemoAt("cd-r", 0)}, 0ms, counter), RunningConfigurationBlock(),
                        collector.Wake());
    worker.Start();
    // Start reports one Started event carrying the startup status, one line per listed drive and
    // an empty error text.
    ASSERT_TRUE(collector.WaitFor(worker, WorkerEvent::Kind::Started));
    ASSERT_EQ(collector.events.size(), 1u);
    EXPECT_EQ(collector.events[0].status, StartupStatus::Ready);
    ASSERT_EQ(collector.events[0].lines.size(), 1u);
    EXPECT_NE(collector.events[0].lines[0].find("VARNOLD DVD+RW DRU-510A"), std::string::npos);
    EXPECT_EQ(collector.events[0].error, "");

    collector.events.clear();
    worker.Query();
    ASSERT_TRUE(collector.WaitFor(worker, WorkerEvent::Kind::QueryFinished));
    std::vector<std::string> seen;
    for (const WorkerEvent& event : collector.events) {
        switch (event.kind) {
            case WorkerEvent::Kind::ReportCleared:
                seen.push_back("<cleared>");
                break;
            case WorkerEvent::Kind::ReportLine:
                seen.push_back(event.text);
                break;
            case WorkerEvent::Kind::QueryFinished:
                seen.push_back("<finished>");
                break;
            default:
                seen.push_back("<other>");
        }
    }
    // The report area is cleared and shows the waiting line, then is cleared again before the
    // report's own lines arrive one event each.
    std::vector<std::string> expected{"<cleared>", "Please wait ...", "<cleared>"};
    expected.insert(expected.end(), test::kCdRExampleLines.begin(), test::kCdRExampleLines.end());
    expected.push_back("<finished>");
    EXPECT_EQ(seen, expected);
}

TEST(DeviceWorkerTest, NoDriveAndNoWriterAreReportedAtStart) {
    struct Case {
        std::vector<DriveCapture> drives;
        StartupStatus status;
    };
    // With no drives at all the status is NoDrive; with only a reader it is NoListedDrive. Neither
    // case lists a drive line.
    for (const Case& c : {Case{{}, StartupStatus::NoDrive},
                          Case{{test::ReaderCapture()}, StartupStatus::NoListedDrive}}) {
        auto counter = std::make_shared<std::atomic<int>>(0);
        EventCollector collector;
        DeviceWorker worker(SlowSource(c.drives, 0ms, counter), RunningConfigurationBlock(),
                            collector.Wake());
        worker.Start();
        ASSERT_TRUE(collector.WaitFor(worker, WorkerEvent::Kind::Started));
        EXPECT_EQ(collector.events[0].status, c.status);
        EXPECT_TRUE(collector.events[0].lines.empty());
        // A query then reports nothing and still ends.
        collector.events.clear();
        worker.Query();
        ASSERT_TRUE(collector.WaitFor(worker, WorkerEvent::Kind::QueryFinished));
    }
}

TEST(DeviceWorkerTest, EndingDuringAQueryWaitsOnlyForTheCommandInFlight) {
    auto counter = std::make_shared<std::atomic<int>>(0);
    EventCollector collector;
    auto worker = std::make_unique<DeviceWorker>(SlowSource({DemoAt("cd-r", 0)}, 40ms, counter),
                                                 RunningConfigurationBlock(), collector.Wake());
    worker->Start();
    ASSERT_TRUE(collector.WaitFor(*worker, WorkerEvent::Kind::Started));
    // Commands sent during Start are left out, so the loop below waits for three commands of the
    // query itself.
    const int beforeQuery = counter->load();
    worker->Query();
    const auto end = std::chrono::steady_clock::now() + 20s;
    // At 40 ms per command, seeing three query commands means the query is under way when the
    // worker is destroyed.
    while (counter->load() < beforeQuery + 3 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_GE(counter->load(), beforeQuery + 3);
    const int atClose = counter->load();
    const auto closing = std::chrono::steady_clock::now();
    // Destroying the worker ends its thread. The command in flight may still reach the counter, so
    // at most one more count is allowed, and the whole end must take under two seconds.
    worker.reset();
    EXPECT_LE(counter->load(), atClose + 1);
    EXPECT_LT(std::chrono::steady_clock::now() - closing, 2s);
}

TEST(DeviceWorkerTest, EndingDuringDiscoveryWaitsOnlyForTheCommandInFlight) {
    auto counter = std::make_shared<std::atomic<int>>(0);
    EventCollector collector;
    auto worker = std::make_unique<DeviceWorker>(
        SlowSource({DemoAt("cd-r", 0), DemoAt("dvd+r", 1)}, 40ms, counter),
        RunningConfigurationBlock(), collector.Wake());
    worker->Start();
    const auto end = std::chrono::steady_clock::now() + 20s;
    // There is no wait for Started here. The worker is ended after two commands, so that it is
    // ended while discovery of the two drives is still going.
    while (counter->load() < 2 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_GE(counter->load(), 2);
    const int atClose = counter->load();
    worker.reset();
    EXPECT_LE(counter->load(), atClose + 1);
}

}  // namespace
}  // namespace korvalend::wintest
