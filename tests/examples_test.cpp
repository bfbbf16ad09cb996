// The example files under examples/: documented word for word, and doing what the documents say.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/cli_command.h"
#include "support/run_program.h"

namespace korvalend {
namespace {

using test::RunProgram;

// The tree root comes from the KORVALEND_SOURCE_DIR macro, so examples/ and docs/ are found from
// any working directory.
const std::string kSource = KORVALEND_SOURCE_DIR;
using test::Cli;

TEST(Examples, EachDocumentShowsItsExampleWhole) {
    for (const char* name : {"parameter-file", "user-media"}) {
        SCOPED_TRACE(name);
        const std::string example = test::ReadFile(kSource + "/examples/" + name + ".txt");
        ASSERT_FALSE(example.empty());
        // The user-media example is documented in user-media-file.md, while parameter-file has the
        // same name in both places.
        const std::string doc =
            test::ReadFile(kSource + "/docs/" +
                           (std::string(name) == "user-media" ? "user-media-file" : name) + ".md");
        // The example has to appear as one whole fenced block, from the opening fence line through
        // the file's bytes to the closing fence, so an edit to either file must be made in both.
        EXPECT_NE(doc.find("```\n" + example + "```\n"), std::string::npos);
    }
}

TEST(Examples, TheBuilderBuildsACopyFromTheExampleParameterFile) {
    const std::string dir = test::MakeTempDir();
    // The build writes a runnable copy whose About text and media names come from the parameter
    // file; later steps run that copy.
    const auto build = RunProgram(
        Cli("build '" + kSource + "/examples/parameter-file.txt' --output '" + dir + "/copy'"));
    ASSERT_EQ(build.exitCode, 0) << build.err;
    EXPECT_EQ(build.err, "");  // no line dropped
    // The path is quoted and followed by a space so subcommands can be appended straight after it.
    const std::string copy = "'" + dir + "/copy' ";
    const auto about = RunProgram(copy + "about");
    // rfind at position 0 checks that the output starts with the version and release lines.
    EXPECT_EQ(about.out.rfind("Korvalend Media Check v3.2.0\nRelease Date : 2026/01/15\n", 0), 0u)
        << about.out;
    EXPECT_NE(about.out.find("Remarks : \n    This copy names the discs of the shop's own stock"),
              std::string::npos);
    // Both demo discs, the default CD and the DVD+R, have to be named by the parameter file's shop
    // stock entries.
    EXPECT_NE(RunProgram(copy + "report --demo")
                  .out.find("Manufacturer Maybe = CMC Magnetics 80 min CD-R (shop stock)\n"),
              std::string::npos);
    EXPECT_NE(RunProgram(copy + "report --demo dvd+r")
                  .out.find("Manufacturer Maybe = Ricoh R01 DVD+R 8x (shop stock)\n"),
              std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(Examples, TheExampleUserFileNamesTheDemoDiscs) {
    const std::string dir = test::MakeTempDir();
    // Pointing XDG_CONFIG_HOME at a fresh directory keeps the added user file out of the real
    // user's configuration.
    const std::string env = "XDG_CONFIG_HOME='" + dir + "' ";
    const auto added =
        RunProgram(env + Cli("user-file add '" + kSource + "/examples/user-media.txt'"));
    EXPECT_EQ(added.exitCode, 0);
    EXPECT_EQ(added.out, "User-defined file added !\n4 CD and 3 DVD records loaded\n");
    EXPECT_EQ(added.err, "");
    // The later runs use the same environment, so they read the settings the add command wrote and
    // name the demo discs from its house label entries.
    const auto cd = RunProgram(env + Cli("report --demo"));
    EXPECT_NE(cd.out.find("Manufacturer Maybe = CMC Magnetics 80 min CD-R (house label)\n"),
              std::string::npos)
        << cd.out;
    const auto dvd = RunProgram(env + Cli("report --demo dvd+r"));
    EXPECT_NE(dvd.out.find("Manufacturer Maybe = Ricoh R01 DVD+R 8x (house label)\n"),
              std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace korvalend
