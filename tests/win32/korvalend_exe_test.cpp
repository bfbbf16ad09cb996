// Korvalend.exe in real windows: started as a user would start it (with a built-in or replayed
// drive), its forms found by class and read, pressed and typed into through the system's
// window calls, and compared with korvalend-cli.exe and the example reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/about_text.h"
#include "app/core/demo_captures.h"
#include "app/core/media_check_app.h"
#include "app/win32/form_ids.h"
#include "builder/configuration_block.h"
#include "builder/mode_character_patch.h"
#include "device/sim/capture.h"
#include "device/sim/recording_platform.h"
#include "device/sim/simulated_platform.h"
#include "support/example_reports.h"
#include "support/failing_drives.h"
#include "support/sim_machine.h"
#include "sysinfo/os_info.h"
#include "window_driver.h"

namespace korvalend::wintest {
namespace {

namespace fs = std::filesystem;
using namespace win32;

// Both programs are looked for in ProgramFolder(), so the window program and the command-line tool
// compared here come from the same folder.
fs::path Exe() {
    return ProgramFolder() / "Korvalend.exe";
}

fs::path Cli() {
    return ProgramFolder() / "korvalend-cli.exe";
}

// A CLI that cannot run gives one line that no expected report contains. Comparisons then fail
// instead of matching an empty list.
std::vector<std::string> CliLines(const std::vector<std::string>& args) {
    const std::optional<std::string> out = RunForOutput(Cli(), args);
    return out ? SplitLines(*out) : std::vector<std::string>{"korvalend-cli.exe did not run"};
}

// The drive list's lines as korvalend-cli.exe lists them, without the number it puts in front of
// each (" 0: "), which is the command line's own.
std::vector<std::string> CliListLines(const std::string& demo) {
    std::vector<std::string> lines = CliLines({"list", "--demo", demo});
    for (std::string& line : lines) {
        // Only a colon in the first four characters counts as the number prefix, so a ": " later
        // in a drive's text is kept. For " 0: VARNOLD ..." the colon is at 2 and four characters
        // are erased.
        const auto colon = line.find(": ");
        if (colon != std::string::npos && colon <= 3) line.erase(0, colon + 2);
    }
    return lines;
}

std::vector<std::string> ReportLines(HWND main) {
    return SplitLines(ControlText(main, main_ids::kMemTranslator));
}

// Waits until the report area shows these lines (a query's lines arrive one by one) and the
// query button is back; the lines last read.
std::vector<std::string> WaitForReport(HWND main, const std::vector<std::string>& expected) {
    std::vector<std::string> lines;
    // Both conditions are needed. The lines could already match while the query is still running,
    // and a second query could be started too early.
    WaitUntil([&] {
        lines = ReportLines(main);
        return lines == expected && IsWindowEnabled(Control(main, main_ids::kCmdRefresh));
    });
    // If WaitUntil gives up, the lines last read are returned, so the caller's comparison shows
    // what the window held.
    return lines;
}

// Presses the query button after marking the report area, so that only a new report can
// replace the mark.
void QueryAgain(HWND main) {
    // Without the mark, a second identical report could not be told apart from the first one still
    // showing.
    SetText(Control(main, main_ids::kMemTranslator), "(earlier report)");
    Click(Control(main, main_ids::kCmdRefresh));
}

std::string BlockText(BlockField field) {
    // The running configuration block holds the texts that the main window's labels must show.
    return std::string(RunningConfigurationBlock().Text(field));
}

std::optional<std::uint32_t> StoredDword(const char* name) {
    std::uint32_t value = 0;
    // A missing value gives nullopt, so a test can tell an unsaved size apart from a stored zero.
    if (!OSInfo::ReadRegDword("Korvalend", name, value)) return std::nullopt;
    return value;
}

// Presses a title-bar button: slot 0 is the rightmost.
void ClickTitleButton(HWND form, int slot) {
    RECT client;
    GetClientRect(form, &client);
    const TitleButtonBox box = RightTitleButtonBox(client.right, slot);
    // The centre of the button's box, in the client coordinates that mouse messages carry. The
    // form draws its own title band inside its client area, so the click reaches the form's own
    // handling.
    const LPARAM at = MAKELPARAM((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    // The messages are posted, not sent, so the test thread never waits on the program's window
    // thread.
    PostMessageA(form, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(form, WM_LBUTTONUP, 0, at);
}

class KorvalendExeTest : public ::testing::Test {
  protected:
    // Every test starts as a first run: no stored size, no user-defined media file.
    void SetUp() override { RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvalend"); }
    // Removing the key again keeps sizes and user-file paths saved by one test out of the next
    // test and out of later runs.
    void TearDown() override { RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvalend"); }
};

TEST_F(KorvalendExeTest, MainWindowShowsTheBlockTextsAndTheDemoDrive) {
    // With --demo, the program uses a built-in simulated drive instead of the machine's drives.
    RunningProgram program(Exe(), {"--demo", "cd-r"});
    HWND main = program.WaitForWindow(kMainFormClass);
    ASSERT_TRUE(main);
    EXPECT_FALSE(program.FindWindowOfClass(kSplashFormClass, true));

    EXPECT_EQ(WindowText(main), "Korvalend Media Check v3.1.4");
    // The caption comes from the running configuration block, which here gives the name and
    // version.
    EXPECT_EQ(WindowText(main), WindowCaption(RunningConfigurationBlock()));
    EXPECT_EQ(ControlText(main, main_ids::kLabel1), "Step1 :");
    EXPECT_EQ(ControlText(main, main_ids::kLabel3), "Step2 :");
    EXPECT_EQ(ControlText(main, main_ids::kLabel5), "Step3 :");
    EXPECT_EQ(ControlText(main, main_ids::kLblStep1), BlockText(block_field::kStep1));
    EXPECT_EQ(ControlText(main, main_ids::kLblStep2), BlockText(block_field::kStep2));
    EXPECT_EQ(ControlText(main, main_ids::kLblStep3), BlockText(block_field::kStep3));
    EXPECT_EQ(ControlText(main, main_ids::kLblCopyright), BlockText(block_field::kCopyright));
    EXPECT_EQ(ControlText(main, main_ids::kCmdShowKV), "Korvalend");
    EXPECT_TRUE(IsWindowVisible(Control(main, main_ids::kCmdAddUserFile)));

    HWND drives = Control(main, main_ids::kCboDrives);
    // The CLI's listing, with its number prefix removed, is the reference for the drive list.
    const std::vector<std::string> listed = CliListLines("cd-r");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_NE(listed[0].find("VARNOLD DVD+RW DRU-510A  1.0a"), std::string::npos);
    EXPECT_EQ(ComboItems(drives), listed);
    EXPECT_EQ(ComboSelection(drives), 0);
    EXPECT_TRUE(IsWindowEnabled(drives));
    EXPECT_EQ(ControlText(main, main_ids::kMemTranslator), "");
    // The report area is read-only, so the user cannot change the report text.
    EXPECT_EQ(GetWindowLongA(Control(main, main_ids::kMemTranslator), GWL_STYLE) & ES_READONLY,
              ES_READONLY);

    // The query button prints the CD-R example report, line for line as the CLI prints it.
    const std::vector<std::string> cli = CliLines({"report", "--demo", "cd-r"});
    // The CLI's report equals the example report, so the window's report is checked against both
    // at once.
    EXPECT_EQ(cli, test::kCdRExampleLines);
    Click(Control(main, main_ids::kCmdRefresh));
    EXPECT_EQ(WaitForReport(main, cli), cli);
    // A normal report must open neither a system dialog box (class #32770) nor the program's own
    // message form.
    EXPECT_FALSE(program.FindWindowOfClass("#32770"));
    EXPECT_FALSE(program.FindWindowOfClass(kMessageFormClass));

    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(), std::optional<DWORD>(0));
}

TEST_F(KorvalendExeTest, EveryDemosReportAndDriveLineAreTheCliOnes) {
    for (const std::string demo : {"cd-r", "dvd+r", "empty", "cd-rw", "dvd-r"}) {
        SCOPED_TRACE(demo);
        RunningProgram program(Exe(), {"--demo", demo});
        HWND main = program.WaitForWindow(kMainFormClass);
        ASSERT_TRUE(main);
        EXPECT_EQ(ComboItems(Control(main, main_ids::kCboDrives)), CliListLines(demo));
        const std::vector<std::string> cli = CliLines({"report", "--demo", demo});
        // At least two lines, so an empty output or a one-line failure from the CLI cannot pass as
        // a report.
        ASSERT_GE(cli.size(), 2u);
        Click(Control(main, main_ids::kCmdRefresh));
        EXPECT_EQ(WaitForReport(main, cli), cli);
        // A second query gives the same report again, not one appended to the first.
        QueryAgain(main);
        EXPECT_EQ(WaitForReport(main, cli), cli);
    }
}

TEST_F(KorvalendExeTest, EmptyTrayReportsTheDriveAndNoMedia) {
    RunningProgram program(Exe(), {"--demo", "empty"});
    HWND main = program.WaitForWindow(kMainFormClass);
    ASSERT_TRUE(main);
    Click(Control(main, main_ids::kCmdRefresh));
    // An empty tray still gives the drive type line. The disc type line keeps its trailing spaces,
    // so the comparison is exact.
    const std::vector<std::string> expected{"        Drive Type = DVD+R/+RW",
                                            "         Disc Type = NO MEDIA             "};
    EXPECT_EQ(WaitForReport(main, expected), expected);
}

// Keeps the report's lines in memory in the order AddLine received them; Clear starts over, as the
// window's report area does.
class LineSink final : public ReportSink {
  public:
    std::vector<std::string> lines;
    void Clear() override { lines.clear(); }
    void AddLine(const std::string& line) override { lines.push_back(line); }
};

// The CD-R demo drive pulled out after the report's first commands, recorded as a capture: its
// replay fails every later command as the system did. Gives the report's lines as they came.
std::string PulledOutCapture(std::vector<std::string>& reportLines) {
    VirtualClock clock;
    // The layers, innermost first: the simulated demo drive, a platform that can be made to fail,
    // and a recorder that keeps what the app saw, failures included.
    SimulatedPlatform machine(clock);
    machine.AddDrive(std::move(DemoCaptures("cd-r")->front()));
    test::FailingPlatform failing(machine);
    RecordingPlatform recorder(failing, clock);
    MediaCheckApp app(recorder, clock, RunningConfigurationBlock());
    EXPECT_EQ(app.Start(), StartupStatus::Ready);
    // Failing is armed only after Start, so discovery succeeds. The count of 6 then cuts the
    // report short, and Query reports a system failure.
    failing.FailAfter(6);
    LineSink sink;
    EXPECT_TRUE(app.Query(sink).systemFailure);
    reportLines = sink.lines;
    // Gives empty text when the recorder holds no capture for that root.
    const DriveCapture* recorded = recorder.CaptureOf("/dev/sr0");
    return recorded ? FormatCapture(*recorded) : std::string();
}

// The report of a drive that stops answering: the lines as they were made, then one line that
// says so; the window stays usable.
TEST_F(KorvalendExeTest, ADriveThatStopsAnsweringIsToldBelowTheReport) {
    std::vector<std::string> made;
    ScratchFolder folder;
    // made receives the lines the report produced before the drive stopped answering.
    WriteFile(folder / "gone.cap", PulledOutCapture(made));
    const std::string capture = (folder / "gone.cap").string();
    // The capture holds a drive that stopped answering. (The command-line tool selects the drive
    // once more before its report, so its replay of the desktop program's commands need not give
    // the same lines.)
    int cliExit = 0;
    ASSERT_TRUE(RunForOutput(Cli(), {"report", "--replay", capture}, &cliExit));
    // On this capture the CLI ends with exit code 4, not 0.
    EXPECT_EQ(cliExit, 4);

    std::vector<std::string> expected = made;
    // After the partial report, the window adds one line naming the drive, its model and the
    // system's error.
    expected.push_back(
        "The drive /dev/sr0 (VARNOLD DVD+RW DRU-510A) stopped answering: SG_IO failed: No such "
        "device");
    RunningProgram program(Exe(), {"--replay", capture});
    HWND main = program.WaitForWindow(kMainFormClass);
    ASSERT_TRUE(main);
    Click(Control(main, main_ids::kCmdRefresh));
    EXPECT_EQ(WaitForReport(main, expected), expected);
    EXPECT_TRUE(IsWindowEnabled(Control(main, main_ids::kCboDrives)));
    // The failure is told only in the report area; no dialog box and no message form appear.
    EXPECT_FALSE(program.FindWindowOfClass("#32770"));
    EXPECT_FALSE(program.FindWindowOfClass(kMessageFormClass));
    // Every command of a second report fails at once; it ends the same way.
    QueryAgain(main);
    std::vector<std::string> again;
    // The lines before the failure may differ on a second report, so only the final line and the
    // enabled query button are waited for.
    WaitUntil([&] {
        again = ReportLines(main);
        return !again.empty() && again.back() == expected.back() &&
               IsWindowEnabled(Control(main, main_ids::kCmdRefresh));
    });
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.back(), expected.back());
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(), std::optional<DWORD>(0));
}

TEST_F(KorvalendExeTest, MachineWithOnlyAReaderOffersNothingToQuery) {
    ScratchFolder folder;
    // A capture holding only a reader is replayed as the machine's drives.
    WriteFile(folder / "reader.cap", FormatCapture(test::ReaderCapture()));
    RunningProgram program(Exe(), {"--replay", (folder / "reader.cap").string()});
    HWND main = program.WaitForWindow(kMainFormClass);
    ASSERT_TRUE(main);
    HWND drives = Control(main, main_ids::kCboDrives);
    EXPECT_TRUE(ComboItems(drives).empty());
    EXPECT_FALSE(IsWindowEnabled(drives));
    EXPECT_FALSE(IsWindowEnabled(Control(main, main_ids::kCmdRefresh)));
    // With no writer listed, the drive list and the query button are disabled, and the report area
    // holds one message instead of a dialog.
    EXPECT_EQ(ReportLines(main), std::vector<std::string>{"No CD or DVD writer found."});
    EXPECT_FALSE(program.FindWindowOfClass("#32770"));
    EXPECT_FALSE(program.FindWindowOfClass(kMessageFormClass));
}

TEST_F(KorvalendExeTest, MachineWithoutDrivesSaysSoAndEnds) {
    ScratchFolder folder;
    // A capture that lists no drives at all.
    WriteFile(folder / "none.cap", "korvalend-capture 1\naddress none\n");
    RunningProgram program(Exe(), {"--replay", (folder / "none.cap").string()});
    // The system message box comes before any main window; AnswerSystemBox reads it and answers it
    // so the program can go on to exit.
    const std::optional<SeenBox> box = AnswerSystemBox(program);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, "Error ...");
    EXPECT_EQ(box->text, "No drive detected !");
    EXPECT_TRUE(box->stopIcon);
    EXPECT_EQ(program.WaitForExit(), std::optional<DWORD>(0));
    EXPECT_FALSE(program.FindWindowOfClass(kMainFormClass));
    // The size is saved at every exit, also this one.
    EXPECT_EQ(StoredDword("Width"), std::optional<std::uint32_t>(485));
    EXPECT_EQ(StoredDword("Height"), std::optional<std::uint32_t>(393));
}

TEST_F(KorvalendExeTest, MainWindowGeometry) {
    RunningProgram program(Exe(), {"--demo", "cd-r"});
    HWND main = program.WaitForWindow(kMainFormClass);
    ASSERT_TRUE(main);
    EXPECT_EQ(WindowBox(main).width, 485);
    EXPECT_EQ(WindowBox(main).height, 393);
    RECT client;
    GetClientRect(main, &client);
    EXPECT_EQ(client.right, 485);  // the form draws its own frame: all of it is client area
    EXPECT_EQ(client.bottom, 393);

    // at compares whole boxes. placeOf compares only positions, for labels whose size follows
    // their text.
    auto at = [main](int id) { return ClientBox(Control(main, id)); };
    auto placeOf = [main](int id) {
        const Box box = ClientBox(Control(main, id));
        return std::pair{box.left, box.top};
    };
    // Where the form's table puts them, for the skinned frame's 475 x 365 pixels; the drive
    // list, the query and about buttons, the report area and the bottom row follow the right
    // and bottom edges.
    auto checkTable = [&](int dx, int dy) {
        // The window's own thread places the controls once it has its new size.
        WaitUntil([&] { return at(main_ids::kMemTranslator).width == 453 + dx; }, 5s);
        EXPECT_EQ(placeOf(main_ids::kLabel1), std::pair(12, 44));
        EXPECT_EQ(placeOf(main_ids::kLblStep1), std::pair(64, 44));
        // Controls tied to the right edge either grow with dx (drive list, report area) or move
        // with it (query and about buttons); those tied to the bottom move or grow with dy.
        EXPECT_EQ(at(main_ids::kCboDrives), (Box{56, 64, 409 + dx, 23}));
        EXPECT_EQ(placeOf(main_ids::kLabel3), std::pair(12, 96));
        EXPECT_EQ(at(main_ids::kLblStep2), (Box{64, 96, 325, 53}));
        EXPECT_EQ(at(main_ids::kCmdRefresh), (Box{396 + dx, 100, 73, 49}));
        EXPECT_EQ(placeOf(main_ids::kLabel5), std::pair(12, 160));
        EXPECT_EQ(placeOf(main_ids::kLblStep3), std::pair(64, 160));
        EXPECT_EQ(at(main_ids::kMemTranslator), (Box{12, 180, 453 + dx, 157 + dy}));
        EXPECT_EQ(at(main_ids::kCmdShowKV), (Box{376 + dx, 36, 89, 21}));
        EXPECT_EQ(at(main_ids::kCmdAddUserFile), (Box{12, 344 + dy, 13, 13}));
        EXPECT_EQ(at(main_ids::kLblCopyright), (Box{76, 344 + dy, 310, 13}));
    };
    {
        SCOPED_TRACE("designed window size");
        // At the designed 485 x 393, dx = 485 - 475 = 10 and dy = 393 - 365 = 28, so the report
        // area is 463 x 185.
        checkTable(10, 28);
    }
    SetWindowPos(main, nullptr, 0, 0, 475, 365, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The resize must have taken effect before the table is checked again with no offsets.
    ASSERT_TRUE(WaitUntil([main] { return WindowBox(main).width == 475; }));
    {
        SCOPED_TRACE("the skinned frame's designed size");
        checkTable(0, 0);
    }
    // Labels sized to their text hold it on one line.
    const Box step1 = at(main_ids::kLblStep1);
    EXPECT_GT(step1.width, 100);
    EXPECT_LT(step1.height, 20);
    // Never narrower than 130 pixels.
    SetWindowPos(main, nullptr, 0, 0, 60, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The test waits on the height, which is granted as asked; the width of 60 is raised to the
    // minimum of 130.
    WaitUntil([main] { return WindowBox(main).height == 300; });
    EXPECT_EQ(WindowBox(main).width, 130);
}

// Strongly red and strongly blue pixels of a window as the screen shows it, in its left
// `columns` columns.
std::pair<int, int> RedAndBlue(HWND window, int columns) {
    // Pixels are read with red in bits 16 to 23 and blue in bits 0 to 7. A pixel counts when one
    // of these channels exceeds the other by more than 80, so (200, 0, 100) counts as red, and
    // greys and whites count as neither.
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = ScreenPixels(window, width, height);
    int red = 0, blue = 0;
    for (int y = 0; y < height; ++y) {
        // The counted columns are clipped to the window's width.
        for (int x = 0; x < std::min(columns, width); ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
            const int r = static_cast<int>((p >> 16) & 0xFF), b = static_cast<int>(p & 0xFF);
            red += r > b + 80 ? 1 : 0;
            blue += b > r + 80 ? 1 : 0;
        }
    }
    return {red, blue};
}

void PointAt(HWND window) {
    RECT box;
    GetWindowRect(window, &box);
    SetCursorPos((box.left + box.right) / 2, (box.top + box.bottom) / 2);
}

TEST_F(KorvalendExeTest, MouseOverTurnsTheQueryMarkAndTheLinkRed) {
    RunningProgram program(Exe(), {"--demo", "cd-r"});
    HWND main = program.WaitForWindow(kMainFormClass);
    ASSERT_TRUE(main);
    // The cursor is moved to the screen's corner first, so nothing starts out under the mouse.
    SetCursorPos(0, 0);
    HWND query = Control(main, main_ids::kCmdRefresh);
    HWND link = Control(main, main_ids::kLblCopyright);
    auto blueMark = [&] {
        // Only the query button's left 36 columns are counted.
        const auto [red, blue] = RedAndBlue(query, 36);
        return blue > 50 && red == 0;
    };
    auto redMark = [&] {
        const auto [red, blue] = RedAndBlue(query, 36);
        return red > 50 && blue == 0;
    };
    EXPECT_TRUE(WaitUntil(blueMark, 5s));
    // At rest, the mark is blue with no red pixels, and the link shows blue.
    EXPECT_TRUE(WaitUntil([&] { return RedAndBlue(link, 310).second > 20; }, 5s));

    PointAt(query);
    EXPECT_TRUE(WaitUntil(redMark, 5s));
    PointAt(link);
    // Moving to the link turns the query mark back to blue and the link red.
    EXPECT_TRUE(WaitUntil(blueMark, 5s));
    EXPECT_TRUE(WaitUntil([&] { return RedAndBlue(link, 310).first > 20; }, 5s));
    SetCursorPos(0, 0);
    // With the cursor away, the link shows no red pixels at all.
    EXPECT_TRUE(WaitUntil([&] { return RedAndBlue(link, 310).first == 0; }, 5s));
}

TEST_F(KorvalendExeTest, TitleBandMovesTheWindowAndItsButtonsWork) {
    RunningProgram program(Exe(), {"--demo", "cd-r"});
    HWND main = program.WaitForWindow(kMainFormClass);
    ASSERT_TRUE(main);
    const Box box = WindowBox(main);
    auto hit = [main, box](int x, int y) {
        // WM_NCHITTEST takes screen coordinates, so offsets within the window are added to its
        // top-left corner.
        return SendMessageA(main, WM_NCHITTEST, 0, MAKELPARAM(box.left + x, box.top + y));
    };
    // Dragging the band moves the window; its buttons are not part of the drag area; the
    // edges resize.
    EXPECT_EQ(hit(200, 10), HTCAPTION);
    const TitleButtonBox close = RightTitleButtonBox(box.width, 0);
    EXPECT_EQ(hit(close.left + 2, close.top + 2), HTCLIENT);
    // The system-menu button on the left is also outside the drag area.
    EXPECT_EQ(hit(10, 10 + SystemMenuButtonBox().top), HTCLIENT);
    EXPECT_EQ(hit(box.width - 1, 200), HTRIGHT);
    EXPECT_EQ(hit(200, box.height - 1), HTBOTTOM);
    EXPECT_EQ(hit(200, 200), HTCLIENT);

    ClickTitleButton(main, 3);  // help: nothing happens
    // A fixed pause is used, since the absence of any reaction cannot be waited for.
    Sleep(300);
    EXPECT_TRUE(IsWindowVisible(main));
    EXPECT_EQ(WindowBox(main), box);
    EXPECT_FALSE(program.FindWindowOfClass("#32770"));

    ClickTitleButton(main, 1);  // maximise: the work area
    RECT work;
    // A maximised window must fill the work area, which leaves out the task bar.
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_TRUE(WaitUntil([&] {
        return IsZoomed(main) && WindowBox(main).width == work.right - work.left &&
               WindowBox(main).height == work.bottom - work.top;
    }));
    ClickTitleButton(main, 1);  // restore
    EXPECT_TRUE(WaitUntil([&] { return !IsZoomed(main) && WindowBox(main) == box; }));
    ClickTitleButton(main, 2);  // minimise
    EXPECT_TRUE(WaitUntil([main] { return IsIconic(main) != FALSE; }));
    // The window is restored through a system command, since the buttons of a minimised window are
    // not on screen.
    PostMessageA(main, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsIconic(main) && WindowBox(main) == box; }));
    ClickTitleButton(main, 0);  // close
    EXPECT_EQ(program.WaitForExit(), std::optional<DWORD>(0));
    // The width is saved at this exit as well; the window had returned to its designed width
    // before it was closed.
    EXPECT_EQ(StoredDword("Width"), std::optional<std::uint32_t>(485));
}

TEST_F(KorvalendExeTest, KeyboardReachesEverythingAndEnterQueries) {
    RunningProgram program(Exe(), {"--demo", "cd-r"});
    HWND main = program.WaitForWindow(kMainFormClass);
    ASSERT_TRUE(main);
    HWND drives = Control(main, main_ids::kCboDrives);
    // The drive list holds the focus once the window has started.
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(main) == drives; }));

    // The Tab order from the drive list, ending on the drive list again, so it wraps around.
    const std::vector<HWND> order{
        Control(main, main_ids::kCmdRefresh), Control(main, main_ids::kMemTranslator),
        Control(main, main_ids::kCmdShowKV), Control(main, main_ids::kCmdAddUserFile), drives};
    for (HWND next : order) {
        PressKey(main, VK_TAB);
        EXPECT_TRUE(WaitUntil([&] { return FocusOf(main) == next; }, 5s))
            << "Tab went to control " << GetDlgCtrlID(FocusOf(main));
    }
    PressKey(main, VK_TAB, true);
    // Going backwards from the drive list reaches the user-file button.
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(main) == order[3]; }, 5s));
    PressKey(main, VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(main) == drives; }, 5s));

    // Enter on the drive list runs the query; Escape leaves the main window alone.
    PressKey(main, VK_RETURN);
    EXPECT_EQ(WaitForReport(main, test::kCdRExampleLines), test::kCdRExampleLines);
    PressKey(main, VK_ESCAPE);
    Sleep(200);
    EXPECT_TRUE(IsWindowVisible(main));

    // Enter on the about button opens the about dialog; Escape closes it.
    for (int i = 0; i < 3; ++i) PressKey(main, VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(main) == Control(main, main_ids::kCmdShowKV); }));
    PressKey(main, VK_RETURN);
    HWND about = program.WaitForWindow(kAboutFormClass);
    ASSERT_TRUE(about);
    // The about dialog gives the focus to its Close button.
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(about) == Control(about, about_ids::kCmdClose); }));
    PressKey(about, VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !program.FindWindowOfClass(kAboutFormClass); }));
    // The main window is enabled again only once the modal about dialog has closed.
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(main) != FALSE; }));
}

TEST_F(KorvalendExeTest, AboutDialogIsModalShowsTheBlockAndClosesThreeWays) {
    RunningProgram program(Exe(), {"--demo", "cd-r"});
    HWND main = program.WaitForWindow(kMainFormClass);
    ASSERT_TRUE(main);
    auto open = [&] {
        Click(Control(main, main_ids::kCmdShowKV));
        return program.WaitForWindow(kAboutFormClass);
    };
    auto closed = [&] {
        return WaitUntil(
            [&] { return !program.FindWindowOfClass(kAboutFormClass) && IsWindowEnabled(main); });
    };

    HWND about = open();
    ASSERT_TRUE(about);
    EXPECT_EQ(WindowText(about), "Korvalend");
    // A disabled main window while about is open shows that the dialog is modal.
    EXPECT_FALSE(IsWindowEnabled(main));
    EXPECT_EQ(WindowBox(about).width, 486);
    EXPECT_EQ(WindowBox(about).height, 420);
    EXPECT_EQ(ClientBox(Control(about, about_ids::kBevel1)), (Box{12, 36, 461, 349}));
    EXPECT_EQ(ClientBox(Control(about, about_ids::kLblKorvalend)), (Box{20, 40, 445, 341}));
    EXPECT_EQ(ClientBox(Control(about, about_ids::kCmdClose)), (Box{208, 392, 81, 21}));
    EXPECT_EQ(ControlText(about, about_ids::kCmdClose), "Close");
    const std::string text = ControlText(about, about_ids::kLblKorvalend);
    EXPECT_EQ(text, AboutText(RunningConfigurationBlock()));
    // rfind with position 0 matches only at the start, so this checks that the text begins with
    // these two lines.
    EXPECT_EQ(text.rfind("Release Date : 2003/09/28\n     Version : 3.1.4\n", 0), 0u);
    // Line breaks in the label are bare newlines, with no carriage returns.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // Centred over the main window.
    const Box over = WindowBox(main), box = WindowBox(about);
    // The centres may differ by one pixel because the halves are whole numbers.
    EXPECT_NEAR(box.left + box.width / 2, over.left + over.width / 2, 1);
    EXPECT_NEAR(box.top + box.height / 2, over.top + over.height / 2, 1);

    Click(Control(about, about_ids::kCmdClose));
    EXPECT_TRUE(closed());
    about = open();
    ASSERT_TRUE(about);
    // Slot 0 is the rightmost title button, as it is on the main window.
    ClickTitleButton(about, 0);  // the title band's close button
    EXPECT_TRUE(closed());
    about = open();
    ASSERT_TRUE(about);
    PressKey(about, VK_ESCAPE);
    EXPECT_TRUE(closed());
}

TEST_F(KorvalendExeTest, SizeIsRestoredAndSavedAtExit) {
    ASSERT_TRUE(OSInfo::WriteRegDword("Korvalend", "Width", 600));
    ASSERT_TRUE(OSInfo::WriteRegDword("Korvalend", "Height", 450));
    {
        RunningProgram program(Exe(), {"--demo", "cd-r"});
        HWND main = program.WaitForWindow(kMainFormClass);
        ASSERT_TRUE(main);
        EXPECT_EQ(WindowBox(main).width, 600);
        EXPECT_EQ(WindowBox(main).height, 450);
        // The stored 600 x 450 is applied at start. Over the skinned frame's 475 x 365 it gives dx
        // 125 and dy 85, so the report area is 578 x 242.
        EXPECT_EQ(ClientBox(Control(main, main_ids::kMemTranslator)),
                  (Box{12, 180, 453 + 125, 157 + 85}));
        // A size set while the program runs is what gets saved at exit, not the size read at
        // start.
        SetWindowPos(main, nullptr, 0, 0, 520, 410, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(WaitUntil([main] { return WindowBox(main).width == 520; }));
        ClickTitleButton(main, 0);
        EXPECT_EQ(program.WaitForExit(), std::optional<DWORD>(0));
    }
    EXPECT_EQ(StoredDword("Width"), std::optional<std::uint32_t>(520));
    EXPECT_EQ(StoredDword("Height"), std::optional<std::uint32_t>(410));

    // Too narrow a width becomes the narrowest allowed; 0 is ignored.
    ASSERT_TRUE(OSInfo::WriteRegDword("Korvalend", "Width", 100));
    // Width 100 is raised to the minimum of 130; height 0 is ignored, so the designed 393 is used.
    ASSERT_TRUE(OSInfo::WriteRegDword("Korvalend", "Height", 0));
    RunningProgram program(Exe(), {"--demo", "cd-r"});
    HWND main = program.WaitForWindow(kMainFormClass);
    ASSERT_TRUE(main);
    EXPECT_EQ(WindowBox(main).width, 130);
    EXPECT_EQ(WindowBox(main).height, 393);
}

TEST_F(KorvalendExeTest, UserFileIsAddedThroughTheOpenDialogAndRemovedByCancelling) {
    ScratchFolder folder;
    const fs::path media = folder / "media.txt";
    // A user media file with one [CD] entry. With it, the seventh report line shows this entry's
    // name.
    WriteFile(media, "[CD]\r\n972666_795974=My Own Maker\r\n");
    RunningProgram program(Exe(), {"--demo", "cd-r"});
    HWND main = program.WaitForWindow(kMainFormClass);
    ASSERT_TRUE(main);

    Click(Control(main, main_ids::kCmdAddUserFile));
    HWND open = program.WaitForWindow("#32770");
    ASSERT_TRUE(open);
    // The file name box: a combo box in the newer dialog, an edit box in the older one.
    HWND name = Control(open, 0x47C);
    if (!name) name = Control(open, 0x480);
    ASSERT_TRUE(name);
    SetText(name, media.string());
    // Posting IDOK to the dialog accepts the typed name, as its OK button would.
    PostMessageA(open, WM_COMMAND, IDOK, 0);
    std::optional<SeenBox> box = AnswerSkinnedBox(program);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, "Information");
    EXPECT_EQ(box->text, "User-defined file added !");
    EXPECT_FALSE(box->stopIcon);
    char stored[256] = "";
    // The chosen path is stored under the value name UserDefinedFule.
    ASSERT_TRUE(OSInfo::ReadRegString("Korvalend", "UserDefinedFule", stored));
    EXPECT_EQ(fs::path(stored), media);

    std::vector<std::string> expected = test::kCdRExampleLines;
    // Index 6 is the manufacturer line, which now shows the user file's name for this disc.
    expected[6] = "Manufacturer Maybe = My Own Maker";
    // The query is clicked only once the query button is enabled again.
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(Control(main, main_ids::kCmdRefresh)); }));
    Click(Control(main, main_ids::kCmdRefresh));
    EXPECT_EQ(WaitForReport(main, expected), expected);

    // Cancelling the dialog removes the file.
    Click(Control(main, main_ids::kCmdAddUserFile));
    open = program.WaitForWindow("#32770");
    ASSERT_TRUE(open);
    // Cancelling posts IDCANCEL; the stored path then becomes an empty string, and reports go back
    // to the example.
    PostMessageA(open, WM_COMMAND, IDCANCEL, 0);
    box = AnswerSkinnedBox(program);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "User-defined file removed !");
    ASSERT_TRUE(OSInfo::ReadRegString("Korvalend", "UserDefinedFule", stored));
    EXPECT_EQ(std::string(stored), "");
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(Control(main, main_ids::kCmdRefresh)); }));
    Click(Control(main, main_ids::kCmdRefresh));
    EXPECT_EQ(WaitForReport(main, test::kCdRExampleLines), test::kCdRExampleLines);
}

TEST_F(KorvalendExeTest, UserFileChosenEarlierIsLoadedAndItsBadLineReported) {
    ScratchFolder folder;
    const fs::path media = folder / "media.txt";
    // The [DVD] line's key is not a valid integer, so loading reports an error, while the [CD]
    // line still applies.
    WriteFile(media,
              "[CD]\n972666_795974=Remembered Maker\n[DVD]\nZZ43432030303300000000AB=Bad Pair\n");
    ASSERT_TRUE(OSInfo::WriteRegString("Korvalend", "UserDefinedFule", media.string().c_str()));
    RunningProgram program(Exe(), {"--demo", "cd-r"});
    // The error box appears before the main window, because the remembered file is loaded at
    // start.
    const std::optional<SeenBox> box = AnswerSkinnedBox(program);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, "Korvalend");
    EXPECT_NE(box->text.find("is not a valid integer value"), std::string::npos);
    EXPECT_TRUE(box->stopIcon);
    HWND main = program.WaitForWindow(kMainFormClass);
    ASSERT_TRUE(main);
    std::vector<std::string> expected = test::kCdRExampleLines;
    expected[6] = "Manufacturer Maybe = Remembered Maker";
    Click(Control(main, main_ids::kCmdRefresh));
    EXPECT_EQ(WaitForReport(main, expected), expected);
}

TEST_F(KorvalendExeTest, BuilderCopyShowsOnlyTheBuilderAndWritesAWorkingCopy) {
    ScratchFolder folder;
    const fs::path builderCopy = folder / "KorvalendBuilder.exe";
    std::string error;
    // A copy with a different mode character starts as the builder instead of the media check.
    ASSERT_TRUE(WriteCopyWithModeCharacter(Exe(), builderCopy, '1', error)) << error;
    // The parameter file sets the name, the three version parts and the first step's text for the
    // copy to be built.
    WriteFile(folder / "params.txt",
              "[PROPERTY]\r\nNAME=Test Copy\r\nMAJOR=9\r\nMINOR=8\r\nREV=7\r\n"
              "[STEP1]\r\nSTEP1=Pick the writer\r\n");

    {
        // The copy runs with the scratch folder as its current folder, which is where a build from
        // a typed path writes.
        RunningProgram program(builderCopy, {}, folder.Path());
        HWND builder = program.WaitForWindow(kBuilderFormClass);
        ASSERT_TRUE(builder);
        EXPECT_FALSE(program.FindWindowOfClass(kMainFormClass));
        EXPECT_FALSE(program.FindWindowOfClass(kSplashFormClass, true));
        EXPECT_EQ(WindowText(builder), "Korvalend Builder");
        EXPECT_EQ(WindowBox(builder).width, 454);
        EXPECT_EQ(WindowBox(builder).height, 123);
        EXPECT_EQ(ControlText(builder, builder_ids::kLabel1), "Please select parameter file :");
        EXPECT_EQ(ClientBox(Control(builder, builder_ids::kTxtFile)), (Box{12, 56, 345, 21}));
        EXPECT_EQ(ClientBox(Control(builder, builder_ids::kCmdBrowse)), (Box{364, 56, 78, 21}));
        EXPECT_EQ(ClientBox(Control(builder, builder_ids::kCmdBuild)), (Box{280, 92, 78, 21}));
        EXPECT_EQ(ClientBox(Control(builder, builder_ids::kCmdClose)), (Box{364, 92, 78, 21}));
        EXPECT_EQ(ControlText(builder, builder_ids::kCmdBrowse), "Browse");
        EXPECT_EQ(ControlText(builder, builder_ids::kCmdBuild), "Build");
        EXPECT_EQ(ControlText(builder, builder_ids::kCmdClose), "Close");

        // An empty path is refused.
        Click(Control(builder, builder_ids::kCmdBuild));
        std::optional<SeenBox> box = AnswerSkinnedBox(program);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->caption, "Error");
        EXPECT_EQ(box->text, "No file selected !");
        EXPECT_TRUE(box->stopIcon);

        // Enter in the path box builds: the copy goes into the current folder.
        HWND path = Control(builder, builder_ids::kTxtFile);
        SetText(path, (folder / "params.txt").string());
        ASSERT_TRUE(
            WaitUntil([&] { return IsWindowEnabled(Control(builder, builder_ids::kCmdBuild)); }));
        // With lParam TRUE, wParam is taken as the handle of the control to focus, here the path
        // box.
        PostMessageA(builder, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(path), TRUE);
        ASSERT_TRUE(WaitUntil([&] { return FocusOf(builder) == path; }));
        PressKey(builder, VK_RETURN);
        box = AnswerSkinnedBox(program);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->caption, "Information");
        EXPECT_EQ(box->text, "File created successfully !");
        EXPECT_FALSE(box->stopIcon);
        // The built copy lands in the current folder under the name Korvalend.Exe.
        EXPECT_TRUE(fs::exists(folder / "Korvalend.Exe"));

        // A parameter file picked with Browse: the copy goes beside it.
        fs::create_directories(folder / "other");
        WriteFile(folder / "other" / "params.txt", "[PROPERTY]\r\nNAME=Other Copy\r\n");
        Click(Control(builder, builder_ids::kCmdBrowse));
        HWND open = program.WaitForWindow("#32770");
        ASSERT_TRUE(open);
        HWND name = Control(open, 0x47C);
        if (!name) name = Control(open, 0x480);
        ASSERT_TRUE(name);
        SetText(name, (folder / "other" / "params.txt").string());
        PostMessageA(open, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitUntil(
            [&] { return WindowText(path) == (folder / "other" / "params.txt").string(); }));
        Click(Control(builder, builder_ids::kCmdBuild));
        box = AnswerSkinnedBox(program);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text, "File created successfully !");
        EXPECT_TRUE(fs::exists(folder / "other" / "Korvalend.Exe"));

        PressKey(builder, VK_ESCAPE);
        EXPECT_EQ(program.WaitForExit(), std::optional<DWORD>(0));
    }
    // The builder saved the main window's designed size, as every exit does.
    EXPECT_EQ(StoredDword("Width"), std::optional<std::uint32_t>(485));
    EXPECT_EQ(StoredDword("Height"), std::optional<std::uint32_t>(393));

    // The copy starts as the media check with the new texts.
    RunningProgram copy(folder / "Korvalend.Exe", {"--demo", "cd-r"});
    HWND main = copy.WaitForWindow(kMainFormClass);
    ASSERT_TRUE(main);
    EXPECT_EQ(WindowText(main), "Test Copy v9.8.7");
    EXPECT_EQ(ControlText(main, main_ids::kLblStep1), "Pick the writer");
    Click(Control(main, main_ids::kCmdShowKV));
    HWND about = copy.WaitForWindow(kAboutFormClass);
    ASSERT_TRUE(about);
    EXPECT_NE(ControlText(about, about_ids::kLblKorvalend).find("     Version : 9.8.7\n"),
              std::string::npos);
}

// The hidden screenshot mode shows each form in a real window until it is photographed; here
// the test is the photographer, and looks at the splash on the way.
TEST_F(KorvalendExeTest, ScreenshotModeShowsTheSplashAndEveryForm) {
    ScratchFolder folder;
    RunningProgram program(Exe(), {"--demo", "cd-r", "--screenshot", folder.Path().string()});
    auto photograph = [&](const std::string& name) -> Box {
        const fs::path ready = folder / (name + ".ready");
        // Each form announces itself with a <name>.ready file that holds its box. Reading and
        // removing that file lets the program move on; a missing file gives an empty Box.
        if (!WaitUntil([&] { return fs::exists(ready); })) return {};
        std::ifstream in(ready);
        Box box;
        in >> box.left >> box.top >> box.width >> box.height;
        in.close();
        fs::remove(ready);
        return box;
    };

    const fs::path splashReady = folder / "windows-splash.ready";
    // While the splash waits for its photograph, it can be inspected, and the main window does not
    // exist yet.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(splashReady); }));
    HWND splash = program.FindWindowOfClass(kSplashFormClass);
    ASSERT_TRUE(splash);
    EXPECT_EQ(WindowText(Control(splash, splash_ids::kLabel1)), "Querying Device ...");
    EXPECT_EQ(ClientBox(Control(splash, splash_ids::kLabel1)).left, 64);
    EXPECT_EQ(ClientBox(Control(splash, splash_ids::kLabel1)).top, 36);
    // The splash stays on top of other windows.
    EXPECT_EQ(GetWindowLongA(splash, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
    EXPECT_FALSE(program.FindWindowOfClass(kMainFormClass));
    const Box splashBox = photograph("windows-splash");
    EXPECT_EQ(splashBox.width, 248);
    EXPECT_EQ(splashBox.height, 87);

    const fs::path mainReady = folder / "windows-main-window.ready";
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(mainReady); }));
    HWND main = program.FindWindowOfClass(kMainFormClass);
    ASSERT_TRUE(main);
    EXPECT_EQ(ReportLines(main), test::kCdRExampleLines);
    // The box the program reports for the main window equals the window's real box.
    EXPECT_EQ(photograph("windows-main-window"), WindowBox(main));
    EXPECT_EQ(photograph("windows-about").width, 486);
    EXPECT_EQ(photograph("windows-builder").width, 454);
    // The message form's size is not fixed here; it only needs to have been shown.
    EXPECT_GT(photograph("windows-message").width, 0);
    EXPECT_EQ(program.WaitForExit(), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace korvalend::wintest
