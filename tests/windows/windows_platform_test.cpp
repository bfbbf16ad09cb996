// Drive letters, addresses and bus types as the Windows platform reads them from the system.
#include "device/windows/windows_platform.h"

#include <gtest/gtest.h>

#include "device/atapi_device.h"
#include "support/sim_aspi_manager.h"
#include "support/sim_machine.h"
#include "windows/support/fake_win32_api.h"

namespace korvalend {
namespace {

using test::FakeWin32Api;

// Only roots of type 5 are kept, and they come back in the order the system lists them, so F:
// stays ahead of D: rather than being sorted. A fake with no roots gives an empty list.
TEST(WindowsPlatform, OnlyCdRomRootsAreOpticalDrivesInTheSystemsOrder) {
    FakeWin32Api api;
    // 5 is the Win32 drive type for a CD-ROM root, while 2, 3 and 4 are the removable, fixed and
    // remote types, none of which may appear in the result.
    api.roots = {{"F:\\", 5}, {"A:\\", 2}, {"C:\\", 3}, {"D:\\", 5}, {"Z:\\", 4}};
    win::WindowsPlatform platform(api, nullptr, "NONE");
    EXPECT_EQ(platform.EnumerateOpticalDrives(), (std::vector<std::string>{"F:\\", "D:\\"}));

    FakeWin32Api empty;
    win::WindowsPlatform none(empty, nullptr, "NONE");
    EXPECT_TRUE(none.EnumerateOpticalDrives().empty());
}

// Each device gives one outcome. A filled address is Known and a refused control is Refused. A
// zero-length reply and a device that will not open both become Unavailable.
TEST(WindowsPlatform, AddressQueryOutcomes) {
    FakeWin32Api api;
    FakeWin32Api::Device known;
    // The bytes follow the SCSI_ADDRESS layout: a length of 8, then port, path, target and LUN in
    // one byte each. That is why the expected fields read 2, 1, 3, 4.
    known.address = {8, 0, 0, 0, 2, 1, 3, 4};
    FakeWin32Api::Device refused;
    refused.addressRefused = true;
    FakeWin32Api::Device empty;
    // The length is zero while the port byte is 1, so the reply still counts as Unavailable even
    // though the port is nonzero.
    empty.address = {0, 0, 0, 0, 1, 0, 0, 0};
    FakeWin32Api::Device denied;
    denied.openError = win::kErrorAccessDenied;
    api.devices["\\\\.\\E:"] = known;
    api.devices["\\\\.\\F:"] = refused;
    api.devices["\\\\.\\G:"] = empty;
    api.devices["\\\\.\\H:"] = denied;
    win::WindowsPlatform platform(api, nullptr, "NONE");

    const AddressResult e = platform.QueryAddress("E:\\");
    EXPECT_EQ(e.status, AddressStatus::Known);
    EXPECT_EQ(e.address.adapter, 2);
    EXPECT_EQ(e.address.pathId, 1);
    EXPECT_EQ(e.address.target, 3);
    EXPECT_EQ(e.address.lun, 4);
    EXPECT_EQ(platform.QueryAddress("F:\\").status, AddressStatus::Refused);
    EXPECT_EQ(platform.QueryAddress("G:\\").status, AddressStatus::Unavailable);
    EXPECT_EQ(platform.QueryAddress("H:\\").status, AddressStatus::Unavailable);
    // No handle is left open after all four queries, including the refused and failed ones.
    EXPECT_EQ(api.handlesOpen, 0);
    // The query: an 8-byte SCSI_ADDRESS in and out.
    ASSERT_FALSE(api.controls.empty());
    EXPECT_EQ(api.controls.front().code, 0x41018u);
    EXPECT_EQ(api.controls.front().inSize, 8u);
    EXPECT_EQ(api.controls.front().outSize, 8u);
}

// The bus type comes from the reply to a single property query. A root with no device behind it
// falls back to kBusOther.
TEST(WindowsPlatform, BusTypeComesFromTheDescriptorsHead) {
    FakeWin32Api api;
    FakeWin32Api::Device usb;
    usb.busType = kBusUsb;
    api.devices["\\\\.\\E:"] = usb;
    win::WindowsPlatform platform(api, nullptr, "NONE");
    EXPECT_EQ(platform.QueryBusType("E:\\"), kBusUsb);
    // Exactly one control call per query, with a 40-byte buffer in both directions.
    ASSERT_EQ(api.controls.size(), 1u);
    const auto& query = api.controls.front();
    EXPECT_EQ(query.code, 0x2D1400u);
    EXPECT_EQ(query.inSize, 40u);
    EXPECT_EQ(query.outSize, 40u);
    // Zero bytes ask for the device property with a standard query.
    EXPECT_EQ(query.in, std::vector<std::uint8_t>(40, 0));
    EXPECT_EQ(platform.QueryBusType("X:\\"), kBusOther);
    EXPECT_EQ(api.handlesOpen, 0);
}

// Access denied maps to PermissionDenied, and the message carries the system's text plus the
// administrator hint. A root missing from the fake fails with code 2, which becomes NotFound with
// the raw number in the message.
TEST(WindowsPlatform, OpenFailuresNameTheDriveLetterAndWhatTheSystemSaid) {
    FakeWin32Api api;
    FakeWin32Api::Device denied;
    denied.openError = win::kErrorAccessDenied;
    api.devices["\\\\.\\E:"] = denied;
    win::WindowsPlatform platform(api, nullptr, "NONE");
    const OpenResult result = platform.Open("E:\\");
    EXPECT_FALSE(result.connection);
    EXPECT_EQ(result.error, OpenError::PermissionDenied);
    EXPECT_EQ(result.message,
              "No permission to open the drive E: (Access is denied): SCSI pass-through needs an "
              "administrator on this system");
    const OpenResult missing = platform.Open("Q:\\");
    EXPECT_EQ(missing.error, OpenError::NotFound);
    EXPECT_EQ(missing.message, "The drive Q: is not present (error 2)");
}

// D: is internal and E: is on USB at port 3. Even though a manager offers both drives, the device
// reports the manager as present but keeps every drive on pass-through.
TEST(WindowsPlatform, ADriveOnUsbKeepsEveryDriveOnPassThroughDespiteAManager) {
    VirtualClock clock;
    SimulatedDrive internal(test::WriterCapture(), clock);
    SimulatedDrive external(test::WriterCapture(), clock);
    FakeWin32Api api;
    api.roots = {{"D:\\", 5}, {"E:\\", 5}};
    FakeWin32Api::Device d;
    d.drive = &internal;
    FakeWin32Api::Device e;
    e.drive = &external;
    e.busType = kBusUsb;
    e.address = {8, 0, 0, 0, 3, 0, 0, 0};
    api.devices["\\\\.\\D:"] = d;
    api.devices["\\\\.\\E:"] = e;
    win::WindowsPlatform platform(api, nullptr, "NONE");
    // The platform's own manager is absent here; a simulated one takes its place.
    class WithManager final : public DevicePlatform {
      public:
        WithManager(DevicePlatform& inner, AspiManager& aspi) : inner_(&inner), aspi_(&aspi) {}
        std::vector<std::string> EnumerateOpticalDrives() override {
            return inner_->EnumerateOpticalDrives();
        }
        AddressResult QueryAddress(const std::string& r) override {
            return inner_->QueryAddress(r);
        }
        std::uint32_t QueryBusType(const std::string& r) override {
            return inner_->QueryBusType(r);
        }
        OpenResult Open(const std::string& r) override { return inner_->Open(r); }
        AspiManager* Aspi() override { return aspi_; }

      private:
        DevicePlatform* inner_;
        AspiManager* aspi_;
    };
    test::SimulatedAspiManager aspi;
    // The manager knows both drives, at ports 1 and 3, so it could serve either one.
    aspi.Add(internal, 1, 0);
    aspi.Add(external, 3, 0);
    WithManager machine(platform, aspi);
    AtapiDevice device(machine, clock, kApplicationTag, OSInfo(true));
    EXPECT_TRUE(device.AspiPresent());
    EXPECT_FALSE(device.UsesAspi());
    ASSERT_EQ(device.DriveCount(), 2);
    // The drive records keep the enumeration order, with D: first and the USB drive second.
    EXPECT_STREQ(device.GetDriveRecord(0)->rootPath.data(), "D:\\");
    EXPECT_EQ(device.GetDriveRecord(1)->busType, kBusUsb);
    // The manager was never asked for a device type.
    EXPECT_EQ(aspi.deviceTypeQueries, 0);
}

}  // namespace
}  // namespace korvalend
