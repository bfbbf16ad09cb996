/*
 * Loads the user's CD and DVD media records from a sectioned text file whose path is kept in a
 * stored setting, and applies the user's choice of a new file. LoadUserMediaFile reads the setting
 * and hands the path to LoadUserMediaFileFrom. That function reads the file and passes its text to
 * LoadUserMediaText, the line parser. ApplyUserFileChoice loads a picked file into fresh lists,
 * moves them in, then writes the setting and reads it back. Every loader clears the lists first,
 * so a failed load leaves them empty rather than stale.
 */
#include "mediadb/user_media_file.h"

#include <string_view>
#include <utility>

#include "builder/line_file.h"
#include "builder/media_line.h"
#include "sysinfo/ansi_text.h"
#include "sysinfo/os_info.h"

namespace korvalend {

namespace {

constexpr const char* kFileAdded = "User-defined file added !";
constexpr const char* kFileRemoved = "User-defined file removed !";
constexpr const char* kFileAddedNotSaved =
    "User-defined file added, but the choice could not be saved !";
constexpr const char* kFileRemovedNotSaved =
    "User-defined file removed, but the choice could not be saved !";

// None holds until the first header, so lines before any "[CD]" or "[DVD]" are skipped without
// being counted as dropped.
enum class Section { None, Cd, Dvd };

// True when the setting now holds exactly `path`.
bool SettingHolds(const std::string& path) {
    // Reading the value back after the write means a write that was reported as done but not kept
    // still counts as not saved.
    char stored[256] = {};
    return OSInfo::ReadRegString(kSettingsKeyName, kUserFileValueName, stored) &&
           std::string_view(stored) == path;
}

}  // namespace

UserMediaLoad LoadUserMediaFileFrom(const std::string& path, UserMediaLists& lists) {
    lists.Clear();
    UserMediaLoad load;
    // An empty path gives an empty load whose path also stays empty.
    if (path.empty()) return load;
    std::string content;
    const FileReadResult read = ReadRegularFile(path, kUserMediaFile, content);
    if (!read.Ok()) {
        // A missing or unreadable file is as good as none; anything else is worth saying.
        if (read.status == FileReadStatus::NotRegular || read.status == FileReadStatus::TooLarge) {
            load.readError = read.message;
        }
        return load;
    }
    load = LoadUserMediaText(content, lists);
    // The path is set after LoadUserMediaText, whose result replaces the whole load, and only when
    // the file was read.
    load.path = path;
    return load;
}

UserMediaLoad LoadUserMediaText(std::string_view content, UserMediaLists& lists) {
    lists.Clear();
    UserMediaLoad load;
    Section section = Section::None;
    LineCounter counter;
    ForEachLine(content, [&](std::string_view rawLine) {
        // The counter advances for every line, headers and blanks included, so dropped and
        // conversion line numbers match the file.
        const std::size_t number = counter.Next(rawLine);
        const std::string_view line = TrimText(rawLine);
        // Headers are checked before the section's parser, so a header line is never parsed as a
        // record and can switch sections any number of times.
        if (EqualNoCase(line, "[CD]")) {
            section = Section::Cd;
        } else if (EqualNoCase(line, "[DVD]")) {
            section = Section::Dvd;
        } else if (section == Section::Cd) {
            if (auto record = ParseCdMediaLine(line)) {
                lists.cdList.push_back(*record);
            } else if (!line.empty()) {
                load.dropped.push_back({number, DropReason::NotCdLine});
            }
        } else if (section == Section::Dvd) {
            DvdLineParse parsed = ParseDvdMediaLine(line);
            if (parsed.outcome == DvdLineParse::Outcome::Accepted) {
                lists.dvdList.push_back(parsed.record);
            } else if (parsed.outcome == DvdLineParse::Outcome::ConversionError) {
                load.conversionError = std::move(parsed.errorMessage);
                load.conversionLine = number;
                // Returning false ends the walk over the lines; records already pushed stay in the
                // lists.
                return false;
            } else if (!line.empty()) {
                load.dropped.push_back({number, DropReason::NotDvdLine});
            }
        }
        return true;
    });
    return load;
}

UserMediaLoad LoadUserMediaFile(UserMediaLists& lists) {
    lists.Clear();
    char path[256] = {};
    // A setting that cannot be read gives a default load with no path and no errors.
    if (!OSInfo::ReadRegString(kSettingsKeyName, kUserFileValueName, path)) return {};
    return LoadUserMediaFileFrom(path, lists);
}

UserFileChoiceOutcome ApplyUserFileChoice(const std::optional<std::string>& pickedPath,
                                          UserMediaLists& lists) {
    UserFileChoiceOutcome outcome;
    if (pickedPath && !pickedPath->empty()) {
        // Loading into a separate list keeps the caller's lists untouched when the file is
        // refused.
        UserMediaLists picked;
        outcome.load = LoadUserMediaFileFrom(*pickedPath, picked);
        // Only a read error refuses the file; a conversion error still takes the records read
        // before it.
        if (outcome.load.readError) return outcome;  // not taken: nothing changes
        lists = std::move(picked);
        outcome.settingStored =
            OSInfo::WriteRegString(kSettingsKeyName, kUserFileValueName, pickedPath->c_str()) &&
            SettingHolds(*pickedPath);
        outcome.message = outcome.settingStored ? kFileAdded : kFileAddedNotSaved;
        return outcome;
    }
    // A cancelled dialog (no value) and an empty path both end here; the stored flag comes from
    // the write alone, with no read-back.
    outcome.settingStored = OSInfo::WriteRegString(kSettingsKeyName, kUserFileValueName, "");
    lists.Clear();
    outcome.message = outcome.settingStored ? kFileRemoved : kFileRemovedNotSaved;
    return outcome;
}

}  // namespace korvalend
