/*
 * Writes the CLI's output and errors, passing each text through DisplayText first. Every error
 * goes to standard error with the prefix "korvalend-cli: ". Dropped media lines are capped at 20
 * notes, and a user media file's load problems are reported in order: the read error, the dropped
 * lines, then the conversion error.
 */
#include "app/cli/cli_output.h"

#include "app/core/text_encoding.h"

namespace korvalend::cli {

void PrintLine(std::FILE* out, const std::string& bytes) {
    const std::string text = DisplayText(bytes);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
}

void Error(const std::string& message) {
    std::fprintf(stderr, "korvalend-cli: %s\n", DisplayText(message).c_str());
}

void NoteDroppedLines(const std::string& file, const std::vector<DroppedLine>& dropped) {
    // With 25 dropped lines, 20 notes are written, followed by "5 more media lines dropped".
    constexpr std::size_t kShown = 20;
    for (std::size_t i = 0; i < dropped.size() && i < kShown; ++i) {
        Error(DroppedLineNote(file, dropped[i]));
    }
    if (dropped.size() > kShown) {
        Error(file + ": " + std::to_string(dropped.size() - kShown) + " more media lines dropped");
    }
}

void NoteUserFileLoad(const UserMediaLoad& load) {
    if (load.readError) Error(*load.readError);
    NoteDroppedLines(load.path, load.dropped);
    if (load.conversionError) {
        // The note gives the file and line like a compiler message.
        Error(load.path + ":" + std::to_string(load.conversionLine) + ": " + *load.conversionError +
              " (the file is read up to this line)");
    }
}

// Only spaces are trimmed, not tabs. Text made only of spaces gives an empty string.
std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

}  // namespace korvalend::cli
