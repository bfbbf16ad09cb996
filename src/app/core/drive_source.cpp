/*
 * Chooses the drives a front end uses. With neither a demo nor replay files it uses the system
 * platform on the system clock. Otherwise it uses a simulated platform on a VirtualClock, holding
 * the demo's captures and then one drive per capture file. DriveSourceOptionError vets the option
 * combination on its own.
 */
#include "app/core/drive_source.h"

#include <map>

#include "app/core/demo_captures.h"
#include "device/sim/capture.h"
#include "device/sim/simulated_aspi_manager.h"
#include "device/sim/simulated_platform.h"
#include "device/system_platform.h"
#include "sysinfo/os_info.h"

namespace korvalend {

std::optional<std::string> DriveSourceOptionError(const std::optional<std::string>& demo,
                                                  const std::vector<std::string>& replayFiles) {
    if (demo && !DemoCaptures(*demo)) {
        std::string names;
        // Names are joined with ", " between them and nothing before the first, as in "a, b, c".
        for (std::string_view n : DemoNames()) {
            names += (names.empty() ? "" : ", ") + std::string(n);
        }
        return "unknown demo '" + *demo + "' (there are: " + names + ")";
    }
    if (demo && !replayFiles.empty()) return "--demo and --replay cannot be used together";
    return std::nullopt;
}

DriveSourceResult OpenDriveSource(const std::optional<std::string>& demo,
                                  const std::vector<std::string>& replayFiles,
                                  AspiMessageFunction showMessage) {
    auto source = std::make_unique<DriveSource>();
    if (!demo && replayFiles.empty()) {
        source->clock = &SystemClock();
        source->platform = CreateSystemPlatform(std::move(showMessage));
        return {std::move(source), {}, {}};
    }
    source->virtualClock = std::make_unique<VirtualClock>();
    source->clock = source->virtualClock.get();
    auto platform = std::make_unique<SimulatedPlatform>(*source->virtualClock);
    if (demo) {
        std::optional<std::vector<DriveCapture>> captures = DemoCaptures(*demo);
        // An unknown demo name fails here as well, returning no source.
        if (!captures) return {nullptr, "unknown demo '" + *demo + "'", {}};
        for (DriveCapture& capture : *captures) platform->AddDrive(std::move(capture));
    }
    std::vector<std::string> notes;
    std::map<std::string, std::string> fileOfRoot;
    for (const std::string& file : replayFiles) {
        CaptureParseResult parsed = LoadCaptureFile(file);
        if (!parsed.capture) return {nullptr, parsed.error, {}};
        const std::string recorded = parsed.capture->root;
        // The root AddDrive hands back is the one the drive is replayed at, which may differ from
        // the root its capture recorded.
        const std::string& root = platform->AddDrive(std::move(*parsed.capture)).Capture().root;
        // Example: if a.cap and b.cap both record /dev/sr0 and b.cap is given another root, the
        // note says /dev/sr0 is taken by a.cap.
        if (!recorded.empty() && recorded != root) {
            notes.push_back(file + ": " + recorded + " is taken by " + fileOfRoot[recorded] +
                            "; this drive is replayed as " + root);
        }
        fileOfRoot[root] = file;
    }
    // Off the NT family the simulated drives are reached through a simulated ASPI manager; the
    // source owns it alongside the platform that refers to it.
    if (!OSInfo().IsNT()) {
        source->simulatedAspi = std::make_unique<SimulatedAspiManager>(*platform);
        platform->SetAspi(source->simulatedAspi.get());
    }
    source->platform = std::move(platform);
    source->simulated = true;
    return {std::move(source), {}, std::move(notes)};
}

}  // namespace korvalend
