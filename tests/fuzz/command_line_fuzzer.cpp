// The command lines of both front ends, one word per NUL-separated piece of the input. What
// korvalend-cli understands it also runs, as far as that needs no file and no real drive.
#include <cstdint>
#include <string>
#include <vector>

#include "app/cli/cli_options.h"
#include "app/cli/commands.h"
#include "app/core/about_text.h"
#include "app/core/gui_options.h"
#include "builder/configuration_block.h"
#include "device/sim/capture.h"
#include "fuzz_support.h"
#include "json_check.h"

namespace korvalend::fuzz {
namespace {

// Splits the input at NUL bytes into at most 64 words. Because the loop runs while start <= size,
// a trailing NUL gives a last empty word: "a\0b\0" becomes "a", "b" and "".
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start <= text.size() && words.size() < 64) {
        const std::size_t end = std::min(text.find('\0', start), text.size());
        words.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    // An empty input would otherwise give one empty word, since the loop runs once with start
    // equal to size; clearing it gives no words.
    if (text.empty()) words.clear();
    return words;
}

// Runs a command for its standard output, which must be a JSON document when one was asked for.
void RunPrinting(const cli::Options& options, const std::function<int()>& command) {
    // The command's return code is ignored; only what it printed is checked.
    const std::string out = CaptureStandardOutput([&] { command(); });
    // Empty output skips the JSON check and goes to the UTF-8 check, even under --json.
    if (options.json && !out.empty()) {
        Require(IsJsonDocument(out), "the output is one JSON document", out);
    } else {
        Require(IsUtf8(out), "the output is UTF-8", out);
    }
}

// Runs a parsed command only when it needs neither a real drive nor a file. List, Report and
// Capture run only with a demo, which supplies simulated drives. Help and Version only check that
// their text is not empty.
void RunUnderstood(const cli::Options& options) {
    using cli::Command;
    const bool simulated = options.demo.has_value();
    switch (options.command) {
        case Command::Help:
            Require(!cli::UsageText().empty(), "usage text");
            return;
        case Command::Version:
            Require(!WindowCaption(RunningConfigurationBlock()).empty(), "version text");
            return;
        case Command::About:
            RunPrinting(options, [&] { return cli::RunAbout(options); });
            return;
        case Command::Lookup:
            RunPrinting(options, [&] { return cli::RunLookup(options); });
            return;
        case Command::List:
            if (simulated) RunPrinting(options, [&] { return cli::RunList(options); });
            return;
        case Command::Report:
            if (simulated) RunPrinting(options, [&] { return cli::RunReport(options); });
            return;
        case Command::Capture:
            if (simulated) {
                // Never a file named by the input: the capture goes to standard output.
                cli::Options toOutput = options;
                toOutput.output.reset();
                int code = 0;
                const std::string text =
                    CaptureStandardOutput([&] { code = cli::RunCapture(toOutput); });
                // Only a capture that ended with kExitOk must parse back; the text of a failed run
                // is not checked.
                if (code == cli::kExitOk) {
                    const CaptureParseResult parsed = ParseCapture(text, "captured");
                    Require(parsed.capture.has_value(), "a capture reads back", parsed.error);
                }
            }
            return;
        case Command::Build:     // reads and writes files
        case Command::UserFile:  // changes the settings
            return;
    }
}

}  // namespace
}  // namespace korvalend::fuzz

// Runs once, before the first input is tried.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    korvalend::fuzz::IsolateFromUser();
    return 0;
}

// Each input goes through both parsers. Each must give either options or an error, and neither
// parser may accept a demo together with capture files.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvalend;
    using fuzz::Require;
    const auto words = fuzz::Words({reinterpret_cast<const char*>(data), size});

    const GuiOptionsResult gui = ParseGuiOptions(words);
    // The != holds only when exactly one of the two is set: options with an empty error, or an
    // error with no options.
    Require(gui.options.has_value() != !gui.error.empty(), "the desktop options or an error");
    if (gui.options) {
        Require(!(gui.options->demo && !gui.options->replayFiles.empty()),
                "a demo and captures together are refused");
    }

    const cli::ParseResult parsed = cli::ParseCommandLine(words);
    Require(parsed.options.has_value() != !parsed.error.empty(), "the options or an error");
    // Only the command-line options are run on; the desktop options are checked and then dropped.
    if (!parsed.options) return 0;
    const cli::Options& options = *parsed.options;
    Require(!(options.demo && !options.replayFiles.empty()),
            "a demo and captures together are refused");
    fuzz::RunUnderstood(options);
    return 0;
}
