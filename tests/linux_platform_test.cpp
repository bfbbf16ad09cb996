/*
 * Tests LinuxPlatform against a fake sysfs and /dev tree built in a scratch directory. The fixture
 * lays out drives on ATA, USB and FireWire paths, one without an H:C:T:L address and one without a
 * device file, plus block entries that only look like drive names. The tests then check
 * enumeration order, address parsing, bus kind, generic-node lookup, and how open failures are
 * named. A parameterised table checks how each errno from opening becomes an OpenError and a
 * message naming the device.
 */
#include "device/linux/linux_platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "device/linux/open_errors.h"
#include "support/linux_fake_tree.h"
#include "support/ordinary_user.h"

namespace korvalend {
namespace {

namespace fs = std::filesystem;
using test_support::FakeDriveTree;
using test_support::ScratchDirectory;

// An all-zero command block, sent with no data transfer, used only to see how a connection to a
// non-drive behaves.
constexpr std::array<std::uint8_t, kCommandBlockSize> kTestUnitReady{};

// The base directory carries a "usb1" component of its own: only the tree below the sysfs
// root may decide the bus.
class LinuxPlatformTest : public ::testing::Test {
  protected:
    // scratch_ is declared before tree_, so Base() can use it. Each AddDrive returns the device
    // directory under the fake sysfs.
    LinuxPlatformTest() : scratch_("korvalend-linux"), tree_(Base()) {
        ataDevice_ =
            tree_.AddDrive("sr0", "pci0000:00/0000:00:01.1/ata2/host1/target1:0:0/1:0:0:0");
        tree_.AddGenericNode(ataDevice_, "sg1");
        tree_.AddDeviceFile("sr0");

        tree_.AddDrive("sr10",
                       "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0");
        tree_.AddDeviceFile("sr10");

        const fs::path fwDevice = tree_.AddDrive(
            "sr2", "pci0000:00/0000:00:1e.0/0000:05:00.0/fw1/fw1.0/host7/target7:1:3/7:1:3:2");
        // The FireWire drive links its generic node as a "scsi_generic:sg4" directory inside the
        // device directory, not through AddGenericNode. GenericNodeOf must find it by that name.
        fs::create_directories(fwDevice / "scsi_generic:sg4");  // as older kernels link it
        tree_.AddDeviceFile("sr2");

        tree_.AddDrive("sr3", "virtual/odd/unit");  // no H:C:T:L anywhere
        tree_.AddDeviceFile("sr3");

        tree_.AddDrive("sr4", "pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0");
        // sr4 has no device file

        for (const char* noise : {"loop0", "sda", "sr", "srx", "sr1a", "xsr5"}) {
            // Entries that are not an "sr" followed only by digits; enumeration must skip every
            // one of them.
            fs::create_directories(tree_.Sysfs() / "block" / noise);
        }
    }

    // Creates the "usb1" base directory under the scratch area before FakeDriveTree is built on
    // it.
    fs::path Base() {
        const fs::path base = scratch_.Path() / "usb1";
        fs::create_directories(base);
        return base;
    }
    // Builds the device-file path for a name, such as "<dev>/sr0", which is the form the platform
    // returns and accepts.
    std::string Root(const std::string& name) const { return (tree_.Dev() / name).string(); }

    // Declaration order is construction order: the scratch area, then the tree inside it, then
    // platform_, whose initializer reads tree_.Sysfs() and tree_.Dev().
    ScratchDirectory scratch_;
    FakeDriveTree tree_;
    fs::path ataDevice_;
    LinuxPlatform platform_{tree_.Sysfs(), tree_.Dev()};
};

// The order is numeric, not by name, so sr10 comes after sr4. sr4 is listed although it has no
// device file, so enumeration goes by sysfs alone.
TEST_F(LinuxPlatformTest, ListsDrivesInNumericOrder) {
    const std::vector<std::string> expected{Root("sr0"), Root("sr2"), Root("sr3"), Root("sr4"),
                                            Root("sr10")};
    EXPECT_EQ(platform_.EnumerateOpticalDrives(), expected);
}

TEST_F(LinuxPlatformTest, NoBlockDirectoryMeansNoDrives) {
    // A sysfs root with no block directory gives an empty list rather than an error.
    LinuxPlatform empty(scratch_.Path() / "nowhere", tree_.Dev());
    EXPECT_TRUE(empty.EnumerateOpticalDrives().empty());
}

// Host, channel, target and LUN come from the final H:C:T:L component of the device path. For
// example, 7:1:3:2 becomes adapter 7, pathId 1, target 3, lun 2.
TEST_F(LinuxPlatformTest, AddressIsHostChannelTargetLun) {
    const AddressResult fw = platform_.QueryAddress(Root("sr2"));
    ASSERT_EQ(fw.status, AddressStatus::Known);
    EXPECT_EQ(fw.address.adapter, 7);
    EXPECT_EQ(fw.address.pathId, 1);
    EXPECT_EQ(fw.address.target, 3);
    EXPECT_EQ(fw.address.lun, 2);

    const AddressResult usb = platform_.QueryAddress(Root("sr10"));
    ASSERT_EQ(usb.status, AddressStatus::Known);
    EXPECT_EQ(usb.address.adapter, 6);
    EXPECT_EQ(usb.address.pathId, 0);
    EXPECT_EQ(usb.address.target, 0);
    EXPECT_EQ(usb.address.lun, 0);
}

// Refused means the drive is there but no address can be derived: sr3 has no H:C:T:L, and sr7 has
// a device file but no sysfs entry.
TEST_F(LinuxPlatformTest, OpenableDriveWithoutAddressIsRefused) {
    EXPECT_EQ(platform_.QueryAddress(Root("sr3")).status, AddressStatus::Refused);
}

TEST_F(LinuxPlatformTest, OpenableDriveMissingFromSysfsIsRefused) {
    tree_.AddDeviceFile("sr7");
    EXPECT_EQ(platform_.QueryAddress(Root("sr7")).status, AddressStatus::Refused);
}

// Unavailable means the device file cannot be opened: sr4 exists only in sysfs and sr99 not at
// all.
TEST_F(LinuxPlatformTest, DriveThatCannotBeOpenedIsUnavailable) {
    EXPECT_EQ(platform_.QueryAddress(Root("sr4")).status, AddressStatus::Unavailable);
    EXPECT_EQ(platform_.QueryAddress(Root("sr99")).status, AddressStatus::Unavailable);
}

TEST_F(LinuxPlatformTest, DriveThatMayNotBeOpenedIsUnavailable) {
    // The drive file is given no permissions and the code runs as an ordinary user. A file that
    // exists but cannot be opened then counts as Unavailable, and Open reports PermissionDenied
    // with the path in its message.
    test::RunAsOrdinaryUser({scratch_.Path()}, [&] {
        fs::permissions(tree_.Dev() / "sr0", fs::perms::none);
        EXPECT_EQ(platform_.QueryAddress(Root("sr0")).status, AddressStatus::Unavailable);
        const OpenResult opened = platform_.Open(Root("sr0"));
        EXPECT_EQ(opened.connection, nullptr);
        EXPECT_EQ(opened.error, OpenError::PermissionDenied);
        EXPECT_NE(opened.message.find(Root("sr0")), std::string::npos) << opened.message;
    });
}

// The bus kind is read from the sysfs device path: a usb component gives kBusUsb and a fw
// component kBus1394. ATA, paths with neither, and unknown drives give kBusOther. The "usb1" base
// directory must not count.
TEST_F(LinuxPlatformTest, BusKindComesFromTheDevicePath) {
    EXPECT_EQ(platform_.QueryBusType(Root("sr0")), kBusOther);
    EXPECT_EQ(platform_.QueryBusType(Root("sr10")), kBusUsb);
    EXPECT_EQ(platform_.QueryBusType(Root("sr2")), kBus1394);
    EXPECT_EQ(platform_.QueryBusType(Root("sr3")), kBusOther);
    EXPECT_EQ(platform_.QueryBusType(Root("sr99")), kBusOther);
}

// sr0 finds sg1 through the node added by AddGenericNode, and sr2 through the older-style
// directory. A drive without one, an unknown drive, and a non-sr name all give nullopt.
TEST_F(LinuxPlatformTest, FindsTheGenericNode) {
    EXPECT_EQ(platform_.GenericNodeOf(Root("sr0")), Root("sg1"));
    EXPECT_EQ(platform_.GenericNodeOf(Root("sr2")), Root("sg4"));
    EXPECT_EQ(platform_.GenericNodeOf(Root("sr10")), std::nullopt);
    EXPECT_EQ(platform_.GenericNodeOf(Root("sr99")), std::nullopt);
    EXPECT_EQ(platform_.GenericNodeOf(Root("sda")), std::nullopt);
}

TEST_F(LinuxPlatformTest, OpeningAMissingDriveSaysSo) {
    const OpenResult opened = platform_.Open(Root("sr4"));
    EXPECT_EQ(opened.connection, nullptr);
    EXPECT_EQ(opened.error, OpenError::NotFound);
    EXPECT_NE(opened.message.find(Root("sr4")), std::string::npos) << opened.message;
}

TEST_F(LinuxPlatformTest, CommandToSomethingThatIsNoDriveFailsCleanly) {
    // The fake sr0 is a plain file, so opening succeeds. The command must then come back not
    // completed, with all-zero sense and nothing transferred, instead of throwing or crashing.
    const OpenResult opened = platform_.Open(Root("sr0"));  // a plain file here
    ASSERT_NE(opened.connection, nullptr);
    EXPECT_EQ(opened.error, OpenError::None);
    const TransportResult result =
        opened.connection->Execute(kTestUnitReady, kDirectionNone, {}, 108000);
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.sense, (std::array<std::uint8_t, kSenseBufferSize>{}));
    EXPECT_EQ(result.transferred, 0u);
}

// One row of the errno table: the errno, the group name passed to OpenFailureResult (empty when
// unknown), the expected OpenError, and a fragment the message must contain.
struct OpenErrorCase {
    int errorNumber;
    const char* group;
    OpenError expected;
    const char* mustContain;
};

// Makes gtest print only the errno when naming or reporting a parameter.
void PrintTo(const OpenErrorCase& c, std::ostream* os) {
    *os << "errno " << c.errorNumber;
}

class OpenErrorTable : public ::testing::TestWithParam<OpenErrorCase> {};

// Every mapped failure has no connection, and its message names both the device and the reason.
TEST_P(OpenErrorTable, NamesTheDeviceAndTheReason) {
    const OpenErrorCase& c = GetParam();
    const OpenResult result = OpenFailureResult(c.errorNumber, "/dev/sr1", c.group);
    EXPECT_EQ(result.connection, nullptr);
    EXPECT_EQ(result.error, c.expected);
    EXPECT_NE(result.message.find("/dev/sr1"), std::string::npos) << result.message;
    EXPECT_NE(result.message.find(c.mustContain), std::string::npos) << result.message;
}

// EACCES names the group when it is known and falls back to "the device's group" when it is empty;
// EPERM mentions membership. ENOENT, ENXIO and ENODEV map to NotFound, EBUSY to Busy, and the rest
// to Other, carrying the system's error text.
INSTANTIATE_TEST_SUITE_P(
    Errors, OpenErrorTable,
    ::testing::Values(OpenErrorCase{EACCES, "cdrom", OpenError::PermissionDenied,
                                    "the group \"cdrom\""},
                      OpenErrorCase{EPERM, "cdrom", OpenError::PermissionDenied, "membership"},
                      OpenErrorCase{EACCES, "", OpenError::PermissionDenied, "the device's group"},
                      OpenErrorCase{ENOENT, "", OpenError::NotFound, "No such file or directory"},
                      OpenErrorCase{ENXIO, "", OpenError::NotFound, "not present"},
                      OpenErrorCase{ENODEV, "", OpenError::NotFound, "not present"},
                      OpenErrorCase{EBUSY, "", OpenError::Busy, "busy"},
                      OpenErrorCase{EROFS, "", OpenError::Other, "Read-only file system"},
                      OpenErrorCase{EIO, "", OpenError::Other, "Input/output error"}));

// An existing file yields a non-empty group name, and a missing path yields an empty string rather
// than an error.
TEST(GroupNameOf, NamesTheOwningGroup) {
    ScratchDirectory scratch("korvalend-group");
    const fs::path file = scratch.Path() / "node";
    std::ofstream(file).put('x');
    EXPECT_FALSE(GroupNameOf(file.string()).empty());
    EXPECT_TRUE(GroupNameOf((scratch.Path() / "missing").string()).empty());
}

}  // namespace
}  // namespace korvalend
