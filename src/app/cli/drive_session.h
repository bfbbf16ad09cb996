#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/cli_options.h"
#include "app/cli/terminal_status.h"
#include "app/cli/trace_platform.h"
#include "app/core/drive_filter.h"
#include "app/core/drive_source.h"
#include "app/core/wait_status.h"
#include "device/clock.h"
#include "device/sim/recording_platform.h"

namespace korvalend::cli {

// The drives a command talks to: the machine's own, or simulated ones replaying captures, seen
// through the filter of a drive named by its device, with the recorder, the tracer and the
// watcher of not-ready waits stacked on top as the options ask.
struct DriveSession {
    std::unique_ptr<DriveSource> source;
    Clock* clock = nullptr;
    DevicePlatform* base = nullptr;
    std::unique_ptr<SingleDrivePlatform> filter;
    std::unique_ptr<RecordingPlatform> recorder;
    std::unique_ptr<TracePlatform> tracer;
    std::unique_ptr<WaitWatchingPlatform> watcher;
    DevicePlatform* top = nullptr;
    bool simulated = false;
};

struct SessionResult {
    std::unique_ptr<DriveSession> session;
    std::string error;               // a capture that cannot be read: file, line and what is wrong
    std::vector<std::string> notes;  // replayed drives that were given another device path
};

// Opens the drives a session stands on. Empty: what the options name (the machine's drives, a
// demo or replayed captures); tests and the fuzzer bring a machine of their own.
using DriveSourceOpener = std::function<DriveSourceResult(const Options&)>;

// `onlyDrive`: the device path or short name of the one drive to look at; `status`: where the
// waits for a drive that is not ready are shown (none: not shown).
SessionResult OpenDriveSession(const Options& options, bool record,
                               const std::optional<std::string>& onlyDrive, TerminalStatus* status,
                               const DriveSourceOpener& openSource = {});

}  // namespace korvalend::cli
