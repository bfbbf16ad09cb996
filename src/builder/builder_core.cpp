/*
 * Builds a configured copy of the program. The checks run in a fixed order: a parameter path is
 * given, the file exists, it can be read, and the prototype executable can be read. The parameter
 * lines are then written into the prototype's configuration block, found by the running program's
 * marker text, and the image is written out last. Each failure returns a BuildOutcome with a
 * status, a message, a caption kind and, where known, a detail. Lines dropped by ApplyParameters
 * are carried into the outcome even when the output write fails.
 */
#include "builder/builder_core.h"

#include <system_error>

#include "builder/configuration_block.h"
#include "builder/parameter_file.h"
#include "sysinfo/ansi_text.h"
#include "sysinfo/atomic_file.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace korvalend {

namespace {

constexpr std::string_view kNoFileSelected = "No file selected !";
constexpr std::string_view kFileNotExists = "File not exists !";
constexpr std::string_view kParameterFileUnreadable = "Cannot read the parameter file !";
constexpr std::string_view kLoadPrototypeFailed = "Load prototype failed !";
constexpr std::string_view kBlockNotFound = "No configuration block found in the prototype !";
constexpr std::string_view kOutputNotWritable = "Cannot write the output file !";
constexpr std::string_view kFileCreated = "File created successfully !";

// The copy gets the prototype's access bits, without set-user-ID, set-group-ID or sticky bits.
constexpr std::filesystem::perms kCopiedPermissions = std::filesystem::perms::all;

// The caption defaults to Error; only the success outcome passes Information.
BuildOutcome Outcome(BuildStatus status, std::string_view message,
                     MessageCaption caption = MessageCaption::Error) {
    BuildOutcome outcome;
    outcome.status = status;
    outcome.message = std::string(message);
    outcome.caption = caption;
    return outcome;
}

}  // namespace

std::filesystem::path RunningExecutablePath() {
    std::error_code error;
#if defined(__linux__)
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) return path;
#elif defined(_WIN32)
    // The module's file name in the ANSI code page; the buffer grows until the name fits.
    (void)error;
    // Sizes tried are 260, 520, … 16640; the next, 33280, stops the loop. A length equal to the
    // size means truncation: a 300-character name returns 260 at size 260, then 300 at size 520,
    // and is kept.
    for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
        std::string name(size, '\0');
        const DWORD length = GetModuleFileNameA(nullptr, name.data(), size);
        if (length == 0) return {};
        if (length < size) {
            name.resize(length);
            return std::filesystem::path(name);
        }
    }
#endif
    // Reached on failure, and on other platforms, giving an empty path.
    return {};
}

bool LoadPrototype(const std::filesystem::path& path, PrototypeImage& prototype,
                   std::string* error) {
    // Reset first, so a failed load leaves an empty prototype.
    prototype = {};
    std::vector<std::uint8_t> bytes;
    const FileReadResult read = ReadRegularFile(path, kPrototypeFile, bytes);
    if (!read.Ok()) {
        if (error) *error = read.message;
        return false;
    }
    std::error_code statusError;
    const auto status = std::filesystem::status(path, statusError);
    if (statusError) {
        if (error) *error = path.string() + ": " + statusError.message();
        return false;
    }
    prototype.bytes = std::move(bytes);
    // The mask drops the set-user-ID, set-group-ID and sticky bits.
    prototype.permissions = status.permissions() & kCopiedPermissions;
    return true;
}

bool WriteOutputFile(const std::filesystem::path& outputPath, std::span<const std::uint8_t> image,
                     std::filesystem::perms permissions, std::string* error) {
    // Masked again, so callers passing raw permission bits still get no special bits.
    return WriteFileAtomically(outputPath, image, permissions & kCopiedPermissions, error);
}

std::string_view CaptionText(MessageCaption caption) {
    return caption == MessageCaption::Information ? "Information" : "Error";
}

BuildOutcome BuildFromParameterFile(const std::string& parameterPath,
                                    const std::string& prototypePath,
                                    const std::string& outputPath) {
    const std::string path(TrimText(parameterPath));
    if (path.empty()) return Outcome(BuildStatus::NoFileSelected, kNoFileSelected);
    std::error_code error;
    // The error_code overloads give false on a filesystem error, so a path that cannot be checked
    // is reported as missing. The detail is the trimmed path.
    if (!std::filesystem::exists(path, error) || std::filesystem::is_directory(path, error)) {
        BuildOutcome outcome = Outcome(BuildStatus::FileNotFound, kFileNotExists);
        outcome.detail = path;
        return outcome;
    }

    std::vector<std::string> lines;
    std::string reason;
    if (!LoadParameterFile(path, lines, &reason)) {
        BuildOutcome outcome =
            Outcome(BuildStatus::ParameterFileUnreadable, kParameterFileUnreadable);
        outcome.detail = reason;
        return outcome;
    }
    PrototypeImage prototype;
    if (!LoadPrototype(prototypePath, prototype, &reason)) {
        BuildOutcome outcome = Outcome(BuildStatus::PrototypeUnreadable, kLoadPrototypeFailed);
        outcome.detail = reason;
        return outcome;
    }

    // The marker is taken from the running program's own block, so the prototype must carry the
    // same marker text.
    const std::string marker(RunningConfigurationBlock().MarkerText());
    const ApplyOutcome applied = ApplyParameters(lines, prototype.bytes, marker);
    switch (applied.status) {
        case ApplyOutcome::Status::Applied:
            break;
        case ApplyOutcome::Status::BlockNotFound:
            return Outcome(BuildStatus::BlockNotFound, kBlockNotFound);
        case ApplyOutcome::Status::ConversionError: {
            BuildOutcome outcome = Outcome(BuildStatus::ConversionError, applied.errorMessage);
            outcome.detail = parameterPath + ":" + std::to_string(applied.errorLine);
            outcome.dropped = applied.dropped;
            return outcome;
        }
    }

    // Writing is the last step, so no output exists unless every earlier step succeeded.
    if (!WriteOutputFile(outputPath, prototype.bytes, prototype.permissions, &reason)) {
        BuildOutcome outcome = Outcome(BuildStatus::OutputNotWritable, kOutputNotWritable);
        outcome.detail = reason;
        outcome.dropped = applied.dropped;
        return outcome;
    }
    BuildOutcome created = Outcome(BuildStatus::Created, kFileCreated, MessageCaption::Information);
    created.dropped = applied.dropped;
    return created;
}

}  // namespace korvalend
