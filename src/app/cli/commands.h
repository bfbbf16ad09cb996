#pragma once

#include "app/cli/cli_options.h"
#include "app/cli/drive_session.h"

namespace korvalend::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // no drive, a drive that cannot be used, a failed build
inline constexpr int kExitUsage = 2;    // the command line was not understood
inline constexpr int kExitBadFile = 3;  // a capture or parameter file that cannot be used
// The system refused or failed to carry commands to a drive, or the drive went away after it was
// found: the lines printed do not describe the drive.
inline constexpr int kExitSystemFailure = 4;
// The drive said the disc was changed or taken out while the report was made: the lines printed
// may mix two discs.
inline constexpr int kExitDiscChanged = 5;

// list, report and capture use the drives openSource opens (by default what the options name).
int RunList(const Options& options, const DriveSourceOpener& openSource = {});
int RunReport(const Options& options, const DriveSourceOpener& openSource = {});
int RunCapture(const Options& options, const DriveSourceOpener& openSource = {});
int RunAbout(const Options& options);
int RunLookup(const Options& options);
int RunBuild(const Options& options, const char* argv0);
int RunUserFile(const Options& options);

}  // namespace korvalend::cli
