#pragma once

#include <optional>
#include <string>
#include <vector>

#include "device/transport.h"
#include "sysinfo/os_info.h"

namespace korvalend {

// Why no drive could be used and what to try, one sentence a line: no optical drive at all,
// drives that cannot be opened (with the system's reason and the group that gives access), and
// the simulated drives that work without hardware. With `wanted`, about the drive it names
// (see DriveNameMatches). On a system outside the NT family, where drives are reached only
// through the manager library, about the manager instead of device paths.
std::vector<std::string> ExplainNoDrive(DevicePlatform& platform,
                                        const std::optional<std::string>& wanted = std::nullopt,
                                        bool resolvePaths = false, const OSInfo& system = OSInfo());

}  // namespace korvalend
