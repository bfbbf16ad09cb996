/*
 * Checks that a RecordingPlatform placed between AtapiDevice and a simulated drive produces a
 * capture that makes the device see the same results in replay as it did live. The capture is
 * formatted, parsed again and loaded into a fresh SimulatedPlatform. Each test runs one fixed
 * command sequence twice, first through the recorder and then over the replay, and compares what
 * the device reported for each command. The inputs include short transfers, host errors, sense
 * data under good and failing status, a refused data-out command and a drive that goes away
 * mid-run. On Linux, discovery over empty sys and dev trees must find no drive and leave the
 * virtual clock at zero.
 */
#include <gtest/gtest.h>

#include <filesystem>

#ifdef __linux__
#include "device/linux/linux_platform.h"
#endif
#include "device/sim/recording_platform.h"
#include "support/failing_drives.h"
#include "support/run_program.h"
#include "support/sim_machine.h"

namespace korvalend {
namespace {

using namespace sim::commands;

// What the device object saw of one command.
struct Seen {
    bool ok;
    LastCommandRecord last;
    // Only the first 64 bytes of the data-in buffer are kept for comparison.
    std::vector<std::uint8_t> buffer;
};

// Issues the same five commands in the same order over any platform, so a live run and its replay
// line up entry by entry. The four identical reads are expected to give different results, since
// each meets the next exchange of the capture in turn.
std::vector<Seen> Exercise(DevicePlatform& platform, Clock& clock) {
    AtapiDevice device(platform, clock);
    EXPECT_TRUE(device.SelectDrive(0));
    std::vector<Seen> seen;
    auto note = [&](bool ok) {
        const auto in = device.DataInBuffer();
        seen.push_back(
            {ok, device.LastCommand(), std::vector<std::uint8_t>(in.begin(), in.begin() + 64)});
    };
    note(device.ReadDiscInformation(256, 0));
    note(device.ReadDiscInformation(256, 0));
    note(device.ReadDiscInformation(256, 0));
    note(device.ReadDiscInformation(256, 0));
    note(device.SetMaxStreaming());
    return seen;
}

TEST(Recording, OddTransportsReplayTheSame) {
    // IDE-style short answer that claims the whole length, a host error with data, GOOD status
    // with sense data of key 0, CHECK CONDITION with key 0, and a refused data-out command.
    RecordedExchange shortIde =
        sim::Answer(kDiscInformation256, kDirectionIn, 256, sim::DiscInformation(972666, 795974));
    // The short answer claims all 256 bytes, and first[0] checks that the device reports that
    // count.
    shortIde.transferred = 256;
    RecordedExchange hostError = shortIde;
    hostError.failure = true;
    // Failure set with no transferred count: the device must report this read as not ok.
    hostError.transferred.reset();
    RecordedExchange goodWithSense = shortIde;
    // Fixed-format sense data with key 0 at byte 2 and the pair at bytes 12 and 13. Under GOOD
    // status the read still succeeds and exposes the triple {0, 0x5D, 0x01}.
    goodWithSense.rawSense = {0x70, 0, 0x00, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x5D, 0x01};
    RecordedExchange checkKeyZero = shortIde;
    checkKeyZero.rawSense = {0x70, 0, 0x00, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x00, 0x11};
    // The same key 0, but with failure set, so the command fails while still carrying its triple.
    checkKeyZero.failure = true;
    RecordedExchange streamingHostError = sim::Answer(kSetStreaming28, kDirectionOut, 28);
    streamingHostError.failure = true;
    const DriveCapture original = test::WriterCapture(
        {}, {shortIde, hostError, goodWithSense, checkKeyZero,
             sim::Answer(kGetPerformance, kDirectionIn, 4096, sim::WriteSpeedDescriptor(1, 2, 3)),
             streamingHostError});

    VirtualClock clock;
    SimulatedPlatform live(clock);
    live.AddDrive(original);
    // The recorder wraps the live platform and shares its clock, so every exchange of the first
    // run passes through it.
    RecordingPlatform recorder(live, clock);
    const std::vector<Seen> first = Exercise(recorder, clock);

    const DriveCapture* recorded = recorder.CaptureOf("/dev/sr0");
    ASSERT_NE(recorded, nullptr);
    // Going through the text form shows that the capture survives its file format, not only its
    // in-memory form.
    const CaptureParseResult reparsed = ParseCapture(FormatCapture(*recorded), "recorded");
    ASSERT_TRUE(reparsed.capture) << reparsed.error;
    VirtualClock replayClock;
    SimulatedPlatform replay(replayClock);
    replay.AddDrive(*reparsed.capture);
    const std::vector<Seen> second = Exercise(replay, replayClock);

    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(first[i].ok, second[i].ok);
        EXPECT_EQ(first[i].last.senseTriple, second[i].last.senseTriple);
        EXPECT_EQ(first[i].last.transferred, second[i].last.transferred);
        EXPECT_EQ(first[i].buffer, second[i].buffer);
    }
    // Besides equality, the live run must show the expected results, so two equally empty runs
    // cannot pass.
    EXPECT_TRUE(first[0].ok);
    EXPECT_EQ(first[0].last.transferred, 256u);
    EXPECT_FALSE(first[1].ok);
    EXPECT_TRUE(first[2].ok);
    EXPECT_EQ(first[2].last.senseTriple, (SenseTriple{0, 0x5D, 0x01}));
    EXPECT_FALSE(first[3].ok);
    EXPECT_EQ(first[3].last.senseTriple, (SenseTriple{0, 0x00, 0x11}));
    EXPECT_FALSE(first[4].ok);
    EXPECT_EQ(recorded->exchanges.size(), reparsed.capture->exchanges.size());
}

// What one command gave and what the device made of it.
struct Outcome {
    bool ok;
    std::uint32_t failures;
    std::string words;
    auto operator<=>(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "{" << o.ok << ", " << o.failures << ", \"" << o.words << "\"}";
}

// Discovery, a few commands, the drive pulled out, a few more, and an attempt to open it again.
std::vector<Outcome> PullOut(DevicePlatform& platform, Clock& clock,
                             test::FailingPlatform* failing) {
    AtapiDevice device(platform, clock);
    std::vector<Outcome> seen;
    EXPECT_TRUE(device.SelectDrive(0));
    // With FailAfter(2), the first two TestUnitReady calls succeed and the later ones fail. The
    // replay passes nullptr because the capture itself carries the failures.
    if (failing) failing->FailAfter(2);
    for (int i = 0; i < 4; ++i) {
        const bool ok = device.TestUnitReady();
        // The count and words accumulate across failing commands, giving 1 and then 2.
        seen.push_back({ok, device.SystemFailuresOf(0).count, device.SystemFailuresOf(0).words});
    }
    // The open's failure is the platform's own text, which a capture does not keep.
    const bool selected = device.SelectDrive(0);
    seen.push_back({selected, device.SystemFailuresOf(0).count,
                    device.LastOpenFailure().error == OpenError::NotFound ? "gone" : "?"});
    return seen;
}

TEST(Recording, ADriveThatGoesAwayReplaysTheSame) {
    VirtualClock clock;
    SimulatedPlatform live(clock);
    live.AddDrive(test::WriterCapture());
    test::FailingPlatform failing(live);
    RecordingPlatform recorder(failing, clock);
    const std::vector<Outcome> first = PullOut(recorder, clock, &failing);

    const DriveCapture* recorded = recorder.CaptureOf("/dev/sr0");
    ASSERT_NE(recorded, nullptr);
    const std::string text = FormatCapture(*recorded);
    // Opened for its address, by discovery and once more, then gone.
    EXPECT_NE(text.find("\nopen ok ok ok missing\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nsystem-error SG_IO failed: No such device\n"), std::string::npos);
    const CaptureParseResult reparsed = ParseCapture(text, "recorded");
    ASSERT_TRUE(reparsed.capture) << reparsed.error;
    VirtualClock replayClock;
    SimulatedPlatform replay(replayClock);
    replay.AddDrive(*reparsed.capture);
    // Without the failing wrapper, the replay must reach the same outcomes from the capture alone.
    EXPECT_EQ(PullOut(replay, replayClock, nullptr), first);

    // The failed reopen raises the count to 3. Its NotFound error is shown as "gone", since the
    // platform's text is not kept.
    const std::vector<Outcome> expected{
        {true, 0, ""},
        {true, 0, ""},
        {false, 1, test::kDriveGoneWords},
        {false, 2, test::kDriveGoneWords},
        {false, 3, "gone"},
    };
    EXPECT_EQ(first, expected);
}

#ifdef __linux__
// Empty sys/block and dev directories under a temporary root leave LinuxPlatform nothing to find.
// A clock still at zero shows that discovery did not wait.
TEST(Discovery, AMachineWithoutOpticalDrivesEndsAtOnce) {
    const std::string root = test::MakeTempDir();
    std::filesystem::create_directories(root + "/sys/block");
    std::filesystem::create_directories(root + "/dev");
    LinuxPlatform platform(root + "/sys", root + "/dev");
    VirtualClock clock;
    AtapiDevice device(platform, clock);
    EXPECT_EQ(device.DriveCount(), 0);
    EXPECT_EQ(clock.ElapsedSeconds(), 0.0);
    std::filesystem::remove_all(root);
}
#endif

}  // namespace
}  // namespace korvalend
