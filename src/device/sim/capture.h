#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/sense_data.h"
#include "device/transport.h"
#include "sysinfo/regular_file.h"

namespace korvalend {

// One recorded answer of a drive to one command.
struct RecordedExchange {
    CommandBlock command{};
    std::uint8_t direction = kDirectionNone;
    std::uint32_t length = 0;
    std::vector<std::uint8_t> data;            // the answer's bytes (data in)
    std::optional<SenseTriple> sense;          // the drive ended the command with these
    std::vector<std::uint8_t> rawSense;        // sense bytes exactly as the drive sent them
    std::optional<std::uint32_t> transferred;  // what the transport reports moved
    double seconds = 0.0;                      // time the drive took, at most kMaxCommandSeconds
    bool failure = false;                      // the transport failed without sense data
    bool timeout = false;                      // the transport gave up at its time limit
    std::string
        systemError;  // the system did not carry the command and said this (implies failure)
    int line = 0;     // where it stands in its file
};

// A recorded drive: how the system sees it and how it answered.
struct DriveCapture {
    std::string root;  // device path; empty for "next /dev/srN"
    AddressStatus addressStatus = AddressStatus::Known;
    DriveAddress address{0, 0, 0, 0};
    std::uint32_t busType = kBusOther;
    // What the first open of the drive gives (the address query of discovery opens it first).
    OpenError openError = OpenError::None;
    // What the opens after the first give, in order, the last one repeating; empty: the same as
    // the first. A drive that goes away during discovery opens once and then no more.
    std::vector<OpenError> laterOpens;
    std::vector<RecordedExchange> exchanges;
};

struct CaptureParseResult {
    std::optional<DriveCapture> capture;
    std::string error;  // "<name>:<line>: <what is wrong>" when capture is empty
};

// The longest time a capture records for one command: far beyond any time-out, and small enough
// for the clock to count it exactly. A longer time is written as this one.
inline constexpr double kMaxCommandSeconds = 1e6;

// A recorded drive takes a few kilobytes; the limit leaves room for many drives answering at
// length.
inline constexpr FileKind kCaptureFile{"capture file", std::uintmax_t{16} << 20};

CaptureParseResult ParseCapture(std::string_view text, std::string_view sourceName);
// Reads and parses a capture file; a file that is no regular file or is larger than its limit
// is refused before it is read.
CaptureParseResult LoadCaptureFile(const std::string& path);

// The text form of a capture, readable again by ParseCapture.
std::string FormatCapture(const DriveCapture& capture);
std::string FormatExchange(const RecordedExchange& exchange);

// The system's words as a capture line holds them: on one line, without the comment sign, runs of
// blanks made one; what a replay then reports.
std::string CaptureLineText(std::string_view text);

}  // namespace korvalend
