/*
 * Tests the routines that write one mode character into the configuration block of an image.
 * SetModeCharacter changes a byte vector in place, and WriteCopyWithModeCharacter reads a
 * prototype file, patches it and writes the result to a new path. Both must leave their input
 * untouched when no whole block is found.
 */
#include "builder/mode_character_patch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "builder/configuration_block.h"
#include "support/block_image.h"
#include "support/scratch_directory.h"

namespace korvalend {
namespace {

namespace fs = std::filesystem;

// The block starts at byte 300, so the mode character sits at 300 + kModeCharacterOffset. Counting
// every differing byte proves nothing else moved.
TEST(ModeCharacterPatch, SetsOnlyTheModeCharacter) {
    auto image = testing::ImageWithBlock(300, 200);
    const auto original = image;
    ASSERT_TRUE(SetModeCharacter(image, RunningConfigurationBlock().MarkerText(), '1'));
    EXPECT_EQ(image[300 + kModeCharacterOffset], '1');
    std::size_t differences = 0;
    for (std::size_t i = 0; i < image.size(); ++i) differences += image[i] != original[i];
    EXPECT_EQ(differences, 1u);
}

TEST(ModeCharacterPatch, NoBlockOrACutBlockChangesNothing) {
    const std::string marker(RunningConfigurationBlock().MarkerText());
    std::vector<std::uint8_t> none(1000, 0x20);
    EXPECT_FALSE(SetModeCharacter(none, marker, '1'));
    EXPECT_EQ(none, std::vector<std::uint8_t>(1000, 0x20));

    // The marker at the very start (no room for the "=@" before it) or a block cut short.
    std::vector<std::uint8_t> early(marker.begin(), marker.end());
    // The vector is a whole block long, so only the lack of the two bytes before the marker makes
    // the search fail.
    early.resize(kConfigurationBlockSize, 0);
    const auto earlyCopy = early;
    EXPECT_FALSE(SetModeCharacter(early, marker, '1'));
    EXPECT_EQ(early, earlyCopy);
    // Dropping the last byte leaves the block one byte short of its full size.
    auto cut = testing::ImageWithBlock(10, 0);
    cut.resize(cut.size() - 1);
    const auto cutCopy = cut;
    EXPECT_FALSE(SetModeCharacter(cut, marker, '1'));
    EXPECT_EQ(cut, cutCopy);
}

TEST(ModeCharacterPatch, WritesACopyWithThePermissionsAndLeavesTheInput) {
    testing::ScratchDirectory dir;
    const auto image = testing::ImageWithBlock(64, 64);
    testing::WriteBytes(dir / "in", std::string(image.begin(), image.end()));
    fs::permissions(dir / "in", fs::perms(0755));
    std::string error;
    ASSERT_TRUE(WriteCopyWithModeCharacter(dir / "in", dir / "out", '1', error)) << error;
    const std::string out = testing::ReadBytes(dir / "out");
    ASSERT_EQ(out.size(), image.size());
    EXPECT_EQ(out[64 + kModeCharacterOffset], '1');
    EXPECT_EQ(testing::ReadBytes(dir / "in"), std::string(image.begin(), image.end()));
    EXPECT_EQ(fs::status(dir / "out").permissions(), fs::perms(0755));

    // error is reused across calls, so each check only searches it for its own phrase.
    EXPECT_FALSE(WriteCopyWithModeCharacter(dir / "missing", dir / "out2", '1', error));
    EXPECT_NE(error.find("missing: cannot open the prototype"), std::string::npos) << error;
    testing::WriteBytes(dir / "plain", "no block here");
    EXPECT_FALSE(WriteCopyWithModeCharacter(dir / "plain", dir / "out3", '1', error));
    EXPECT_NE(error.find("no configuration block"), std::string::npos);
    // A prototype without a block must not leave an output file behind.
    EXPECT_FALSE(fs::exists(dir / "out3"));
}

}  // namespace
}  // namespace korvalend
