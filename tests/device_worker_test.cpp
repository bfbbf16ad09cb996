// The desktop programs' drive work on its own thread, without windows: what it reports and in
// which order, and that ending it while a drive is busy waits only for the command in flight.

#include "app/core/device_worker.h"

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
#include "support/slow_drives.h"

namespace korvalend {
namespace {

using namespace std::chrono_literals;
using test::DemoDriveAt;
using test::SlowSource;

// Collects the worker's events as the window would, woken by the worker.
class EventCollector {
  public:
    // Returns the callback the worker calls after it queues events. It captures this, so the
    // collector must outlive the worker, as it does in each test by being declared first.
    std::function<void()> Wake() {
        return [this] {
            std::lock_guard lock(mutex_);
            ++wakes_;
            changed_.notify_all();
        };
    }
    // Takes events until one of this kind has come; false when none came in time.
    bool WaitFor(DeviceWorker& worker, WorkerEvent::Kind kind) {
        // One deadline covers every pass of the loop, so a stream of events of other kinds cannot
        // stretch the wait past 20 seconds.
        const auto end = std::chrono::steady_clock::now() + 20s;
        for (;;) {
            int seen = 0;
            {
                std::lock_guard lock(mutex_);
                // The wake count is read before TakeEvents. If the worker wakes in between, the
                // count differs, and the wait below returns at once.
                seen = wakes_;
            }
            for (WorkerEvent& event : worker.TakeEvents()) events.push_back(std::move(event));
            // Events collect across passes and are scanned from the start each time, so a match
            // taken in an earlier pass still counts.
            for (const WorkerEvent& event : events) {
                if (event.kind == kind) return true;
            }
            // A wake-up that came since the events were taken is not missed.
            std::unique_lock lock(mutex_);
            if (!changed_.wait_until(lock, end, [&] { return wakes_ != seen; })) return false;
        }
    }

    // Every event taken so far, in arrival order; the tests clear it between phases.
    std::vector<WorkerEvent> events;

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int wakes_ = 0;
};

TEST(DeviceWorkerTest, StartsAndReportsLineByLineWithPleaseWaitFirst) {
    // Passed in empty. The ending tests read it after construction, relying on SlowSource to fill
    // it with the shared count of commands sent.
    std::shared_ptr<std::atomic<int>> counter;
    EventCollector collector;
    DeviceWorker worker(SlowSource({DemoDriveAt("cd-r", 0)}, 0ms, counter),
                        RunningConfigurationBlock(), collector.Wake());
    worker.Start();
    ASSERT_TRUE(collector.WaitFor(worker, WorkerEvent::Kind::Started));
    // Starting yields a single Started event that carries the status, one line for the listed
    // drive and no error.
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
    // A query clears the report, shows a waiting line, and clears again. It then sends each report
    // line as its own event before finishing.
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
    // No drives at all gives NoDrive, and only a reader that cannot write gives NoListedDrive.
    // Neither lists any drive.
    for (const Case& c : {Case{{}, StartupStatus::NoDrive},
                          Case{{test::ReaderCapture()}, StartupStatus::NoListedDrive}}) {
        std::shared_ptr<std::atomic<int>> counter;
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
    std::shared_ptr<std::atomic<int>> counter;
    EventCollector collector;
    auto worker =
        std::make_unique<DeviceWorker>(SlowSource({DemoDriveAt("cd-r", 0)}, 200ms, counter),
                                       RunningConfigurationBlock(), collector.Wake());
    worker->Start();
    ASSERT_TRUE(collector.WaitFor(*worker, WorkerEvent::Kind::Started));
    // Each simulated command takes 200 ms. Waiting until three query commands have run leaves the
    // worker mid-query when it is destroyed.
    const int beforeQuery = counter->load();
    worker->Query();
    ASSERT_TRUE(test::WaitForCommands(*counter, beforeQuery + 3));
    const int atClose = counter->load();
    const auto closing = std::chrono::steady_clock::now();
    worker.reset();
    // Destroying the worker may finish the command in flight but starts no other. It also returns
    // well before the rest of the query could have run.
    EXPECT_LE(counter->load(), atClose + 1);
    EXPECT_LT(std::chrono::steady_clock::now() - closing, 2s);
}

TEST(DeviceWorkerTest, EndingDuringDiscoveryWaitsOnlyForTheCommandInFlight) {
    std::shared_ptr<std::atomic<int>> counter;
    EventCollector collector;
    auto worker = std::make_unique<DeviceWorker>(
        SlowSource({DemoDriveAt("cd-r", 0), DemoDriveAt("dvd+r", 1)}, 200ms, counter),
        RunningConfigurationBlock(), collector.Wake());
    worker->Start();
    // After two commands, discovery is under way on the first drive; destroying the worker adds at
    // most the command in flight.
    ASSERT_TRUE(test::WaitForCommands(*counter, 2));
    const int atClose = counter->load();
    worker.reset();
    EXPECT_LE(counter->load(), atClose + 1);
}

}  // namespace
}  // namespace korvalend
