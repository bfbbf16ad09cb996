/*
 * Checks drive discovery on a simulated machine: the order of the drive list, addresses made up
 * for drives whose address cannot be read, and drives skipped when they do not open. It also
 * covers the identification fields, the shared budget of identification attempts, the limit of 16
 * drives, and how SelectDrive handles bad indexes and drives that stop opening. Each test adds
 * captures to a SimMachine, calls Start to run discovery, and reads the resulting records and each
 * drive's command log.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/sim_machine.h"

namespace korvalend {
namespace {

using namespace sim::commands;
using test::SimMachine;
using test::WriterCapture;

// Replaces the capture's address and leaves everything else as captured.
DriveCapture At(DriveCapture capture, std::int16_t host, std::int16_t channel, std::int16_t target,
                std::int16_t lun) {
    capture.address = DriveAddress{host, channel, target, lun};
    return capture;
}

// A writer capture with the product set and channel and lun zero; target defaults to zero.
DriveCapture Named(const char* product, std::int16_t host, std::int16_t target = 0) {
    sim::DriveProfile profile;
    profile.product = product;
    return At(WriterCapture(profile), host, 0, target, 0);
}

// Reads the product field up to its first zero and drops trailing spaces. An all-space or empty
// field gives an empty string, because find_last_not_of returns npos and npos plus one wraps to
// zero.
std::string Product(const DriveRecord* record) {
    std::string text = record->product.data();
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(Discovery, SortsByAddressAndKeepsEnumerationOrderOnEqualKeys) {
    SimMachine machine;
    machine.Add(Named("THIRD", 1, 1));
    machine.Add(Named("FIRST", 0, 0));
    machine.Add(Named("SECOND", 1, 0));
    machine.Add(Named("SECOND-TWIN", 1, 0));
    auto& device = machine.Start();
    ASSERT_EQ(device.DriveCount(), 4);
    // Records follow address order. SECOND stays before SECOND-TWIN on the same address because it
    // was added first.
    EXPECT_EQ(Product(device.GetDriveRecord(0)), "FIRST");
    EXPECT_EQ(Product(device.GetDriveRecord(1)), "SECOND");
    EXPECT_EQ(Product(device.GetDriveRecord(2)), "SECOND-TWIN");
    EXPECT_EQ(Product(device.GetDriveRecord(3)), "THIRD");
    // Root paths keep enumeration order: FIRST was added second, so it gets /dev/sr1 even though
    // it is listed first.
    EXPECT_STREQ(device.GetDriveRecord(0)->rootPath.data(), "/dev/sr1");
}

TEST(Discovery, UnreadableAddressesAreInventedFromTwoOnward) {
    SimMachine machine;
    DriveCapture refusedA = WriterCapture();
    refusedA.addressStatus = AddressStatus::Refused;
    DriveCapture refusedB = refusedA;
    machine.Add(refusedA);
    machine.Add(Named("ON-HOST-1", 1, 3));
    machine.Add(refusedB);
    machine.Add(Named("ON-HOST-0", 0, 5));
    auto& device = machine.Start();
    ASSERT_EQ(device.DriveCount(), 4);
    EXPECT_EQ(Product(device.GetDriveRecord(0)), "ON-HOST-0");
    EXPECT_EQ(Product(device.GetDriveRecord(1)), "ON-HOST-1");
    const DriveRecord* a = device.GetDriveRecord(2);
    const DriveRecord* b = device.GetDriveRecord(3);
    // The two refused drives sort after the real hosts 0 and 1, in the order they were added. They
    // get adapters 2 and 3, with path, target and lun zero.
    EXPECT_EQ(a->adapter, 2);
    EXPECT_EQ(b->adapter, 3);
    EXPECT_STREQ(a->rootPath.data(), "/dev/sr0");
    EXPECT_STREQ(b->rootPath.data(), "/dev/sr2");
    for (const DriveRecord* r : {a, b}) {
        EXPECT_EQ(r->pathId, 0);
        EXPECT_EQ(r->target, 0);
        EXPECT_EQ(r->lun, 0);
    }
}

TEST(Discovery, DrivesThatCannotBeOpenedLeaveNoEntryAndNothingHangs) {
    SimMachine machine;
    DriveCapture denied = WriterCapture();
    denied.openError = OpenError::PermissionDenied;
    DriveCapture gone = WriterCapture();
    gone.addressStatus = AddressStatus::Unavailable;
    machine.Add(denied);
    machine.Add(gone);
    machine.Add(Named("USABLE", 0));
    auto& device = machine.Start();
    ASSERT_EQ(device.DriveCount(), 1);
    EXPECT_EQ(Product(device.GetDriveRecord(0)), "USABLE");
    // The drive that refused to open was sent no commands at all.
    EXPECT_EQ(machine.Drive(0).Log().size(), 0u);
}

TEST(Discovery, NoDrivesEndsAtOnce) {
    SimMachine machine;
    auto& device = machine.Start();
    EXPECT_EQ(device.DriveCount(), 0);
    EXPECT_EQ(device.GetDriveRecord(0), nullptr);
    // The simulated clock never advances, so a discovery with nothing to do waits for nothing.
    EXPECT_EQ(machine.Clock().ElapsedSeconds(), 0.0);
}

TEST(Discovery, FillsIdentificationTypeAndBus) {
    SimMachine machine;
    DriveCapture usb = Named("DVD+RW DRU-510A", 0);
    usb.busType = kBusUsb;
    // Inserted at the front so that it is the inquiry answer discovery receives.
    usb.exchanges.insert(usb.exchanges.begin(),
                         sim::Answer(kInquiry96, kDirectionIn, 96,
                                     sim::InquiryData("VARNOLD", "DVD+RW DRU-510A", "1.0a")));
    machine.Add(usb);
    auto& device = machine.Start();
    const DriveRecord* r = device.GetDriveRecord(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->busType, kBusUsb);
    EXPECT_EQ(std::string(r->displayName.data()), "VARNOLD DVD+RW DRU-510A ");
    // The vendor keeps its space padding to eight characters, and the display name joins vendor
    // and product as stored.
    EXPECT_STREQ(r->vendor.data(), "VARNOLD ");
    EXPECT_STREQ(r->revision.data(), "1.0a");
    EXPECT_EQ(r->driveType, DriveType::DvdPlusRPlusRw);
    EXPECT_STREQ(r->driveTypeName, "DVD+R/+RW");
    EXPECT_TRUE(r->cdrWriter);
    EXPECT_FALSE(r->viaAspi);
    // Discovery sent the vendor probe, and closed the drive again.
    EXPECT_EQ(machine.Drive().CountSent(0xDF), 1u);
    // The record stays current at index 0 while the drive itself is closed.
    EXPECT_FALSE(device.HasOpenDrive());
    EXPECT_EQ(device.CurrentIndex(), 0);
}

TEST(Discovery, TenInquiryAttemptsServeTheWholePass) {
    SimMachine machine;
    RecordedExchange silent = sim::Answer(kInquiry96, kDirectionIn, 96);
    silent.failure = true;
    machine.Add(At(WriterCapture({}, {silent}), 0, 0, 0, 0));
    machine.Add(Named("LATER", 0, 1));
    auto& device = machine.Start();
    ASSERT_EQ(device.DriveCount(), 2);
    // The failing drive uses all ten inquiries of the pass. The next drive gets none, so its
    // identification fields stay empty, yet it is still classified by type.
    EXPECT_EQ(machine.Drive(0).CountSent(0x12), 10u);
    EXPECT_EQ(machine.Drive(1).CountSent(0x12), 0u);
    const DriveRecord* later = device.GetDriveRecord(1);
    EXPECT_EQ(later->displayName[0], '\0');
    EXPECT_EQ(later->vendor[0], '\0');
    EXPECT_EQ(later->driveType, DriveType::DvdPlusRPlusRw);  // still classified
}

TEST(Discovery, AllZeroIdentificationCountsAsAFailedAttempt) {
    SimMachine machine;
    machine.Add(WriterCapture(
        {}, {sim::Answer(kInquiry96, kDirectionIn, 96, std::vector<std::uint8_t>(96, 0)),
             sim::Answer(kInquiry96, kDirectionIn, 96, sim::InquiryData("SECOND", "TRY", "2"))}));
    auto& device = machine.Start();
    // An inquiry answer of 96 zero bytes is retried like a failure, and the second answer supplies
    // the padded vendor.
    EXPECT_EQ(machine.Drive().CountSent(0x12), 2u);
    EXPECT_STREQ(device.GetDriveRecord(0)->vendor.data(), "SECOND  ");
}

TEST(Discovery, OnlyTheFirstSixteenDrivesAreUsed) {
    SimMachine machine;
    for (int i = 0; i < 18; ++i) {
        machine.Add(Named(("DRIVE" + std::to_string(i)).c_str(), 0, static_cast<std::int16_t>(i)));
    }
    auto& device = machine.Start();
    // Only sixteen drives get records, and the two extra drives are never sent a command.
    EXPECT_EQ(device.DriveCount(), 16);
    EXPECT_STREQ(device.GetDriveRecord(15)->rootPath.data(), "/dev/sr15");
    EXPECT_EQ(machine.Drive(16).Log().size(), 0u);
    EXPECT_EQ(machine.Drive(17).Log().size(), 0u);
    // The ten identification attempts of the pass are spent on the first ten drives.
    EXPECT_EQ(Product(device.GetDriveRecord(9)), "DRIVE9");
    // Each of the first ten drives uses one inquiry, which leaves none for drive 10 onward; drive
    // 10 therefore shows an empty product.
    EXPECT_EQ(Product(device.GetDriveRecord(10)), "");
    EXPECT_EQ(device.GetDriveRecord(15)->driveType, DriveType::DvdPlusRPlusRw);
}

TEST(Discovery, DrivesOnHighHostNumbersStayListedInOrder) {
    SimMachine machine;
    machine.Add(Named("HOST-17", 17));
    machine.Add(Named("HOST-16-T20", 16, 20));
    machine.Add(Named("HOST-15", 15, 15));
    machine.Add(Named("HOST-16-T3", 16, 3));
    auto& device = machine.Start();
    ASSERT_EQ(device.DriveCount(), 4);
    // Hosts compare as numbers, and on host 16 target 3 comes before target 20.
    EXPECT_EQ(Product(device.GetDriveRecord(0)), "HOST-15");
    EXPECT_EQ(Product(device.GetDriveRecord(1)), "HOST-16-T3");
    EXPECT_EQ(Product(device.GetDriveRecord(2)), "HOST-16-T20");
    EXPECT_EQ(Product(device.GetDriveRecord(3)), "HOST-17");
}

TEST(SelectDrive, OutOfRangeFailsAndChangesNothing) {
    SimMachine machine;
    machine.Add(Named("ONE", 0));
    auto& device = machine.Start();
    ASSERT_TRUE(device.SelectDrive(0));
    machine.Drive().ClearLog();
    // A negative index, the limit 16, and an index past the one listed drive all fail. None of
    // them sends a command or closes the open drive.
    EXPECT_FALSE(device.SelectDrive(-1));
    EXPECT_FALSE(device.SelectDrive(16));
    EXPECT_FALSE(device.SelectDrive(1));  // not a valid entry
    EXPECT_EQ(device.CurrentIndex(), 0);
    EXPECT_TRUE(device.HasOpenDrive());
    EXPECT_TRUE(machine.Drive().Log().empty());
}

TEST(SelectDrive, ADriveThatNoLongerOpensLeavesNoCurrentDrive) {
    SimMachine machine;
    machine.Add(Named("ONE", 0));
    machine.Add(Named("TWO", 0, 1));
    auto& device = machine.Start();
    ASSERT_TRUE(device.SelectDrive(0));
    machine.Drive(1).SetOpenError(OpenError::PermissionDenied);
    EXPECT_FALSE(device.SelectDrive(1));
    // A failed reopen leaves no current drive and records the error and the root. Later commands,
    // such as TestUnitReady, then fail.
    EXPECT_EQ(device.CurrentIndex(), -1);
    EXPECT_FALSE(device.HasOpenDrive());
    EXPECT_EQ(device.LastOpenFailure().error, OpenError::PermissionDenied);
    EXPECT_EQ(device.LastOpenFailure().root, "/dev/sr1");
    EXPECT_FALSE(device.TestUnitReady());
}

}  // namespace
}  // namespace korvalend
