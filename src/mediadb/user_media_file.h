#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "builder/dropped_line.h"
#include "mediadb/user_media_lists.h"
#include "sysinfo/regular_file.h"

namespace korvalend {

// The settings key and value that name the user-defined media file.
inline constexpr const char* kSettingsKeyName = "Korvalend";
inline constexpr const char* kUserFileValueName = "UserDefinedFule";

// Some 100 000 records take 6 MB; no list of real media comes near the limit.
inline constexpr FileKind kUserMediaFile{"user-defined media file", std::uintmax_t{64} << 20};

// Outcome of loading the user-defined media file. A [DVD] line with a bad hexadecimal pair ends
// the load: the records before it stay loaded and the conversion error's text is given here for
// the caller to show.
struct UserMediaLoad {
    std::optional<std::string> conversionError;
    std::size_t conversionLine = 0;  // the file line of the conversion error, counted from 1
    // The file is there but is no regular file (a directory, FIFO or device) or is larger than
    // its limit: it was not read, and this names it and says why.
    std::optional<std::string> readError;
    std::string path;  // the file read, when one was
    // Non-empty media lines that no parser accepted, in file order; the load went on past them.
    std::vector<DroppedLine> dropped;

    // What a desktop program shows in its box: the conversion error, else the read error; empty
    // when there is neither.
    std::string ErrorText() const {
        if (conversionError) return *conversionError;
        return readError.value_or(std::string());
    }
};

// Empties both lists and fills them from the media file at `path`: lines after a "[CD]" header
// are CD media lines, lines after "[DVD]" DVD media lines (headers in any letter case); other
// lines are tried as media lines of the section in force. A missing or unreadable file leaves
// both lists empty, and so does one that is no regular file or too large (with a read error).
UserMediaLoad LoadUserMediaFileFrom(const std::string& path, UserMediaLists& lists);
// The same from the text of a media file already read.
UserMediaLoad LoadUserMediaText(std::string_view content, UserMediaLists& lists);

// Empties both lists and loads them from the file the setting "UserDefinedFule" names; a
// missing or empty setting leaves them empty.
UserMediaLoad LoadUserMediaFile(UserMediaLists& lists);

// What the user-file button reports.
struct UserFileChoiceOutcome {
    // "User-defined file added !" or "User-defined file removed !"; empty when the picked file
    // was refused (load.readError says why).
    std::string message;
    bool settingStored = true;  // false: the choice holds for this run but was not remembered
    UserMediaLoad load;         // outcome of reloading the lists after a file was added
};

// The user-file button's logic, shared by every front end. With a picked file (a non-empty
// path) it loads the lists from the file and stores the path as the setting; without one (the
// dialog was cancelled) it stores an empty setting and empties the lists. When the setting
// cannot be stored or read back unchanged, the picked file is still loaded for this run and the
// message says the choice could not be saved. A picked file that is no regular file or is too
// large is refused: the setting and the lists stay as they were.
UserFileChoiceOutcome ApplyUserFileChoice(const std::optional<std::string>& pickedPath,
                                          UserMediaLists& lists);

}  // namespace korvalend
