/*
 * Reads the desktop programs' command line. ParseGuiOptions builds GuiOptions from --replay,
 * --demo and --screenshot and rejects anything else. EarlyAnswer gives the text for the first
 * --help, -h or --version it finds. GuiUsageText words the help for Qt or for Windows.
 */
#include "app/core/gui_options.h"

#include "app/core/about_text.h"
#include "app/core/demo_captures.h"
#include "app/core/drive_source.h"
#include "builder/configuration_block.h"

namespace korvalend {
namespace {

bool IsOption(const std::string& word) {
    // True for any word starting with "--", so in "--replay a.cap --demo" the file list stops
    // before "--demo".
    return word.rfind("--", 0) == 0;
}

}  // namespace

GuiOptionsResult ParseGuiOptions(const std::vector<std::string>& args) {
    GuiOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--replay") {
            // Every following word that is not an option is taken as a file; "--replay" with none
            // after it is an error.
            while (i + 1 < args.size() && !IsOption(args[i + 1]))
                o.replayFiles.push_back(args[++i]);
            if (o.replayFiles.empty())
                return {std::nullopt, "--replay needs at least one capture file"};
        } else if (a == "--demo") {
            // --demo alone means the cd-r demo; a following word that is not an option names
            // another one.
            o.demo = "cd-r";
            if (i + 1 < args.size() && !IsOption(args[i + 1])) o.demo = args[++i];
        } else if (a.rfind("--demo=", 0) == 0) {
            // "--demo=dvd+r" gives "dvd+r"; 7 is the length of "--demo=".
            o.demo = a.substr(7);
        } else if (a == "--screenshot") {
            if (i + 1 >= args.size() || IsOption(args[i + 1])) {
                return {std::nullopt, "--screenshot needs a folder"};
            }
            o.screenshotDir = args[++i];
        } else {
            // Any other word is rejected, including one that is not an option, such as a stray
            // file name, and "-h".
            return {std::nullopt, "unknown option '" + a + "'"};
        }
    }
    // Options that parse can still fail together: an unknown demo name, or --demo with --replay.
    if (auto error = DriveSourceOptionError(o.demo, o.replayFiles)) return {std::nullopt, *error};
    return {o, {}};
}

std::string GuiUsageText(DesktopProgram program) {
    const bool qt = program == DesktopProgram::Qt;
    std::string text = qt ? "Usage: korvalend [--replay FILE... | --demo [NAME]] [Qt options]\n"
                          : "Usage: Korvalend.exe [--replay FILE... | --demo [NAME]]\n";
    text +=
        "The desktop media check: lists the CD and DVD writers and reports on the disc in\n"
        "the selected one.\n\n"
        "  --replay FILE...   use simulated drives that replay capture files\n"
        "  --demo [NAME]      use a built-in drive: cd-r (default), dvd+r, empty, cd-rw, dvd-r\n";
    text += qt ? "  --help, --version  print this text or the version, and end\n"
                 "Qt's own options, such as -platform xcb, are understood as well.\n"
               : "  --help, --version  show this text or the version, and end\n"
                 "Without options it uses the drives of this PC (drive letters, or the ASPI\n"
                 "manager where Windows reaches drives through it).\n";
    return text;
}

std::optional<std::string> EarlyAnswer(const std::vector<std::string>& args,
                                       DesktopProgram program) {
    for (const std::string& a : args) {
        // The first help or version word in args decides which text is returned.
        if (a == "--help" || a == "-h") return GuiUsageText(program);
        if (a == "--version") {
            return VersionText(RunningConfigurationBlock()) + "\n";
        }
    }
    return std::nullopt;
}

}  // namespace korvalend
