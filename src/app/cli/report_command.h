#pragma once

#include <cstdio>

#include "app/cli/cli_options.h"
#include "app/cli/drive_start.h"

namespace korvalend::cli {

// The report of the current drive: its lines to linesOut as they are made (or the JSON document
// to standard output). Its exit code: 4 when the system failed to carry commands to the drive, 5
// when the drive said its disc changed meanwhile.
int ReportOn(Started& started, const Options& options, std::FILE* linesOut);

}  // namespace korvalend::cli
