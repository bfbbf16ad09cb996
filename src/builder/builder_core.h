#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "builder/dropped_line.h"
#include "sysinfo/regular_file.h"

namespace korvalend {

// The name of the copy the builder writes, in the current working directory.
inline constexpr std::string_view kBuilderOutputFileName = "Korvalend.Exe";

// The executable image a build starts from, read afresh for each build.
struct PrototypeImage {
    std::vector<std::uint8_t> bytes;
    std::filesystem::perms permissions = std::filesystem::perms::none;
};

// The running program's own executable file, as the platform reports it (empty if unknown).
std::filesystem::path RunningExecutablePath();

// An executable with debugging information and every library linked in stays well below this.
inline constexpr FileKind kPrototypeFile{"prototype", std::uintmax_t{256} << 20};

// Reads the whole executable file and its permission bits. Gives false when it cannot be read,
// is no regular file or is larger than its limit; `error` then says why, naming it.
bool LoadPrototype(const std::filesystem::path& path, PrototypeImage& prototype,
                   std::string* error = nullptr);

// Writes the image as `outputPath`, completely or not at all (an earlier file of that name
// stays intact on failure), with `permissions`. On failure gives false and a reason.
bool WriteOutputFile(const std::filesystem::path& outputPath, std::span<const std::uint8_t> image,
                     std::filesystem::perms permissions, std::string* error = nullptr);

enum class MessageCaption { Error, Information };

// "Error" or "Information".
std::string_view CaptionText(MessageCaption caption);

enum class BuildStatus {
    Created,
    NoFileSelected,
    FileNotFound,
    ParameterFileUnreadable,
    PrototypeUnreadable,
    BlockNotFound,
    ConversionError,
    OutputNotWritable,
};

// What a build tells the user: the message box's text and caption kind.
struct BuildOutcome {
    BuildStatus status = BuildStatus::NoFileSelected;
    std::string message;
    MessageCaption caption = MessageCaption::Error;
    // The system's reason when a file could not be read or the output could not be written,
    // the parameter file's name when there is none, and for a conversion error the parameter
    // file and line ("params.txt:12").
    std::string detail;
    // Media lines left out of the tables (the build went on past them).
    std::vector<DroppedLine> dropped;

    bool Succeeded() const { return status == BuildStatus::Created; }
};

// One build, as the builder dialog and the command line run it: reads the parameter file
// (path trimmed first) and the prototype, applies the parameters to the prototype's
// configuration block (found by the running program's marker text) and writes the result as
// `outputPath`. Nothing is written unless the whole build succeeds.
BuildOutcome BuildFromParameterFile(const std::string& parameterPath,
                                    const std::string& prototypePath,
                                    const std::string& outputPath);

}  // namespace korvalend
