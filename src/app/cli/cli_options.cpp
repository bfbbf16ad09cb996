/*
 * Parses the korvalend-cli command line and writes its help from two tables. kCommands holds one
 * entry per command word, with the option bits it accepts and its help texts; kOptions holds one
 * entry per option, with how it takes its value and a function that stores it into Options.
 * ParseCommandLine walks the words once, storing options, taking the first plain word as the
 * command and later plain words as its arguments. It then settles help and version and checks the
 * given options, the drive source and stray words. CommandUsageText builds a command's synopsis
 * and option lines from both tables; UsageText lists commands from kCommands, but its option lines
 * are fixed text.
 */
#include "app/cli/cli_options.h"

#include <algorithm>
#include <array>

#include "app/core/demo_captures.h"
#include "app/core/drive_source.h"

namespace korvalend::cli {
namespace {

// An empty arguments string means the command takes no words, and ParseCommandLine rejects any. A
// null output leaves the --output help line without text.
struct CommandEntry {
    Command command;
    const char* word;
    const char* arguments;  // what follows the word, for the synopsis
    unsigned options;       // OptionBit of the options it takes
    const char* summary;    // one line, for the list of commands
    const char* details;    // a paragraph, for the command's own help
    const char* output;     // what --output means for it
};

// These are the options that choose where drives come from, so only list, report and capture
// include them.
constexpr unsigned kDriveSource = kOptDemo | kOptReplay | kOptTrace;

// The order here is the order of the usage listing and of CommandWords. EntryOf falls back to
// index 1, so report has to stay second. Command::Version has no entry, so EntryOf gives it
// report's entry.
constexpr std::array<CommandEntry, 8> kCommands{{
    {Command::List, "list", "", kOptAll | kOptJson | kDriveSource,
     "list the CD/DVD writers, numbered for --drive",
     "Lists the CD and DVD writers, one line each with the number that --drive takes in\n"
     "front: SCSI address (host-channel-target-LUN), device name, vendor and product, firmware\n"
     "revision.\n",
     nullptr},
    {Command::Report, "report", "", kOptDrive | kOptAll | kOptJson | kDriveSource,
     "report on the disc in a drive (the default command)",
     "Asks the drive about the disc in it and prints the media report: drive type, disc type,\n"
     "for a CD the dye, ATIP lead-in and lead-out and capacity, for a DVD the manufacturer ID\n"
     "and capacity, the probable maker and the speeds the drive selects. Without --drive the\n"
     "first writer of the list is used.\n",
     nullptr},
    {Command::Capture, "capture", "", kOptDrive | kOptAll | kOptOutput | kDriveSource,
     "record a drive's answers to discovery and a report",
     "Runs discovery and a report on one drive and records every answer the drive gives as a\n"
     "capture file, which --replay plays back without the drive. The report goes to standard\n"
     "output, or to standard error while the capture itself is written there.\n",
     "write the capture to FILE instead of standard output"},
    {Command::About, "about", "", kOptJson,
     "show the release date, version, drive models and remarks",
     "Prints the program's caption and the text of its about box: release date, version,\n"
     "drive models and remarks.\n",
     nullptr},
    {Command::Lookup, "lookup", "cd LEADIN LEADOUT | dvd+ HEX | dvd- HEX", kOptJson,
     "name a disc's maker without a drive",
     "Names the probable maker of a disc from its ATIP lead-in and lead-out times (972666 or\n"
     "97:26:66; seconds below 60, frames below 75) or from its DVD manufacturer ID bytes in\n"
     "hexadecimal (up to 12 bytes, blanks allowed between pairs), searching the user-defined\n"
     "media file, the embedded media tables and the built-in maker tables. Exit code 0 when a\n"
     "maker is named, 1 when none is known for the disc (CD and DVD alike; JSON \"maker\": "
     "null).\n",
     nullptr},
    {Command::UserFile, "user-file", "add FILE | remove", 0,
     "choose the user-defined media file, or remove it",
     "Remembers FILE as the user-defined media file, whose [CD] and [DVD] media lines are\n"
     "searched before the embedded tables, and loads it once to count its records; or forgets\n"
     "the file. Dropped lines are named on standard error.\n",
     nullptr},
    {Command::Build, "build", "PARAMFILE", kOptOutput | kOptPrototype,
     "write a new executable from a parameter file",
     "Writes a copy of this program (or of --prototype EXE) whose configuration block holds the\n"
     "texts and media tables of the parameter file. Dropped media lines are named on standard\n"
     "error.\n",
     "write the copy to FILE (default Korvalend.Exe in the current folder)"},
    {Command::Help, "help", "[COMMAND]", 0, "show this text, or a command's own",
     "Prints the usage of the program, or of one command.\n", nullptr},
}};

// This is a linear search of kCommands; any command without an entry gets report's.
const CommandEntry& EntryOf(Command command) {
    for (const CommandEntry& entry : kCommands) {
        if (entry.command == command) return entry;
    }
    return kCommands[1];  // report
}

// The match is exact and case-sensitive; a word that is not in kCommands gives nullopt.
std::optional<Command> CommandNamed(const std::string& word) {
    for (const CommandEntry& entry : kCommands) {
        if (word == entry.word) return entry.command;
    }
    return std::nullopt;
}

// The words are joined with commas, and "or" goes before the last: "list, report, capture, about,
// lookup, user-file, build or help".
std::string CommandWords() {
    std::string words;
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
        words += i == 0 ? "" : i + 1 == kCommands.size() ? " or " : ", ";
        words += kCommands[i].word;
    }
    return words;
}

// The names come in the order DemoNames returns them, separated by ", ".
std::string DemoNameList() {
    std::string names;
    for (std::string_view n : DemoNames()) names += (names.empty() ? "" : ", ") + std::string(n);
    return names;
}

// How an option takes its value from the words after it.
enum class ValueKind {
    None,      // a flag
    One,       // the next word, unless it is an option
    Files,     // the words up to the next option (or the command word, when none was given)
    DemoName,  // the next word when it names a demo, or "=NAME" joined to the option
};

// The help text is null for --output and --demo because OptionLines makes their text per command.
// The missing text is null for flags and for --demo, which always gets a value.
struct OptionEntry {
    unsigned bit;
    const char* name;
    const char* alias;  // a short name, or nullptr
    ValueKind value;
    const char* synopsis;
    const char* text;
    const char* missing;  // what the option needs when its value is missing
    // Stores the option (and its value) in the options.
    void (*store)(Options& options, std::string value);
};

// The order here sets the order of a command's option lines and of OptionNames. Each bit must
// match one OptionBit.
constexpr std::array<OptionEntry, 8> kOptions{{
    {kOptDrive, "--drive", nullptr, ValueKind::One, "--drive N|/dev/srN|srN|E:",
     "the drive: its number in the list, or its device or drive letter (then only that drive "
     "is looked at)",
     "--drive needs a list line number, a device path or a drive letter (such as 0, /dev/sr0, "
     "sr0 or E:)",
     [](Options& o, std::string v) { o.drive = std::move(v); }},
    {kOptAll, "--all", nullptr, ValueKind::None, "--all",
     "every optical drive in the list, not only writers", nullptr,
     [](Options& o, std::string) { o.allDrives = true; }},
    {kOptJson, "--json", nullptr, ValueKind::None, "--json", "print the facts as one JSON document",
     nullptr, [](Options& o, std::string) { o.json = true; }},
    {kOptTrace, "--trace", nullptr, ValueKind::None, "--trace",
     "write every command sent to a drive to standard error", nullptr,
     [](Options& o, std::string) { o.trace = true; }},
    {kOptOutput, "--output", "-o", ValueKind::One, "--output FILE", nullptr,
     "--output needs a file name", [](Options& o, std::string v) { o.output = std::move(v); }},
    {kOptReplay, "--replay", nullptr, ValueKind::Files, "--replay FILE...",
     "use simulated drives that replay capture files instead of hardware",
     "--replay needs at least one capture file",
     [](Options& o, std::string v) { o.replayFiles.push_back(std::move(v)); }},
    {kOptDemo, "--demo", nullptr, ValueKind::DemoName, "--demo [NAME]", nullptr, nullptr,
     [](Options& o, std::string v) { o.demo = std::move(v); }},
    {kOptPrototype, "--prototype", nullptr, ValueKind::One, "--prototype EXE",
     "the executable to copy (default this program)", "--prototype needs an executable file",
     [](Options& o, std::string v) { o.prototype = std::move(v); }},
}};

// The entry a word names, by name or alias; a demo's name may be joined to it ("--demo=NAME"),
// and is then given back in `joined`.
const OptionEntry* OptionNamed(const std::string& word, std::optional<std::string>& joined) {
    // An option matches by its exact name or alias. Only a DemoName option also accepts
    // "NAME=value": "--demo=dvd+r" gives joined "dvd+r", while "--drive=0" matches nothing and is
    // reported as an unknown option.
    for (const OptionEntry& o : kOptions) {
        if (word == o.name || (o.alias && word == o.alias)) return &o;
        const std::string prefix = std::string(o.name) + "=";
        if (o.value == ValueKind::DemoName && word.rfind(prefix, 0) == 0) {
            joined = word.substr(prefix.size());
            return &o;
        }
    }
    return nullptr;
}

// Only a "--" prefix counts as an option here. So "--drive -o" stores "-o" as the drive, and
// "--output -" takes "-" as the file.
bool IsOptionWord(const std::string& word) {
    return word.rfind("--", 0) == 0;
}

// These are the names, not the aliases, of the options whose bits are set, in table order.
std::string OptionNames(unsigned options) {
    std::string names;
    for (const OptionEntry& o : kOptions) {
        if (options & o.bit) names += (names.empty() ? "" : ", ") + std::string(o.name);
    }
    return names;
}

// text after `indent` columns, wrapped at 79 columns with each further line indented alike.
std::string Wrapped(const std::string& first, const std::string& text, std::size_t indent) {
    std::string out = first;
    // The first part is padded to the indent and always gets at least one space after it. "
    // --all" (7 columns) is padded to 27. "  --drive N|/dev/srN|srN|E:" is already 27 columns, so
    // it becomes 28 and its text starts one column later.
    out.resize(std::max(out.size() + 1, indent), ' ');
    std::size_t column = out.size();
    std::size_t start = 0;
    bool lineStart = true;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        // A word is never moved off the start of a line, so a word wider than the room left stays
        // on an overlong line. With empty text, the loop is skipped and the padded first part is
        // returned with a newline.
        if (!lineStart && column + 1 + word.size() > 79) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            lineStart = true;
        }
        if (!lineStart) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineStart = false;
        // At the end of the text, end equals its size, so start goes one past it and the loop
        // stops.
        start = end + 1;
    }
    return out + "\n";
}

std::string OptionLines(const CommandEntry& entry) {
    std::string text;
    for (const OptionEntry& o : kOptions) {
        if (!(entry.options & o.bit)) continue;
        std::string about = o.text ? o.text : "";
        // For --demo the text is built from the demo list, and for --output it is taken from the
        // command's own entry. An option without text keeps its synopsis line with only padding
        // after it.
        if (o.bit == kOptDemo) {
            about = "use a built-in simulated drive: " + DemoNameList() + " (cd-r by default)";
        } else if (o.bit == kOptOutput) {
            about = entry.output ? entry.output : "";
        }
        text += Wrapped("  " + std::string(o.synopsis), about, 27);
    }
    return text;
}

// What a command makes of words after it, for the message about one it does not take.
std::string WordsExpected(const CommandEntry& entry) {
    // This tests whether the arguments string is non-empty.
    if (*entry.arguments) return std::string(entry.word) + " takes " + entry.arguments;
    return std::string(entry.word) + " takes no words, only options";
}

std::string SeeHelp(Command command) {
    return " (see korvalend-cli help " + std::string(EntryOf(command).word) + ")";
}

}  // namespace

const char* CommandWord(Command command) {
    return EntryOf(command).word;
}

// --help or -h anywhere only sets a flag that is settled after the loop, and --version sets the
// command to Version. Any other word that starts with "-" and is longer than one character must
// name an option. Otherwise an error is returned that lists the options of the command known so
// far, or of report when none was given yet.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    Options o;
    bool helpAsked = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::optional<std::string> joined;
        if (a == "--help" || a == "-h") {
            helpAsked = true;
        } else if (a == "--version") {
            o.command = Command::Version;
            o.commandGiven = true;
        } else if (const OptionEntry* option = OptionNamed(a, joined)) {
            const bool more = i + 1 < args.size();
            switch (option->value) {
                case ValueKind::None:
                    option->store(o, {});
                    break;
                case ValueKind::One:
                    // With "--drive --all" or "--drive" last, parsing stops with that option's
                    // missing text. A repeated One option keeps the last value.
                    if (!more || IsOptionWord(args[i + 1])) return {std::nullopt, option->missing};
                    option->store(o, args[++i]);
                    break;
                case ValueKind::Files: {
                    std::size_t taken = 0;
                    // Before a command word is given, the files stop at a word that names a
                    // command, so "--replay a.cap list" takes a.cap and leaves list as the
                    // command. After the command word, such words are taken as files.
                    while (i + 1 < args.size() && !IsOptionWord(args[i + 1]) &&
                           (o.commandGiven || !CommandNamed(args[i + 1]))) {
                        option->store(o, args[++i]);
                        ++taken;
                    }
                    // A --replay with no words of its own is accepted when an earlier --replay
                    // already gave files.
                    if (taken == 0 && o.replayFiles.empty()) {
                        return {std::nullopt, option->missing};
                    }
                    break;
                }
                case ValueKind::DemoName:
                    if (joined) {
                        option->store(o, *joined);
                    } else {
                        // Only a demo name is taken as the next word. So "--demo list" stores
                        // "cd-r" and list stays to be read as the command.
                        option->store(o, more && IsDemoName(args[i + 1]) ? args[++i] : "cd-r");
                    }
                    break;
            }
            o.given |= option->bit;
        } else if (a.rfind("-", 0) == 0 && a.size() > 1) {
            return {std::nullopt, "unknown option '" + a + "' (" + CommandWord(o.command) +
                                      " takes " + OptionNames(EntryOf(o.command).options) +
                                      "; korvalend-cli --help lists every command)"};
        } else if (!o.commandGiven) {
            const auto command = CommandNamed(a);
            if (!command) {
                return {std::nullopt,
                        "unknown command '" + a + "' (expected " + CommandWords() + ")"};
            }
            o.command = *command;
            o.commandGiven = true;
        } else {
            o.arguments.push_back(a);
        }
    }

    // "help" with one argument makes that command the topic. "help --help" makes help itself the
    // topic, and plain "help" leaves the topic empty. In each of these cases the option checks
    // below are skipped.
    if (o.command == Command::Help) {
        if (o.arguments.size() > 1) {
            return {std::nullopt, "help takes one command word (expected " + CommandWords() + ")"};
        }
        if (!o.arguments.empty()) {
            const auto topic = CommandNamed(o.arguments.front());
            if (!topic) {
                return {std::nullopt, "unknown command '" + o.arguments.front() + "' (expected " +
                                          CommandWords() + ")"};
            }
            o.helpTopic = *topic;
            o.arguments.clear();
        } else if (helpAsked) {
            o.helpTopic = Command::Help;
        }
        return {o, {}};
    }
    // "COMMAND --help" turns into help on that command, with its words dropped and no option
    // checks. "--version --help", or "--help" alone, gives help with no topic.
    if (helpAsked) {
        if (o.commandGiven && o.command != Command::Version) o.helpTopic = o.command;
        o.command = Command::Help;
        o.arguments.clear();
        return {o, {}};
    }
    if (o.command == Command::Version) return {o, {}};

    const CommandEntry& entry = EntryOf(o.command);
    // The options are checked in table order, and the first one the command does not take is
    // reported. For example, "about --drive 0" gives "about does not take --drive (see
    // korvalend-cli help about)".
    for (const OptionEntry& option : kOptions) {
        if ((o.given & option.bit) && !(entry.options & option.bit)) {
            return {std::nullopt,
                    std::string(entry.word) + " does not take " + option.name + SeeHelp(o.command)};
        }
    }
    if (auto error = DriveSourceOptionError(o.demo, o.replayFiles)) return {std::nullopt, *error};
    // Only commands that take no words are checked here; the number of words is not checked for
    // the others.
    if (!*entry.arguments && !o.arguments.empty()) {
        return {std::nullopt,
                "unexpected word '" + o.arguments.front() + "': " + WordsExpected(entry)};
    }
    return {o, {}};
}

std::string UsageText() {
    std::string text =
        "Usage: korvalend-cli [COMMAND] [OPTIONS]\n"
        "       korvalend-cli help COMMAND    (or COMMAND --help) for a command's options\n\n"
        "Commands:\n";
    for (const CommandEntry& entry : kCommands) {
        std::string line = "  " + std::string(entry.word);
        // The words are padded to 14 columns. The longest line, "  user-file", is 11 columns, so
        // each summary starts in the same column.
        line.resize(14, ' ');
        text += line + entry.summary + "\n";
    }
    // These option lines are written out here rather than taken from kOptions, so a change to an
    // option's text in kOptions does not reach them.
    text +=
        "\nOptions:\n"
        "  --drive N|/dev/srN|srN|E:  the drive: its number in the list, its device or letter\n"
        "  --all                      list every optical drive, not only writers\n"
        "  --json                     print the facts as one JSON document\n"
        "  --trace                    write every command sent to a drive to standard error\n"
        "  --output FILE              where capture and build write\n"
        "  --replay FILE...           use simulated drives that replay capture files\n"
        "  --demo [NAME]              use a built-in simulated drive: " +
        DemoNameList() +
        "\n"
        "  --help, --version\n\n"
        "Exit codes: 0 done, 1 no usable drive, no maker known (lookup) or a failed build,\n"
        "2 a command line that was not understood, 3 a capture, media or parameter file that\n"
        "cannot be used, 4 the system failed to carry commands to the drive or the drive went\n"
        "away, 5 the disc was changed or taken out while the report was made.\n";
    return text;
}

std::string CommandUsageText(Command command) {
    const CommandEntry& entry = EntryOf(command);
    const std::string start = "Usage: korvalend-cli " + std::string(entry.word);
    std::vector<std::string> parts;
    if (*entry.arguments) parts.emplace_back(entry.arguments);
    for (const OptionEntry& o : kOptions) {
        if (entry.options & o.bit) parts.push_back("[" + std::string(o.synopsis) + "]");
    }
    // Wrapped at 79 columns, continuation lines under the first part.
    std::string synopsis = start;
    std::size_t column = synopsis.size();
    for (const std::string& part : parts) {
        // Continuation lines are indented by the width of "Usage: korvalend-cli WORD", so the
        // parts line up under the first part. A part wider than the room left still goes on a line
        // of its own.
        if (column + 1 + part.size() > 79) {
            synopsis += "\n" + std::string(start.size(), ' ');
            column = start.size();
        }
        synopsis += " " + part;
        column += 1 + part.size();
    }
    std::string text = synopsis + "\n\n" + entry.details;
    const std::string options = OptionLines(entry);
    // help and user-file take no options, so their help has no Options section.
    if (!options.empty()) text += "\nOptions:\n" + options;
    return text;
}

}  // namespace korvalend::cli
