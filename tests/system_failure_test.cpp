// Commands the system does not carry (a drive pulled out, an I/O error, a refused pass-through)
// told apart from the drive's own answers, drive by drive; a drive gone since discovery; and a
// disc changed while a report is made.
#include "app/core/system_failure.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/core/demo_captures.h"
#include "app/core/media_check_app.h"
#include "app/core/media_report.h"
#include "device/sense_table.h"
#include "support/example_reports.h"
#include "support/failing_drives.h"
#include "support/sim_machine.h"
#include "support/slow_drives.h"

namespace korvalend {
namespace {

using namespace sim::commands;
using test::FailingPlatform;
using test::SimMachine;

class LineSink final : public ReportSink {
  public:
    void Clear() override { lines.clear(); }
    void AddLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

// The demo CD-R writer with drives of its kind behind a layer that can start failing.
struct FailingMachine {
    explicit FailingMachine(std::vector<DriveCapture> captures)
        : platform(clock), failing(platform) {
        for (DriveCapture& c : captures) platform.AddDrive(std::move(c));
    }
    explicit FailingMachine(const char* demo = "cd-r") : FailingMachine(*DemoCaptures(demo)) {}

    AtapiDevice& Start() {
        device = std::make_unique<AtapiDevice>(failing, clock);
        return *device;
    }
    ReportFacts Report(LineSink& sink) {
        return RunMediaReport(*device, device->GetDriveRecord(0), nullptr,
                              RunningConfigurationBlock(), sink);
    }

    VirtualClock clock;
    SimulatedPlatform platform;
    FailingPlatform failing;
    std::unique_ptr<AtapiDevice> device;
};

TEST(SystemFailure, ADriveThatStopsAnsweringMidReportGivesTheFallbackLinesAndTheSystemsWords) {
    FailingMachine m;
    AtapiDevice& device = m.Start();
    ASSERT_TRUE(device.SelectDrive(0));
    // The report's wait (two commands) and its drive classification (four) still reach the
    // drive; then it is pulled out.
    m.failing.FailAfter(6);
    LineSink sink;
    const ReportFacts facts = m.Report(sink);
    const std::vector<std::string> expected{
        "        Drive Type = DVD+R/+RW",
        "         Disc Type = UNKNOWN              ",
        "          Material = Cyanine",
        "           Lead In = 00:00:00",
        "          Lead Out = 00:00:00",
        "  Nominal Capacity = -0.29MB (00m 00s 00f/LBA:-150)",
        "Manufacturer Maybe = Unknown(000000 NO ADDITIONAL SENSE INFORMATION)",
        "Korvalend Speed Limit = Wrt(0X),Rd(0X)",
    };
    EXPECT_EQ(sink.lines, expected);
    ASSERT_TRUE(facts.systemFailure.has_value());
    EXPECT_EQ(facts.systemFailure->device, "/dev/sr0");
    EXPECT_EQ(facts.systemFailure->name, "VARNOLD DVD+RW DRU-510A");
    EXPECT_EQ(facts.systemFailure->words, test::kDriveGoneWords);
    EXPECT_EQ(facts.systemFailure->count, static_cast<std::uint32_t>(m.failing.Failed()));
    EXPECT_FALSE(facts.systemFailure->Gone());
    EXPECT_EQ(SystemFailureMessage(*facts.systemFailure),
              "The system failed to carry " + std::to_string(m.failing.Failed()) +
                  " commands to the drive /dev/sr0 (VARNOLD DVD+RW DRU-510A): SG_IO failed: No "
                  "such device");
    // No disc change is claimed for what the system failed.
    EXPECT_FALSE(facts.discChange.has_value());
}

TEST(SystemFailure, OnlyTheReportsOwnFailuresCount) {
    FailingMachine m;
    AtapiDevice& device = m.Start();
    ASSERT_TRUE(device.SelectDrive(0));
    LineSink sink;
    m.failing.FailAfter(0);
    EXPECT_TRUE(m.Report(sink).systemFailure.has_value());
    // The drive answers again (plugged in, same node): the next report is clean, though the
    // device remembers the earlier failures.
    m.failing.FailAfter(-1);
    const ReportFacts again = m.Report(sink);
    EXPECT_FALSE(again.systemFailure.has_value());
    EXPECT_EQ(sink.lines, test::kCdRExampleLines);
    EXPECT_GT(device.SystemFailuresOf(0).count, 0u);
}

TEST(SystemFailure, ADriveAnsweringWithSenseIsNoSystemFailure) {
    // The drive itself refuses what a blank disc cannot give: fallbacks, nothing more.
    SimMachine machine;
    AtapiDevice& device = test::SelectedDrive(
        machine, {sim::Refusal(kAtipMsf256, kDirectionIn, 256, {0x05, 0x24, 0x00}),
                  sim::Refusal(kDiscInformation256, kDirectionIn, 256, {0x05, 0x24, 0x00})});
    LineSink sink;
    const ReportFacts facts = RunMediaReport(device, device.GetDriveRecord(0), nullptr,
                                             RunningConfigurationBlock(), sink);
    EXPECT_EQ(sink.lines.at(3), "           Lead In = 00:00:00");
    EXPECT_FALSE(facts.systemFailure.has_value());
    EXPECT_FALSE(facts.discChange.has_value());
    EXPECT_EQ(device.SystemFailuresOf(0).count, 0u);
}

TEST(SystemFailure, ADriveGoneSinceDiscoveryIsReportedGoneNotAsAnUnknownDrive) {
    FailingMachine m;
    AtapiDevice& device = m.Start();
    m.failing.FailAfter(0);
    EXPECT_FALSE(device.SelectDrive(0));
    const auto failure = UnopenedDriveFailure(device, 0);
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->Gone());
    EXPECT_EQ(SystemFailureMessage(*failure),
              "The drive /dev/sr0 (VARNOLD DVD+RW DRU-510A) has gone away: The drive /dev/sr0 is "
              "not present (No such file or directory)");
    // A report made all the same (the desktop program's query button) says so in its facts.
    LineSink sink;
    const ReportFacts facts = m.Report(sink);
    ASSERT_TRUE(facts.systemFailure.has_value());
    EXPECT_TRUE(facts.systemFailure->Gone());
    // With a drive open there is no such failure.
    m.failing.FailAfter(-1);
    ASSERT_TRUE(device.SelectDrive(0));
    EXPECT_FALSE(UnopenedDriveFailure(device, 0).has_value());
}

TEST(SystemFailure, DiscoveryNamesEachDriveTheSystemFailedAndTheOthersKeepTheirNames) {
    // The first drive opens for its address and then no more: pulled out during discovery.
    DriveCapture gone = test::DemoDriveAt("cd-r", 0);
    gone.laterOpens = {OpenError::NotFound};
    FailingMachine m(std::vector<DriveCapture>{gone, test::DemoDriveAt("dvd+r", 1)});
    MediaCheckApp app(m.failing, m.clock, RunningConfigurationBlock(), true);
    ASSERT_EQ(app.Start(), StartupStatus::Ready);
    const std::vector<SystemFailure> failures = app.SystemFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].device, "/dev/sr0");
    EXPECT_EQ(failures[0].name, "");  // never identified
    EXPECT_TRUE(failures[0].Gone());
    // The drive that is there spent the INQUIRY attempts it needed, and no more were lost on
    // the one that is not.
    const DriveRecord* second = app.Device()->GetDriveRecord(1);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->vendor.data(), "VARNOLD ");
    EXPECT_EQ(second->driveType, DriveType::DvdPlusRPlusRw);
    const DriveRecord* first = app.Device()->GetDriveRecord(0);
    EXPECT_EQ(first->driveType, DriveType::Unknown);
    EXPECT_STREQ(first->driveTypeName, "UNKNOWN  ");
    EXPECT_EQ(m.platform.Drive(0).Log().size(), 0u) << "nothing can reach a drive that is gone";
    EXPECT_EQ(m.platform.Drive(1).CountSent(0x12), 1u);
}

TEST(SystemFailure, DrivesAreNamedByTheirDeviceOrDriveLetterOrManagerName) {
    DriveRecord record;
    record.valid = true;
    std::snprintf(record.vendor.data(), record.vendor.size(), "%s", "QEMU    ");
    std::snprintf(record.product.data(), record.product.size(), "%s", "QEMU CD-ROM     ");
    struct Case {
        const char* root;
        const char* device;
    };
    for (const Case& c :
         {Case{"/dev/sr1", "/dev/sr1"}, Case{"E:\\", "E:"}, Case{"", "aspi:1:3:0"}}) {
        std::snprintf(record.rootPath.data(), record.rootPath.size(), "%s", c.root);
        record.adapter = 1;
        record.target = 3;
        const DiscChange change = DiscChangeOf(record, SenseTriple{0x06, 0x28, 0x00});
        EXPECT_EQ(change.device, c.device);
        EXPECT_EQ(DiscChangeMessage(change),
                  "The disc in the drive " + std::string(c.device) +
                      " (QEMU QEMU CD-ROM) was changed or taken out while the report was made (the "
                      "drive said 062800 NOT READY TO READY CHANGE, MEDIUM MAY HAVE CHANGED): the "
                      "lines may mix two discs; make the report again");
    }
}

// The demo CD-R writer whose answer to one report command is replaced by a refusal with this
// sense, given before the usual ones.
std::vector<DriveCapture> CdRAnswering(const CommandBlock& command, std::uint8_t direction,
                                       std::uint32_t length, SenseTriple sense, int repeats = 1) {
    std::vector<DriveCapture> captures = *DemoCaptures("cd-r");
    auto& exchanges = captures[0].exchanges;
    // The refusals come after the answers the drive gives before the report asks.
    std::vector<RecordedExchange> before;
    for (const RecordedExchange& ex : exchanges) {
        if (ex.command == command && ex.direction == direction && ex.length == length) {
            before.push_back(ex);
        }
    }
    std::vector<RecordedExchange> script;
    for (int i = 0; i < repeats; ++i)
        script.push_back(sim::Refusal(command, direction, length, sense));
    std::erase_if(exchanges, [&](const RecordedExchange& ex) {
        return ex.command == command && ex.direction == direction && ex.length == length;
    });
    exchanges.insert(exchanges.end(), script.begin(), script.end());
    exchanges.insert(exchanges.end(), before.begin(), before.end());
    return captures;
}

TEST(DiscChange, TheDriveSayingItsDiscChangedMidReportIsTold) {
    struct Case {
        const char* name;
        CommandBlock command;
        std::uint8_t direction;
        std::uint32_t length;
        SenseTriple sense;
        bool told;
    };
    const Case cases[] = {
        {"unit attention on the ATIP", kAtipMsf256, kDirectionIn, 256, {0x06, 0x28, 0x00}, true},
        {"medium gone for SET CD SPEED",
         kSetCdSpeedMax,
         kDirectionNone,
         0,
         {0x02, 0x3A, 0x00},
         true},
        {"unit attention, medium removed",
         kAtipMsf256,
         kDirectionIn,
         256,
         {0x06, 0x3A, 0x00},
         true},
        {"a reset is no disc change", kAtipMsf256, kDirectionIn, 256, {0x06, 0x29, 0x00}, false},
        {"an unreadable ATIP is no disc change",
         kAtipMsf256,
         kDirectionIn,
         256,
         {0x05, 0x24, 0x00},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FailingMachine m(CdRAnswering(c.command, c.direction, c.length, c.sense));
        AtapiDevice& device = m.Start();
        ASSERT_TRUE(device.SelectDrive(0));
        LineSink sink;
        const ReportFacts facts = m.Report(sink);
        EXPECT_EQ(facts.discChange.has_value(), c.told);
        EXPECT_FALSE(facts.systemFailure.has_value());
        if (c.told) {
            EXPECT_EQ(facts.discChange->why.substr(0, 21),
                      "the drive said " + SenseCodeOf(c.sense.senseKey, c.sense.asc, c.sense.ascq));
        }
    }
}

TEST(DiscChange, TwoClassificationsThatDisagreeTellOfAChangeTheSystemSawFirst) {
    // The disc line's name comes from a second classification. Between the two the disc was
    // changed, and the system met the unit attention (a kernel's own polling): no sense tells,
    // but the ATIP does.
    std::vector<DriveCapture> captures = *DemoCaptures("cd-r");
    auto& exchanges = captures[0].exchanges;
    const auto atip =
        std::find_if(exchanges.begin(), exchanges.end(),
                     [](const RecordedExchange& ex) { return ex.command == kAtip24 && !ex.sense; });
    ASSERT_NE(atip, exchanges.end());
    RecordedExchange rewritable = *atip;
    rewritable.data.at(6) = 0xC0;  // NORMAL CD-RW
    exchanges.push_back(rewritable);
    FailingMachine m(captures);
    AtapiDevice& device = m.Start();
    ASSERT_TRUE(device.SelectDrive(0));
    LineSink sink;
    const ReportFacts facts = m.Report(sink);
    // The lines as the report makes them: the name of the second, the path of the first.
    ASSERT_EQ(sink.lines.size(), test::kCdRExampleLines.size());
    EXPECT_EQ(sink.lines[1], "         Disc Type = NORMAL CD-RW         ");
    EXPECT_EQ(sink.lines[2], "          Material = Phthalocyanine");
    ASSERT_TRUE(facts.discChange.has_value());
    EXPECT_EQ(facts.discChange->why, "the disc was CDR (A+), then NORMAL CD-RW");
    EXPECT_FALSE(facts.systemFailure.has_value());
}

TEST(DiscChange, AChangeTheReportsFirstWaitSawIsTheDiscItDescribes) {
    // A disc put in just before the query: the report's wait meets the unit attention, and the
    // report that follows is the new disc's.
    FailingMachine m(CdRAnswering(kTestUnitReady, kDirectionNone, 0, {0x06, 0x28, 0x00}, 1));
    AtapiDevice& device = m.Start();
    ASSERT_TRUE(device.SelectDrive(0));
    LineSink sink;
    const ReportFacts facts = m.Report(sink);
    EXPECT_FALSE(facts.discChange.has_value());
    EXPECT_EQ(sink.lines, test::kCdRExampleLines);
}

TEST(DiscChange, WhichAnswersTellOfAChange) {
    struct Case {
        std::uint8_t opcode;
        SenseTriple sense;
        bool change;
    };
    const Case cases[] = {
        {0x00, {0x02, 0x3A, 0x01}, false},  // an empty tray, as TEST UNIT READY finds it
        {0x00, {0x06, 0x28, 0x00}, true},   // ... and a disc put in
        {0x00, {0x02, 0x04, 0x01}, false},  // becoming ready
        {0x5A, {0x02, 0x3A, 0x00}, true},   // a command that needs no disc, refused for none
        {0x43, {0x02, 0x3A, 0x02}, true},   // tray open
        {0x43, {0x05, 0x30, 0x02}, false},  // a disc of the wrong kind for the command
        {0x43, {0x06, 0x3A, 0x00}, true},   // unit attention: medium removed
        {0x43, {0x06, 0x2A, 0x01}, false},  // mode parameters changed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SenseCodeOf(c.sense.senseKey, c.sense.asc, c.sense.ascq));
        CommandBlock block{c.opcode};
        if (c.opcode == 0x5A) block = kModeSense2A40;
        if (c.opcode == 0x43) block = kAtipMsf256;
        const std::uint8_t direction = c.opcode == 0x00 ? kDirectionNone : kDirectionIn;
        const std::uint32_t length = c.opcode == 0x00 ? 0 : block == kModeSense2A40 ? 40 : 256;
        SimMachine machine;
        AtapiDevice& device =
            test::SelectedDrive(machine, {sim::Refusal(block, direction, length, c.sense)});
        const std::uint32_t before = device.MediumChangeCount();
        EXPECT_FALSE(device.ExecuteCommand(block, direction, length));
        EXPECT_EQ(device.MediumChangeCount() - before, c.change ? 1u : 0u);
    }
}

}  // namespace
}  // namespace korvalend
