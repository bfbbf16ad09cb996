/*
 * Builds the user-facing explanation of why no drive could be used, as a list of sentences that
 * ends with the hint about simulated drives. Outside the NT family it only asks whether the ASPI
 * manager probes. On NT it picks the drives to look at (those matching `wanted`, or all enumerated
 * ones) and tries to open each. It then sorts the outcomes into open failures, a permission hint,
 * and drives that opened yet could not be used.
 */
#include "app/core/no_drive_help.h"

#include "app/core/drive_filter.h"
#include "device/aspi_manager.h"

namespace korvalend {
namespace {

#if defined(__linux__)
constexpr const char* kNoDriveAtAll =
    "The system shows no CD or DVD drive (there is no /dev/srN device).";
constexpr const char* kJoinGroup =
    "Add your user to that group (for example: sudo usermod -aG cdrom \"$USER\") and log in "
    "again.";
#else
constexpr const char* kNoDriveAtAll = "The system shows no CD or DVD drive.";
constexpr const char* kJoinGroup = "Ask for access to the drive, or run as an administrator.";
#endif
constexpr const char* kNoAspiManager =
    "Windows 95, 98 and Me reach CD and DVD drives only through an ASPI manager "
    "(WNASPI32.DLL), and no working one is installed.";
constexpr const char* kAspiFoundNone = "The ASPI manager (WNASPI32.DLL) shows no CD or DVD drive.";
constexpr const char* kWithoutHardware =
    "Without a drive, --demo shows a built-in simulated drive and --replay FILE replays a "
    "capture.";

}  // namespace

std::vector<std::string> ExplainNoDrive(DevicePlatform& platform,
                                        const std::optional<std::string>& wanted, bool resolvePaths,
                                        const OSInfo& system) {
    std::vector<std::string> lines;
    if (!system.IsNT()) {
        // No device paths here: the manager's scan was the only way to a drive.
        AspiManager* aspi = platform.Aspi();
        // A manager that probes successfully means its scan simply found nothing, so the line says
        // that. A missing or failing manager gets the line about installing one instead.
        lines.emplace_back(aspi && aspi->Probe() ? kAspiFoundNone : kNoAspiManager);
        lines.emplace_back(kWithoutHardware);
        return lines;
    }
    const std::vector<std::string> roots = platform.EnumerateOpticalDrives();
    std::vector<std::string> looked;
    if (wanted) {
        for (const std::string& root : roots) {
            if (DriveNameMatches(root, *wanted, resolvePaths)) looked.push_back(root);
        }
        // A wanted name that matches no enumerated drive leaves `looked` empty, so only this line
        // and the closing hint are produced.
        if (looked.empty()) {
            std::string known;
            // Joins the enumerated roots with ", ". For example, roots /dev/sr0 and /dev/sr1 give
            // "the system has /dev/sr0, /dev/sr1".
            for (const std::string& root : roots) known += (known.empty() ? "" : ", ") + root;
            lines.push_back(
                "There is no optical drive at " + *wanted + " (" +
                (known.empty() ? std::string("the system shows none") : "the system has " + known) +
                ").");
        }
    } else {
        looked = roots;
        if (roots.empty()) lines.emplace_back(kNoDriveAtAll);
    }
    bool denied = false;
    std::string answered;  // drives that opened, but were not found usable
    for (const std::string& root : looked) {
        const OpenResult opened = platform.Open(root);
        // A drive that opens is only named in `answered`; its connection is not kept past this
        // iteration.
        if (opened.connection) {
            answered += (answered.empty() ? "" : ", ") + root;
            continue;
        }
        lines.push_back(opened.message.empty() ? "Cannot open " + root + "." : opened.message);
        // A single permission failure among several drives is enough to add the group hint, and it
        // is added once.
        denied = denied || opened.error == OpenError::PermissionDenied;
    }
    if (denied) lines.emplace_back(kJoinGroup);
    if (!answered.empty()) {
        lines.push_back("The system shows " + answered + ", but no SCSI address could be read.");
    }
    // Both return paths end the list with the simulated-drive hint.
    lines.emplace_back(kWithoutHardware);
    return lines;
}

}  // namespace korvalend
