// korvalend-cli build: a new executable from a parameter file.
#include <cstdio>
#include <string>

#include "app/cli/cli_output.h"
#include "app/cli/commands.h"
#include "app/core/text_encoding.h"
#include "builder/builder_core.h"

namespace korvalend::cli {

// Exactly one parameter file is required. The prototype is --prototype when given, otherwise the
// running executable's path, or argv0 when that path is empty. The output defaults to
// Korvalend.Exe.
int RunBuild(const Options& options, const char* argv0) {
    if (options.arguments.size() != 1) {
        Error("build takes one parameter file");
        return kExitUsage;
    }
    std::string prototype;
    if (options.prototype) {
        prototype = *options.prototype;
    } else {
        const auto self = RunningExecutablePath();
        prototype = self.empty() ? std::string(argv0) : self.string();
    }
    const std::string output = options.output.value_or("Korvalend.Exe");
    const BuildOutcome outcome = BuildFromParameterFile(options.arguments[0], prototype, output);
    // Dropped media lines are noted before the result, whether the build succeeded or failed.
    NoteDroppedLines(options.arguments[0], outcome.dropped);
    const std::string caption(CaptionText(outcome.caption));
    if (outcome.status == BuildStatus::Created) {
        std::printf("%s: %s\n", caption.c_str(), DisplayText(outcome.message).c_str());
        return kExitOk;
    }
    // For a conversion error the detail goes in front. For any other failure a non-empty detail is
    // appended in parentheses.
    std::string message = outcome.message;
    if (outcome.status == BuildStatus::ConversionError) {
        message = outcome.detail + ": " + message;  // file and line first, like a compiler
    } else if (!outcome.detail.empty()) {
        message += " (" + outcome.detail + ")";
    }
    std::fprintf(stderr, "korvalend-cli: %s: %s\n", caption.c_str(), DisplayText(message).c_str());
    // Problems with the parameter file give kExitBadFile (3 in the usage text); every other status
    // gives kExitFailure.
    switch (outcome.status) {
        case BuildStatus::NoFileSelected:
        case BuildStatus::FileNotFound:
        case BuildStatus::ParameterFileUnreadable:
        case BuildStatus::ConversionError:
            return kExitBadFile;
        default:
            return kExitFailure;
    }
}

}  // namespace korvalend::cli
