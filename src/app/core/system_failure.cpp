/*
 * Turns failure and disc-change records into user-facing sentences that name the drive by its
 * device and its INQUIRY name, both taken through Named. SystemFailureWatch snapshots each drive's
 * failure count at one moment, so Since and SinceFor report only what failed afterwards, with the
 * difference as the count. UnopenedDriveFailure covers a report's drive that could not be opened
 * when it was made current.
 */
#include "app/core/system_failure.h"

#include "app/core/drive_list.h"
#include "device/aspi_manager.h"
#include "device/sense_table.h"

namespace korvalend {
namespace {

// Strips only spaces at both ends; an empty or all-space text gives an empty string.
std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The drive as the user knows it: its device and its INQUIRY name.
SystemFailure Named(const DriveRecord& record) {
    SystemFailure failure;
    // The device is chosen in this order: the drive-letter short name, then a non-empty root path,
    // else the ASPI address name.
    if (HasDriveLetterRoot(record)) {
        failure.device = DeviceShortName(record);
    } else if (record.rootPath[0] != '\0') {
        failure.device = record.rootPath.data();
    } else {
        failure.device =
            AspiDriveName(DriveAddress{record.adapter, record.pathId, record.target, record.lun});
    }
    const std::string vendor = Trimmed(record.vendor.data());
    const std::string product = Trimmed(record.product.data());
    // When either part is empty the two are joined without a space, so a lone vendor or product
    // stands alone, and two empty parts give "".
    failure.name = vendor.empty() || product.empty() ? vendor + product : vendor + " " + product;
    return failure;
}

// "DEVICE (NAME)", or the device alone when the drive gave no name.
std::string DeviceAndName(const std::string& device, const std::string& name) {
    return name.empty() ? device : device + " (" + name + ")";
}

}  // namespace

std::string SystemFailureMessage(const SystemFailure& failure) {
    const std::string drive = DeviceAndName(failure.device, failure.name);
    // Gone (NotFound) is tested before the other open errors, so a device that vanished is said to
    // have gone away rather than to be refused.
    if (failure.Gone()) return "The drive " + drive + " has gone away: " + failure.words;
    if (failure.openError != OpenError::None) {
        return "The drive " + drive + " cannot be opened any more: " + failure.words;
    }
    // For example, a count of 3 gives "The system failed to carry 3 commands to the drive E:
    // (NAME): words"; a count of 1 uses the singular "command".
    return "The system failed to carry " + std::to_string(failure.count) +
           (failure.count == 1 ? " command" : " commands") + " to the drive " + drive + ": " +
           failure.words;
}

std::string StoppedAnsweringLine(const SystemFailure& failure) {
    return "The drive " + DeviceAndName(failure.device, failure.name) +
           " stopped answering: " + failure.words;
}

DiscChange DiscChangeOf(const DriveRecord& record, const SenseTriple& sense) {
    const SystemFailure named = Named(record);
    std::string text = SenseTextOf(sense.senseKey, sense.asc, sense.ascq);
    // Drops one trailing space from the sense table's text before it is quoted.
    if (!text.empty() && text.back() == ' ') text.pop_back();
    return DiscChange{named.device, named.name, "the drive said " + text};
}

DiscChange DiscChangeOf(const DriveRecord& record, const char* what, std::string_view first,
                        std::string_view second) {
    const SystemFailure named = Named(record);
    return DiscChange{
        named.device, named.name,
        std::string("the ") + what + " was " + Trimmed(first) + ", then " + Trimmed(second)};
}

std::string DiscChangeMessage(const DiscChange& change) {
    return "The disc in the drive " + DeviceAndName(change.device, change.name) +
           " was changed or taken out while the report was made (" + change.why +
           "): the lines may mix two discs; make the report again";
}

SystemFailureWatch::SystemFailureWatch(const AtapiDevice& device) {
    // Snapshots every drive's count at construction. The default constructor leaves zeros, so
    // every failure since the device object was created counts.
    for (unsigned i = 0; i < kMaxDrives; ++i) counts_[i] = device.SystemFailuresOf(i).count;
}

std::vector<SystemFailure> SystemFailureWatch::Since(const AtapiDevice& device) const {
    std::vector<SystemFailure> failures;
    for (unsigned i = 0; i < kMaxDrives; ++i) {
        if (auto failure = SinceFor(device, i)) failures.push_back(std::move(*failure));
    }
    return failures;
}

std::optional<SystemFailure> SystemFailureWatch::SinceFor(const AtapiDevice& device,
                                                          unsigned index) const {
    const DriveRecord* record = device.GetDriveRecord(index);
    // A drive with no record, or an index beyond the counts array, gives nothing.
    if (!record || index >= kMaxDrives) return std::nullopt;
    const SystemFailures& seen = device.SystemFailuresOf(index);
    // A count at or below the snapshot means no new failure. For example, 5 at the watch's start
    // and 7 now yield a failure with a count of 2.
    if (seen.count <= counts_[index]) return std::nullopt;
    SystemFailure failure = Named(*record);
    failure.words = seen.words;
    failure.count = seen.count - counts_[index];
    failure.openError = seen.openError;
    return failure;
}

std::optional<SystemFailure> UnopenedDriveFailure(const AtapiDevice& device, unsigned index) {
    const DriveRecord* record = device.GetDriveRecord(index);
    // Any open drive makes this answer nothing.
    if (!record || device.HasOpenDrive()) return std::nullopt;
    const SystemFailures& seen = device.SystemFailuresOf(index);
    if (seen.openError == OpenError::None) return std::nullopt;
    SystemFailure failure = Named(*record);
    failure.words = seen.words;
    // The failed open is reported as one failure, whatever count the device has stored.
    failure.count = 1;
    failure.openError = seen.openError;
    return failure;
}

}  // namespace korvalend
