#pragma once

#include <cstdio>

#include "app/cli/cli_options.h"
#include "app/cli/drive_start.h"

namespace korvalend::cli {

// The report of the current drive: its lines to linesOut as they are made (or the JSON document
// to standard output).
int ReportOn(Started& started, const Options& options, std::FILE* linesOut);

}  // namespace korvalend::cli
