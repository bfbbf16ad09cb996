// What the main window decides, for both desktop programs, on simulated machines and without a
// toolkit: start-up and its outcome, the drive list, the report, the enabled controls, the
// messages, the user-defined media file, the stored size, ending while drives are busy, builder
// mode. Each toolkit's tests check only that its widgets follow.

#include "app/core/main_window_model.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/core/about_text.h"
#include "app/core/media_check_app.h"
#include "builder/builder_core.h"
#include "builder/configuration_block.h"
#include "device/sim/capture.h"
#include "support/example_reports.h"
#include "support/failing_drives.h"
#include "support/recording_views.h"
#include "support/run_program.h"
#include "support/scratch_directory.h"
#include "support/sim_machine.h"
#include "support/slow_drives.h"
#include "sysinfo/os_info.h"

namespace korvalend {
namespace {

using namespace std::chrono_literals;
using test::DemoDriveAt;
using test::kCdRExampleLines;
using test::ReaderCapture;
using test::RecordingMainWindow;
using test::SimulatedSource;
using test::SlowSource;

// Reads a stored numeric setting through OSInfo under "Korvalend", giving nullopt when the value
// is absent so tests can tell "not stored" from 0.
std::optional<std::uint32_t> StoredDword(const char* name) {
    std::uint32_t value = 0;
    if (!OSInfo::ReadRegDword("Korvalend", name, value)) return std::nullopt;
    return value;
}

// The text of one field of the running configuration block, copied into a std::string for
// comparison with the view.
std::string BlockText(BlockField field) {
    return std::string(RunningConfigurationBlock().Text(field));
}

// The report lines korvalend-cli prints for the same capture files.
std::vector<std::string> CliReport(const std::vector<std::filesystem::path>& captures) {
    // Runs korvalend-cli in replay mode over the capture files, with each path wrapped in single
    // quotes for the shell.
    std::string command = std::string(KORVALEND_CLI_PATH) + " report --replay";
    for (const auto& file : captures) command += " '" + file.string() + "'";
    const test::ProgramResult result = test::RunProgram(command);
    // A failing command gives a one-line marker, so a comparison with a report fails visibly
    // instead of matching an empty list.
    if (result.exitCode != 0) return {"korvalend-cli failed"};
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Splits the output at each newline. "a\nb\n" and "a\nb" both give {"a", "b"}: a final newline
    // adds no empty line, and a last line without one is still taken whole.
    while (start < result.out.size()) {
        const std::size_t end = result.out.find('\n', start);
        lines.push_back(result.out.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Writes a capture in the format the CLI replays and returns its path.
std::filesystem::path WriteCapture(const testing::ScratchDirectory& dir, const char* name,
                                   const DriveCapture& capture) {
    testing::WriteBytes(dir / name, FormatCapture(capture));
    return dir / name;
}

// Every test has a settings home of its own, and so starts as a first run.
class MainWindowModelTest : public ::testing::Test {
  protected:
    // A model over the given drives, started; false when start-up did not finish.
    bool Start(std::unique_ptr<DriveSource> drives,
               ConfigurationBlockView block = RunningConfigurationBlock()) {
        // FormCreate starts the work, and RunUntil pumps the model's events until start-up
        // finishes, returning false if it never does.
        model = std::make_unique<MainWindowModel>(*view, block, std::move(drives));
        model->FormCreate();
        return view->RunUntil(*model, [&] { return model->StartupDone(); });
    }
    // Counts finished queries before clicking, so the wait stops at this query's end and not at an
    // earlier one.
    bool Query() {
        const int before = view->queriesFinished;
        model->cmdRefreshClick();
        return view->RunUntil(*model, [&] { return view->queriesFinished > before; });
    }
    // Queues the answer the fake open-file dialog will give: a path picks a file, and nullopt
    // stands for cancelling.
    bool ChooseUserFile(std::optional<std::string> answer) {
        view->openFileAnswers.push_back(std::move(answer));
        const int before = view->userFilesDone;
        model->cmdAddUserFileClick();
        return view->RunUntil(*model, [&] { return view->userFilesDone > before; });
    }
    // FormDestroy runs before the model is dropped, so whatever the model does at exit (such as
    // saving the size) happens. When model is already null, End does nothing, so TearDown is
    // harmless after a test's own End.
    void End() {
        if (model) model->FormDestroy();
        model.reset();
    }
    void TearDown() override { End(); }

    testing::ScratchDirectory settings;
    // Points XDG_CONFIG_HOME at this test's scratch directory. It is declared after settings
    // because it reads settings.path().
    testing::ScopedEnvironment home{"XDG_CONFIG_HOME", settings.path().string()};
    // The model keeps a reference to *view, so tests that replace view do so only after End or
    // model.reset().
    std::unique_ptr<RecordingMainWindow> view = std::make_unique<RecordingMainWindow>();
    std::unique_ptr<MainWindowModel> model;
};

// After one start-up, the splash has been shown and closed once, and the window shows the
// configuration block's texts. The single writer is listed and selected, the report is empty, and
// all three controls are on.
TEST_F(MainWindowModelTest, StartUpShowsTheBlockTextsAndSelectsTheFirstWriter) {
    ASSERT_TRUE(Start(SimulatedSource({DemoDriveAt("cd-r", 0)})));
    EXPECT_TRUE(view->userFileButtonShown);
    EXPECT_EQ(view->splashesShown, 1);
    EXPECT_EQ(view->splashesClosed, 1);
    ASSERT_TRUE(view->texts);
    EXPECT_EQ(view->texts->caption, "Korvalend Media Check v3.1.4");
    EXPECT_EQ(view->texts->caption, WindowCaption(RunningConfigurationBlock()));
    EXPECT_EQ(view->texts->step1, BlockText(block_field::kStep1));
    EXPECT_EQ(view->texts->step2, BlockText(block_field::kStep2));
    EXPECT_EQ(view->texts->step3, BlockText(block_field::kStep3));
    EXPECT_EQ(view->texts->copyright, BlockText(block_field::kCopyright));
    EXPECT_STREQ(kUserFileButtonHint,
                 "You can click this button to add/remove a user-defined media  database");
    // The drive line holds the simulated drive's vendor, model and revision text.
    ASSERT_EQ(view->driveLines.size(), 1u);
    EXPECT_NE(view->driveLines[0].find("VARNOLD DVD+RW DRU-510A  1.0a"), std::string::npos);
    EXPECT_EQ(view->selectedLine, 0);
    EXPECT_EQ(model->SelectedLine(), 0);
    EXPECT_TRUE(view->report.empty());
    EXPECT_EQ(view->enabled, (ControlStates{true, true, true}));
    EXPECT_TRUE(view->shown);
    EXPECT_FALSE(view->quit);
    EXPECT_EQ(view->startupsFinished, 1);
    // Without stored values the window keeps its designed size.
    EXPECT_EQ(view->size, (FormSize{485, 393}));
    EXPECT_EQ(kMainFormMinimumWidth, 130);
    EXPECT_TRUE(view->messages.empty());
}

// With a slow source, discovery is still running after FormCreate, so every control is off and a
// refresh click starts no query.
TEST_F(MainWindowModelTest, ControlsAreOffUntilTheDrivesAreFound) {
    std::shared_ptr<std::atomic<int>> counter;
    model = std::make_unique<MainWindowModel>(*view, RunningConfigurationBlock(),
                                              SlowSource({DemoDriveAt("cd-r", 0)}, 20ms, counter));
    model->FormCreate();
    EXPECT_FALSE(model->StartupDone());
    EXPECT_EQ(view->enabled, (ControlStates{false, false, false}));
    model->cmdRefreshClick();
    EXPECT_FALSE(model->QueryRunning());
    ASSERT_TRUE(view->RunUntil(*model, [&] { return model->StartupDone(); }));
    EXPECT_EQ(view->enabled, (ControlStates{true, true, true}));
}

// An empty drive source ends the program: it quits without showing the window, closes the splash,
// and shows one Stop box in system style.
TEST_F(MainWindowModelTest, NoDriveEndsWithItsMessage) {
    ASSERT_TRUE(Start(SimulatedSource({})));
    EXPECT_TRUE(model->Terminating());
    EXPECT_TRUE(view->quit);
    EXPECT_FALSE(view->shown);
    EXPECT_EQ(view->splashesClosed, 1);
    ASSERT_EQ(view->messages.size(), 1u);
    EXPECT_EQ(view->messages[0], (Message{"Error ...", "No drive detected !", MessageIcon::Stop,
                                          MessageStyle::System}));
}

TEST_F(MainWindowModelTest, ReaderAndWriterListOnlyTheWriter) {
    testing::ScratchDirectory dir;
    const DriveCapture reader = ReaderCapture();
    const DriveCapture writer = DemoDriveAt("cd-r", 1);
    ASSERT_TRUE(Start(SimulatedSource({writer, reader})));
    ASSERT_EQ(view->driveLines.size(), 1u);
    EXPECT_EQ(view->selectedLine, 0);
    EXPECT_EQ(view->driveLines[0].rfind(" 1-0-0-0 ", 0), 0u);
    EXPECT_NE(view->driveLines[0].find("VARNOLD DVD+RW DRU-510A"), std::string::npos);
    EXPECT_TRUE(view->enabled.drives);
    EXPECT_TRUE(view->report.empty());

    // Line 0's drive-map entry is the writer (drive 1): the report is the writer's.
    ASSERT_TRUE(Query());
    // The window's report must equal what korvalend-cli prints for the same two captures, so both
    // programs build their reports alike.
    EXPECT_EQ(view->report, kCdRExampleLines);
    EXPECT_EQ(model->ReportLines(), kCdRExampleLines);
    EXPECT_EQ(view->report, CliReport({WriteCapture(dir, "writer.cap", writer),
                                       WriteCapture(dir, "reader.cap", reader)}));
}

// A drive whose address lookup was Refused is still listed, with a line starting " 2-0-0-0 "
// instead of its real address, and its report is unchanged.
TEST_F(MainWindowModelTest, AddressRefusedDriveIsListedWithAnInventedAddress) {
    DriveCapture refused = DemoDriveAt("cd-r", 0);
    refused.addressStatus = AddressStatus::Refused;
    ASSERT_TRUE(Start(SimulatedSource({refused})));
    ASSERT_EQ(view->driveLines.size(), 1u);
    EXPECT_EQ(view->driveLines[0].rfind(" 2-0-0-0 ", 0), 0u);
    ASSERT_TRUE(Query());
    EXPECT_EQ(view->report, kCdRExampleLines);
}

// With only readers, the program keeps running and shows a placeholder and a one-line report. Only
// the third control stays on, so refresh starts nothing and raises no message.
TEST_F(MainWindowModelTest, OnlyReadersSayNoWriterAndOfferNothing) {
    ASSERT_TRUE(Start(SimulatedSource({ReaderCapture()})));
    EXPECT_FALSE(model->Terminating());
    EXPECT_TRUE(view->driveLines.empty());
    EXPECT_EQ(view->selectedLine, -1);
    EXPECT_EQ(view->placeholder, "No CD or DVD writer found.");
    EXPECT_EQ(view->report, std::vector<std::string>{"No CD or DVD writer found."});
    EXPECT_EQ(view->enabled, (ControlStates{false, false, true}));
    model->cmdRefreshClick();
    EXPECT_FALSE(model->QueryRunning());
    EXPECT_TRUE(view->messages.empty());
}

// The 2ms delay per command keeps the query running long enough to see the controls off and to
// record each report text as it changes.
TEST_F(MainWindowModelTest, ReportLinesArriveInOrderWithPleaseWaitFirst) {
    std::shared_ptr<std::atomic<int>> counter;
    ASSERT_TRUE(Start(SlowSource({DemoDriveAt("cd-r", 0)}, 2ms, counter)));
    view->reportTexts.clear();
    model->cmdRefreshClick();
    // While the query runs the drive list and the query button are off.
    EXPECT_TRUE(model->QueryRunning());
    EXPECT_EQ(view->enabled, (ControlStates{false, false, false}));
    ASSERT_TRUE(view->RunUntil(*model, [&] { return view->queriesFinished == 1; }));
    EXPECT_EQ(view->enabled, (ControlStates{true, true, true}));

    std::vector<std::string> seen;
    // Empty texts come from clearing the report and are skipped, so only shown contents are
    // compared.
    for (const std::string& text : view->reportTexts) {
        if (!text.empty()) seen.push_back(text);
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "Please wait ...");
    seen.erase(seen.begin());
    // Then one line more at each step, up to the whole report.
    ASSERT_EQ(seen.size(), kCdRExampleLines.size());
    std::string expected;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        expected += (i == 0 ? "" : "\n") + kCdRExampleLines[i];
        EXPECT_EQ(seen[i], expected);
    }
}

// Collects report lines for MediaCheckApp::Query, so the test can get the report for a failing
// drive without a window.
class LineSink final : public ReportSink {
  public:
    std::vector<std::string> lines;
    void Clear() override { lines.clear(); }
    void AddLine(const std::string& line) override { lines.push_back(line); }
};

// A drive pulled out during a report: the report's lines stay as they are made, one line below
// them says that the drive stopped answering, and the window stays usable: a second query runs
// as a report of the drive gone does.
TEST_F(MainWindowModelTest, ADriveThatStopsAnsweringIsToldBelowTheReportsLines) {
    const std::string stopped = "The drive /dev/sr0 (VARNOLD DVD+RW DRU-510A) stopped answering: " +
                                std::string(test::kDriveGoneWords);
    // With 0, the first command already fails; with 6, six commands are carried before failure.
    // The expected lines come from the same failure run through MediaCheckApp, plus the stopped
    // line.
    for (const int carried : {0, 6}) {
        SCOPED_TRACE(carried);
        // The lines of the same report without a window.
        test::FailingPlatform* failingAlone = nullptr;
        std::unique_ptr<DriveSource> alone =
            test::FailingSource({DemoDriveAt("cd-r", 0)}, failingAlone);
        MediaCheckApp app(*alone->platform, *alone->clock, RunningConfigurationBlock());
        ASSERT_EQ(app.Start(), StartupStatus::Ready);
        failingAlone->FailAfter(carried);
        LineSink sink;
        const ReportFacts facts = app.Query(sink);
        // systemFailure confirms the failure really hit this report, so the extra line is due.
        ASSERT_TRUE(facts.systemFailure);
        std::vector<std::string> expected = sink.lines;
        expected.push_back(stopped);

        test::FailingPlatform* failing = nullptr;
        ASSERT_TRUE(Start(test::FailingSource({DemoDriveAt("cd-r", 0)}, failing)));
        failing->FailAfter(carried);
        ASSERT_TRUE(Query());
        EXPECT_EQ(view->report, expected);
        EXPECT_EQ(model->ReportLines(), expected);
        EXPECT_EQ(view->enabled, (ControlStates{true, true, true}));
        EXPECT_TRUE(view->messages.empty());
        // Every command of a second report fails at once: the lines of a drive gone from the
        // start, and the same line below them.
        failingAlone->FailAfter(0);
        // expected is moved into first and then cleared, so it is in a known empty state before it
        // is refilled.
        const std::vector<std::string> first = std::move(expected);
        expected.clear();
        app.Query(sink);
        expected = sink.lines;
        expected.push_back(stopped);
        ASSERT_TRUE(Query());
        EXPECT_EQ(view->report, expected);
        // The stopped line is the same after both reports.
        EXPECT_EQ(first.back(), expected.back());
        // Ends this model and starts with a fresh view, so the next value of carried starts with
        // no recorded state from this one.
        End();
        view = std::make_unique<RecordingMainWindow>();
    }
}

// A report during which the system carried every command has no such line.
TEST_F(MainWindowModelTest, AReportWithoutFailuresHasNoLineBelowIt) {
    // FailAfter is never called, so every command is carried and the report matches the example
    // exactly, with nothing appended.
    test::FailingPlatform* failing = nullptr;
    ASSERT_TRUE(Start(test::FailingSource({DemoDriveAt("cd-r", 0)}, failing)));
    ASSERT_TRUE(Query());
    EXPECT_EQ(view->report, kCdRExampleLines);
}

// Changing the selection clears the shown report. Each query then reports the drive now selected,
// and the DVD+R report's rows 1 and 4 show its own type and maker.
TEST_F(MainWindowModelTest, ChoosingAnotherDriveClearsTheReport) {
    ASSERT_TRUE(Start(SimulatedSource({DemoDriveAt("cd-r", 0), DemoDriveAt("dvd+r", 1)})));
    ASSERT_EQ(view->driveLines.size(), 2u);
    ASSERT_TRUE(Query());
    EXPECT_EQ(view->report, kCdRExampleLines);
    model->cboDrivesChange(1);
    EXPECT_TRUE(view->report.empty());
    EXPECT_EQ(model->SelectedLine(), 1);
    ASSERT_TRUE(Query());
    ASSERT_EQ(view->report.size(), test::kDvdPlusRExampleLines.size());
    EXPECT_EQ(view->report[1], "         Disc Type = DVD+R                ");
    EXPECT_EQ(view->report[4], "Manufacturer Maybe = Ricoh Company Limited");
    model->cboDrivesChange(0);
    EXPECT_TRUE(view->report.empty());
    ASSERT_TRUE(Query());
    EXPECT_EQ(view->report, kCdRExampleLines);
}

// The selection change arrives while the query runs and is dropped: the selected line stays 0 and
// the report is the first drive's.
TEST_F(MainWindowModelTest, ChoosingADriveDuringAQueryIsIgnored) {
    std::shared_ptr<std::atomic<int>> counter;
    ASSERT_TRUE(Start(SlowSource({DemoDriveAt("cd-r", 0), DemoDriveAt("dvd+r", 1)}, 2ms, counter)));
    model->cmdRefreshClick();
    model->cboDrivesChange(1);
    EXPECT_EQ(model->SelectedLine(), 0);
    ASSERT_TRUE(view->RunUntil(*model, [&] { return view->queriesFinished == 1; }));
    EXPECT_EQ(view->report, kCdRExampleLines);
}

TEST_F(MainWindowModelTest, AboutButtonShowsTheAboutBox) {
    ASSERT_TRUE(Start(SimulatedSource({DemoDriveAt("cd-r", 0)})));
    model->cmdShowKVClick();
    EXPECT_EQ(view->abouts, 1);
    // The help button of the title band does nothing.
    model->suiForm1TitleBarHelpBtnClick();
    EXPECT_EQ(view->abouts, 1);
    EXPECT_TRUE(view->messages.empty());
}

// The click opens nothing for a blank or whitespace-only address. A set address is opened with its
// leading and trailing whitespace removed.
TEST_F(MainWindowModelTest, CopyrightLinkOpensItsAddressWhenItHasOne) {
    ASSERT_TRUE(Start(SimulatedSource({DemoDriveAt("cd-r", 0)})));
    model->lblCopyrightClick();  // the program's address is blank
    EXPECT_TRUE(view->openedAddresses.empty());
    model->SetCopyrightAddress(" \t ");
    model->lblCopyrightClick();
    EXPECT_TRUE(view->openedAddresses.empty());
    model->SetCopyrightAddress("  https://example.org/korvalend \t");
    model->lblCopyrightClick();
    EXPECT_EQ(view->openedAddresses, std::vector<std::string>{"https://example.org/korvalend"});
}

TEST_F(MainWindowModelTest, UserFileButtonAddsReloadsAndRemoves) {
    testing::ScratchDirectory dir;
    const std::filesystem::path path = dir / "media.txt";
    // The file uses CRLF line ends. Its CD record maps the same lead-in/lead-out pair as the
    // example disc, so row 6 of the report names this maker.
    testing::WriteBytes(path, "[CD]\r\n972666_795974=My Own Maker\r\n");
    ASSERT_TRUE(Start(SimulatedSource({DemoDriveAt("cd-r", 0)})));

    ASSERT_TRUE(ChooseUserFile(path.string()));
    ASSERT_EQ(view->messages.size(), 1u);
    EXPECT_EQ(view->messages[0],
              (Message{"Information", "User-defined file added !", MessageIcon::Information}));
    EXPECT_EQ(view->enabled, (ControlStates{true, true, true}));
    ASSERT_TRUE(Query());
    ASSERT_EQ(view->report.size(), kCdRExampleLines.size());
    EXPECT_EQ(view->report[6], "Manufacturer Maybe = My Own Maker");

    // Picking the file again reloads it; its bytes are kept as they stand.
    testing::WriteBytes(path, "[CD]\r\n972666_795974=Soci\xE9t\xE9 G\xE9n\xE9rale du Disque\r\n");
    ASSERT_TRUE(ChooseUserFile(path.string()));
    ASSERT_TRUE(Query());
    EXPECT_EQ(view->report[6], "Manufacturer Maybe = Soci\xE9t\xE9 G\xE9n\xE9rale du Disque");

    // Cancelling the dialog removes it.
    ASSERT_TRUE(ChooseUserFile(std::nullopt));
    EXPECT_EQ(view->messages.back(),
              (Message{"Information", "User-defined file removed !", MessageIcon::Information}));
    ASSERT_TRUE(Query());
    EXPECT_EQ(view->report, kCdRExampleLines);
    char stored[256] = "not read";
    ASSERT_TRUE(OSInfo::ReadRegString("Korvalend", "UserDefinedFule", stored));
    EXPECT_STREQ(stored, "");
}

// While the file is being applied, every control is off. A second click starts nothing: the queue
// was already emptied by the first click, and only one message follows.
TEST_F(MainWindowModelTest, ControlsAreOffWhileTheUserFileIsApplied) {
    std::shared_ptr<std::atomic<int>> counter;
    ASSERT_TRUE(Start(SlowSource({DemoDriveAt("cd-r", 0)}, 2ms, counter)));
    view->openFileAnswers.push_back(std::nullopt);
    model->cmdAddUserFileClick();
    EXPECT_TRUE(model->UserFileRunning());
    EXPECT_EQ(view->enabled, (ControlStates{false, false, false}));
    model->cmdAddUserFileClick();  // a second click meanwhile asks for no file
    EXPECT_TRUE(view->openFileAnswers.empty());
    ASSERT_TRUE(view->RunUntil(*model, [&] { return view->userFilesDone == 1; }));
    EXPECT_EQ(view->enabled, (ControlStates{true, true, true}));
    EXPECT_EQ(view->messages.size(), 1u);
}

// The path stored in the settings is loaded during start-up. The pair with bad digits is reported
// in a skinned Stop box after the window is shown, and the CD record before it still takes effect.
TEST_F(MainWindowModelTest, UserFileChosenEarlierIsLoadedAtStartUp) {
    testing::ScratchDirectory dir;
    const std::filesystem::path path = dir / "media.txt";
    testing::WriteBytes(
        path, "[CD]\n972666_795974=Remembered Maker\n[DVD]\nZZ43432030303300000000AB=Bad Pair\n");
    ASSERT_TRUE(OSInfo::WriteRegString("Korvalend", "UserDefinedFule", path.string().c_str()));
    ASSERT_TRUE(Start(SimulatedSource({DemoDriveAt("cd-r", 0)})));
    // The bad pair is reported, once the window is up; the records before it stay loaded.
    ASSERT_EQ(view->messages.size(), 1u);
    EXPECT_EQ(view->messages[0].caption, "Korvalend");
    EXPECT_NE(view->messages[0].text.find("is not a valid integer value"), std::string::npos);
    EXPECT_EQ(view->messages[0].icon, MessageIcon::Stop);
    EXPECT_EQ(view->messages[0].style, MessageStyle::Skinned);
    EXPECT_TRUE(view->shown);
    ASSERT_TRUE(Query());
    EXPECT_EQ(view->report[6], "Manufacturer Maybe = Remembered Maker");
}

TEST_F(MainWindowModelTest, WorkerEventsWaitWhileAMessageIsShown) {
    // A message box runs a loop of its own, where the next wake-up arrives: what it brings is
    // handled after the message, in order, not inside it.
    testing::ScratchDirectory dir;
    testing::WriteBytes(dir / "media.txt", "[DVD]\nZZ43432030303300000000AB=Bad Pair\n");
    ASSERT_TRUE(OSInfo::WriteRegString("Korvalend", "UserDefinedFule",
                                       (dir / "media.txt").string().c_str()));
    std::vector<std::string> reportDuringMessage;
    // The hook runs inside the message box: it starts a query and pumps wake-ups there. The report
    // stays empty during the message, and the query finishes only afterwards.
    view->whileMessageShown = [&](const Message&) {
        model->cmdRefreshClick();
        view->RunUntil(*model, [&] { return view->Wakes() >= 13; });
        reportDuringMessage = view->report;
    };
    ASSERT_TRUE(Start(SimulatedSource({DemoDriveAt("cd-r", 0)})));
    view->whileMessageShown = nullptr;
    EXPECT_TRUE(reportDuringMessage.empty());
    ASSERT_TRUE(view->RunUntil(*model, [&] { return view->queriesFinished == 1; }));
    EXPECT_EQ(view->report, kCdRExampleLines);
    EXPECT_EQ(view->messages.size(), 1u);
}

#ifndef _WIN32
// A FIFO named as the user file is left out with a message giving the reason, and the query still
// gives the example report.
TEST_F(MainWindowModelTest, FifoInTheSettingsNeverBlocksStartUp) {
    // The user file the settings name is a FIFO: it is left out, and a box names it.
    const std::filesystem::path fifo = settings / "media.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(OSInfo::WriteRegString("Korvalend", "UserDefinedFule", fifo.c_str()));
    const std::string refused =
        fifo.string() + ": cannot read a FIFO as the user-defined media file";
    ASSERT_TRUE(Start(SimulatedSource({DemoDriveAt("cd-r", 0)})));
    ASSERT_EQ(view->messages.size(), 1u);
    EXPECT_EQ(view->messages[0].text, refused);
    ASSERT_TRUE(Query());
    EXPECT_EQ(view->report, kCdRExampleLines);

    // Picking it with the button is refused the same way, with no "added" box.
    ASSERT_TRUE(ChooseUserFile(fifo.string()));
    ASSERT_EQ(view->messages.size(), 2u);
    EXPECT_EQ(view->messages[1], (Message{"Korvalend", refused, MessageIcon::Stop}));
    End();

    // The settings file itself is a FIFO: it is moved aside, as a damaged one, and the window
    // starts as on a first run.
    const std::filesystem::path file = settings / "korvalend" / "settings";
    // The remove must succeed, so End has already written the settings file. It is then replaced
    // by a FIFO.
    ASSERT_TRUE(std::filesystem::remove(file));
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    view = std::make_unique<RecordingMainWindow>();
    // The FIFO settings file is renamed to settings.damaged, start-up raises no message, and the
    // window keeps its designed size.
    ASSERT_TRUE(Start(SimulatedSource({DemoDriveAt("cd-r", 0)})));
    EXPECT_TRUE(view->messages.empty());
    EXPECT_TRUE(std::filesystem::exists(settings / "korvalend" / "settings.damaged"));
    EXPECT_EQ(view->size, kMainFormDesign);
}
#endif

// Stored width and height set the window size at start-up, and End writes back whatever size the
// view has then.
TEST_F(MainWindowModelTest, SizeIsRestoredAndSavedAtExit) {
    ASSERT_TRUE(OSInfo::WriteRegDword("Korvalend", "Width", 600));
    ASSERT_TRUE(OSInfo::WriteRegDword("Korvalend", "Height", 450));
    ASSERT_TRUE(Start(SimulatedSource({DemoDriveAt("cd-r", 0)})));
    EXPECT_EQ(view->size, (FormSize{600, 450}));
    view->size = FormSize{520, 410};  // the user resizes the window
    End();
    EXPECT_EQ(StoredDword("Width"), std::optional<std::uint32_t>(520));
    EXPECT_EQ(StoredDword("Height"), std::optional<std::uint32_t>(410));
}

// Each case stores raw values and starts a new view with an optional work area. Widths below 130
// are raised to 130, 0 and values with the top bit set fall back to the design size, and a work
// area caps larger sizes. The minimum width wins even over a narrower work area.
TEST_F(MainWindowModelTest, StoredSizeLimits) {
    struct Case {
        std::uint32_t width, height;
        std::optional<FormSize> workArea;
        FormSize expected;
    };
    const Case cases[] = {
        {100, 300, std::nullopt, FormSize{130, 300}},               // below the minimum width
        {0, 0, std::nullopt, kMainFormDesign},                      // 0 is ignored
        {0xFFFFFFF0u, 0x80000000u, std::nullopt, kMainFormDesign},  // negative
        {5000, 4000, FormSize{1024, 738}, FormSize{1024, 738}},     // larger than the screen
        {100, 300, FormSize{100, 738}, FormSize{130, 300}},         // the minimum width wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        ASSERT_TRUE(OSInfo::WriteRegDword("Korvalend", "Width", c.width));
        ASSERT_TRUE(OSInfo::WriteRegDword("Korvalend", "Height", c.height));
        view = std::make_unique<RecordingMainWindow>();
        view->workArea = c.workArea;
        ASSERT_TRUE(Start(SimulatedSource({DemoDriveAt("cd-r", 0)})));
        EXPECT_EQ(view->size, c.expected);
        model.reset();  // without saving the size
    }
}

// A start that ends for lack of drives still saves the size, here the design's 485 × 393.
TEST_F(MainWindowModelTest, SizeIsSavedAfterAFatalStart) {
    ASSERT_TRUE(Start(SimulatedSource({})));
    End();
    EXPECT_EQ(StoredDword("Width"), std::optional<std::uint32_t>(485));
    EXPECT_EQ(StoredDword("Height"), std::optional<std::uint32_t>(393));
}

// counter counts commands sent to the slow drive. After three commands of the query have started,
// End lets at most the one command in flight finish.
TEST_F(MainWindowModelTest, ClosingDuringAQueryEndsAfterTheCommandInFlight) {
    std::shared_ptr<std::atomic<int>> counter;
    ASSERT_TRUE(Start(SlowSource({DemoDriveAt("cd-r", 0)}, 200ms, counter)));
    const int beforeQuery = counter->load();
    model->cmdRefreshClick();
    ASSERT_TRUE(test::WaitForCommands(*counter, beforeQuery + 3));
    const int atClose = counter->load();
    End();  // waits for the command in flight, sends nothing more
    EXPECT_LE(counter->load(), atClose + 1);
}

// Closing while discovery runs works the same way: at most one more command, no message, and the
// splash closed once.
TEST_F(MainWindowModelTest, ClosingDuringDiscoveryEndsAfterTheCommandInFlight) {
    std::shared_ptr<std::atomic<int>> counter;
    model = std::make_unique<MainWindowModel>(
        *view, RunningConfigurationBlock(),
        SlowSource({DemoDriveAt("cd-r", 0), DemoDriveAt("dvd+r", 1)}, 200ms, counter));
    model->FormCreate();
    ASSERT_TRUE(test::WaitForCommands(*counter, 2));
    EXPECT_FALSE(model->StartupDone());
    const int atClose = counter->load();
    End();
    EXPECT_LE(counter->load(), atClose + 1);
    EXPECT_TRUE(view->messages.empty());
    EXPECT_EQ(view->splashesClosed, 1);
}

// Closing the splash ends the program at once. Discovery results that arrive later neither show
// the window, fill the list, nor raise a message.
TEST_F(MainWindowModelTest, ClosingTheSplashDuringDiscoveryEndsTheProgram) {
    std::shared_ptr<std::atomic<int>> counter;
    model = std::make_unique<MainWindowModel>(*view, RunningConfigurationBlock(),
                                              SlowSource({DemoDriveAt("cd-r", 0)}, 20ms, counter));
    model->FormCreate();
    model->SplashClosedByUser();
    EXPECT_TRUE(model->Terminating());
    EXPECT_TRUE(view->quit);
    // What discovery finds afterwards changes nothing.
    view->RunUntil(*model, [&] { return view->Wakes() > 0; });
    EXPECT_FALSE(view->shown);
    EXPECT_TRUE(view->driveLines.empty());
    EXPECT_TRUE(view->messages.empty());
}

TEST_F(MainWindowModelTest, BuilderModeShowsOnlyTheBuilder) {
    // Copies the running configuration block and sets its mode character to '1', producing a block
    // that starts builder mode.
    std::vector<std::uint8_t> bytes(RunningConfigurationBlock().Bytes().begin(),
                                    RunningConfigurationBlock().Bytes().end());
    bytes[kModeCharacterOffset] = '1';
    const ConfigurationBlockView block(
        std::span<const std::uint8_t, kConfigurationBlockSize>(bytes.data(), bytes.size()));
    // No drive source is given, since builder mode never looks for drives. The builder is offered
    // the running executable as prototype and the current directory as output folder, with no
    // splash, and the window stays hidden.
    ASSERT_TRUE(Start(nullptr, block));
    ASSERT_EQ(view->builders.size(), 1u);
    EXPECT_EQ(view->builders[0].prototype, RunningExecutablePath().string());
    EXPECT_EQ(view->builders[0].outputFolder, std::filesystem::current_path().string());
    EXPECT_TRUE(view->quit);
    EXPECT_TRUE(model->Terminating());
    EXPECT_TRUE(view->hidden);
    EXPECT_TRUE(view->userFileButtonShown);
    EXPECT_EQ(view->splashesShown, 0);
    EXPECT_FALSE(view->shown);
    // Builder mode also saves the design size at exit.
    End();
    EXPECT_EQ(StoredDword("Width"), std::optional<std::uint32_t>(485));
    EXPECT_EQ(StoredDword("Height"), std::optional<std::uint32_t>(393));
}

// Grown is the design size (485 × 393) plus 60 and 40. Controls anchored right move 60 across,
// those anchored at the bottom move 40 down, and stretched ones grow by those amounts. Label1 and
// LblStep2 stay fixed.
TEST(FormLayout, MainWindowControlsFollowTheEdges) {
    struct Case {
        MainControl control;
        Box atDesign;  // in the designed window, 10 wider and 28 higher than the frame
        Box grown;     // in a window 60 wider and 40 higher than that
    };
    const Case cases[] = {
        {MainControl::Label1, {12, 44, 0, 0}, {12, 44, 0, 0}},
        {MainControl::CboDrives, {56, 64, 419, 23}, {56, 64, 479, 23}},
        {MainControl::LblStep2, {64, 96, 325, 53}, {64, 96, 325, 53}},
        {MainControl::CmdRefresh, {406, 100, 73, 49}, {466, 100, 73, 49}},
        {MainControl::MemTranslator, {12, 180, 463, 185}, {12, 180, 523, 225}},
        {MainControl::CmdShowKV, {386, 36, 89, 21}, {446, 36, 89, 21}},
        {MainControl::CmdAddUserFile, {12, 372, 13, 13}, {12, 412, 13, 13}},
        {MainControl::LblCopyright, {76, 372, 310, 13}, {76, 412, 310, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kMainControls[static_cast<std::size_t>(c.control)].name);
        EXPECT_EQ(PlaceMainControl(c.control, kMainFormDesign), c.atDesign);
        EXPECT_EQ(PlaceMainControl(c.control, FormSize{545, 433}), c.grown);
    }
    // At the frame's own size, the table as it stands; growing controls keep a least size.
    EXPECT_EQ(PlaceMainControl(MainControl::MemTranslator, kMainFrameDesign),
              (Box{12, 180, 453, 157}));
    EXPECT_EQ(PlaceMainControl(MainControl::MemTranslator, FormSize{60, 100}),
              (Box{12, 180, 40, 30}));
    EXPECT_EQ(PlaceMainControl(MainControl::CboDrives, FormSize{60, 100}).width, 40);
}

}  // namespace
}  // namespace korvalend
