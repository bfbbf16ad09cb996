/*
 * Tests for loading the user-defined media file and for storing the user's choice of it. Records
 * are read from [CD] and [DVD] sections into `UserMediaLists`; lines that fit no section are
 * listed with a reason, and the first bad hexadecimal pair stops the load with the earlier records
 * kept. `ApplyUserFileChoice` loads a picked path and writes it to the setting, which
 * `LoadUserMediaFile` reads back later. Each test gets its own scratch directory and
 * `XDG_CONFIG_HOME`, so settings never leak between tests.
 */
#include "mediadb/user_media_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "builder/configuration_block.h"
#include "support/scratch_directory.h"
#include "sysinfo/os_info.h"

namespace korvalend {
namespace {

namespace fs = std::filesystem;
using testing::WriteBytes;

// A good DVD record: 24 hexadecimal characters, '=', then the maker text. Tests change one pair of
// it to get a bad line.
constexpr const char* kDvdLine = "4D43432030303300ABCDEF12=Dvd Maker";

// Builds `count` distinct CD records, e.g. 2 gives "100000_795974=C0\n100001_795974=C1\n". The
// maker "C<i>" lets a test check which record sits at an index.
std::string CdLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::to_string(100000 + i) + "_795974=C" + std::to_string(i) + "\n";
    return text;
}

// Every test has its own settings file through XDG_CONFIG_HOME.
class UserMediaFileTest : public ::testing::Test {
  protected:
    // `xdg_` is built from `dir_`, which works only because `dir_` is declared first and so is
    // constructed first.
    UserMediaFileTest() : xdg_("XDG_CONFIG_HOME", (dir_ / "config").string()) {}

    // Writing the same name again overwrites the file, which lets a test edit a file that was
    // already picked.
    std::string MediaFile(const std::string& text, const std::string& name = "media.txt") const {
        WriteBytes(dir_ / name, text);
        return (dir_ / name).string();
    }
    // "<missing>" tells an absent setting apart from the empty string stored when a choice is
    // cancelled.
    static std::string StoredPath() {
        char text[256] = {};
        if (!OSInfo::ReadRegString(kSettingsKeyName, kUserFileValueName, text)) return "<missing>";
        return text;
    }

    testing::ScratchDirectory dir_;
    testing::ScopedEnvironment xdg_;
    UserMediaLists lists_;
};

TEST_F(UserMediaFileTest, SectionsInAnyOrderAndCase) {
    const auto load = LoadUserMediaFileFrom(
        MediaFile(std::string("[dvd]\n") + kDvdLine + "\n[Cd]\n972660_795974=Cd Maker\n"), lists_);
    EXPECT_FALSE(load.conversionError.has_value());
    ASSERT_EQ(lists_.cdList.size(), 1u);
    ASSERT_EQ(lists_.dvdList.size(), 1u);
    EXPECT_EQ(FieldText(lists_.cdList[0].makerText), "Cd Maker");
    EXPECT_EQ(FieldText(lists_.dvdList[0].makerText), "Dvd Maker");
}

// A record before any header is ignored. An unknown header such as [PROPERTY] leaves the CD
// section open, so B still becomes the second CD record. Padded headers and CRLF endings are
// accepted.
TEST_F(UserMediaFileTest, NothingBeforeAHeaderAndNoHeaderEndsASection) {
    LoadUserMediaFileFrom(MediaFile("972660_795974=Before\n"), lists_);
    EXPECT_TRUE(lists_.cdList.empty());

    LoadUserMediaFileFrom(
        MediaFile("  [CD]  \r\n111111_111111=A\r\n[PROPERTY]\r\nNAME=x\r\n222222_222222=B\r\n"),
        lists_);
    ASSERT_EQ(lists_.cdList.size(), 2u);
    EXPECT_EQ(FieldText(lists_.cdList[1].makerText), "B");
}

// 2000 records all load, the last at index 1999.
TEST_F(UserMediaFileTest, NoLimitOnTheNumberOfRecords) {
    LoadUserMediaFileFrom(MediaFile("[CD]\n" + CdLines(2000)), lists_);
    ASSERT_EQ(lists_.cdList.size(), 2000u);
    EXPECT_EQ(FieldText(lists_.cdList[1999].makerText), "C1999");
}

// The bad pair is in the tenth DVD line. The load stops there, so the DVD line after it and the
// five records of the later [CD] section never arrive: 3 CD records and 9 DVD records remain.
TEST_F(UserMediaFileTest, BadHexadecimalPairStopsTheLoadKeepingEarlierRecords) {
    std::string text = "[CD]\n" + CdLines(3) + "[DVD]\n";
    for (int i = 0; i < 9; ++i) text += std::string(kDvdLine) + "\n";
    text += "4D4343203030330XABCDEF12=Bad\n";
    text += std::string(kDvdLine) + "\n[CD]\n" + CdLines(5);
    const auto load = LoadUserMediaFileFrom(MediaFile(text), lists_);
    ASSERT_TRUE(load.conversionError.has_value());
    EXPECT_EQ(*load.conversionError, "'0x0X' is not a valid integer value");
    EXPECT_EQ(lists_.cdList.size(), 3u);
    EXPECT_EQ(lists_.dvdList.size(), 9u);
}

TEST_F(UserMediaFileTest, DroppedLinesAreListedAndTheLoadGoesOn) {
    const std::string path = MediaFile(
        "dropped nowhere: before a header\n[CD]\n\n972660_795974=A\nbad cd\n[DVD]\n"
        "4D43432030303300ABCDEF12 Maker\n" +
        std::string(kDvdLine) + "\n[CD]\n[other]\n4D4343203030330XABCDEF12=x\n[DVD]\n" +
        "4D4343203030330XABCDEF12=Bad\n");
    const auto load = LoadUserMediaFileFrom(path, lists_);
    EXPECT_EQ(load.path, path);
    EXPECT_EQ(load.dropped, (std::vector<DroppedLine>{{5, DropReason::NotCdLine},
                                                      {7, DropReason::NotDvdLine},
                                                      {10, DropReason::NotCdLine},
                                                      {11, DropReason::NotCdLine}}));
    EXPECT_EQ(load.conversionLine, 13u);
    EXPECT_EQ(lists_.cdList.size(), 1u);
    EXPECT_EQ(lists_.dvdList.size(), 1u);
}

// Each load clears both lists first, so a missing file, a directory, or an empty path leaves them
// empty.
TEST_F(UserMediaFileTest, MissingFileGivesEmptyLists) {
    lists_.cdList.resize(3);
    LoadUserMediaFileFrom((dir_ / "none.txt").string(), lists_);
    EXPECT_TRUE(lists_.cdList.empty());
    lists_.dvdList.resize(3);
    LoadUserMediaFileFrom(dir_.path().string(), lists_);  // a directory
    EXPECT_TRUE(lists_.dvdList.empty());
    LoadUserMediaFileFrom("", lists_);
    EXPECT_TRUE(lists_.cdList.empty());
}

// Removing the file empties the lists on the next load, but the stored path is left as it was.
TEST_F(UserMediaFileTest, LoadFollowsTheSetting) {
    lists_.cdList.resize(2);
    EXPECT_FALSE(LoadUserMediaFile(lists_).conversionError.has_value());  // no setting yet
    EXPECT_TRUE(lists_.cdList.empty());

    const std::string path = MediaFile("[CD]\n" + CdLines(4));
    ASSERT_TRUE(OSInfo::WriteRegString(kSettingsKeyName, kUserFileValueName, path.c_str()));
    LoadUserMediaFile(lists_);
    EXPECT_EQ(lists_.cdList.size(), 4u);

    fs::remove(path);  // the setting outlives its file
    LoadUserMediaFile(lists_);
    EXPECT_TRUE(lists_.cdList.empty());
    EXPECT_EQ(StoredPath(), path);
}

// Picking a path stores it and loads it at once.
TEST_F(UserMediaFileTest, PickingAFileStoresAndLoadsIt) {
    const std::string path = MediaFile("[CD]\n" + CdLines(2));
    auto outcome = ApplyUserFileChoice(path, lists_);
    EXPECT_EQ(outcome.message, "User-defined file added !");
    EXPECT_TRUE(outcome.settingStored);
    EXPECT_EQ(StoredPath(), path);
    EXPECT_EQ(lists_.cdList.size(), 2u);

    // Picking the same file again reloads its edits.
    MediaFile("[CD]\n" + CdLines(5));
    outcome = ApplyUserFileChoice(path, lists_);
    EXPECT_EQ(outcome.message, "User-defined file added !");
    EXPECT_EQ(lists_.cdList.size(), 5u);
}

// No choice and an empty choice both store an empty path and clear the lists. A later load from
// the setting then finds nothing.
TEST_F(UserMediaFileTest, CancellingRemovesTheFile) {
    ApplyUserFileChoice(MediaFile("[CD]\n" + CdLines(2)), lists_);
    for (const auto& cancelled : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        const auto outcome = ApplyUserFileChoice(cancelled, lists_);
        EXPECT_EQ(outcome.message, "User-defined file removed !");
        EXPECT_TRUE(outcome.settingStored);
        EXPECT_EQ(StoredPath(), "");
        EXPECT_TRUE(lists_.cdList.empty());
        LoadUserMediaFile(lists_);
        EXPECT_TRUE(lists_.cdList.empty());
    }
}

// The file stays chosen even though a line fails. The short "ZZ=" line comes before the failure,
// and the one good DVD record before it is kept.
TEST_F(UserMediaFileTest, AddedFileWithBadLineReportsTheError) {
    const auto outcome = ApplyUserFileChoice(
        MediaFile(std::string("[DVD]\n") + kDvdLine + "\nZZ=\n" + "ZZ43432030303300ABCDEF12=Bad\n"),
        lists_);
    EXPECT_EQ(outcome.message, "User-defined file added !");
    ASSERT_TRUE(outcome.load.conversionError.has_value());
    EXPECT_EQ(*outcome.load.conversionError, "'0xZZ' is not a valid integer value");
    EXPECT_EQ(lists_.dvdList.size(), 1u);
}

// A path that exists but is not a regular file gets no message and a read error. The setting and
// lists from the earlier pick stay as they were.
TEST_F(UserMediaFileTest, PickedFileThatIsNoFileIsRefusedAndChangesNothing) {
    const std::string path = MediaFile("[CD]\n" + CdLines(2));
    ApplyUserFileChoice(path, lists_);
#ifdef _WIN32
    const fs::path bad = dir_ / "folder";  // Windows has no device to link to
    fs::create_directory(bad);
    const std::string kind = "a directory";
#else
    const fs::path bad = dir_ / "zero";
    fs::create_symlink("/dev/zero", bad);
    const std::string kind = "a character device";
#endif
    const auto outcome = ApplyUserFileChoice(bad.string(), lists_);
    EXPECT_EQ(outcome.message, "");
    ASSERT_TRUE(outcome.load.readError.has_value());
    EXPECT_EQ(*outcome.load.readError,
              bad.string() + ": cannot read " + kind + " as the user-defined media file");
    EXPECT_EQ(StoredPath(), path);
    EXPECT_EQ(lists_.cdList.size(), 2u);
}

// Two 200-character components make the path longer than the 256-byte setting area. The records
// still load, but `settingStored` is false and the message differs.
TEST_F(UserMediaFileTest, ChoiceThatCannotBeSavedStillWorksAndSaysSo) {
    // A path too long for the 256-byte setting area cannot be read back.
    const std::string longName(200, 'n');
    fs::create_directories(dir_ / longName);
    const std::string path = MediaFile("[CD]\n" + CdLines(3), longName + "/" + longName);
    auto outcome = ApplyUserFileChoice(path, lists_);
    EXPECT_FALSE(outcome.settingStored);
    EXPECT_NE(outcome.message, "User-defined file added !");
    EXPECT_EQ(lists_.cdList.size(), 3u);

#ifndef _WIN32  // the per-user settings file; Windows keeps the choice in the registry
    // The settings directory cannot be created: neither choice can be remembered.
    WriteBytes(dir_ / "blocked", "");
    // A regular file named as the configuration directory means the settings directory cannot be
    // created.
    testing::ScopedEnvironment blocked("XDG_CONFIG_HOME", (dir_ / "blocked").string());
    outcome = ApplyUserFileChoice(MediaFile("[CD]\n" + CdLines(1)), lists_);
    EXPECT_FALSE(outcome.settingStored);
    EXPECT_EQ(lists_.cdList.size(), 1u);
    outcome = ApplyUserFileChoice(std::nullopt, lists_);
    EXPECT_FALSE(outcome.settingStored);
    EXPECT_NE(outcome.message, "User-defined file removed !");
    EXPECT_TRUE(lists_.cdList.empty());
#endif
}

}  // namespace
}  // namespace korvalend
