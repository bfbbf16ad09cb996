// Replaying several captures with the command-line program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/cli_command.h"
#include "support/example_reports.h"
#include "support/run_program.h"

namespace korvalend {
namespace {

using test::RunProgram;

using test::Cli;

// Captures of the usual first drive all record /dev/sr0: each drive replayed from them gets a
// path of its own, the renaming is said, and every drive can be chosen.
TEST(CliReplay, CapturesOfTheSameDevicePathGiveDrivesOfTheirOwn) {
    const std::string dir = test::MakeTempDir();
    const std::string cd = dir + "/cd.cap";
    const std::string dvd = dir + "/dvd.cap";
    ASSERT_EQ(RunProgram(Cli("capture --demo cd-r --output '" + cd + "'")).exitCode, 0);
    ASSERT_EQ(RunProgram(Cli("capture --demo dvd+r --output '" + dvd + "'")).exitCode, 0);
    ASSERT_NE(test::ReadFile(dvd).find("device /dev/sr0\n"), std::string::npos);
    const std::string replay = "--replay '" + cd + "' '" + dvd + "'";

    const auto list = RunProgram(Cli("list " + replay));
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out,
              " 0:  1-0-0-0 sr0  VARNOLD DVD+RW DRU-510A  1.0a\n"
              " 1:  1-0-0-0 sr1  VARNOLD DVD+RW DRU-510A  1.0a\n");
    EXPECT_EQ(list.err, "korvalend-cli: " + dvd + ": /dev/sr0 is taken by " + cd +
                            "; this drive is replayed as /dev/sr1\n");

    const std::string cdReport = test::AsOutput(test::kCdRExampleLines);
    const std::string dvdReport = test::AsOutput(test::kDvdPlusRExampleLines);
    struct Case {
        std::string drive;
        std::string report;
    };
    const Case cases[] = {
        {"0", cdReport}, {"1", dvdReport}, {"/dev/sr0", cdReport}, {"/dev/sr1", dvdReport}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drive);
        const auto report = RunProgram(Cli("report " + replay + " --drive " + c.drive));
        EXPECT_EQ(report.exitCode, 0) << report.err;
        EXPECT_EQ(report.out, c.report);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace korvalend
