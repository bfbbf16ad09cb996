#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvalend::cli {

enum class Command { List, Report, Capture, About, Lookup, Build, UserFile, Help, Version };

// The options, one bit each, so that each command can say which ones it takes.
enum OptionBit : unsigned {
    kOptDrive = 1u << 0,
    kOptAll = 1u << 1,
    kOptJson = 1u << 2,
    kOptTrace = 1u << 3,
    kOptOutput = 1u << 4,
    kOptReplay = 1u << 5,
    kOptDemo = 1u << 6,
    kOptPrototype = 1u << 7,
};

struct Options {
    Command command = Command::Report;
    bool commandGiven = false;
    std::optional<Command> helpTopic;  // help on this command (help COMMAND, COMMAND --help)
    std::vector<std::string> replayFiles;
    std::optional<std::string> demo;
    bool trace = false;
    bool json = false;
    bool allDrives = false;
    std::optional<std::string> drive;  // a list line number, a device path or its short name
    std::optional<std::string> output;
    std::optional<std::string> prototype;
    std::vector<std::string> arguments;  // the command's own words
    unsigned given = 0;                  // OptionBit of every option on the command line
};

struct ParseResult {
    std::optional<Options> options;
    std::string error;  // why the command line was not understood
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);

// The whole program's usage, and one command's.
std::string UsageText();
std::string CommandUsageText(Command command);

// The word a command is called by ("report").
const char* CommandWord(Command command);

}  // namespace korvalend::cli
