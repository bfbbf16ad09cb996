// What the builder dialog decides, without a toolkit: the messages a build ends with, the Build
// button off while it runs, where the copy goes after Browse, and the copy itself.

#include "app/core/builder_model.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "builder/configuration_block.h"
#include "support/block_image.h"
#include "support/recording_views.h"
#include "support/scratch_directory.h"

namespace korvalend {
namespace {

namespace fs = std::filesystem;
using test::RecordingBuilder;

// Offset at which ImageWithBlock places the configuration block in the prototype image; the second
// test adds a field's offset to it to find where that field lands in the copy.
constexpr std::size_t kBefore = 1000;

// Copies the bytes one for one into a string, so image contents can be written with WriteBytes and
// compared with what ReadBytes returns.
std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Three refusals (a blank path, a path to a missing file, and a parameter file whose pair is not
// hexadecimal) must each end with exactly one Stop "Error" message and leave no copy in the output
// folder.
TEST(BuilderModel, RefusedBuildsSayWhyAndWriteNothing) {
    testing::ScratchDirectory dir;
    const fs::path prototype = dir / "prototype.bin";
    testing::WriteBytes(prototype, AsText(testing::ImageWithBlock(kBefore, 4000)));
    fs::create_directory(dir / "out");
    const fs::path output = dir / "out" / "Korvalend.Exe";
    const fs::path bad = dir / "bad.txt";
    testing::WriteBytes(bad, "[DVD]\nZZ43432030303300000000AB=Bad Pair\n");

    RecordingBuilder view;
    BuilderModel model(view, prototype.string(), (dir / "out").string());
    // Only the message's first line is compared, because the conversion error adds a second line
    // with the file and line.
    struct Case {
        std::string typed;
        std::string text;  // the message's first line
    };
    const Case failures[] = {
        {"   ", "No file selected !"},
        {(dir / "none.txt").string(), "File not exists !"},
        {bad.string(), "'0xZZ' is not a valid integer value"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.typed);
        // The same model is reused for every case, so the recordings are cleared first and each
        // check sees only this build's calls.
        view.path = c.typed;
        view.messages.clear();
        view.buildEnabled.clear();
        view.buildEnabledAtMessage.clear();
        model.cmdBuildClick();
        ASSERT_EQ(view.messages.size(), 1u);
        EXPECT_EQ(view.messages[0].caption, "Error");
        // When the text has no newline, find returns npos and substr takes the whole text.
        EXPECT_EQ(view.messages[0].text.substr(0, view.messages[0].text.find('\n')), c.text);
        EXPECT_EQ(view.messages[0].icon, MessageIcon::Stop);
        // Off while the build runs and its message is shown, on again afterwards.
        EXPECT_EQ(view.buildEnabled, (std::vector<bool>{false, true}));
        // The button must already be off when the message box is shown, not just switched off and
        // on around the build.
        EXPECT_EQ(view.buildEnabledAtMessage, std::vector<bool>{false});
        EXPECT_FALSE(fs::exists(output));
    }
    // The conversion error also says where the bad pair stands.
    const std::string& text = view.messages[0].text;
    // After the loop, messages[0] holds the last case, the bad file; the pair sits on its second
    // line, after "[DVD]", so the text ends in the nine characters "bad.txt:2".
    EXPECT_EQ(text.substr(text.size() - 9), "bad.txt:2");
}

// A cancelled Browse changes neither the path nor the output folder; an accepted one sets the path
// and moves the output folder to the parameter file's directory, so the build writes there rather
// than into "out".
TEST(BuilderModel, BrowsedParameterFileBuildsTheCopyBesideIt) {
    testing::ScratchDirectory dir;
    const auto image = testing::ImageWithBlock(kBefore, 4000);
    const fs::path prototype = dir / "prototype.bin";
    testing::WriteBytes(prototype, AsText(image));
    // An unusual mode with execute bits, so the final check shows the permissions are copied and
    // are not some default.
    fs::permissions(prototype, fs::perms::owner_read | fs::perms::owner_write |
                                   fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec);
    fs::create_directory(dir / "out");
    const fs::path parameters = dir / "p.txt";
    testing::WriteBytes(parameters, "[PROPERTY]\nNAME=Built\n");

    RecordingBuilder view;
    BuilderModel model(view, prototype.string(), (dir / "out").string());
    // Each cmdBrowseClick takes the next queued answer; nullopt stands for a cancelled dialog.
    view.openFileAnswers.push_back(std::nullopt);  // cancelled: nothing changes
    model.cmdBrowseClick();
    EXPECT_EQ(view.path, "");
    EXPECT_EQ(model.OutputFolder(), (dir / "out").string());

    view.openFileAnswers.push_back(parameters.string());
    model.cmdBrowseClick();
    EXPECT_EQ(view.path, parameters.string());
    EXPECT_EQ(model.OutputFolder(), dir.path().string());
    model.cmdBuildClick();
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0],
              (Message{"Information", "File created successfully !", MessageIcon::Information}));
    EXPECT_EQ(view.buildEnabled, (std::vector<bool>{false, true}));

    // The expected copy is the prototype with the name field overwritten: "Built" followed by
    // width − 5 zero bytes, starting at kBefore + offset.
    std::string expected = AsText(image);
    const auto name = block_field::kName;
    expected.replace(kBefore + name.offset, name.width,
                     std::string("Built") + std::string(name.width - 5, '\0'));
    const fs::path written = dir / "Korvalend.Exe";
    EXPECT_EQ(testing::ReadBytes(written), expected);
    // The prototype itself must be left unchanged by the build.
    EXPECT_EQ(testing::ReadBytes(prototype), AsText(image));
    EXPECT_FALSE(fs::exists(dir / "out" / "Korvalend.Exe"));
    // The copy keeps the prototype's permissions, execute bits included.
    EXPECT_EQ(fs::status(written).permissions(), fs::status(prototype).permissions());

    model.cmdCloseClick();
    EXPECT_TRUE(view.closed);
}

// BuildMessage joins message and detail with a newline and maps the Error caption to the Stop
// icon; with an empty detail the text is the message alone, with no trailing newline.
TEST(BuilderModel, BuildMessageCarriesTheDetailOnALineOfItsOwn) {
    BuildOutcome outcome;
    outcome.status = BuildStatus::ConversionError;
    outcome.caption = MessageCaption::Error;
    outcome.message = "'0xZZ' is not a valid integer value";
    outcome.detail = "params.txt:7";
    EXPECT_EQ(BuildMessage(outcome), (Message{"Error",
                                              "'0xZZ' is not a valid integer value\n"
                                              "params.txt:7",
                                              MessageIcon::Stop}));
    outcome.detail.clear();
    EXPECT_EQ(BuildMessage(outcome).text, "'0xZZ' is not a valid integer value");
}

}  // namespace
}  // namespace korvalend
