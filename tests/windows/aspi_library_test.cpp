// The ASPI manager loaded for real, from stand-in libraries that the tests build: the silent
// probe, each message of a failed load, and discovery and a whole report through the manager,
// which must come out as the same capture replayed by the simulated drive.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/demo_captures.h"
#include "app/core/drive_list.h"
#include "app/core/media_check_app.h"
#include "builder/builder_core.h"
#include "builder/configuration_block.h"
#include "device/sim/simulated_platform.h"
#include "device/windows/windows_aspi_manager.h"
#include "device/windows/windows_platform.h"
#include "support/scratch_directory.h"

namespace korvalend {
namespace {

// Builds the path `standin/<variant>/wnaspi32.dll` next to the running test executable. Each
// variant folder holds a differently built library, so the manager's load path runs through the
// real LoadLibrary and GetProcAddress.
std::string Library(const char* variant) {
    return (RunningExecutablePath().parent_path() / "standin" / variant / "wnaspi32.dll").string();
}

// Sets the environment text that the library built for these tests reads to choose its
// support-info answer, for example "E1" or "01". With `_putenv_s`, an empty value removes the
// variable from the process environment.
void SetStatus(const char* hex) {
    _putenv_s("KORVALEND_STANDIN_STATUS", hex);
}

// Keeps each message as one "caption|text" string in the order shown, so a case compares the whole
// list with a single expectation.
struct Shown {
    std::vector<std::string> messages;
    AspiMessageFunction Function() {
        // The lambda captures `this`, so the Shown object must outlive every manager holding the
        // function. Each use here declares `shown` before the manager, which meets that.
        return [this](const std::string& text, const std::string& caption) {
            messages.push_back(caption + "|" + text);
        };
    }
};

class AspiLibrary : public ::testing::Test {
  protected:
    // The environment is shared by the whole process, so each test starts with the status variable
    // removed.
    void SetUp() override { SetStatus(""); }
    // Both variables are cleared again, so neither a status nor a capture list leaks into a later
    // test in the same process.
    void TearDown() override {
        SetStatus("");
        _putenv_s("KORVALEND_STANDIN_CAPTURES", "");
    }
};

// For each library lacking a file or an entry point, Probe fails without any message, and a
// following Load shows exactly one message whose caption carries its error code.
TEST_F(AspiLibrary, MissingLibraryOrEntryPoints) {
    struct Case {
        std::string library;
        const char* message;
    };
    const Case cases[] = {
        {Library("none"), "Error FS 002|LoadLibrary:\nWNASPI32.DLL not found."},
        {Library("no-support-info"),
         "Error FS 003|GetProcAddress:\nGetASPI32SupportInfo not fount."},
        {Library("no-send"), "Error FS 004|GetProcAddress:\npfnSendASPI32Command not found."},
    };
    for (const Case& c : cases) {
        // A fresh collector per case, so the message list holds only this case's output.
        Shown shown;
        win::WindowsAspiManager manager(win::SystemWin32Api(), c.library, shown.Function());
        EXPECT_FALSE(manager.Probe()) << c.library;
        EXPECT_TRUE(shown.messages.empty()) << c.library;
        EXPECT_FALSE(manager.Load());
        EXPECT_EQ(shown.messages, std::vector<std::string>{c.message});
    }
}

// Every support status except success makes Load show one message under the GetASPISupportInfo
// caption. The cases "00" and "E4" share the generic initialisation text.
TEST_F(AspiLibrary, EverySupportStatusButSuccess) {
    struct Case {
        const char* status;
        const char* message;
    };
    const Case cases[] = {
        {"E1", "GetASPISupportInfo:|Old ASPI manager."},
        {"E2", "GetASPISupportInfo:|ASPI for Windows does not support real mode."},
        {"E3", "GetASPISupportInfo:|Could not find the ASPI manager."},
        {"00", "GetASPISupportInfo:|Error initializing ASPI."},
        {"E4", "GetASPISupportInfo:|Error initializing ASPI."},
    };
    for (const Case& c : cases) {
        SetStatus(c.status);
        Shown shown;
        // The same full library is loaded for every case; only the environment status differs
        // between them.
        win::WindowsAspiManager manager(win::SystemWin32Api(), Library("full"), shown.Function());
        EXPECT_FALSE(manager.Probe()) << c.status;
        EXPECT_TRUE(shown.messages.empty());
        EXPECT_FALSE(manager.Load());
        EXPECT_EQ(shown.messages, std::vector<std::string>{c.message});
    }
    // With status "01" both Probe and Load succeed silently, and a host adapter inquiry reaches
    // the library and returns status 0x01.
    SetStatus("01");
    Shown shown;
    win::WindowsAspiManager manager(win::SystemWin32Api(), Library("full"), shown.Function());
    EXPECT_TRUE(manager.Probe());
    EXPECT_TRUE(manager.Load());
    EXPECT_TRUE(shown.messages.empty());
    EXPECT_EQ(manager.InquireHostAdapter(0).status, 0x01);
}

// Keeps a report's lines for comparison. Clear empties the list, so each Query starts from
// nothing.
class Lines final : public ReportSink {
  public:
    void Clear() override { lines.clear(); }
    void AddLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

// Two demo captures are written to files that the library replays, and the report read through the
// real manager must equal the simulated drive's report line for line.
TEST_F(AspiLibrary, DiscoveryAndAReportThroughTheManagerMatchTheReplay) {
    testing::ScratchDirectory dir;
    std::string files;
    std::vector<DriveCapture> captures;
    for (const char* demo : {"cd-r", "dvd+r"}) {
        DriveCapture capture = DemoCaptures(demo)->front();
        // With the root cleared, the record read back has an empty root path, as checked below.
        capture.root.clear();
        // The target becomes the capture's index, 0 then 1, so the two drives have different
        // addresses.
        capture.address.target = static_cast<std::int16_t>(captures.size());
        const auto path = dir / (std::string(demo) + ".cap");
        testing::WriteBytes(path, FormatCapture(capture));
        // Joins the paths with ';': the first path stands alone and each later one is prefixed,
        // giving "a.cap;b.cap".
        files += (files.empty() ? "" : ";") + path.string();
        captures.push_back(std::move(capture));
    }
    _putenv_s("KORVALEND_STANDIN_CAPTURES", files.c_str());

    Shown shown;
    win::WindowsPlatform platform(win::SystemWin32Api(), shown.Function(), Library("full"));
    MediaCheckApp app(platform, SystemClock(), RunningConfigurationBlock());
    ASSERT_EQ(app.Start(), StartupStatus::Ready);
    EXPECT_TRUE(shown.messages.empty());
    AtapiDevice& device = *app.Device();
    EXPECT_TRUE(device.UsesAspi());  // no drive letter of this system is on USB
    ASSERT_EQ(device.DriveCount(), 2);
    const DriveRecord* first = device.GetDriveRecord(0);
    EXPECT_TRUE(first->viaAspi);
    EXPECT_STREQ(first->rootPath.data(), "");
    EXPECT_EQ(app.Drives().lines[0], " 1-0-0-0 VARNOLD DVD+RW DRU-510A  1.0a");

    // The same captures, handed directly to the simulated platform on a virtual clock, give the
    // report to compare against.
    VirtualClock clock;
    SimulatedPlatform replay(clock);
    for (const DriveCapture& capture : captures) replay.AddDrive(capture);
    MediaCheckApp replayed(replay, clock, RunningConfigurationBlock());
    ASSERT_EQ(replayed.Start(), StartupStatus::Ready);

    // Both lines are selected in each app. A report must also run past five lines, so two empty or
    // trivial reports cannot pass by matching each other.
    for (int line = 0; line < 2; ++line) {
        ASSERT_TRUE(app.SelectLine(line));
        ASSERT_TRUE(replayed.SelectLine(line));
        Lines viaManager, viaReplay;
        app.Query(viaManager);
        replayed.Query(viaReplay);
        EXPECT_EQ(viaManager.lines, viaReplay.lines);
        EXPECT_GT(viaManager.lines.size(), 5u);
    }
}

}  // namespace
}  // namespace korvalend
