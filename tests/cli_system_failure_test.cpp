// Exit codes that tell the truth: a report or list during which the system failed to carry
// commands exits with 4 and names the drive and the system's words, a drive gone since discovery
// is reported gone, a disc changed during the report exits with 5; --json says the same, and a
// capture of such a run replays to the same report and exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/core/demo_captures.h"
#include "app/core/media_check_app.h"
#include "device/sim/recording_platform.h"
#include "device/sim/simulated_platform.h"
#include "support/cli_command.h"
#include "support/example_reports.h"
#include "support/failing_drives.h"
#include "support/run_program.h"

namespace korvalend {
namespace {

using test::Cli;
using test::RunProgram;

class LineSink final : public ReportSink {
  public:
    void Clear() override { lines.clear(); }
    void AddLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

// The demo CD-R writer recorded as `korvalend-cli report` meets it (discovery, the first line
// selected twice, the report), pulled out after `carried` commands of the report: the capture,
// and the report lines the program made.
struct PulledOut {
    std::string capture;
    std::vector<std::string> lines;
    int failed = 0;
};

PulledOut RecordPulledOut(int carried) {
    VirtualClock clock;
    SimulatedPlatform drives(clock);
    drives.AddDrive(DemoCaptures("cd-r")->front());
    test::FailingPlatform failing(drives);
    RecordingPlatform recorder(failing, clock);
    MediaCheckApp app(recorder, clock, RunningConfigurationBlock());
    EXPECT_EQ(app.Start(), StartupStatus::Ready);
    EXPECT_TRUE(app.SelectLine(0));
    failing.FailAfter(carried);
    LineSink sink;
    const ReportFacts facts = app.Query(sink);
    EXPECT_TRUE(facts.systemFailure.has_value());
    return {FormatCapture(*recorder.CaptureOf("/dev/sr0")), sink.lines, failing.Failed()};
}

// The demo CD-R writer's capture with `prefix` answered before its own exchanges and `header`
// after its header lines.
std::string DemoCapture(const std::string& header, const std::string& prefix) {
    std::string capture = RunProgram(Cli("capture --demo")).out;
    const auto first = capture.find("\ncommand ");
    return capture.substr(0, first + 1) + header + prefix + capture.substr(first + 1);
}

class CliSystemFailureTest : public ::testing::Test {
  protected:
    CliSystemFailureTest() : dir_(test::MakeTempDir()) {}
    ~CliSystemFailureTest() override { std::filesystem::remove_all(dir_); }

    std::string File(const std::string& name, const std::string& text) const {
        test::WriteFile(dir_ + "/" + name, text);
        return "'" + dir_ + "/" + name + "'";
    }

    std::string dir_;
};

TEST_F(CliSystemFailureTest, AReportWhoseDriveIsPulledOutExitsWithFourAndSaysWhy) {
    const PulledOut pulled = RecordPulledOut(6);
    ASSERT_GT(pulled.failed, 0);
    const std::string file = File("pulled.cap", pulled.capture);
    const std::string said = "korvalend-cli: The system failed to carry " +
                             std::to_string(pulled.failed) +
                             " commands to the drive /dev/sr0 (VARNOLD DVD+RW DRU-510A): SG_IO "
                             "failed: No such device\n";

    const auto report = RunProgram(Cli("report --replay " + file));
    EXPECT_EQ(report.exitCode, 4);
    // The lines stay as the report makes them: the fallbacks of the commands that failed.
    EXPECT_EQ(report.out, test::AsOutput(pulled.lines));
    ASSERT_EQ(pulled.lines.size(), 8u);
    EXPECT_EQ(pulled.lines[0], "        Drive Type = DVD+R/+RW");
    EXPECT_EQ(pulled.lines[1], "         Disc Type = UNKNOWN              ");
    EXPECT_EQ(report.err, said);

    const auto json = RunProgram(Cli("report --json --replay " + file));
    EXPECT_EQ(json.exitCode, 4);
    EXPECT_TRUE(test::IsValidJson(json.out)) << json.out;
    EXPECT_NE(json.out.find("  \"systemError\": {\n    \"device\": \"/dev/sr0\",\n    \"name\": "
                            "\"VARNOLD DVD+RW DRU-510A\",\n    \"words\": \"SG_IO failed: No such "
                            "device\",\n    \"commands\": " +
                            std::to_string(pulled.failed) + ",\n    \"gone\": false,\n"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"discChange\": null"), std::string::npos);

    // Captured again, the run keeps its exit code, and what it wrote replays to the same end.
    const auto capture = RunProgram(Cli("capture --replay " + file));
    EXPECT_EQ(capture.exitCode, 4);
    EXPECT_EQ(capture.err, test::AsOutput(pulled.lines) + said);
    const auto replay = RunProgram(Cli("report --replay " + File("again.cap", capture.out)));
    EXPECT_EQ(replay.exitCode, 4);
    EXPECT_EQ(replay.out, report.out);
}

TEST_F(CliSystemFailureTest, AGoodReportExitsWithZeroAndANullSystemError) {
    const std::string file = File("good.cap", DemoCapture("", ""));
    const auto json = RunProgram(Cli("report --json --replay " + file));
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_NE(json.out.find("\"systemError\": null,\n  \"discChange\": null\n}"), std::string::npos)
        << json.out;
    const auto list = RunProgram(Cli("list --json --replay " + file));
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_NE(list.out.find("\"systemErrors\": []"), std::string::npos) << list.out;
}

TEST_F(CliSystemFailureTest, ADriveGoneSinceDiscoveryIsReportedGone) {
    // Opened for its address and by discovery, then no more.
    const std::string file = File("gone.cap", DemoCapture("open ok ok missing\n", ""));
    const std::string said =
        "korvalend-cli: The drive /dev/sr0 (VARNOLD DVD+RW DRU-510A) has gone away: /dev/sr0: no "
        "such device\n";
    const auto report = RunProgram(Cli("report --replay " + file));
    EXPECT_EQ(report.exitCode, 4);
    EXPECT_EQ(report.out, "") << "no report of a drive that is not there";
    EXPECT_EQ(report.err, said);

    const auto json = RunProgram(Cli("report --json --replay " + file));
    EXPECT_EQ(json.exitCode, 4);
    EXPECT_TRUE(test::IsValidJson(json.out)) << json.out;
    EXPECT_NE(json.out.find("  \"lines\": [],\n  \"discType\": null,"), std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"gone\": true"), std::string::npos);

    // The capture of that run is written all the same and replays to the same end.
    const auto capture = RunProgram(Cli("capture --replay " + file));
    EXPECT_EQ(capture.exitCode, 4);
    EXPECT_EQ(capture.err, said);
    const auto replay = RunProgram(Cli("report --replay " + File("again.cap", capture.out)));
    EXPECT_EQ(replay.exitCode, 4);
    EXPECT_EQ(replay.err, said);
}

TEST_F(CliSystemFailureTest, AListDuringWhichADriveWentAwayNamesItAndExitsWithFour) {
    // The first drive opens for its address only; the second is there all along.
    std::string gone = DemoCapture("open ok missing\n", "");
    gone.replace(gone.find("address 1 0 0 0"), 15, "address 0 0 0 0");
    std::string there = DemoCapture("", "");
    there.replace(there.find("device /dev/sr0"), 15, "device /dev/sr1");
    const std::string files = File("gone.cap", gone) + " " + File("there.cap", there);
    const auto list = RunProgram(Cli("list --all --replay " + files));
    EXPECT_EQ(list.exitCode, 4);
    EXPECT_EQ(list.err,
              "korvalend-cli: The drive /dev/sr0 has gone away: /dev/sr0: no such device\n");
    // The drive that is there keeps its name: the one that went spent no INQUIRY attempts.
    EXPECT_EQ(list.out,
              " 0:  0-0-0-0 sr0                               \n"
              " 1:  1-0-0-0 sr1  VARNOLD DVD+RW DRU-510A  1.0a\n");
    const auto json = RunProgram(Cli("list --all --json --replay " + files));
    EXPECT_EQ(json.exitCode, 4);
    EXPECT_TRUE(test::IsValidJson(json.out)) << json.out;
    EXPECT_NE(json.out.find("\"systemErrors\": [\n    {\n      \"device\": \"/dev/sr0\","),
              std::string::npos)
        << json.out;
}

TEST_F(CliSystemFailureTest, ADiscChangedDuringTheReportExitsWithFive) {
    // The first ATIP request meets the unit attention of a disc put in meanwhile.
    const std::string file =
        File("changed.cap", DemoCapture("",
                                        "command 43 02 04 00 00 00 00 01 00 00 00 00 in 256\n"
                                        "sense 06 28 00\n"));
    const std::string said =
        "korvalend-cli: The disc in the drive /dev/sr0 (VARNOLD DVD+RW DRU-510A) was changed or "
        "taken out while the report was made (the drive said 062800 NOT READY TO READY CHANGE, "
        "MEDIUM MAY HAVE CHANGED): the lines may mix two discs; make the report again\n";
    const auto report = RunProgram(Cli("report --replay " + file));
    EXPECT_EQ(report.exitCode, 5);
    EXPECT_EQ(report.err, said);
    EXPECT_EQ(report.out.substr(0, 31), "        Drive Type = DVD+R/+RW\n");
    const auto json = RunProgram(Cli("report --json --replay " + file));
    EXPECT_EQ(json.exitCode, 5);
    EXPECT_NE(json.out.find("\"discChange\": {\n    \"device\": \"/dev/sr0\","), std::string::npos)
        << json.out;
    const auto capture = RunProgram(Cli("capture --replay " + file));
    EXPECT_EQ(capture.exitCode, 5);
    const auto replay = RunProgram(Cli("report --replay " + File("again.cap", capture.out)));
    EXPECT_EQ(replay.exitCode, 5);
    EXPECT_EQ(replay.out, report.out);
}

}  // namespace
}  // namespace korvalend
