#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "builder/dropped_line.h"
#include "sysinfo/regular_file.h"

namespace korvalend {

// A parameter file fills one configuration block of some 60 KB: a few hundred lines.
inline constexpr FileKind kParameterFile{"parameter file", std::uintmax_t{4} << 20};

// Reads the builder's parameter file into `lines`, one entry per line (line ends kept, long
// lines in pieces of at most 2047 characters). Gives false, and no lines, when the file cannot
// be read, is no regular file or is larger than its limit; `error` then says why, naming it.
bool LoadParameterFile(const std::string& path, std::vector<std::string>& lines,
                       std::string* error = nullptr);

struct ApplyOutcome {
    enum class Status {
        Applied,          // the block in the image holds the parameters, mode character "0"
        BlockNotFound,    // no marker, or no whole block after it; the image is untouched
        ConversionError,  // a [DVD] line with a bad hexadecimal pair; the image is untouched
    };
    Status status = Status::BlockNotFound;
    std::string errorMessage;     // the conversion error's text
    std::size_t errorLine = 0;    // the file line it stands on, counted from 1
    std::size_t blockOffset = 0;  // where the block starts in the image, when Applied
    // Non-empty [CD] and [DVD] lines that were left out: rejected by their parser, or beyond the
    // 500 records of a table.
    std::vector<DroppedLine> dropped;
};

// Finds the configuration block in the executable image by `marker` and writes the parameter
// lines' sections into it: [PROPERTY], [STEP1], [STEP2], [STEP3], [COPYRIGHT], [REMARK], [CD]
// and [DVD]. The image changes only when the whole file was applied.
ApplyOutcome ApplyParameters(const std::vector<std::string>& lines, std::span<std::uint8_t> image,
                             std::string_view marker);

}  // namespace korvalend
