#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/atapi_device.h"

namespace korvalend {

// The system refused or failed to carry commands to a drive (a drive that went away, an I/O
// error, a refused pass-through, a host adapter error), as opposed to the drive answering with
// sense data, which the algorithms turn into fallback values. The lines made meanwhile are
// printed as they are; this says that they do not describe the drive.
struct SystemFailure {
    std::string device;  // the drive's device path (E: for a drive letter), or its manager name
    std::string name;    // its INQUIRY vendor and product as discovery read them; may be empty
    std::string words;   // what the system said, the last time
    std::uint32_t count = 0;  // commands (and opens) that failed
    // The last failure was an open of the drive after discovery had found it: NotFound when its
    // device went away, else why the system kept it from the program.
    OpenError openError = OpenError::None;
    bool Gone() const { return openError == OpenError::NotFound; }
};

// One line for the user that names the drive and gives the system's words.
std::string SystemFailureMessage(const SystemFailure& failure);
// The line a desktop program adds below a report during which the drive stopped answering: the
// report's lines stay as they were made, and this one says that they do not describe the drive.
std::string StoppedAnsweringLine(const SystemFailure& failure);

// The disc was changed or taken out (or the tray opened) while a report was made, as the drive
// said, or as two classifications of one report disagree (the system may have met the drive's
// word of the change first): the report's lines may mix two discs, or the fallbacks of commands
// the change failed.
struct DiscChange {
    std::string device;  // as in SystemFailure
    std::string name;
    std::string why;  // "the drive said 062800 ...", "the disc was DVD-ROM, then CD-ROM"
};

// The drive's word on a change.
DiscChange DiscChangeOf(const DriveRecord& record, const SenseTriple& sense);
// Two classifications of one report: what it was, then what it was again ("disc", "drive").
DiscChange DiscChangeOf(const DriveRecord& record, const char* what, std::string_view first,
                        std::string_view second);
std::string DiscChangeMessage(const DiscChange& change);

// The failure counts of every drive at one moment, to tell what failed after it.
class SystemFailureWatch {
  public:
    // From the device object's creation on: everything it has seen.
    SystemFailureWatch() = default;
    explicit SystemFailureWatch(const AtapiDevice& device);

    // The drives the system failed since the watch began, in list order.
    std::vector<SystemFailure> Since(const AtapiDevice& device) const;
    // The same for one drive of the list.
    std::optional<SystemFailure> SinceFor(const AtapiDevice& device, unsigned index) const;

  private:
    std::array<std::uint32_t, kMaxDrives> counts_{};
};

// The report's drive when it could not be opened when it was made current (after discovery had
// found it): the report then reaches nothing. None when the drive is open.
std::optional<SystemFailure> UnopenedDriveFailure(const AtapiDevice& device, unsigned index);

}  // namespace korvalend
