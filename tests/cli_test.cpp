/*
 * Runs the command-line program as a separate process through RunProgram and Cli, and checks the
 * standard output, standard error and exit code of each command: report, list, capture, about,
 * lookup, user-file, build and help. Expected reports come from the shared example lines, so a
 * change to the report's layout must change those lines and the demo drives' output together.
 * Tests that write files make a temporary directory and remove it at their end. Tests of the user
 * media file set XDG_CONFIG_HOME to that directory for the run, so the settings they read and
 * write stay inside it. The exit codes checked are 0 when done, 1 when no drive or no maker is
 * found, 2 for usage errors and 3 for files that are missing or malformed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/cli_command.h"
#include "support/example_reports.h"
#include "support/run_program.h"

namespace korvalend {
namespace {

using test::RunProgram;

using test::Cli;

// The example lines joined as the program prints them; comparisons are byte for byte, so the
// column padding and the final newline must match.
const std::string kCdRReport = test::AsOutput(test::kCdRExampleLines);
const std::string kDvdPlusRReport = test::AsOutput(test::kDvdPlusRExampleLines);

// A bare --demo must give exactly the CD-R example, and --demo dvd+r the DVD+R example.
TEST(Cli, DemoReportsEqualTheExamples) {
    const auto cd = RunProgram(Cli("report --demo"));
    EXPECT_EQ(cd.exitCode, 0) << cd.err;
    EXPECT_EQ(cd.out, kCdRReport);
    const auto dvd = RunProgram(Cli("report --demo dvd+r"));
    EXPECT_EQ(dvd.exitCode, 0) << dvd.err;
    EXPECT_EQ(dvd.out, kDvdPlusRReport);
    // The empty demo drive gives only the drive type and NO MEDIA lines, with no maker line,
    // because there is no disc to look up.
    const auto empty = RunProgram(Cli("--demo empty"));  // report is the default command
    EXPECT_EQ(empty.out,
              "        Drive Type = DVD+R/+RW\n         Disc Type = NO MEDIA             \n");
}

TEST(Cli, ListShowsTheDriveLine) {
    const auto list = RunProgram(Cli("list --demo"));
    EXPECT_EQ(list.exitCode, 0);
    // The number --drive takes, then the line as the desktop program shows it.
    EXPECT_EQ(list.out, " 0:  1-0-0-0 sr0  VARNOLD DVD+RW DRU-510A  1.0a\n");
}

// For each demo drive, the report made while capturing, the plain demo report and the replay of
// the capture must all be equal, so the capture has to hold every exchange the report needs.
TEST(Cli, CaptureAndReplayGiveTheSameReport) {
    const std::string dir = test::MakeTempDir();
    for (const char* demo : {"cd-r", "dvd+r", "empty", "cd-rw", "dvd-r"}) {
        SCOPED_TRACE(demo);
        const std::string file = dir + "/" + demo + ".cap";
        const auto original = RunProgram(Cli(std::string("report --demo ") + demo));
        // With --output the capture goes to the file and the report goes to standard output, which
        // is compared below.
        const auto capture =
            RunProgram(Cli(std::string("capture --demo ") + demo + " --output '" + file + "'"));
        ASSERT_EQ(capture.exitCode, 0) << capture.err;
        EXPECT_EQ(capture.out, original.out);  // the report, while recording
        const auto replay = RunProgram(Cli("report --replay '" + file + "'"));
        EXPECT_EQ(replay.exitCode, 0) << replay.err;
        EXPECT_EQ(replay.out, original.out);
        // Capturing to standard output puts the report on standard error.
        const auto toStdout = RunProgram(Cli(std::string("capture --demo ") + demo));
        // Without --output the capture itself goes to standard output, and it must be byte for
        // byte the file written above.
        EXPECT_EQ(toStdout.out, test::ReadFile(file));
    }
    std::filesystem::remove_all(dir);
}

// Each command's JSON is only checked for validity here; the field checks that follow use the CD-R
// demo.
TEST(Cli, JsonIsValid) {
    for (const char* args : {"report --json --demo", "report --json --demo dvd+r",
                             "report --json --demo empty", "list --json --demo", "about --json",
                             "lookup --json cd 972666 795974", "list --all --json --demo dvd-r"}) {
        SCOPED_TRACE(args);
        const auto result = RunProgram(Cli(args));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(test::IsValidJson(result.out)) << result.out;
    }
    const auto report = RunProgram(Cli("report --json --demo"));
    EXPECT_NE(report.out.find("\"maker\": \"CMC Magnetics Corporation\""), std::string::npos);
    // The lead-in is written as a plain number, the same ATIP time that lookup also accepts as
    // 97:26:66.
    EXPECT_NE(report.out.find("\"leadIn\": 972666"), std::string::npos);
}

// A trace line gives the device, the padded command name, the twelve command bytes, the direction
// and length, and then the outcome.
TEST(Cli, TraceWritesEveryCommandToStandardError) {
    const auto result = RunProgram(Cli("report --demo --trace"));
    EXPECT_EQ(result.out, kCdRReport);
    EXPECT_NE(result.err.find("trace: /dev/sr0: INQUIRY                12 00 00 00 60 00 00 00 00 "
                              "00 00 00  in 96 -> ok, 96 bytes"),
              std::string::npos)
        << result.err;
    for (const char* name : {"TEST UNIT READY ", "MODE SENSE(10) ", "GET CONFIGURATION ",
                             "READ TOC/PMA/ATIP ", "SET CD SPEED "}) {
        EXPECT_NE(result.err.find(std::string("trace: /dev/sr0: ") + name), std::string::npos)
            << name;
    }
    // One command on the CD-R demo drive fails with sense 053002, and the report above is still
    // the full example, so the trace records failed commands as well as good ones.
    EXPECT_NE(result.err.find("-> sense 053002 CANNOT READ MEDIUM - INCOMPATIBLE FORMAT"),
              std::string::npos);
}

// Each case checks that its message occurs somewhere in standard error, not the whole text. It
// also checks that "terminate" is absent, which is the word the runtime prints when an uncaught
// exception ends the program.
TEST(Cli, ErrorsHaveMessagesAndExitCodes) {
    const std::string dir = test::MakeTempDir();
    test::WriteFile(dir + "/bad.cap", "korvalend-capture 1\ncommand 00 00 none 0\n");
    test::WriteFile(dir + "/gone.cap", "korvalend-capture 1\naddress none\n");
    test::WriteFile(dir + "/denied.cap", "korvalend-capture 1\nopen denied\n");
    test::WriteFile(dir + "/badhex.txt",
                    "[DVD]\n5249434F484A504E52303100=Fine\nZZ49434F484A504E52303100=Bad\n");
    // The only exchange in this capture has opcode 00, so the drive is found but is not taken for
    // a CD or DVD writer.
    test::WriteFile(dir + "/reader.cap",
                    "korvalend-capture 1\ncommand 00 00 00 00 00 00 00 00 00 00 00 00 none 0\n");
    struct Case {
        std::string args;
        int exitCode;
        std::string message;
    };
    // A --drive number outside the list is a usage error (2), but a device path the system lacks
    // is a missing drive (1). In 972675 the frames value is 75, which is out of range. 1972666 has
    // seven digits.
    const Case cases[] = {
        {"--frobnicate", 2, "korvalend-cli: unknown option '--frobnicate'"},
        {"explode", 2, "korvalend-cli: unknown command 'explode'"},
        {"report --demo nonsense", 2, "unexpected word 'nonsense'"},
        {"--demo=nonsense", 2, "unknown demo 'nonsense'"},
        {"report --drive", 2, "--drive needs a list line number, a device path or a drive letter"},
        {"report --replay", 2, "--replay needs at least one capture file"},
        {"report --replay '" + dir + "/missing.cap'", 3, dir + "/missing.cap: cannot open"},
        {"report --replay '" + dir + "/bad.cap'", 3,
         dir + "/bad.cap:2: expected 12 command bytes, found 2"},
        {"report --replay '" + dir + "/gone.cap'", 1, "korvalend-cli: No drive detected !"},
        {"report --replay '" + dir + "/denied.cap'", 1,
         "No permission to open /dev/sr0: membership of the drive's group is needed"},
        {"report --replay '" + dir + "/reader.cap'", 1, "No CD or DVD writer found."},
        {"report --demo --drive 3", 2, "there is no drive 3 in the list"},
        {"report --demo --drive /dev/sr9", 1,
         "There is no optical drive at /dev/sr9 (the system has /dev/sr0)."},
        {"lookup cd 97:26 0", 2, "ATIP times are written 972666 or 97:26:66"},
        {"lookup cd 97:60:00 79:59:74", 2, "seconds below 60 and frames below 75"},
        {"lookup cd 972675 795974", 2, "seconds below 60 and frames below 75"},
        {"lookup cd 1972666 795974", 2, "ATIP times are written"},
        {"lookup dvd+ XYZ", 2, "a DVD identifier is up to 12 bytes"},
        {"lookup tape", 2, "lookup takes"},
        {"build", 2, "build takes one parameter file"},
        {"build '" + dir + "/badhex.txt' --output '" + dir + "/out.exe'", 3,
         "korvalend-cli: Error: " + dir + "/badhex.txt:3: '0xZZ' is not a valid integer value"},
        {"build '" + dir + "/none.txt' --output '" + dir + "/out.exe'", 3, "File not exists !"},
    };
    // Each case is a separate process, so a failing case cannot leave state behind for the next
    // one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const auto result = RunProgram(Cli(c.args));
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("terminate"), std::string::npos);
    }
    std::filesystem::remove_all(dir);
}

// A list line number and a device path both pick the demo's single drive and give the same report.
TEST(Cli, ChoosingDrives) {
    const auto byPath = RunProgram(Cli("report --demo dvd+r --drive /dev/sr0"));
    EXPECT_EQ(byPath.out, kDvdPlusRReport);
    const auto byLine = RunProgram(Cli("report --demo dvd+r --drive 0"));
    EXPECT_EQ(byLine.out, kDvdPlusRReport);
}

// A DVD+ identifier may be given in several hex words, which are joined: three words here make one
// identifier. An identifier no table knows gives exit code 1.
TEST(Cli, LookupAndAbout) {
    const auto cd = RunProgram(Cli("lookup cd 97:26:66 79:59:74"));
    EXPECT_EQ(cd.out, "Manufacturer Maybe = CMC Magnetics Corporation\n");
    const auto plus = RunProgram(Cli("lookup dvd+ 5249434F 484A504E 523031"));
    EXPECT_EQ(plus.out, "Manufacturer Maybe = Ricoh Company Limited\n");
    const auto minus = RunProgram(Cli("lookup dvd- 4D4158454C4C"));
    EXPECT_EQ(minus.out, "Manufacturer Maybe = Maxell\n");
    const auto unknown = RunProgram(Cli("lookup dvd+ 414243"));
    EXPECT_EQ(unknown.exitCode, 1);
    const auto about = RunProgram(Cli("about"));
    EXPECT_EQ(about.out.rfind("Korvalend Media Check v3.1.4\nRelease Date : 2003/09/28\n"
                              "     Version : 3.1.4\n",
                              0),
              0u)
        << about.out;
}

}  // namespace
}  // namespace korvalend

namespace korvalend {
namespace {

// build writes a copy of the program with the parameter file's texts. NAME and MAJOR replace the
// name and the major version, so 3.1.4 becomes 4.1.4, and the REMARK lines are shown in the order
// they were given.
TEST(Cli, BuildWritesACopyThatShowsItsNewTexts) {
    const std::string dir = test::MakeTempDir();
    test::WriteFile(dir + "/params.txt",
                    "[PROPERTY]\nNAME=Rebuilt Check\nMAJOR=4\nDATE=2026/12/11\n"
                    "[REMARK]\nREMARK=First line\nREMARK=Second line\n"
                    "[CD]\n972666_795974=Built-in Label\n");
    const auto build =
        RunProgram(Cli("build '" + dir + "/params.txt' --output '" + dir + "/copy'"));
    ASSERT_EQ(build.exitCode, 0) << build.err;
    EXPECT_EQ(build.out, "Information: File created successfully !\n");
    const auto about = RunProgram("'" + dir + "/copy' about");
    EXPECT_EQ(about.exitCode, 0) << about.err;
    EXPECT_EQ(about.out.rfind("Rebuilt Check v4.1.4\nRelease Date : 2026/12/11\n", 0), 0u)
        << about.out;
    EXPECT_NE(about.out.find("Remarks : \nFirst line\nSecond line\n"), std::string::npos);
    // The embedded media table of the copy names the demo disc before the maker tables do.
    const auto report = RunProgram("'" + dir + "/copy' report --demo");
    EXPECT_NE(report.out.find("Manufacturer Maybe = Built-in Label\n"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// user-file add records the media file in the settings under XDG_CONFIG_HOME, and later runs with
// the same environment load it.
TEST(Cli, UserFileAddAndRemove) {
    const std::string dir = test::MakeTempDir();
    test::WriteFile(dir + "/media.txt", "[CD]\n972666_795974=Added Label\n[DVD]\n");
    const std::string env = "XDG_CONFIG_HOME='" + dir + "/config' ";
    const auto added = RunProgram(env + Cli("user-file add '" + dir + "/media.txt'"));
    EXPECT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(added.out, "User-defined file added !\n1 CD and 0 DVD records loaded\n");
    // The label line starts at the same offset as the default maker line, so only the maker text
    // changes and every line before it is unchanged.
    EXPECT_EQ(RunProgram(env + Cli("report --demo")).out.find("Manufacturer Maybe = Added Label"),
              std::string(kCdRReport).find("Manufacturer Maybe = "));
    const auto removed = RunProgram(env + Cli("user-file remove"));
    EXPECT_EQ(removed.out, "User-defined file removed !\n");
    // After removal the demo report is exactly the default again, so nothing from the added file
    // remains.
    EXPECT_EQ(RunProgram(env + Cli("report --demo")).out, kCdRReport);
    const auto missing = RunProgram(env + Cli("user-file add '" + dir + "/nothing.txt'"));
    // A media file that does not exist is a file error (3), the same code build uses.
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_NE(missing.err.find("File not exists !"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// The settings file is written directly here rather than through user-file add, so this checks
// that a file named in existing settings is loaded.
TEST(Cli, UserMediaFileFromTheSettings) {
    const std::string dir = test::MakeTempDir();
    // A maker text in Windows-1252, as an old media file would hold it.
    test::WriteFile(dir + "/media.txt", "[DVD]\n5249434F484A504E52303100=Ricoh \xC4xtra\n");
    std::filesystem::create_directories(dir + "/config/korvalend");
    test::WriteFile(dir + "/config/korvalend/settings",
                    "[Korvalend]\n\"UserDefinedFule\"=\"" + dir + "/media.txt\"\n");
    const std::string env = "XDG_CONFIG_HOME='" + dir + "/config' ";
    const auto report = RunProgram(env + Cli("report --demo dvd+r --json"));
    EXPECT_TRUE(test::IsValidJson(report.out)) << report.out;
    // The Windows-1252 byte is converted to its two-byte UTF-8 form on reading, which keeps the
    // JSON valid.
    EXPECT_NE(report.out.find("\"maker\": \"Ricoh \xC3\x84xtra\""), std::string::npos)
        << report.out;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace korvalend

namespace korvalend {
namespace {

// --help is checked before any other check of the options, so even "capture --help --json" exits
// 0, although capture otherwise refuses --json.
TEST(Cli, HelpForEachCommand) {
    for (const char* command :
         {"list", "report", "capture", "about", "lookup", "user-file", "build", "help"}) {
        SCOPED_TRACE(command);
        const auto viaHelp = RunProgram(Cli(std::string("help ") + command));
        EXPECT_EQ(viaHelp.exitCode, 0) << viaHelp.err;
        EXPECT_EQ(viaHelp.out.rfind(std::string("Usage: korvalend-cli ") + command, 0), 0u)
            << viaHelp.out;
        // COMMAND --help says the same, whatever else stands on the line.
        const auto viaOption = RunProgram(Cli(std::string(command) + " --help --json"));
        EXPECT_EQ(viaOption.exitCode, 0);
        EXPECT_EQ(viaOption.out, viaHelp.out);
    }
    const auto report = RunProgram(Cli("report --help"));
    EXPECT_NE(report.out.find("--drive N|/dev/srN|srN"), std::string::npos);
    // Each command's help lists only the options that command takes.
    EXPECT_EQ(report.out.find("--output"), std::string::npos);  // report does not take it
    const auto all = RunProgram(Cli("--help"));
    EXPECT_NE(all.out.find("Exit codes: 0 done"), std::string::npos);
}

// Every case is a usage error: exit code 2, a message naming the command and what it refused, and
// nothing on standard output.
TEST(Cli, WordsAndOptionsACommandDoesNotTake) {
    struct Case {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"explode",
         "unknown command 'explode' (expected list, report, capture, about, lookup, "
         "user-file, build or help)"},
        {"help explode", "unknown command 'explode' (expected list, report"},
        {"report --output out.txt --demo",
         "report does not take --output (see korvalend-cli "
         "help report)"},
        {"capture --json --demo", "capture does not take --json"},
        {"list --drive 0 --demo", "list does not take --drive"},
        {"about --trace", "about does not take --trace"},
        {"lookup --demo cd 972666 795974", "lookup does not take --demo"},
        {"user-file remove --json", "user-file does not take --json"},
        {"build p.txt --trace", "build does not take --trace"},
        {"list --frobnicate",
         "unknown option '--frobnicate' (list takes --all, --json, --trace, "
         "--replay, --demo"},
        {"report now --demo", "unexpected word 'now': report takes no words, only options"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const auto result = RunProgram(Cli(c.args));
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty());
    }
}

// JSON fields carry trimmed values, while the "lines" array keeps the report's padded lines
// unchanged.
TEST(Cli, JsonValuesHaveNoPadding) {
    const auto report = RunProgram(Cli("report --json --demo"));
    EXPECT_NE(report.out.find("\"discTypeName\": \"CDR (A+)\","), std::string::npos) << report.out;
    EXPECT_NE(report.out.find("\"vendor\": \"VARNOLD\","), std::string::npos);
    EXPECT_NE(report.out.find("\"driveTypeName\": \"DVD+R/+RW\","), std::string::npos);
    // The report's own lines keep their exact columns.
    EXPECT_NE(report.out.find("\"         Disc Type = CDR (A+)             \""), std::string::npos);
    const auto list = RunProgram(Cli("list --json --demo"));
    EXPECT_NE(list.out.find("\"number\": 0,"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\"product\": \"DVD+RW DRU-510A\","), std::string::npos);
}

// A CD time pair of zeros and unknown DVD+ and DVD- identifiers all give the same line and exit
// code 1, and in JSON the maker is null.
TEST(Cli, LookupHasOneRuleForAnUnknownMaker) {
    for (const char* args :
         {"lookup cd 00:00:00 00:00:00", "lookup dvd+ 414243", "lookup dvd- 414243"}) {
        SCOPED_TRACE(args);
        const auto text = RunProgram(Cli(args));
        EXPECT_EQ(text.exitCode, 1);
        EXPECT_EQ(text.out, "Manufacturer Maybe = Unknown Manufacturer\n");
        const auto json = RunProgram(Cli(std::string(args) + " --json"));
        EXPECT_EQ(json.exitCode, 1);
        EXPECT_EQ(json.out,
                  "{\n  \"maker\": null,\n  \"line\": \"Manufacturer Maybe = Unknown "
                  "Manufacturer\"\n}\n");
    }
    // A known maker exits with 0, so a script can tell a found maker from an unknown one by the
    // exit code alone.
    const auto known = RunProgram(Cli("lookup --json cd 972666 795974"));
    EXPECT_EQ(known.exitCode, 0);
    EXPECT_NE(known.out.find("\"maker\": \"CMC Magnetics Corporation\""), std::string::npos);
}

// This parameter file has no MAJOR line, so the copy keeps version 3.1.4 and only its name
// changes.
TEST(Cli, VersionIsValidUtf8WhateverTheBlockHolds) {
    const std::string dir = test::MakeTempDir();
    test::WriteFile(dir + "/params.txt",
                    "[PROPERTY]\nNAME=Pr\xFC"
                    "fger\x01\xE4t\n");
    ASSERT_EQ(
        RunProgram(Cli("build '" + dir + "/params.txt' --output '" + dir + "/copy'")).exitCode, 0);
    const auto version = RunProgram("'" + dir + "/copy' --version");
    EXPECT_EQ(version.exitCode, 0);
    // Windows-1252 bytes are shown as their characters; a control character as U+FFFD.
    EXPECT_EQ(version.out,
              "Pr\xC3\xBC"
              "fger\xEF\xBF\xBD\xC3\xA4t v3.1.4\n");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace korvalend
