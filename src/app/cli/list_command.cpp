// korvalend-cli list: the writers, numbered for --drive.
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli/cli_output.h"
#include "app/cli/commands.h"
#include "app/cli/drive_json.h"
#include "app/cli/drive_start.h"
#include "app/cli/json_writer.h"

namespace korvalend::cli {

// Discovery runs without recording, and a failed start returns its exit code before anything is
// listed.
int RunList(const Options& options, const DriveSourceOpener& openSource) {
    Started started;
    if (auto code = StartApp(options, false, openSource, started)) return *code;
    const MediaCheckApp& app = *started.app;
    // Drives that went away or stopped answering through the system while they were found.
    const std::vector<SystemFailure> failures = started.app->SystemFailures();
    NoteSystemFailures(failures);
    const bool none = app.Drives().lines.empty();
    const std::string noWriter = std::string(kNoWriterMessage);
    const std::string useAll = "Use --all to see every optical drive.";
    // With JSON and no listed drive, the no-drive document carries the failures; otherwise the
    // JSON numbers each drive by its line index, skips lines whose record lookup returns null,
    // then adds the system errors.
    if (options.json && none) {
        WriteNoDriveJson(noWriter, {useAll}, &failures);
    } else if (options.json) {
        JsonWriter json;
        json.BeginObject();
        json.BeginArray("drives");
        for (std::size_t i = 0; i < app.Drives().lines.size(); ++i) {
            const DriveRecord* r = started.app->Device()->GetDriveRecord(
                static_cast<unsigned>(app.Drives().driveMap[i]));
            if (r) WriteDriveJson(json, {}, *r, i);
        }
        json.EndArray();
        json.BeginArray("systemErrors");
        for (const SystemFailure& failure : failures) WriteSystemFailureJson(json, {}, failure);
        json.EndArray();
        json.EndObject();
        std::fputs(json.Text().c_str(), stdout);
    } else {
        // The number --drive takes, in front of each line of the shared list.
        for (std::size_t i = 0; i < app.Drives().lines.size(); ++i) {
            std::printf("%2zu: ", i);
            PrintLine(stdout, app.Drives().lines[i]);
        }
    }
    // The no-writer hint goes to standard error in every output mode, JSON included.
    if (none) Error(noWriter + " " + useAll);
    // Any system failure met during discovery makes the exit code kExitSystemFailure, even when
    // drives were listed.
    return failures.empty() ? kExitOk : kExitSystemFailure;
}

}  // namespace korvalend::cli
