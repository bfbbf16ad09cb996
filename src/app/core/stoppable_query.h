#pragma once

#include <functional>
#include <string>

#include "app/core/media_check_app.h"
#include "app/core/stoppable_drives.h"

namespace korvalend {

// Where a desktop program's worker hands the report's lines, as they are made.
struct ReportLineHandlers {
    std::function<void()> cleared;
    std::function<void(const std::string& line)> line;
};

// Runs the report on the selected drive on a worker thread. Once the drives are stopped (the
// window is closing) the report ends at its next line, silently; whatever else goes wrong ends
// it too. The lines handed on so far stay. When the system stopped carrying the drive's commands
// during the report (a drive pulled out), one more line says so after the report's own.
void QueryUntilStopped(MediaCheckApp& app, const StoppableDrives& drives,
                       const ReportLineHandlers& handlers);

}  // namespace korvalend
