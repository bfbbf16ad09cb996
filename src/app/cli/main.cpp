// korvalend-cli: the media check from a terminal.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/cli/cli_options.h"
#include "app/cli/commands.h"
#include "app/core/about_text.h"
#include "builder/configuration_block.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Parses the arguments after the program name and dispatches to one command runner, whose return
// value becomes the exit code.
int Run(int argc, char** argv) {
    using namespace korvalend::cli;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.options) {
        // An error text that already names the program is taken to point the way itself, so the
        // hint to run --help is added only otherwise.
        const bool pointsOn = parsed.error.find("korvalend-cli") != std::string::npos;
        std::fprintf(stderr, "korvalend-cli: %s\n%s", parsed.error.c_str(),
                     pointsOn ? "" : "(korvalend-cli --help lists the commands)\n");
        return kExitUsage;
    }
    const Options& options = *parsed.options;
    switch (options.command) {
        case Command::Help: {
            const std::string usage =
                options.helpTopic ? CommandUsageText(*options.helpTopic) : UsageText();
            std::fputs(usage.c_str(), stdout);
            return kExitOk;
        }
        case Command::Version:
            std::printf("%s\n",
                        korvalend::VersionText(korvalend::RunningConfigurationBlock()).c_str());
            return kExitOk;
        case Command::List:
            return RunList(options);
        case Command::Report:
            return RunReport(options);
        case Command::Capture:
            return RunCapture(options);
        case Command::About:
            return RunAbout(options);
        case Command::Lookup:
            return RunLookup(options);
        case Command::UserFile:
            return RunUserFile(options);
        case Command::Build:
            // Build gets the program's own path from argv[0], or a fixed name when argc is 0.
            return RunBuild(options, argc > 0 ? argv[0] : "korvalend-cli");
    }
    // Reached only if command holds a value outside the cases listed.
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Texts are printed in UTF-8, as on Linux; the console shows them so.
    SetConsoleOutputCP(CP_UTF8);
#endif
    // Any exception leaving a command is reported on standard error with its message, and the run
    // ends with kExitFailure instead of terminating.
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvalend-cli: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "korvalend-cli: unexpected failure\n");
    }
    return korvalend::cli::kExitFailure;
}
