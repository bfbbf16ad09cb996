#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/core/drive_source.h"
#include "app/core/media_check_app.h"
#include "app/core/stoppable_drives.h"
#include "builder/configuration_block.h"

namespace korvalend {

// What the drive work reports back to the main window, in the order it happened.
struct WorkerEvent {
    enum class Kind { Started, ReportCleared, ReportLine, QueryFinished, UserFileApplied };
    Kind kind = Kind::QueryFinished;
    StartupStatus status = StartupStatus::NoDevice;  // Started
    std::vector<std::string> lines;                  // Started: the drive list's lines
    std::string text;   // ReportLine: the line; UserFileApplied: the message
    std::string error;  // Started, UserFileApplied: the user file's conversion error, if any
};

// Does all drive work of the desktop programs on one thread of its own, so that their windows
// stay responsive while a drive spins up: discovery, drive selection, the report and the
// user-defined media file. It owns the application logic (and so the device object, which is
// not thread-safe); only its thread touches it. Jobs run one at a time in the order given;
// events are queued for the window, and `wake` (called on the worker's thread) tells the
// window's thread to take them.
class DeviceWorker {
  public:
    DeviceWorker(std::unique_ptr<DriveSource> source, ConfigurationBlockView block,
                 std::function<void()> wake);
    // Ends the work on hand as soon as the command in flight has come back, and waits for it.
    ~DeviceWorker();
    DeviceWorker(const DeviceWorker&) = delete;
    DeviceWorker& operator=(const DeviceWorker&) = delete;

    // From any thread: ends the work on hand after the command in flight; later jobs find no
    // drives.
    void RequestStop();

    // Jobs.
    void Start();
    void SelectLine(int line);
    void Query();
    void ApplyUserFileChoice(std::optional<std::string> picked);

    std::vector<WorkerEvent> TakeEvents();

  private:
    void Post(std::function<void()> job);
    void Run();
    void Emit(WorkerEvent event);
    void DoStart();
    void DoQuery();

    std::unique_ptr<DriveSource> source_;
    std::unique_ptr<StoppableDrives> drives_;
    ConfigurationBlockView block_;
    std::function<void()> wake_;
    std::unique_ptr<MediaCheckApp> app_;  // only the worker's thread touches it

    std::mutex jobsMutex_;
    std::condition_variable jobsReady_;
    std::deque<std::function<void()>> jobs_;
    bool quitting_ = false;

    std::mutex eventsMutex_;
    std::deque<WorkerEvent> events_;

    std::thread thread_;  // last: starts when everything above exists
};

}  // namespace korvalend
