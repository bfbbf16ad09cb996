#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/aspi_manager.h"
#include "device/clock.h"
#include "device/transport.h"

namespace korvalend {

// The drives a front end talks to: the machine's own, or simulated drives that replay captures
// (a built-in demo or capture files) in virtual time.
struct DriveSource {
    std::unique_ptr<VirtualClock> virtualClock;  // only for simulated drives
    Clock* clock = nullptr;
    // Where the system reaches drives only through a manager library (Windows 95, 98 and Me),
    // the simulated drives are offered through a simulated one; the platform refers to it.
    std::unique_ptr<AspiManager> simulatedAspi;
    std::unique_ptr<DevicePlatform> platform;
    bool simulated = false;
};

struct DriveSourceResult {
    std::unique_ptr<DriveSource> source;
    std::string error;  // a capture that cannot be read: file, line and what is wrong
    // What the user should know about drives that were set up all the same: a capture whose
    // device path another capture had already taken, and the path it was given instead.
    std::vector<std::string> notes;
};

// Why a front end's --demo/--replay options cannot be used together or at all; nothing when
// they can.
std::optional<std::string> DriveSourceOptionError(const std::optional<std::string>& demo,
                                                  const std::vector<std::string>& replayFiles);

// With a demo name or capture files, simulated drives (the demo's first, then one per file, in
// order); with neither, the machine's own drives. An unknown demo name is an error. The
// simulated drives are reached as the running system reaches drives: through their device paths
// on a system of the NT family (and on POSIX systems), else through a manager library at the
// addresses their captures give.
// showMessage receives the messages of a manager library that fails to load (see
// CreateSystemPlatform); by default they appear the platform's own way.
DriveSourceResult OpenDriveSource(const std::optional<std::string>& demo,
                                  const std::vector<std::string>& replayFiles,
                                  AspiMessageFunction showMessage = {});

}  // namespace korvalend
