#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvalend {

// The command line of the desktop programs (the Qt program korvalend and the Windows program
// Korvalend.exe). The options are for demonstrations and tests; the programs themselves need
// none.
//   --replay FILE...   simulated drives that replay capture files instead of the machine's drives
//   --demo [NAME]      a built-in simulated drive (cd-r when no name is given)
//   --screenshot DIR   for the documentation only: writes pictures of the forms to DIR and ends
struct GuiOptions {
    std::vector<std::string> replayFiles;
    std::optional<std::string> demo;
    std::optional<std::string> screenshotDir;
};

struct GuiOptionsResult {
    std::optional<GuiOptions> options;
    std::string error;
};

// A toolkit's own options (Qt's -platform and the like) are taken out by the toolkit before
// this sees the arguments.
GuiOptionsResult ParseGuiOptions(const std::vector<std::string>& args);

// The two desktop programs that take this command line; each describes itself in its own words.
enum class DesktopProgram { Qt, Windows };

std::string GuiUsageText(DesktopProgram program);

// The answer to --help (or -h) and --version when the arguments hold one: given before the
// window system is needed, so that neither needs a display. Nothing otherwise.
std::optional<std::string> EarlyAnswer(const std::vector<std::string>& args,
                                       DesktopProgram program);

}  // namespace korvalend
