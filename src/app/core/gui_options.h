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

// The program a usage text is for: its name, and what its toolkit adds to the command line.
struct GuiProgram {
    const char* name;                 // as it is started: "korvalend"
    const char* toolkitOptions = "";  // in the synopsis, after the program's own: " [Qt options]"
    const char* toolkitNote = "";     // a last line about them
};

std::string GuiUsageText(const GuiProgram& program);

// The answer to --help (or -h) and --version when the arguments hold one: printed before the
// toolkit starts, so that neither needs a display. Nothing otherwise.
std::optional<std::string> EarlyAnswer(const std::vector<std::string>& args,
                                       const GuiProgram& program);

}  // namespace korvalend
