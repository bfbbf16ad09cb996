#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "builder/dropped_line.h"
#include "mediadb/user_media_file.h"

namespace korvalend::cli {

// A line of bytes as the terminal shows it (see DisplayText), with its line feed.
void PrintLine(std::FILE* out, const std::string& bytes);

// "korvalend-cli: " and the message, on standard error.
void Error(const std::string& message);

// The media lines a file lost, named on standard error; a long run of them is cut short.
void NoteDroppedLines(const std::string& file, const std::vector<DroppedLine>& dropped);

// What loading the user-defined media file left out, a conversion error that ended it, and a
// file that could not be read at all.
void NoteUserFileLoad(const UserMediaLoad& load);

// A value of the report or the drive list without the blanks that pad it to its column.
std::string Trimmed(std::string_view text);

}  // namespace korvalend::cli
