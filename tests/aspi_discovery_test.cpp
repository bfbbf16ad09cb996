// Discovery and commands through a manager library, with a simulated manager in front of
// simulated drives: the transport choice, the host-adapter scan and what each road sends.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/demo_captures.h"
#include "app/core/drive_list.h"
#include "app/core/media_report.h"
#include "device/sim/recording_platform.h"
#include "device/sim/simulated_aspi_manager.h"
#include "support/sim_aspi_manager.h"
#include "support/sim_machine.h"

namespace korvalend {
namespace {

using namespace sim::commands;
using test::SimMachine;
using test::SimulatedAspiManager;
using test::WriterCapture;

// Builds a writer capture named `product` whose address puts `host` in the adapter field and
// `target` in the target field, with the other two fields 0. `bus` defaults to kBusOther; passing
// kBusUsb or kBus1394 makes the device choose pass-through (see the test below).
DriveCapture Writer(const char* product, std::int16_t host, std::int16_t target,
                    std::uint32_t bus = kBusOther) {
    sim::DriveProfile profile;
    profile.product = product;
    DriveCapture capture = WriterCapture(profile);
    capture.address = DriveAddress{host, 0, target, 0};
    capture.busType = bus;
    return capture;
}

// A null record gives "". Trailing spaces are cut: "FIRST   " keeps indices 0 to 4 and gives
// "FIRST". For an all-space or empty text, find_last_not_of returns npos, npos + 1 wraps to 0 and
// the result is "".
std::string Product(const DriveRecord* record) {
    std::string text = record ? record->product.data() : "";
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// A machine whose drives are reachable both through their device files and, at the same
// addresses, through the manager.
struct AspiMachine {
    SimMachine machine;
    SimulatedAspiManager aspi;
    std::unique_ptr<AtapiDevice> device;

    // The manager is given to the platform before any device exists, so the discovery done in
    // Start can find it.
    AspiMachine() { machine.Platform().SetAspi(&aspi); }
    // The address is copied before the capture is moved into the machine. The same simulated drive
    // is then offered by the manager at that adapter, target and LUN, so both roads reach one
    // drive and its log.
    SimulatedDrive& Add(DriveCapture capture) {
        const DriveAddress at = capture.address;
        SimulatedDrive& drive = machine.Add(std::move(capture));
        aspi.Add(drive, at.adapter, at.target, at.lun);
        return drive;
    }
    // Discovery happens while the device is constructed: the tests read scan counters right after
    // this call. `nt` picks the OS family, and `tag` defaults to kApplicationTag. Calling Start
    // again destroys the earlier device.
    AtapiDevice& Start(bool nt = true, int tag = kApplicationTag) {
        device =
            std::make_unique<AtapiDevice>(machine.Platform(), machine.Clock(), tag, OSInfo(nt));
        return *device;
    }
    // Sums the open counts of every drive. A total that does not change shows that no device file
    // was opened.
    int Opens() {
        int total = 0;
        for (std::size_t i = 0; i < machine.Platform().DriveTotal(); ++i) {
            total += machine.Drive(i).OpenCount();
        }
        return total;
    }
};

// The drives are added in the opposite order to their addresses. The list follows the scan order,
// adapter 0 target 3 before adapter 1 target 0, so "FIRST" comes first.
TEST(AspiDiscovery, InternalDrivesOnNtAreFoundAndReachedThroughTheManager) {
    AspiMachine m;
    m.aspi.adapterCount = 2;
    m.Add(Writer("SECOND", 1, 0));
    m.Add(Writer("FIRST", 0, 3));
    AtapiDevice& device = m.Start();
    EXPECT_TRUE(device.AspiPresent());
    EXPECT_TRUE(device.UsesAspi());
    EXPECT_EQ(m.aspi.probes, 1);
    EXPECT_EQ(m.aspi.loads, 1);
    ASSERT_EQ(device.DriveCount(), 2);
    const DriveRecord* first = device.GetDriveRecord(0);
    EXPECT_EQ(Product(first), "FIRST");
    EXPECT_STREQ(first->rootPath.data(), "");
    EXPECT_TRUE(first->viaAspi);
    EXPECT_EQ(first->adapter, 0);
    EXPECT_EQ(first->target, 3);
    EXPECT_EQ(first->pathId, 0);
    EXPECT_EQ(Product(device.GetDriveRecord(1)), "SECOND");
    // Two adapters of 8 targets and 8 LUNs each were asked.
    EXPECT_EQ(m.aspi.deviceTypeQueries, 128);

    const int opensAfterDiscovery = m.Opens();
    ASSERT_TRUE(device.SelectDrive(0));
    EXPECT_EQ(m.Opens(), opensAfterDiscovery);  // no device file is opened
    // Machine drive 1 is "FIRST", because machine indices follow the order of Add while device
    // indices follow the scan. Its log is cleared so only the next command is counted.
    m.machine.Drive(1).ClearLog();
    ASSERT_TRUE(device.TestUnitReady());
    // 0x00 is the TEST UNIT READY opcode, so exactly one command reached the drive through the
    // manager.
    EXPECT_EQ(m.machine.Drive(1).CountSent(0x00), 1u);
    device.CloseDrive();
    // Once the drive is closed, commands fail until another drive is selected.
    EXPECT_FALSE(device.TestUnitReady());
}

// Three adapters of 64 target and LUN pairs each give 192 device-type queries. LUN-5 on adapter 1
// lists before ON-2 on adapter 2. The disk at adapter 0 target 1 has device type 0 and is not
// taken.
TEST(AspiDiscovery, ScanCoversEveryAdapterTargetAndLunAndTakesOnlyCdRomDevices) {
    AspiMachine m;
    m.aspi.adapterCount = 3;
    m.Add(Writer("ON-2", 2, 7));
    SimulatedDrive& lun = m.Add(Writer("LUN-5", 1, 4));
    // Moves the manager's entry for LUN-5 to LUN 5, so it is found only if LUNs above 0 are
    // scanned.
    m.aspi.devices.back().address.lun = 5;
    (void)lun;
    m.aspi.devices.push_back({DriveAddress{0, 0, 1, 0}, 0 /* a disk */, nullptr});
    AtapiDevice& device = m.Start();
    EXPECT_EQ(m.aspi.deviceTypeQueries, 3 * 64);
    ASSERT_EQ(device.DriveCount(), 2);
    EXPECT_EQ(Product(device.GetDriveRecord(0)), "LUN-5");
    EXPECT_EQ(device.GetDriveRecord(0)->lun, 5);
    EXPECT_EQ(Product(device.GetDriveRecord(1)), "ON-2");
}

// Adapter 1's inquiry fails, so only adapter 0's 64 queries are made. ON-2 on adapter 2 is never
// reached, even though the adapter count is 3.
TEST(AspiDiscovery, AFailedAdapterInquiryEndsTheScan) {
    AspiMachine m;
    m.aspi.adapterCount = 3;
    m.Add(Writer("ON-0", 0, 1));
    m.Add(Writer("ON-2", 2, 0));
    m.aspi.failingAdapters = {1};
    AtapiDevice& device = m.Start();
    ASSERT_EQ(device.DriveCount(), 1);
    EXPECT_EQ(Product(device.GetDriveRecord(0)), "ON-0");
    EXPECT_EQ(m.aspi.deviceTypeQueries, 64);
}

// With adapter 0 failing, not one device is queried. The manager is still the chosen road, but it
// finds no drive.
TEST(AspiDiscovery, NoAdapterAnswerMeansNoDrive) {
    AspiMachine m;
    m.Add(Writer("ON-0", 0, 1));
    m.aspi.failingAdapters = {0};
    AtapiDevice& device = m.Start();
    EXPECT_TRUE(device.UsesAspi());
    EXPECT_EQ(device.DriveCount(), 0);
    EXPECT_EQ(m.aspi.deviceTypeQueries, 0);
}

// Run once per external bus. `<< bus` names the failing case in the message.
TEST(AspiDiscovery, AUsbOr1394DriveMakesPassThroughCarryEveryDrive) {
    for (const std::uint32_t bus : {kBusUsb, kBus1394}) {
        AspiMachine m;
        m.Add(Writer("INTERNAL", 0, 0));
        m.Add(Writer("EXTERNAL", 1, 0, bus));
        AtapiDevice& device = m.Start();
        EXPECT_TRUE(device.AspiPresent());
        EXPECT_FALSE(device.UsesAspi()) << bus;
        // With an external drive present, the manager is neither scanned nor connected to. Every
        // drive, the internal one too, goes through its device path.
        EXPECT_EQ(m.aspi.deviceTypeQueries, 0);
        ASSERT_EQ(device.DriveCount(), 2);
        for (unsigned i = 0; i < 2; ++i) {
            EXPECT_FALSE(device.GetDriveRecord(i)->viaAspi);
            EXPECT_STRNE(device.GetDriveRecord(i)->rootPath.data(), "");
        }
        EXPECT_EQ(m.aspi.connections, 0);
    }
}

// Tag 0 on the NT family means pass-through even though the manager was found.
TEST(AspiDiscovery, WithoutTheApplicationTagTheNtFamilyKeepsToPassThrough) {
    AspiMachine m;
    m.Add(Writer("INTERNAL", 0, 0));
    AtapiDevice& device = m.Start(true, 0);
    EXPECT_TRUE(device.AspiPresent());
    EXPECT_FALSE(device.UsesAspi());
    EXPECT_EQ(m.aspi.deviceTypeQueries, 0);
    ASSERT_EQ(device.DriveCount(), 1);
    EXPECT_FALSE(device.GetDriveRecord(0)->viaAspi);
}

// Outside the NT family the manager is used with tag 0 and with a USB drive, and no device file is
// opened.
TEST(AspiDiscovery, OutsideTheNtFamilyOnlyTheManagerFindsDrives) {
    AspiMachine m;
    m.aspi.adapterCount = 2;
    m.Add(Writer("INTERNAL", 0, 0));
    m.Add(Writer("EXTERNAL", 1, 0, kBusUsb));
    // The tag does not matter there either.
    AtapiDevice& device = m.Start(false, 0);
    EXPECT_TRUE(device.UsesAspi());
    EXPECT_EQ(device.DriveCount(), 2);  // the USB drive is not seen as such without letters
    EXPECT_EQ(m.Opens(), 0);
    EXPECT_TRUE(device.SelectDrive(0));
    EXPECT_TRUE(device.TestUnitReady());

    // If the probe fails here, the manager is not loaded and no drive is found at all, as there is
    // no pass-through to fall back on.
    AspiMachine none;
    none.aspi.probeResult = false;
    none.Add(Writer("INTERNAL", 0, 0));
    EXPECT_EQ(none.Start(false).DriveCount(), 0);
    EXPECT_EQ(none.aspi.loads, 0);
}

// Collects report lines so two reports can be compared line by line.
class Lines final : public ReportSink {
  public:
    std::vector<std::string> lines;
    void Clear() override { lines.clear(); }
    void AddLine(const std::string& line) override { lines.push_back(line); }
};

// The demo drives on a system that reaches drives only through a manager library: a simulated
// manager offers them at their captures' addresses, the list shows them without a device name
// and every report is what the same drives give through their device paths.
TEST(AspiDiscovery, SimulatedDrivesOutsideTheNtFamilyAreReachedThroughASimulatedManager) {
    // For each demo set, two machines hold the same captures. "direct" is reached through device
    // paths on the NT family, "managed" through a simulated manager outside it. Each capture is
    // copied into the first and moved into the second.
    for (const std::string_view name : DemoNames()) {
        SCOPED_TRACE(std::string(name));
        SimMachine direct;
        SimMachine managed;
        std::optional<std::vector<DriveCapture>> captures = DemoCaptures(std::string(name));
        ASSERT_TRUE(captures);
        for (DriveCapture& capture : *captures) {
            direct.Add(capture);
            managed.Add(std::move(capture));
        }
        // This is korvalend::SimulatedAspiManager, built from the managed platform, not the test's
        // simulated manager used above.
        korvalend::SimulatedAspiManager aspi(managed.Platform());
        managed.Platform().SetAspi(&aspi);
        AtapiDevice throughPaths(direct.Platform(), direct.Clock(), kApplicationTag, OSInfo(true));
        AtapiDevice throughManager(managed.Platform(), managed.Clock(), kApplicationTag,
                                   OSInfo(false));
        EXPECT_TRUE(throughManager.UsesAspi());
        ASSERT_EQ(throughManager.DriveCount(), throughPaths.DriveCount());
        for (unsigned i = 0; i < throughPaths.DriveCount(); ++i) {
            const DriveRecord* byPath = throughPaths.GetDriveRecord(i);
            const DriveRecord* byManager = throughManager.GetDriveRecord(i);
            EXPECT_STREQ(byManager->rootPath.data(), "");
            EXPECT_EQ(byManager->driveType, byPath->driveType);
            // " 1-0-0-0 sr0  VARNOLD ..." becomes " 1-0-0-0 VARNOLD ...".
            std::string expected = FormatDriveLine(*byPath);
            // Removes the 5 characters from index 9. In " 1-0-0-0 sr0  VARNOLD", index 8 is the
            // space after the address and indices 9 to 13 are "sr0  ".
            expected.erase(9, 5);
            EXPECT_EQ(FormatDriveLine(*byManager), expected);

            Lines byPathLines;
            Lines byManagerLines;
            // Both reports use the same configuration block, so any difference comes from the road
            // taken.
            const ConfigurationBlockView block = RunningConfigurationBlock();
            ASSERT_TRUE(throughPaths.SelectDrive(static_cast<std::int16_t>(i)));
            ASSERT_TRUE(throughManager.SelectDrive(static_cast<std::int16_t>(i)));
            RunMediaReport(throughPaths, byPath, nullptr, block, byPathLines);
            RunMediaReport(throughManager, byManager, nullptr, block, byManagerLines);
            // Checked so that two empty reports cannot pass the equality below.
            EXPECT_FALSE(byManagerLines.lines.empty());
            EXPECT_EQ(byManagerLines.lines, byPathLines.lines);
        }
        EXPECT_EQ(managed.Drive(0).OpenCount(), 0);  // nothing was opened by its path
    }
}

// A failed probe means the manager is absent and never loaded. A failed load means it is present
// but not used and not scanned. In both cases drives come through their paths.
TEST(AspiDiscovery, AFailedProbeOrLoadLeavesPassThrough) {
    AspiMachine probeFails;
    probeFails.aspi.probeResult = false;
    probeFails.Add(Writer("INTERNAL", 0, 0));
    AtapiDevice& a = probeFails.Start();
    EXPECT_FALSE(a.AspiPresent());
    EXPECT_FALSE(a.UsesAspi());
    EXPECT_EQ(probeFails.aspi.loads, 0);  // and so no message either
    EXPECT_EQ(a.DriveCount(), 1);
    EXPECT_STRNE(a.GetDriveRecord(0)->rootPath.data(), "");

    AspiMachine loadFails;
    loadFails.aspi.loadResult = false;
    loadFails.Add(Writer("INTERNAL", 0, 0));
    AtapiDevice& b = loadFails.Start();
    EXPECT_TRUE(b.AspiPresent());
    EXPECT_FALSE(b.UsesAspi());
    EXPECT_EQ(loadFails.aspi.deviceTypeQueries, 0);
    EXPECT_EQ(b.DriveCount(), 1);
    loadFails.device.reset();
    // Destroying the device after a failed load unloads nothing.
    EXPECT_EQ(loadFails.aspi.unloads, 0);  // nothing was loaded
}

// The manager stays loaded while the device lives and is unloaded exactly once when it is
// destroyed.
TEST(AspiDiscovery, TheManagerIsReleasedOnceWithTheDevice) {
    AspiMachine m;
    m.Add(Writer("INTERNAL", 0, 0));
    m.Start();
    EXPECT_EQ(m.aspi.unloads, 0);
    m.device.reset();
    EXPECT_EQ(m.aspi.unloads, 1);
}

// Drive i sits at adapter i / 8, target i % 8: 0 to 7 on adapter 0, 8 to 15 on adapter 1 and 16 to
// 19 on adapter 2. The list stops at kMaxDrives, so entry 15 is adapter 1 target 7 and adapter 2's
// drives are left out.
TEST(AspiDiscovery, MoreThanSixteenDevicesFillSixteenEntries) {
    AspiMachine m;
    for (std::int16_t i = 0; i < 20; ++i) {
        m.Add(Writer("MANY", static_cast<std::int16_t>(i / 8), static_cast<std::int16_t>(i % 8)));
    }
    m.aspi.adapterCount = 3;
    AtapiDevice& device = m.Start();
    EXPECT_EQ(device.DriveCount(), kMaxDrives);
    EXPECT_EQ(device.GetDriveRecord(15)->adapter, 1);
    EXPECT_EQ(device.GetDriveRecord(15)->target, 7);
}

// The drive answers a 96-byte INQUIRY with 36 bytes of data, yet the command reports all 96 as
// transferred.
TEST(AspiDiscovery, AManagerReportsTheLengthAskedForAsTransferred) {
    AspiMachine m;
    m.Add(WriterCapture(
        {}, {sim::Answer(kInquiry96, kDirectionIn, 96, sim::InquiryData("ACME", "X", "1", 36))}));
    m.aspi.Add(m.machine.Drive(0), 0, 0);
    AtapiDevice& device = m.Start();
    ASSERT_TRUE(device.SelectDrive(0));
    ASSERT_TRUE(device.Inquiry(0, 0, 0, 96, 0));
    EXPECT_EQ(device.LastCommand().transferred, 96u);
}

// The recording platform wraps the machine's platform. A drive reached through the manager is
// recorded under "aspi:adapter:target:lun", here "aspi:1:2:0", with its address, and the probe is
// still made only once.
TEST(AspiDiscovery, RecordingSeesTheManagersDrivesUnderTheirManagerNames) {
    AspiMachine m;
    m.aspi.adapterCount = 2;
    m.Add(Writer("INTERNAL", 1, 2));
    RecordingPlatform recorder(m.machine.Platform(), m.machine.Clock());
    AtapiDevice device(recorder, m.machine.Clock(), kApplicationTag, OSInfo(true));
    ASSERT_TRUE(device.UsesAspi());
    ASSERT_EQ(device.DriveCount(), 1);
    ASSERT_TRUE(device.SelectDrive(0));
    ASSERT_TRUE(device.TestUnitReady());
    const DriveCapture* capture = recorder.CaptureOf("aspi:1:2:0");
    ASSERT_NE(capture, nullptr);
    EXPECT_FALSE(capture->exchanges.empty());
    EXPECT_EQ(capture->address.adapter, 1);
    EXPECT_EQ(capture->address.target, 2);
    EXPECT_EQ(m.aspi.probes, 1);
}

// A plain SimMachine is given no manager, so nothing is probed and its one drive comes through its
// path.
TEST(AspiDiscovery, APlatformWithoutAManagerNeverProbes) {
    SimMachine machine;
    machine.Add(WriterCapture());
    AtapiDevice& device = machine.Start();
    EXPECT_FALSE(device.AspiPresent());
    EXPECT_FALSE(device.UsesAspi());
    EXPECT_EQ(device.DriveCount(), 1);
}

}  // namespace
}  // namespace korvalend
