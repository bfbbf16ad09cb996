// The command line's choice of drive, what it says when there is none, the status line while a
// drive becomes ready, and the notes on dropped media lines.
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

const std::string kCdRReport = test::AsOutput(test::kCdRExampleLines);

// TEST UNIT READY answered "becoming ready" `count` times, 0.3 s of polling apart.
std::string NotReadyAnswers(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "command 00 00 00 00 00 00 00 00 00 00 00 00  none 0\nsense 02 04 01\n";
    }
    return text;
}

// The demo CD-R writer as a capture file, with `prefix` answered before its own exchanges.
std::string DemoCapture(const std::string& prefix) {
    std::string capture = RunProgram(Cli("capture --demo")).out;
    const auto first = capture.find("\ncommand ");
    return capture.substr(0, first + 1) + prefix + capture.substr(first + 1);
}

class CliDrivesTest : public ::testing::Test {
  protected:
    CliDrivesTest() : dir_(test::MakeTempDir()) {}
    ~CliDrivesTest() override { std::filesystem::remove_all(dir_); }

    std::string File(const std::string& name, const std::string& text) const {
        test::WriteFile(dir_ + "/" + name, text);
        return "'" + dir_ + "/" + name + "'";
    }

    std::string dir_;
};

TEST_F(CliDrivesTest, DriveNamedByItsDeviceIsTheOnlyOneDiscovered) {
    const std::string writer = File("writer.cap", DemoCapture(""));
    // A second drive that never becomes ready: discovery would wait for it.
    const std::string slow = File(
        "slow.cap", "korvalend-capture 1\ndevice /dev/sr1\naddress 2 0 0 0\n" + NotReadyAnswers(1));
    for (const char* drive : {"/dev/sr0", "sr0"}) {
        SCOPED_TRACE(drive);
        const auto only = RunProgram(Cli("report --trace --drive " + std::string(drive) +
                                         " --replay " + writer + " " + slow));
        EXPECT_EQ(only.exitCode, 0) << only.err;
        EXPECT_EQ(only.out, kCdRReport);
        EXPECT_EQ(only.err.find("/dev/sr1"), std::string::npos);  // not even opened
    }
    // By its number the drive is found in the full list, so every drive is discovered.
    const auto all =
        RunProgram(Cli("report --trace --all --drive 0 --replay " + writer + " " + slow));
    EXPECT_EQ(all.out, kCdRReport);
    EXPECT_NE(all.err.find("trace: /dev/sr1: TEST UNIT READY"), std::string::npos);
    // The short name works for capture as well, and the capture holds that drive alone.
    const auto capture = RunProgram(Cli("capture --drive sr1 --replay " + writer + " " + slow));
    EXPECT_EQ(capture.exitCode, 0) << capture.err;
    EXPECT_NE(capture.out.find("device /dev/sr1\n"), std::string::npos);
    EXPECT_EQ(capture.out.find("device /dev/sr0"), std::string::npos);
}

TEST_F(CliDrivesTest, NoDriveSaysWhyAndWhatToTry) {
    struct Case {
        std::string capture;
        std::string why;
    };
    const Case cases[] = {
        {"korvalend-capture 1\nopen denied\n",
         "korvalend-cli: No permission to open /dev/sr0: membership of the drive's group is "
         "needed to use this drive\nkorvalend-cli: Add your user to that group (for example: "
         "sudo usermod -aG cdrom \"$USER\") and log in again.\n"},
        {"korvalend-capture 1\naddress none\n",
         "korvalend-cli: The system shows /dev/sr0, but no SCSI address could be read.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capture);
        const std::string file = File("drive.cap", c.capture);
        const auto text = RunProgram(Cli("report --replay " + file));
        EXPECT_EQ(text.exitCode, 1);
        EXPECT_EQ(text.err, "korvalend-cli: No drive detected !\n" + c.why +
                                "korvalend-cli: Without a drive, --demo shows a built-in "
                                "simulated drive and --replay FILE replays a capture.\n");
        // With --json there is still a document: no drives, the reason and the details.
        for (const char* command : {"report", "list"}) {
            const auto json = RunProgram(Cli(std::string(command) + " --json --replay " + file));
            EXPECT_EQ(json.exitCode, 1);
            EXPECT_TRUE(test::IsValidJson(json.out)) << json.out;
            EXPECT_EQ(json.out.rfind("{\n  \"drives\": [],\n  \"reason\": \"No drive detected !\","
                                     "\n  \"details\": [\n",
                                     0),
                      0u)
                << json.out;
        }
    }
    const auto reader = RunProgram(
        Cli("list --json --replay " +
            File("reader.cap",
                 "korvalend-capture 1\ncommand 00 00 00 00 00 00 00 00 00 00 00 00 none 0\n")));
    EXPECT_EQ(reader.exitCode, 0);
    EXPECT_NE(reader.out.find("\"reason\": \"No CD or DVD writer found.\""), std::string::npos);
}

TEST_F(CliDrivesTest, WaitingForADriveIsShownOnATerminalAndWipedBeforeTheReport) {
    // Twelve polls of "becoming ready" during discovery: about 3.6 s of virtual time.
    const std::string file = File("slow.cap", DemoCapture(NotReadyAnswers(12)));
    // `script` gives the program a terminal; its output is what the terminal received.
    const auto run = RunProgram("script -qec \"" + Cli("report --replay " + file) + "\" /dev/null");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string& screen = run.out;
    EXPECT_NE(screen.find("\rWaiting for /dev/sr0: 020401 LOGICAL UNIT IS IN PROCESS OF BECOMING "
                          "READY (3 s)\x1b[K"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("\rPlease wait ...\x1b[K"), std::string::npos);
    // Each status line is wiped before the next output, so the report stands alone.
    const std::string firstLine = test::kCdRExampleLines.front();
    const auto report = screen.find(firstLine);
    ASSERT_NE(report, std::string::npos);
    EXPECT_EQ(screen.substr(report - 4, 4), "\r\x1b[K");
    EXPECT_EQ(screen.find("Waiting", report), std::string::npos);

    // Not a terminal: the waits leave no trace in either stream.
    const auto plain = RunProgram(Cli("report --replay " + file));
    EXPECT_EQ(plain.out, kCdRReport);
    EXPECT_EQ(plain.err, "");
}

TEST_F(CliDrivesTest, DroppedMediaLinesAreNamedWithFileAndLine) {
    const std::string media = dir_ + "/media.txt";
    test::WriteFile(media,
                    "[CD]\n972666_795974=Kept Label\n\nnot a media line\n[DVD]\n"
                    "5249434F=Too short\n[PROPERTY]\n");
    const std::string env = "XDG_CONFIG_HOME='" + dir_ + "/config' ";
    const auto added = RunProgram(env + Cli("user-file add '" + media + "'"));
    EXPECT_EQ(added.exitCode, 0);
    EXPECT_EQ(added.out, "User-defined file added !\n1 CD and 0 DVD records loaded\n");
    const std::string notes =
        "korvalend-cli: " + media +
        ":4: CD media line dropped: not LEADIN_LEADOUT=MAKER (such as "
        "972660_795974=Sample Maker)\n"
        "korvalend-cli: " +
        media + ":6: DVD media line dropped: not 24 hexadecimal digits, \"=\" and the maker\n" +
        "korvalend-cli: " + media +
        ":7: DVD media line dropped: not 24 hexadecimal digits, \"=\" and the maker\n";
    EXPECT_EQ(added.err, notes);
    // Every command that loads the file says so; the report itself is unchanged.
    const auto report = RunProgram(env + Cli("report --demo"));
    EXPECT_EQ(report.err, notes);
    EXPECT_NE(report.out.find("Manufacturer Maybe = Kept Label\n"), std::string::npos);

    std::string params = "[CD]\n";
    for (int i = 0; i < 501; ++i) params += std::to_string(100000 + i) + "_795974=M\n";
    params += "[DVD]\nZZ\n";
    test::WriteFile(dir_ + "/params.txt", params);
    const auto build =
        RunProgram(Cli("build '" + dir_ + "/params.txt' --output '" + dir_ + "/copy'"));
    EXPECT_EQ(build.exitCode, 0);
    EXPECT_EQ(build.err, "korvalend-cli: " + dir_ +
                             "/params.txt:502: media line dropped: the table already holds its "
                             "500 records\nkorvalend-cli: " +
                             dir_ +
                             "/params.txt:504: DVD media line dropped: not 24 hexadecimal "
                             "digits, \"=\" and the maker\n");
}

}  // namespace
}  // namespace korvalend
