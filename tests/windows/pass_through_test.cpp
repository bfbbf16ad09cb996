// The pass-through request as the system receives it, and what the device object makes of the
// system's answer: a simulated drive answers behind a stand-in for DeviceIoControl.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "app/core/drive_list.h"
#include "device/atapi_device.h"
#include "device/sense_data.h"
#include "device/sim/mmc_answers.h"
#include "device/windows/le_bytes.h"
#include "device/windows/pass_through_block.h"
#include "device/windows/windows_platform.h"
#include "support/sim_machine.h"
#include "windows/support/fake_win32_api.h"

namespace korvalend {
namespace {

using namespace sim::commands;
using test::FakeWin32Api;
using win::GetLE;

// Reads the little-endian value of `width` bytes at `offset`.
std::uint64_t LE(const std::vector<std::uint8_t>& b, std::size_t offset, std::size_t width) {
    return GetLE(b, offset, width);
}

// Offsets written out here as numbers, not taken from the code under test.
TEST(PassThroughBlock, FieldsSitAtTheSystemsOffsetsForEachDirectionAndWidth) {
    // Per pointer width: the length value stored at offset 0, the data pointer's offset and width,
    // the field holding the sense offset, the CDB start, the sense area's offset and the block
    // size.
    struct Layout {
        const win::PassThroughLayout* layout;
        std::size_t length, pointer, pointerWidth, senseOffsetField, cdb, senseArea, size;
    };
    const Layout layouts[] = {
        {&win::kPassThroughLayout32, 44, 20, 4, 24, 28, 48, 80},
        {&win::kPassThroughLayout64, 56, 24, 8, 32, 36, 56, 88},
    };
    const CommandBlock command{0x12, 0x01, 0x02, 0x03, 0x60, 0x05,
                               0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B};
    std::array<std::uint8_t, 96> data{};
    for (const Layout& l : layouts) {
        for (const std::uint8_t direction : {kDirectionIn, kDirectionOut, kDirectionNone}) {
            // Eight bytes of 0xEE beyond the block show whether the fill writes past it.
            std::vector<std::uint8_t> block(l.size + 8, 0xEE);
            win::PassThroughRequest request;
            request.pathId = 3;
            request.targetId = 5;
            request.command = command;
            request.direction = direction;
            request.transferLength = direction == kDirectionNone ? 0 : 96;
            request.dataBuffer = direction == kDirectionNone ? nullptr : data.data();
            request.timeoutSeconds = 108;
            win::FillPassThroughBlock(block, *l.layout, request);
            SCOPED_TRACE(testing::Message() << "layout " << l.size << " direction " << +direction);
            // The length field holds the structure's size (44 or 56), not the whole block with its
            // sense area.
            EXPECT_EQ(LE(block, 0, 2), l.length);
            EXPECT_EQ(block[2], 0);  // ScsiStatus
            EXPECT_EQ(block[3], 3);  // PathId
            EXPECT_EQ(block[4], 5);  // TargetId
            EXPECT_EQ(block[5], 0);  // Lun
            // CDB length 12, then sense length 24 in the next byte.
            EXPECT_EQ(block[6], 12);
            EXPECT_EQ(block[7], 24);
            EXPECT_EQ(block[8], direction);
            // The three bytes after the direction byte must stay zero.
            EXPECT_EQ(LE(block, 9, 3), 0u);
            EXPECT_EQ(LE(block, 12, 4), request.transferLength);
            // The timeout in seconds, 108 as requested.
            EXPECT_EQ(LE(block, 16, 4), 108u);
            const std::uint64_t address = reinterpret_cast<std::uintptr_t>(request.dataBuffer);
            const std::uint64_t mask = l.pointerWidth == 8 ? ~0ull : 0xFFFFFFFFull;
            EXPECT_EQ(LE(block, l.pointer, l.pointerWidth), address & mask);
            // The sense offset is counted from the block's start, and the sense area lies inside
            // the same block, at 48 or 56.
            EXPECT_EQ(LE(block, l.senseOffsetField, 4), l.senseArea);
            EXPECT_TRUE(std::equal(command.begin(), command.end(), block.begin() + l.cdb));
            // The CDB field has room for 16 bytes; the four past the 12 used must be zero.
            EXPECT_EQ(LE(block, l.cdb + 12, 4), 0u);
            EXPECT_TRUE(std::all_of(block.begin() + l.cdb + 16, block.begin() + l.size,
                                    [](std::uint8_t b) { return b == 0; }));
            EXPECT_EQ(block[l.size], 0xEE);  // nothing beyond the request
        }
    }
}

// One CD writer at E:, port 1, behind the stand-in for the system's calls.
struct PassThroughMachine {
    // `clock` and `drive` are declared before the members that use them, so they are built first.
    // The platform and device are created later, once the api's roots and devices are set.
    VirtualClock clock;
    SimulatedDrive drive;
    FakeWin32Api api;
    std::unique_ptr<win::WindowsPlatform> platform;
    std::unique_ptr<AtapiDevice> device;

    explicit PassThroughMachine(std::vector<RecordedExchange> answers = {})
        : drive(test::WriterCapture({}, std::move(answers)), clock) {
        // Three roots, of which only E: has the CD-ROM type and a device entry that opens onto the
        // simulated drive.
        api.roots = {{"A:\\", 2}, {"C:\\", 3}, {"E:\\", win::kDriveCdRom}};
        FakeWin32Api::Device letterE;
        letterE.drive = &drive;
        api.devices["\\\\.\\E:"] = letterE;
        // No message function is given, and the ASPI library name is one the api is not set up
        // with. The drive found below is reached without ASPI (its `viaAspi` is false).
        platform = std::make_unique<win::WindowsPlatform>(api, nullptr, "NO-SUCH-MANAGER");
    }
    AtapiDevice& Start() {
        // Building the device runs discovery, so the drive count is known as soon as Start
        // returns.
        device = std::make_unique<AtapiDevice>(*platform, clock, kApplicationTag, OSInfo(true));
        return *device;
    }
    // After selecting drive 0 the recorded controls are cleared, so LastBlock and the counts see
    // only the test's own commands.
    AtapiDevice& Selected() {
        Start();
        EXPECT_TRUE(device->SelectDrive(0));
        api.controls.clear();
        return *device;
    }
    // Needs at least one recorded control.
    std::vector<std::uint8_t> LastBlock() const { return api.controls.back().in; }
};

// Discovery opens E: with read/write access, shared read/write and OPEN_EXISTING, and closes every
// handle again. Selecting opens one handle, and CloseDrive closes it.
TEST(PassThrough, DiscoveryFindsTheDriveLetterAndClosesEveryDeviceFile) {
    PassThroughMachine m;
    AtapiDevice& device = m.Start();
    ASSERT_EQ(device.DriveCount(), 1);
    const DriveRecord* r = device.GetDriveRecord(0);
    EXPECT_STREQ(r->rootPath.data(), "E:\\");
    EXPECT_EQ(FormatDriveLine(*r), " 1-0-0-0 E:VARNOLD DVD+RW DRU-510A  1.0a");
    EXPECT_FALSE(r->viaAspi);
    EXPECT_EQ(m.api.handlesOpen, 0);
    ASSERT_FALSE(m.api.opens.empty());
    for (const auto& open : m.api.opens) {
        EXPECT_EQ(open.name, "\\\\.\\E:");
        EXPECT_EQ(open.access, 0xC0000000u);  // GENERIC_READ | GENERIC_WRITE
        EXPECT_EQ(open.share, 3u);            // FILE_SHARE_READ | FILE_SHARE_WRITE
        EXPECT_EQ(open.disposition, 3u);      // OPEN_EXISTING
    }
    device.SelectDrive(0);
    EXPECT_EQ(m.api.handlesOpen, 1);
    device.CloseDrive();
    EXPECT_EQ(m.api.handlesOpen, 0);
}

TEST(PassThrough, ADataInCommandPointsTheSystemAtTheInputBuffer) {
    PassThroughMachine m(
        {sim::Answer(kInquiry96, kDirectionIn, 96, sim::InquiryData("ACME", "X", "1", 36))});
    AtapiDevice& device = m.Selected();
    ASSERT_TRUE(device.Inquiry(0, 0, 0, 96, 0));
    ASSERT_EQ(m.api.controls.size(), 1u);
    const auto& control = m.api.controls.back();
    const win::PassThroughLayout& l = win::kNativePassThroughLayout;
    // 0x4D014 is IOCTL_SCSI_PASS_THROUGH_DIRECT. Input and output are the same block size because
    // the system writes status and sense back into that block.
    EXPECT_EQ(control.code, 0x4D014u);
    EXPECT_EQ(control.inSize, l.blockSize);
    EXPECT_EQ(control.outSize, l.blockSize);
    const auto block = control.in;
    EXPECT_EQ(block[3], 1);  // the port number of the address query
    EXPECT_EQ(block[8], kDirectionIn);
    EXPECT_EQ(LE(block, 12, 4), 96u);
    // The 108-second timeout reaches the block's timeout field.
    EXPECT_EQ(LE(block, 16, 4), 108u);
    EXPECT_EQ(LE(block, l.dataBuffer, l.pointerSize),
              reinterpret_cast<std::uintptr_t>(device.DataInBuffer().data()));
    // The system's count of 36 bytes is what came, and the rest of the buffer stays zero.
    EXPECT_EQ(device.LastCommand().transferred, 36u);
    EXPECT_TRUE(std::all_of(device.DataInBuffer().begin() + 36, device.DataInBuffer().end(),
                            [](std::uint8_t b) { return b == 0; }));
}

TEST(PassThrough, DataOutAndNoDataCommands) {
    PassThroughMachine m;
    AtapiDevice& device = m.Selected();
    device.TestUnitReady();
    const win::PassThroughLayout& l = win::kNativePassThroughLayout;
    auto block = m.LastBlock();
    // A no-data command leaves both the length and the data pointer zero.
    EXPECT_EQ(block[8], kDirectionNone);
    EXPECT_EQ(LE(block, 12, 4), 0u);
    EXPECT_EQ(LE(block, l.dataBuffer, l.pointerSize), 0u);

    device.SetStreaming(28, 0);
    block = m.LastBlock();
    // SET STREAMING (0xB6) sends 28 bytes out of the device's data-out buffer.
    EXPECT_EQ(block[l.cdb], 0xB6);
    EXPECT_EQ(block[8], kDirectionOut);
    EXPECT_EQ(LE(block, 12, 4), 28u);
    EXPECT_EQ(LE(block, l.dataBuffer, l.pointerSize),
              reinterpret_cast<std::uintptr_t>(device.DataOutBuffer().data()));
}

// The recorded refusal's sense triple becomes the last command's, and nothing counts as
// transferred.
TEST(PassThrough, SenseDataFromTheSystemFailsTheCommand) {
    PassThroughMachine m(
        {sim::Refusal(kDiscInformation256, kDirectionIn, 256, {0x02, 0x3A, 0x01})});
    AtapiDevice& device = m.Selected();
    EXPECT_FALSE(device.ReadDiscInformation(256, 0));
    EXPECT_EQ(device.LastCommand().senseTriple, (SenseTriple{0x02, 0x3A, 0x01}));
    EXPECT_EQ(device.LastCommand().transferred, 0u);
}

TEST(PassThrough, ASenseKeyFailsTheCommandEvenWhenTheCallSucceeded) {
    PassThroughMachine m;
    AtapiDevice& device = m.Selected();
    // Writes sense key 0x05 and ASC 0x24, reports 256 bytes at offset 12, and lets the call
    // succeed. The command still fails, its transferred count is 0, and the third value is 0
    // because byte 13 stays zero.
    m.api.passThrough = [](std::uint8_t* block, std::uint32_t) {
        const win::PassThroughLayout& l = win::kNativePassThroughLayout;
        block[l.senseArea] = 0x70;
        block[l.senseArea + 2] = 0x05;
        block[l.senseArea + 12] = 0x24;
        win::PutLE({block, l.blockSize}, 12, 256, 4);
        return true;
    };
    EXPECT_FALSE(device.ReadDiscInformation(256, 0));
    EXPECT_EQ(device.LastCommand().senseTriple, (SenseTriple{0x05, 0x24, 0x00}));
    EXPECT_EQ(device.LastCommand().transferred, 0u);
}

TEST(PassThrough, AFailedCallOrAStatusWithoutSenseFailsTheCommandWithoutSense) {
    PassThroughMachine m;
    AtapiDevice& device = m.Selected();
    // A call that fails with no sense written leaves an empty triple.
    m.api.passThrough = [](std::uint8_t*, std::uint32_t) { return false; };
    EXPECT_FALSE(device.ReadDiscInformation(256, 0));
    EXPECT_EQ(device.LastCommand().senseTriple, SenseTriple{});
    EXPECT_EQ(device.LastCommand().transferred, 0u);

    // BUSY: the drive did not run the command, though the call succeeded and no sense came.
    m.api.passThrough = [](std::uint8_t* block, std::uint32_t) {
        block[2] = 0x08;
        return true;
    };
    EXPECT_FALSE(device.TestUnitReady());
    EXPECT_EQ(device.LastCommand().senseTriple, SenseTriple{});
}

// What the system hands back, and whether the command succeeded: the same rule as on every
// transport. A CHECK CONDITION fails the command even when its sense area came back empty.
TEST(PassThrough, OnlyAGoodStatusWithoutSenseKeyIsASuccess) {
    // `sense` is what the system writes into the sense area, and `triple` is what the command must
    // report. Condition met (0x04) counts as good, and a sense key of 0 under good status is a
    // success.
    struct Case {
        const char* name;
        bool called;
        std::uint8_t scsiStatus;
        std::optional<SenseTriple> sense;  // what the system writes into the sense area
        bool success;
        SenseTriple triple;
    };
    const Case cases[] = {
        {"good", true, 0x00, std::nullopt, true, {}},
        {"condition met", true, 0x04, std::nullopt, true, {}},
        {"check condition, empty sense area", true, 0x02, std::nullopt, false, {}},
        {"check condition with sense",
         true,
         0x02,
         SenseTriple{0x02, 0x3A, 0x01},
         false,
         {0x02, 0x3A, 0x01}},
        {"busy", true, 0x08, std::nullopt, false, {}},
        {"reservation conflict", true, 0x18, std::nullopt, false, {}},
        {"task set full", true, 0x28, std::nullopt, false, {}},
        {"good, yet a sense key",
         true,
         0x00,
         SenseTriple{0x05, 0x24, 0x00},
         false,
         {0x05, 0x24, 0x00}},
        {"good, sense key 0", true, 0x00, SenseTriple{0x00, 0x00, 0x00}, true, {}},
        {"call failed", false, 0x00, std::nullopt, false, {}},
        {"call failed with sense", false, 0x02, SenseTriple{0x02, 0x3A, 0x00}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PassThroughMachine m;
        AtapiDevice& device = m.Selected();
        m.api.passThrough = [&c](std::uint8_t* block, std::uint32_t) {
            const win::PassThroughLayout& l = win::kNativePassThroughLayout;
            block[l.kScsiStatus] = c.scsiStatus;
            if (c.sense) {
                const SenseBuffer sense = MakeFixedSense(*c.sense);
                std::copy_n(sense.begin(), 18, block + l.senseArea);
            }
            // Reports 34 bytes transferred. A success keeps that count, while a failure reports 0.
            win::PutLE({block, l.blockSize}, 12, 34, 4);
            return c.called;
        };
        EXPECT_EQ(device.ReadDiscInformation(256, 0), c.success);
        EXPECT_EQ(device.LastCommand().senseTriple, c.triple);
        EXPECT_EQ(device.LastCommand().transferred, c.success ? 34u : 0u);
    }
}

TEST(PassThrough, ARefusalBySystemIsKeptInItsOwnWordsForTheUser) {
    PassThroughMachine m;
    AtapiDevice& device = m.Selected();
    EXPECT_TRUE(device.TestUnitReady());
    EXPECT_EQ(device.TransportError(), "");
    // The call fails with access denied set as the last error, so the device keeps the system's
    // words about the refusal.
    m.api.passThrough = [&m](std::uint8_t*, std::uint32_t) {
        m.api.SetError(win::kErrorAccessDenied);
        return false;
    };
    EXPECT_FALSE(device.TestUnitReady());
    EXPECT_EQ(device.TransportError(),
              "Windows refused SCSI pass-through to the drive E: (Access is denied): it needs an "
              "administrator on this system");
    // Counted for the drive, as the system's failure rather than the drive's answer.
    EXPECT_EQ(device.SystemFailuresOf(0).count, 1u);
    EXPECT_EQ(device.SystemFailuresOf(0).words, device.TransportError());
    m.api.passThrough = nullptr;  // a later success does not make it forgotten
    EXPECT_TRUE(device.TestUnitReady());
    EXPECT_NE(device.TransportError(), "");
}

TEST(PassThrough, SuccessAfterTheTimeLimitIsATimeOut) {
    // The recorded answer takes 109 seconds on the virtual clock, beyond the 108-second limit. The
    // command therefore counts as timed out with nothing transferred, even though the call
    // succeeds.
    PassThroughMachine m({sim::Answer(kDiscInformation256, kDirectionIn, 256,
                                      std::vector<std::uint8_t>(34, 1), 109.0)});
    AtapiDevice& device = m.Selected();
    EXPECT_FALSE(device.ReadDiscInformation(256, 0));
    EXPECT_TRUE(device.LastCommand().timedOut);
    EXPECT_EQ(device.LastCommand().transferred, 0u);
    EXPECT_EQ(LE(m.LastBlock(), 16, 4), 108u);
}

TEST(PassThrough, NothingIsSentAfterCloseDrive) {
    PassThroughMachine m(
        {sim::Refusal(kDiscInformation256, kDirectionIn, 256, {0x02, 0x3A, 0x00})});
    AtapiDevice& device = m.Selected();
    device.ReadDiscInformation(256, 0);
    device.CloseDrive();
    // After CloseDrive, TestUnitReady issues no control. The last command keeps the earlier
    // refusal's triple, so the unsent command does not overwrite it.
    m.api.controls.clear();
    EXPECT_FALSE(device.TestUnitReady());
    EXPECT_TRUE(m.api.controls.empty());
    EXPECT_EQ(device.LastCommand().senseTriple, (SenseTriple{0x02, 0x3A, 0x00}));
}

}  // namespace
}  // namespace korvalend
