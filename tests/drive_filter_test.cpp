/*
 * Checks how a drive name from the user is matched against a drive's root path, and that
 * SingleDrivePlatform lets discovery see only the named drive. It also checks the lines
 * ExplainNoDrive gives when no drive is usable, for both the NT-family and the older OSInfo
 * settings, with and without a simulated ASPI manager.
 */
#include "app/core/drive_filter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/core/no_drive_help.h"
#include "device/atapi_device.h"
#include "support/scratch_directory.h"
#include "support/sim_aspi_manager.h"
#include "support/sim_machine.h"

namespace korvalend {
namespace {

TEST(DriveNameMatches, PathShortNameOrTheSameFile) {
    EXPECT_TRUE(DriveNameMatches("/dev/sr0", "/dev/sr0", false));
    EXPECT_TRUE(DriveNameMatches("/dev/sr0", "sr0", false));
    // A short name must equal the whole last part of the path, so neither a prefix nor sr1 against
    // sr10 matches. An empty name never matches.
    EXPECT_FALSE(DriveNameMatches("/dev/sr0", "sr", false));
    EXPECT_FALSE(DriveNameMatches("/dev/sr10", "sr1", false));
    EXPECT_FALSE(DriveNameMatches("/dev/sr0", "", false));
    // With resolution on, two paths that do not lead to the same file still do not match.
    EXPECT_FALSE(DriveNameMatches("/dev/sr0", "/dev/sr1", true));

    // Drive letters, as Windows names its drives.
    EXPECT_TRUE(DriveNameMatches("E:\\", "E:", false));
    // Drive letters compare without regard to case, with or without the colon and backslash, on
    // either side.
    EXPECT_TRUE(DriveNameMatches("E:\\", "e", false));
    EXPECT_TRUE(DriveNameMatches("E:", "e:\\", false));
    EXPECT_FALSE(DriveNameMatches("E:\\", "F:", false));
    EXPECT_FALSE(DriveNameMatches("/dev/sr0", "E:", false));

#ifndef _WIN32
    // A link to the device is the device, when paths are resolved.
    testing::ScratchDirectory dir;
    testing::WriteBytes(dir / "sr0", "");
    std::filesystem::create_symlink(dir / "sr0", dir / "cdrom");
    const std::string root = (dir / "sr0").string();
    // The link is followed to the same file only when the third argument is true; otherwise the
    // differing text fails the match.
    EXPECT_TRUE(DriveNameMatches(root, (dir / "cdrom").string(), true));
    EXPECT_FALSE(DriveNameMatches(root, (dir / "cdrom").string(), false));
#endif
}

TEST(SingleDrivePlatform, DiscoveryMeetsOnlyTheNamedDrive) {
    test::SimMachine machine;
    for (int i = 0; i < 3; ++i) {
        DriveCapture capture = test::WriterCapture();
        capture.root = "/dev/sr" + std::to_string(i);
        capture.address = DriveAddress{static_cast<std::int16_t>(i), 0, 0, 0};
        machine.Add(std::move(capture));
    }
    // Names the middle drive by its short name. The other drives are hidden from discovery and
    // receive no commands.
    SingleDrivePlatform only(machine.Platform(), "sr1", false);
    AtapiDevice device(only, machine.Clock());
    ASSERT_EQ(device.DriveCount(), 1);
    EXPECT_STREQ(device.GetDriveRecord(0)->rootPath.data(), "/dev/sr1");
    EXPECT_TRUE(machine.Drive(0).Log().empty());
    EXPECT_FALSE(machine.Drive(1).Log().empty());
    EXPECT_TRUE(machine.Drive(2).Log().empty());
}

TEST(ExplainNoDrive, NamesTheCauseAndWhatToTry) {
    const std::string withoutHardware =
        "Without a drive, --demo shows a built-in simulated drive and --replay FILE replays a "
        "capture.";
    const OSInfo nt(true);
    test::SimMachine none;
    // With no drive at all, the result is the cause plus the hint for running without hardware.
    auto lines = ExplainNoDrive(none.Platform(), std::nullopt, false, nt);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("The system shows no CD or DVD drive"), std::string::npos);
    EXPECT_EQ(lines[1], withoutHardware);

    test::SimMachine denied;
    DriveCapture capture = test::WriterCapture();
    capture.openError = OpenError::PermissionDenied;
    denied.Add(std::move(capture));
    lines = ExplainNoDrive(denied.Platform(), std::nullopt, false, nt);
    // A drive that refuses to open adds a line on how to gain access, and that line differs by
    // system.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("No permission to open /dev/sr0"), std::string::npos);
#if defined(__linux__)
    EXPECT_NE(lines[1].find("usermod -aG cdrom"), std::string::npos);
#else
    EXPECT_NE(lines[1].find("administrator"), std::string::npos);
#endif

    lines = ExplainNoDrive(denied.Platform(), std::string("/dev/sr4"), false, nt);
    ASSERT_EQ(lines.size(), 2u);
    // A requested path that matches no drive names both that path and the drive that does exist,
    // with no permission advice.
    EXPECT_EQ(lines[0], "There is no optical drive at /dev/sr4 (the system has /dev/sr0).");
}

// Outside the NT family only the manager library reaches drives: the explanation is about it,
// never about device paths the program did not look at.
TEST(ExplainNoDrive, OutsideTheNtFamilyNamesTheManager) {
    const OSInfo win98(false);
    const std::string withoutHardware =
        "Without a drive, --demo shows a built-in simulated drive and --replay FILE replays a "
        "capture.";
    test::SimMachine machine;
    DriveCapture capture = test::WriterCapture();
    capture.openError = OpenError::PermissionDenied;
    machine.Add(std::move(capture));
    // Without an ASPI manager, the device path that refused to open is not mentioned; only the
    // missing manager is.
    EXPECT_EQ(ExplainNoDrive(machine.Platform(), std::nullopt, false, win98),
              (std::vector<std::string>{
                  "Windows 95, 98 and Me reach CD and DVD drives only through an ASPI manager "
                  "(WNASPI32.DLL), and no working one is installed.",
                  withoutHardware}));

    test::SimulatedAspiManager aspi;
    machine.Platform().SetAspi(&aspi);
    // Once a manager is set and its probe succeeds, the message says the manager shows no drive,
    // even with E: requested.
    EXPECT_EQ(ExplainNoDrive(machine.Platform(), std::string("E:"), false, win98),
              (std::vector<std::string>{"The ASPI manager (WNASPI32.DLL) shows no CD or DVD drive.",
                                        withoutHardware}));
    // A manager whose probe fails is reported the same way as no manager at all.
    aspi.probeResult = false;
    EXPECT_NE(ExplainNoDrive(machine.Platform(), std::nullopt, false, win98)[0].find(
                  "no working one is installed"),
              std::string::npos);
}

}  // namespace
}  // namespace korvalend
