// korvalend-cli capture: a report on one drive, with every answer of the drive recorded.
#include <cstdio>
#include <fstream>
#include <string>

#include "app/cli/cli_output.h"
#include "app/cli/commands.h"
#include "app/cli/drive_start.h"
#include "app/cli/report_command.h"
#include "device/aspi_manager.h"
#include "device/sim/capture.h"

namespace korvalend::cli {

int RunCapture(const Options& options, const DriveSourceOpener& openSource) {
    Started started;
    int code = kExitOk;
    if (auto failed = StartOnRequestedDrive(options, true, openSource, started)) {
        // A drive gone since discovery is captured all the same: the capture replays to the
        // same end.
        if (*failed != kExitSystemFailure) return *failed;
        code = *failed;
    } else {
        // With the capture on standard output, the report goes to standard error.
        Options reportOptions = options;
        reportOptions.json = false;
        code = ReportOn(started, reportOptions, options.output ? stdout : stderr);
    }

    const DriveRecord* record = started.app->SelectedRecord();
    // A drive found through the ASPI manager has no device path; its commands are recorded
    // under its manager name.
    const std::string root =
        !record ? std::string()
        : record->rootPath[0]
            ? std::string(record->rootPath.data())
            : AspiDriveName({record->adapter, record->pathId, record->target, record->lun});
    const DriveCapture* capture = record ? started.session->recorder->CaptureOf(root) : nullptr;
    if (!capture) {
        Error("nothing was recorded");
        return kExitFailure;
    }
    const std::string text = FormatCapture(*capture);
    if (!options.output) {
        std::fputs(text.c_str(), stdout);
        return code;
    }
    std::ofstream out(*options.output, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        Error("cannot write the capture to " + *options.output);
        return kExitFailure;
    }
    std::fprintf(stderr, "korvalend-cli: capture of %s written to %s\n", root.c_str(),
                 options.output->c_str());
    return code;
}

}  // namespace korvalend::cli
