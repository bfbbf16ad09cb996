#include "app/cli/drive_start.h"

#include "app/cli/cli_output.h"
#include "app/cli/commands.h"
#include "app/cli/drive_json.h"
#include "app/core/drive_filter.h"
#include "app/core/no_drive_help.h"
#include "builder/configuration_block.h"

namespace korvalend::cli {
namespace {

// Says that no drive can be used, why, and what to try; on standard error, and as a JSON
// document when asked for one.
int NoDrive(const Options& options, const std::string& reason,
            const std::vector<std::string>& details) {
    Error(reason);
    for (const std::string& line : details) Error(line);
    if (options.json) WriteNoDriveJson(reason, details);
    return kExitFailure;
}

bool IsNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos &&
           text.size() < 6;
}

// The device --drive names, when it names one rather than a line of the list.
std::optional<std::string> DriveByDevice(const Options& options) {
    if (options.drive && !IsNumber(*options.drive)) return options.drive;
    return std::nullopt;
}

// Makes the drive the options name current. Returns an exit code on failure.
std::optional<int> SelectRequestedDrive(const Options& options, Started& started) {
    MediaCheckApp& app = *started.app;
    int line = 0;
    if (options.drive && IsNumber(*options.drive)) {
        line = std::stoi(*options.drive);
        if (line >= static_cast<int>(app.Drives().lines.size())) {
            Error("there is no drive " + *options.drive + " in the list (see korvalend-cli list" +
                  std::string(options.allDrives ? " --all" : "") + ")");
            return kExitUsage;
        }
    } else if (options.drive) {
        // Discovery met only the drives the name matches (all of them where a manager library
        // carries the drives): the first one that matches is the one.
        line = -1;
        for (std::size_t i = 0; i < app.Drives().lines.size() && line < 0; ++i) {
            const DriveRecord* r =
                app.Device()->GetDriveRecord(static_cast<unsigned>(app.Drives().driveMap[i]));
            if (r &&
                DriveNameMatches(r->rootPath.data(), *options.drive, !started.session->simulated)) {
                line = static_cast<int>(i);
            }
        }
        if (line < 0) {
            Error("there is no drive " + *options.drive +
                  " in the list (see korvalend-cli list --all)");
            return kExitFailure;
        }
    } else if (started.startup == StartupStatus::NoListedDrive) {
        return NoDrive(options, kNoWriterMessage,
                       {"Use --all to see every optical drive, and --drive to choose one."});
    }
    if (!app.SelectLine(line)) {
        const OpenFailure& failure = app.Device()->LastOpenFailure();
        const auto index =
            static_cast<unsigned>(app.Drives().driveMap[static_cast<std::size_t>(line)]);
        if (failure.error == OpenError::NotFound) {
            // Found by discovery, gone since: no report of a drive that is not there.
            ReportFacts facts;
            facts.systemFailure = UnopenedDriveFailure(*app.Device(), index);
            if (facts.systemFailure) {
                Error(SystemFailureMessage(*facts.systemFailure));
                if (options.json) WriteReportJson(app.SelectedRecord(), facts, {}, false);
                return kExitSystemFailure;
            }
        }
        Error(failure.message.empty() ? "cannot open " + failure.root : failure.message);
        return kExitFailure;
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> StartApp(const Options& options, bool record,
                            const DriveSourceOpener& openSource, Started& started) {
    // A status line on a terminal, unless the trace is written there line by line.
    if (!options.trace && TerminalStatus::StandardErrorIsTerminal()) {
        started.status = std::make_unique<TerminalStatus>(stderr);
    }
    const std::optional<std::string> onlyDrive = DriveByDevice(options);
    SessionResult opened =
        OpenDriveSession(options, record, onlyDrive, started.status.get(), openSource);
    if (!opened.session) {
        Error(opened.error);
        return kExitBadFile;
    }
    for (const std::string& note : opened.notes) Error(note);
    started.session = std::move(opened.session);
    started.app = std::make_unique<MediaCheckApp>(*started.session->top, *started.session->clock,
                                                  RunningConfigurationBlock(),
                                                  options.allDrives || onlyDrive.has_value());
    started.startup = started.app->Start();
    if (started.status) started.status->Clear();
    NoteUserFileLoad(started.app->LoadUserMediaFile());
    if (started.startup == StartupStatus::NoDevice) {
        Error(kNoDeviceMessage);
        return kExitFailure;
    }
    if (started.startup == StartupStatus::NoDrive) {
        return NoDrive(
            options, kNoDriveMessage,
            ExplainNoDrive(*started.session->base, onlyDrive, !started.session->simulated));
    }
    return std::nullopt;
}

std::optional<int> StartOnRequestedDrive(const Options& options, bool record,
                                         const DriveSourceOpener& openSource, Started& started) {
    if (auto code = StartApp(options, record, openSource, started)) return code;
    return SelectRequestedDrive(options, started);
}

void NoteSystemFailures(const std::vector<SystemFailure>& failures) {
    for (const SystemFailure& failure : failures) Error(SystemFailureMessage(failure));
}

}  // namespace korvalend::cli
