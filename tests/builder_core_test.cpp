/*
 * Tests BuildFromParameterFile, which copies a prototype image to an output file with the values
 * of a parameter file written into a configuration block found in the image. Each test runs in a
 * scratch directory with a prototype made by ImageWithBlock, whose block starts kBefore bytes in.
 * The output goes to an "out" subdirectory. The tests check the status, message and caption of
 * each outcome, the carried-over permissions, and that every failure leaves earlier output and the
 * directories as they were. LoadPrototype and RunningExecutablePath are tested on their own at the
 * end.
 */
#include "builder/builder_core.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "builder/configuration_block.h"
#include "support/block_image.h"
#include "support/ordinary_user.h"
#include "support/scratch_directory.h"

namespace korvalend {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::WriteBytes;

// Where the block starts in the prototype. OutputField adds it to each field's offset.
constexpr std::size_t kBefore = 1000;

class BuildTest : public ::testing::Test {
  protected:
    // The prototype gets mode 0750 so the test below can see the mode carried to the output. The
    // "out" directory keeps the output apart from the root's listed entries.
    BuildTest() {
        const auto image = testing::ImageWithBlock(kBefore, 4000);
        prototypeBytes_.assign(image.begin(), image.end());
        WriteBytes(Prototype(), prototypeBytes_);
        fs::permissions(Prototype(), fs::perms(0750));
        fs::create_directory(dir_ / "out");
    }

    fs::path Prototype() const { return dir_ / "prototype.bin"; }
    fs::path Output() const { return dir_ / "out" / "Korvalend.Exe"; }
    // Returns the full path, which is what Build expects.
    std::string WriteParameters(const std::string& name, const std::string& text) const {
        WriteBytes(dir_ / name, text);
        return (dir_ / name).string();
    }
    BuildOutcome Build(const std::string& parameterPath) const {
        return BuildFromParameterFile(parameterPath, Prototype().string(), Output().string());
    }
    // Reads field `f` at kBefore + f.offset over f.width bytes. This relies on the output keeping
    // the block where the prototype has it.
    std::string_view OutputField(const std::string& output, BlockField f) const {
        return FieldText(
            std::span(reinterpret_cast<const std::uint8_t*>(output.data()), output.size())
                .subspan(kBefore + f.offset, f.width));
    }

    testing::ScratchDirectory dir_;
    std::string prototypeBytes_;
};

TEST_F(BuildTest, WritesCopyWithParametersAndReportsSuccess) {
    const auto outcome = Build(WriteParameters("p.txt", "[PROPERTY]\nNAME=Built\n"));
    EXPECT_EQ(outcome.status, BuildStatus::Created);
    EXPECT_EQ(outcome.message, "File created successfully !");
    EXPECT_EQ(CaptionText(outcome.caption), "Information");
    const std::string output = ReadBytes(Output());
    ASSERT_EQ(output.size(), prototypeBytes_.size());
    EXPECT_EQ(OutputField(output, block_field::kName), "Built");
    EXPECT_EQ(ReadBytes(Prototype()), prototypeBytes_) << "the prototype is never changed";
    EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"out", "p.txt", "prototype.bin"}));
}

TEST_F(BuildTest, OutputKeepsPrototypePermissions) {
    ASSERT_TRUE(Build(WriteParameters("p.txt", "")).Succeeded());
    EXPECT_EQ(fs::status(Output()).permissions(), fs::perms(0750));
}

// Whitespace around the path is trimmed. Blank text means NoFileSelected, and a missing file or a
// directory means FileNotFound.
TEST_F(BuildTest, PathIsTrimmedAndMustNameAFile) {
    const std::string path = WriteParameters("p.txt", "");
    EXPECT_TRUE(Build("  " + path + " \t").Succeeded());

    for (const char* empty : {"", "   ", "\t\r\n"}) {
        const auto outcome = Build(empty);
        EXPECT_EQ(outcome.status, BuildStatus::NoFileSelected);
        EXPECT_EQ(outcome.message, "No file selected !");
        EXPECT_EQ(CaptionText(outcome.caption), "Error");
    }
    for (const std::string& missing : {(dir_ / "none.txt").string(), dir_.path().string()}) {
        const auto outcome = Build(missing);
        EXPECT_EQ(outcome.status, BuildStatus::FileNotFound);
        EXPECT_EQ(outcome.message, "File not exists !");
        EXPECT_EQ(CaptionText(outcome.caption), "Error");
    }
}

// A prototype that cannot be read fails before any output is made.
TEST_F(BuildTest, UnreadablePrototype) {
    const auto outcome = BuildFromParameterFile(
        WriteParameters("p.txt", ""), (dir_ / "no-such-prototype").string(), Output().string());
    EXPECT_EQ(outcome.status, BuildStatus::PrototypeUnreadable);
    EXPECT_EQ(outcome.message, "Load prototype failed !");
    EXPECT_FALSE(fs::exists(Output()));
}

// Run as an ordinary user because a superuser could still read a file with no permissions. The
// detail gives the path and the system's error text.
TEST_F(BuildTest, UnreadableParameterFileWritesNothing) {
    const std::string path = WriteParameters("p.txt", "[PROPERTY]\nNAME=x\n");
    test::RunAsOrdinaryUser({dir_.path()}, [&] {
        fs::permissions(path, fs::perms::none);
        const auto outcome = Build(path);
        EXPECT_EQ(outcome.status, BuildStatus::ParameterFileUnreadable);
        EXPECT_EQ(outcome.message, "Cannot read the parameter file !");
        EXPECT_EQ(outcome.detail, path + ": cannot open the parameter file (Permission denied)");
        EXPECT_EQ(CaptionText(outcome.caption), "Error");
        EXPECT_FALSE(fs::exists(Output()));
    });
}

// 100000 bytes of 0x90 hold no block marker, so the build fails and "out" stays empty.
TEST_F(BuildTest, PrototypeWithoutMarkerWritesNothingAnywhere) {
    WriteBytes(Prototype(), std::string(100000, '\x90'));
    const auto outcome = Build(WriteParameters("p.txt", "[PROPERTY]\nNAME=x\n"));
    EXPECT_EQ(outcome.status, BuildStatus::BlockNotFound);
    EXPECT_EQ(CaptionText(outcome.caption), "Error");
    EXPECT_FALSE(outcome.message.empty());
    EXPECT_TRUE(dir_.Entries() == (std::vector<std::string>{"out", "p.txt", "prototype.bin"}));
    EXPECT_TRUE(fs::is_empty(dir_ / "out"));
}

// The message shows "0xG0", so the key is read as pairs of hexadecimal digits. The failure leaves
// the earlier output untouched.
TEST_F(BuildTest, BadHexadecimalPairWritesNothingAndKeepsEarlierOutput) {
    WriteBytes(Output(), "earlier output");
    const auto outcome = Build(WriteParameters("p.txt", "[DVD]\nG00000000000000000000000=x\n"));
    EXPECT_EQ(outcome.status, BuildStatus::ConversionError);
    EXPECT_EQ(outcome.message, "'0xG0' is not a valid integer value");
    EXPECT_EQ(CaptionText(outcome.caption), "Error");
    EXPECT_EQ(ReadBytes(Output()), "earlier output");
    // The next build works again.
    EXPECT_TRUE(Build(WriteParameters("q.txt", "")).Succeeded());
}

// Both the directory at the output's name and a missing parent directory give OutputNotWritable.
TEST_F(BuildTest, OutputThatCannotBeCreatedIsReportedAsFailure) {
    const std::string parameters = WriteParameters("p.txt", "");
    // The output's name is taken by a directory; the rename onto it fails.
    fs::create_directory(Output());
    auto outcome = Build(parameters);
    EXPECT_EQ(outcome.status, BuildStatus::OutputNotWritable);
    EXPECT_NE(outcome.message, "File created successfully !");
    EXPECT_EQ(CaptionText(outcome.caption), "Error");
    EXPECT_FALSE(outcome.detail.empty());
    EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"out", "p.txt", "prototype.bin"}));
    // The directory standing at the output's name is still empty, so no temporary file was left in
    // it.
    EXPECT_TRUE(fs::is_empty(Output())) << "no temporary file left behind";

    outcome = BuildFromParameterFile(parameters, Prototype().string(),
                                     (dir_ / "missing-dir" / "Korvalend.Exe").string());
    EXPECT_EQ(outcome.status, BuildStatus::OutputNotWritable);
}

// After the failed write, "out" holds only the earlier Korvalend.Exe with its old content, so the
// partly written file did not stay.
TEST_F(BuildTest, WriteFailingPartWayKeepsEarlierOutput) {
    // A limit on file size makes the write fail part-way, as a full disk does.
    WriteBytes(Output(), "earlier output");
    const std::string parameters = WriteParameters("p.txt", "[PROPERTY]\nNAME=x\n");
    BuildOutcome outcome;
    {
        // The limit is scoped so it is lifted before the checks run.
        testing::FileSizeLimit limit(20000);
        outcome = Build(parameters);
    }
    EXPECT_EQ(outcome.status, BuildStatus::OutputNotWritable);
    EXPECT_EQ(ReadBytes(Output()), "earlier output");
    EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"out", "p.txt", "prototype.bin"}));
    std::vector<std::string> outEntries;
    for (const auto& e : fs::directory_iterator(dir_ / "out"))
        outEntries.push_back(e.path().filename());
    EXPECT_EQ(outEntries, std::vector<std::string>{"Korvalend.Exe"});
}

// Fields missing from the second file take their defaults, not the first build's values: NAME and
// STEP1 return to their default texts.
TEST_F(BuildTest, EachBuildReflectsOnlyItsOwnFile) {
    ASSERT_TRUE(Build(WriteParameters("a.txt", "[PROPERTY]\nNAME=first\n[STEP1]\nSTEP1=one\n"))
                    .Succeeded());
    const std::string first = ReadBytes(Output());
    ASSERT_TRUE(Build(WriteParameters("b.txt", "[PROPERTY]\nMODEL=second\n")).Succeeded());
    const std::string second = ReadBytes(Output());
    EXPECT_EQ(OutputField(first, block_field::kName), "first");
    EXPECT_EQ(OutputField(second, block_field::kModel), "second");
    EXPECT_EQ(OutputField(second, block_field::kName), "Korvalend Media Check");
    EXPECT_EQ(OutputField(second, block_field::kStep1), "Select a target CD-RW/COMBO/DVD Writer");
}

// A bare file name lands in the working directory. The old directory is restored before any check,
// so a failing check cannot leave it changed.
TEST_F(BuildTest, OutputNameWithoutDirectoryGoesToWorkingDirectory) {
    const std::string parameters = WriteParameters("p.txt", "");
    const fs::path previous = fs::current_path();
    fs::current_path(dir_ / "out");
    const auto outcome = BuildFromParameterFile(parameters, Prototype().string(),
                                                std::string(kBuilderOutputFileName));
    fs::current_path(previous);
    EXPECT_TRUE(outcome.Succeeded()) << outcome.detail;
    EXPECT_EQ(ReadBytes(dir_ / "out" / "Korvalend.Exe").size(), prototypeBytes_.size());
}

// A missing path and a directory both fail. A file with a zero byte is read whole as 5 bytes. Mode
// 04755 comes back as 0755, without the set-user-ID bit.
TEST(LoadPrototype, ReadsWholeFileOrFails) {
    testing::ScratchDirectory dir;
    PrototypeImage prototype;
    EXPECT_FALSE(LoadPrototype(dir / "missing", prototype));
    EXPECT_FALSE(LoadPrototype(dir.path(), prototype));
    WriteBytes(dir / "file", std::string("ab\0cd", 5));
    fs::permissions(dir / "file", fs::perms(04755));
    ASSERT_TRUE(LoadPrototype(dir / "file", prototype));
    EXPECT_EQ(prototype.bytes, (std::vector<std::uint8_t>{'a', 'b', 0, 'c', 'd'}));
    EXPECT_EQ(prototype.permissions, fs::perms(0755)) << "set-user-ID is not copied";
}

// The path is compared by identity with /proc/self/exe, so a different spelling of the same file
// still passes.
TEST(RunningExecutablePath, NamesThisProgram) {
    const auto path = RunningExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(fs::equivalent(path, "/proc/self/exe"));
}

}  // namespace
}  // namespace korvalend
