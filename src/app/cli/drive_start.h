#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/cli_options.h"
#include "app/cli/drive_session.h"
#include "app/cli/terminal_status.h"
#include "app/core/media_check_app.h"
#include "app/core/system_failure.h"

namespace korvalend::cli {

// What list, report and capture start from: the drives opened and discovered.
struct Started {
    std::unique_ptr<TerminalStatus> status;
    std::unique_ptr<DriveSession> session;
    std::unique_ptr<MediaCheckApp> app;
    StartupStatus startup = StartupStatus::NoDevice;
};

// Opens the drives and runs discovery: of every drive, or only of the one --drive names by its
// device. Returns an exit code when that already failed.
std::optional<int> StartApp(const Options& options, bool record,
                            const DriveSourceOpener& openSource, Started& started);

// Discovery, then the drive the options name made current.
std::optional<int> StartOnRequestedDrive(const Options& options, bool record,
                                         const DriveSourceOpener& openSource, Started& started);

// Names each drive the system refused or failed to carry commands to (on Windows: pass-through
// without an administrator), in its words, on standard error: the drive's answers are then
// missing, not the drive's fault.
void NoteSystemFailures(const std::vector<SystemFailure>& failures);

}  // namespace korvalend::cli
