/*
 * Tests the parameter-file path in two stages: LoadParameterFile reads a file into raw lines, and
 * ApplyParameters takes such lines, finds the configuration block by its marker and writes section
 * keys and media tables into it. The fixture builds a prototype image with the block at byte 300
 * and applies text to a copy. Each test can then compare fields, decoded table rows or raw bytes
 * against the untouched prototype. Results come back as an ApplyOutcome carrying a status, the
 * block offset, the dropped lines and any conversion message.
 */
#include "builder/parameter_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/configuration_block.h"
#include "builder/line_file.h"
#include "builder/media_record.h"
#include "support/block_image.h"
#include "support/scratch_directory.h"

namespace korvalend {
namespace {

namespace field = block_field;
using testing::ImageField;

// ---- Reading the file ----

std::vector<std::string> Lines(const std::string& content) {
    testing::ScratchDirectory dir;
    testing::WriteBytes(dir / "p.txt", content);
    // Starting with a stale entry makes every expectation also prove that a load replaces the
    // lines rather than appending to them.
    std::vector<std::string> lines{"left over"};
    EXPECT_TRUE(LoadParameterFile((dir / "p.txt").string(), lines));
    return lines;
}

TEST(LoadParameterFile, KeepsLineEndsAndBytes) {
    EXPECT_EQ(Lines("a\r\nb\n\nlast"), (std::vector<std::string>{"a\r\n", "b\n", "\n", "last"}));
    // The length constructor keeps the embedded zero byte, where a plain literal would end the
    // string.
    EXPECT_EQ(Lines(std::string("x\0y\xE9\n", 5)),
              (std::vector<std::string>{std::string("x\0y\xE9\n", 5)}));
    EXPECT_TRUE(Lines("").empty());
}

// A piece holds at most 2047 bytes. 2046 characters plus the line feed fit in one piece, 2047
// characters fill a piece so the line feed comes alone, and 5000 characters give 2047 + 2047 +
// 906.
TEST(LoadParameterFile, LongLinesArriveInPiecesOf2047) {
    EXPECT_EQ(Lines(std::string(2046, 'a') + "\nb"),
              (std::vector<std::string>{std::string(2046, 'a') + "\n", "b"}));
    EXPECT_EQ(Lines(std::string(2047, 'a') + "\nb"),
              (std::vector<std::string>{std::string(2047, 'a'), "\n", "b"}));
    EXPECT_EQ(Lines(std::string(5000, 'c') + "\n"),
              (std::vector<std::string>{std::string(2047, 'c'), std::string(2047, 'c'),
                                        std::string(906, 'c') + "\n"}));
}

TEST(LoadParameterFile, UnreadableFileGivesFalseAndNoLines) {
    testing::ScratchDirectory dir;
    std::vector<std::string> lines{"old"};
    EXPECT_FALSE(LoadParameterFile((dir / "missing.txt").string(), lines));
    // A failed load still clears the vector rather than keeping the old lines.
    EXPECT_TRUE(lines.empty());
    lines = {"old"};
    EXPECT_FALSE(LoadParameterFile(dir.path().string(), lines));  // a directory
    EXPECT_TRUE(lines.empty());
}

// ---- Applying the lines ----

constexpr std::size_t kBefore = 300;

class ApplyParametersTest : public ::testing::Test {
  protected:
    // Apply never touches prototype_, so it is the reference every test compares against. Tests
    // that want a different start change it and copy it into image_ again.
    ApplyParametersTest() : prototype_(testing::ImageWithBlock(kBefore, 200)), image_(prototype_) {}

    ApplyOutcome Apply(const std::string& text) {
        return ApplyParameters(SplitIntoLines(text), image_, Marker());
    }
    static std::string Marker() { return std::string(RunningConfigurationBlock().MarkerText()); }
    std::string_view Field(BlockField f) const { return ImageField(image_, kBefore, f); }
    std::string_view PrototypeField(BlockField f) const {
        return ImageField(prototype_, kBefore, f);
    }
    // Records sit back to back, so record i starts i * kCdMediaRecordSize bytes after the table's
    // offset within the block.
    CdMediaRecord CdRow(std::size_t i) const {
        return CdMediaRecord::FromBytes(
            std::span(image_)
                .subspan(kBefore + field::kCdTable.offset + i * kCdMediaRecordSize)
                .first<kCdMediaRecordSize>());
    }
    DvdMediaRecord DvdRow(std::size_t i) const {
        return DvdMediaRecord::FromBytes(
            std::span(image_)
                .subspan(kBefore + field::kDvdTable.offset + i * kDvdMediaRecordSize)
                .first<kDvdMediaRecordSize>());
    }
    // Bytes of the image that differ from the prototype outside [offset, offset + width).
    std::size_t ChangesOutside(std::initializer_list<BlockField> fields) const {
        std::size_t changes = 0;
        for (std::size_t i = 0; i < image_.size(); ++i) {
            bool inside = false;
            for (const auto& f : fields) {
                inside = inside || (i >= kBefore + f.offset && i < kBefore + f.offset + f.width);
            }
            // With an empty list nothing is inside, so every differing byte counts.
            if (!inside && image_[i] != prototype_[i]) ++changes;
        }
        return changes;
    }

    std::vector<std::uint8_t> prototype_;
    std::vector<std::uint8_t> image_;
};

// Section names and keys match in any letter case, and spaces before a key are dropped. Each value
// is cut to its field's width: '12345' keeps 3 characters and the DATE value keeps 15.
TEST_F(ApplyParametersTest, PropertyKeysIgnoreCaseAndCutToWidth) {
    const auto outcome = Apply(
        "[property]\n"
        "name=Test Name\n"
        "  Major=12345  \n"
        "MINOR=7\n"
        "REV=\n"
        "DATE=2026/01/31 and more text\n"
        "MODEL=  for Some Writer\n");
    ASSERT_EQ(outcome.status, ApplyOutcome::Status::Applied);
    EXPECT_EQ(outcome.blockOffset, kBefore);
    EXPECT_EQ(Field(field::kName), "Test Name");
    EXPECT_EQ(Field(field::kMajor), "123");
    EXPECT_EQ(Field(field::kMinor), "7");
    EXPECT_EQ(Field(field::kRev), "");
    EXPECT_EQ(Field(field::kDate), "2026/01/31 and ");
    EXPECT_EQ(Field(field::kModel), "  for Some Writer");  // leading spaces of the value kept
    // A shorter value leaves no trace of the longer prototype text.
    const auto name = std::span(image_).subspan(kBefore + field::kName.offset, field::kName.width);
    // 'Test Name' is 9 bytes, so bytes 9 onward of the field must all be zero.
    EXPECT_TRUE(std::all_of(name.begin() + 9, name.end(), [](std::uint8_t b) { return b == 0; }));
}

// A space between the key and the '=' leaves the line unmatched, so the prototype name survives.
// The second Apply works on the already changed image.
TEST_F(ApplyParametersTest, KeyWithSpaceBeforeEqualsIsIgnored) {
    Apply("[PROPERTY]\nNAME =Test\n");
    EXPECT_EQ(Field(field::kName), PrototypeField(field::kName));
    Apply("[PROPERTY]\nNAME=\n");
    EXPECT_EQ(Field(field::kName), "");
}

TEST_F(ApplyParametersTest, KeysOnlyInTheirOwnSection) {
    Apply(
        "NAME=Before any section\n"
        "[STEP1]\n"
        "STEP2=wrong section\n"
        "NAME=wrong section\n"
        "[OTHER]\n"
        "STEP1=x\n"
        "[STEP2]\nSTEP2=two\n"
        "[STEP3]\nstep3=three\n"
        "[COPYRIGHT]\nCOPYRIGHT=(C) Someone\n");
    EXPECT_EQ(Field(field::kName), PrototypeField(field::kName));
    EXPECT_EQ(Field(field::kStep1), "x");
    EXPECT_EQ(Field(field::kStep2), "two");
    EXPECT_EQ(Field(field::kStep3), "three");
    EXPECT_EQ(Field(field::kCopyright), "(C) Someone");
    // Applying writes the build-mode field, so it is allowed to differ.
    EXPECT_EQ(ChangesOutside({field::kBuildMode, field::kStep1, field::kStep2, field::kStep3,
                              field::kCopyright}),
              0u);
}

TEST_F(ApplyParametersTest, LongStepTwoIsCutTo255) {
    Apply("[STEP2]\nSTEP2=" + std::string(300, 's') + "\n");
    EXPECT_EQ(Field(field::kStep2), std::string(255, 's'));
}

// Each REMARK line in the section adds its value and a line feed, and an empty value adds only the
// feed. Other lines are skipped, giving 'a\n\nb\n'.
TEST_F(ApplyParametersTest, RemarkCollectsLinesWithLineFeeds) {
    Apply("[REMARK]\nREMARK=a\nnot a remark line\nREMARK=\nremark=b\n");
    EXPECT_EQ(Field(field::kRemark), "a\n\nb\n");
}

TEST_F(ApplyParametersTest, RemarkEndsAtNextHeader) {
    Apply("[REMARK]\nREMARK=a\n[PROPERTY]\nREMARK=ignored\nNAME=n\n");
    EXPECT_EQ(Field(field::kRemark), "a\n");
    EXPECT_EQ(Field(field::kName), "n");
}

// Each [REMARK] header starts the text over, so a header with no lines empties the field.
TEST_F(ApplyParametersTest, SecondRemarkSectionReplacesTheFirst) {
    Apply("[REMARK]\nREMARK=first one\nREMARK=more\n[REMARK]\nREMARK=second\n");
    EXPECT_EQ(Field(field::kRemark), "second\n");
    Apply("[REMARK]\n");
    EXPECT_EQ(Field(field::kRemark), "");
}

// 20 lines of 99 characters plus a line feed make 2000 characters, of which 1023 are kept.
TEST_F(ApplyParametersTest, RemarkIsCutTo1023) {
    std::string text = "[REMARK]\n";
    for (int i = 0; i < 20; ++i) text += "REMARK=" + std::string(99, 'r') + "\n";
    Apply(text);
    EXPECT_EQ(Field(field::kRemark).size(), 1023u);
}

// Lines that are not media lines leave no gap: the second valid line lands in record 1, and record
// 2 stays an empty record.
TEST_F(ApplyParametersTest, CdSectionFillsTableInOrder) {
    Apply("[cd]\n972660_795974=First\nnot a media line\n972660_794970=Second\n");
    EXPECT_EQ(FieldText(CdRow(0).makerText), "First");
    EXPECT_EQ(FieldText(CdRow(1).leadOutKey), "794970");
    EXPECT_EQ(CdRow(2), CdMediaRecord{});
    EXPECT_EQ(ChangesOutside({field::kBuildMode, field::kCdTable}), 0u);
}

// A new [CD] header clears the table and restarts at record 0, so B and C vanish instead of
// staying behind D.
TEST_F(ApplyParametersTest, SecondCdSectionStartsAgainFromRecordZero) {
    Apply(
        "[CD]\n111111_111111=A\n222222_222222=B\n333333_333333=C\n"
        "[PROPERTY]\nNAME=n\n"
        "[CD]\n444444_444444=D\n");
    EXPECT_EQ(FieldText(CdRow(0).makerText), "D");
    EXPECT_EQ(CdRow(1), CdMediaRecord{});
    EXPECT_EQ(CdRow(2), CdMediaRecord{});
}

// Keys run from 100000 to 100599, all six digits long. Lines past the 500th are dropped without
// failing the apply.
TEST_F(ApplyParametersTest, SixHundredCdLinesFill500Records) {
    std::string text = "[CD]\n";
    for (int i = 0; i < 600; ++i)
        text += std::to_string(100000 + i) + "_795974=M" + std::to_string(i) + "\n";
    EXPECT_EQ(Apply(text).status, ApplyOutcome::Status::Applied);
    EXPECT_EQ(FieldText(CdRow(0).makerText), "M0");
    EXPECT_EQ(FieldText(CdRow(499).makerText), "M499");
    EXPECT_EQ(ChangesOutside({field::kBuildMode, field::kCdTable}), 0u);
}

// The line after the 500th record is dropped before its digits are converted, so its bad pair
// raises no conversion error.
TEST_F(ApplyParametersTest, MalformedDvdLineAfter500RecordsIsNotExamined) {
    std::string text = "[DVD]\n";
    for (int i = 0; i < 500; ++i) text += "000000000000000000000001=D" + std::to_string(i) + "\n";
    text += "ZZ0000000000000000000000=bad\n";
    EXPECT_EQ(Apply(text).status, ApplyOutcome::Status::Applied);
    EXPECT_EQ(FieldText(DvdRow(499).makerText), "D499");
}

TEST_F(ApplyParametersTest, DroppedMediaLinesAreListedWithTheirFileLines) {
    std::string text = "[CD]\n972660_795974=Kept\n\nno media line\n" + std::string(3000, 'x') +
                       "\n[DVD]\nZZ=short\n[PROPERTY]\nNAME=not a media line\n[CD]\n";
    for (int i = 0; i < 501; ++i) text += "972660_795974=M\n";
    const auto outcome = Apply(text);
    ASSERT_EQ(outcome.status, ApplyOutcome::Status::Applied);
    // Blank lines and key sections drop nothing; a long line counts once per piece read.
    const std::vector<DroppedLine> expected{{4, DropReason::NotCdLine},
                                            {5, DropReason::NotCdLine},
                                            {5, DropReason::NotCdLine},
                                            {7, DropReason::NotDvdLine},
                                            {511, DropReason::TableFull}};
    EXPECT_EQ(outcome.dropped, expected);
    EXPECT_EQ(DroppedLineNote("p.txt", expected[0]),
              "p.txt:4: CD media line dropped: not LEADIN_LEADOUT=MAKER (such as "
              "972660_795974=Sample Maker)");
}

// A successful apply sets the mode character back to '0', so it is the one byte outside the DVD
// table that changes.
TEST_F(ApplyParametersTest, OnlyDvdSectionChangesOnlyTheDvdTable) {
    prototype_[kBefore + kModeCharacterOffset] = '1';  // a builder copy
    image_ = prototype_;
    Apply("[DVD]\n4D43432030303300ABCDEF12=Maker\n");
    const std::array<std::uint8_t, 12> id{0x4D, 0x43, 0x43, 0x20, 0x30, 0x30,
                                          0x33, 0x00, 0xAB, 0xCD, 0xEF, 0x12};
    EXPECT_EQ(DvdRow(0).identifier, id);
    EXPECT_EQ(FieldText(DvdRow(0).makerText), "Maker");
    EXPECT_EQ(image_[kBefore + kModeCharacterOffset], '0');
    EXPECT_EQ(ChangesOutside({field::kDvdTable}), 1u);  // the mode character
}

// A bad pair anywhere fails the whole apply and leaves the image equal to the prototype. The
// earlier NAME line, the valid DVD line and the mode character are all left unwritten.
TEST_F(ApplyParametersTest, BadHexadecimalPairLeavesImageUntouched) {
    const auto outcome = Apply(
        "[PROPERTY]\nNAME=changed\n[DVD]\n000000000000000000000001=ok\n00000000000000000000000X="
        "bad\n"
        "[STEP1]\nSTEP1=later\n");
    EXPECT_EQ(outcome.status, ApplyOutcome::Status::ConversionError);
    EXPECT_EQ(outcome.errorMessage, "'0x0X' is not a valid integer value");
    EXPECT_EQ(image_, prototype_);
}

// With no lines, only the mode character changes, from '1' to '0'.
TEST_F(ApplyParametersTest, EmptyFileOnlySetsModeCharacter) {
    prototype_[kBefore + kModeCharacterOffset] = '1';
    image_ = prototype_;
    EXPECT_EQ(Apply("").status, ApplyOutcome::Status::Applied);
    EXPECT_EQ(Field(field::kBuildMode), "BUILDMODE=0");
    EXPECT_EQ(ChangesOutside({}), 1u);
}

// Each block problem gives BlockNotFound and leaves the bytes as they were.
TEST(ApplyParameters, BlockMissingOrIncompleteWritesNothing) {
    const std::string marker(RunningConfigurationBlock().MarkerText());
    const std::vector<std::string> lines{"[PROPERTY]\n", "NAME=x\n"};

    std::vector<std::uint8_t> noMarker(70000, 0x20);
    const auto before = noMarker;
    EXPECT_EQ(ApplyParameters(lines, noMarker, marker).status, ApplyOutcome::Status::BlockNotFound);
    EXPECT_EQ(noMarker, before);

    // The marker is there but the file ends before the block does.
    auto cut = testing::ImageWithBlock(10, 0);
    cut.resize(cut.size() - 1);
    const auto cutBefore = cut;
    EXPECT_EQ(ApplyParameters(lines, cut, marker).status, ApplyOutcome::Status::BlockNotFound);
    EXPECT_EQ(cut, cutBefore);

    // The marker stands at the very start, leaving no room for the "=@" before it.
    auto early = testing::ImageWithBlock(0, 10);
    // Dropping the first two bytes puts the marker at offset 0.
    std::vector<std::uint8_t> shifted(early.begin() + 2, early.end());
    const auto shiftedBefore = shifted;
    EXPECT_EQ(ApplyParameters(lines, shifted, marker).status, ApplyOutcome::Status::BlockNotFound);
    EXPECT_EQ(shifted, shiftedBefore);
}

TEST(ApplyParameters, MarkerInOtherLetterCaseIsFound) {
    auto image = testing::ImageWithBlock(40, 40);
    // Lower-cases any capital letters in bytes 2 to 12 of the block, where the marker begins, and
    // the block must still be found at 40.
    for (std::size_t i = 40 + 2; i < 40 + 13; ++i) {
        if (image[i] >= 'A' && image[i] <= 'Z') image[i] = static_cast<std::uint8_t>(image[i] + 32);
    }
    const std::string marker(RunningConfigurationBlock().MarkerText());
    const auto outcome = ApplyParameters({"[PROPERTY]\n", "NAME=found\n"}, image, marker);
    ASSERT_EQ(outcome.status, ApplyOutcome::Status::Applied);
    EXPECT_EQ(outcome.blockOffset, 40u);
    EXPECT_EQ(ImageField(image, 40, field::kName), "found");
}

}  // namespace
}  // namespace korvalend
