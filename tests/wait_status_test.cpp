/*
 * Checks two things. The first is the text that a WaitWatchingPlatform passes to its callback
 * while an AtapiDevice polls a simulated drive until it is ready. The second is that the device
 * permits exactly the commands that CommandName can name. The watcher wraps the machine's platform
 * and clock, and the device is built on the watcher. Each poll and its refusal therefore pass
 * through the watcher before the device sees them.
 */
#include "app/core/wait_status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/command_names.h"
#include "device/sense_data.h"
#include "support/sim_machine.h"

namespace korvalend {
namespace {

using sim::Refusal;
using sim::commands::kTestUnitReady;

// The unit-ready wait of a drive that becomes ready after ten polls, watched.
TEST(WaitWatcher, ShowsWhatIsWaitedForAndForHowLongThenEnds) {
    test::SimMachine machine;
    std::vector<RecordedExchange> answers;
    for (int i = 0; i < 10; ++i) {
        // Ten equal refusals keep the drive not ready for ten polls; the eleventh answer, with
        // different sense bytes, ends the wait.
        answers.push_back(Refusal(kTestUnitReady, kDirectionNone, 0, {0x02, 0x04, 0x01}));
    }
    answers.push_back(Refusal(kTestUnitReady, kDirectionNone, 0, {0x06, 0x28, 0x00}));
    machine.Add(test::WriterCapture({}, answers));
    std::vector<std::string> shown;
    WaitWatchingPlatform watched(machine.Platform(), machine.Clock(),
                                 [&shown](const std::string& text) { shown.push_back(text); });
    AtapiDevice device(watched, machine.Clock());
    ASSERT_EQ(device.DriveCount(), 1);

    // One status per whole second and text, then the end of the wait.
    const std::string becoming =
        "Waiting for /dev/sr0: 020401 LOGICAL UNIT IS IN PROCESS OF "
        "BECOMING READY (";
    // Five is the least that holds the statuses for 0, 1 and 2 seconds, the status of the last
    // refusal and the final empty text.
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(shown[0], becoming + "0 s)");
    EXPECT_EQ(shown[1], becoming + "1 s)");
    EXPECT_EQ(shown[2], becoming + "2 s)");
    EXPECT_NE(shown[shown.size() - 2].find(": 062800 "), std::string::npos);
    EXPECT_EQ(shown.back(), "");
}

TEST(WaitWatcher, SilentForAReadyDriveOrAnEmptyTray) {
    test::SimMachine machine;
    machine.Add(
        test::WriterCapture({}, {Refusal(kTestUnitReady, kDirectionNone, 0, {0x02, 0x3A, 0x01})}));
    std::vector<std::string> shown;
    WaitWatchingPlatform watched(machine.Platform(), machine.Clock(),
                                 [&shown](const std::string& text) { shown.push_back(text); });
    AtapiDevice device(watched, machine.Clock());
    device.SelectDrive(0);
    device.WaitUnitReady(10);
    EXPECT_TRUE(shown.empty());
}

TEST(CommandName, NamesExactlyTheCommandsTheDeviceSends) {
    for (unsigned opcode = 0; opcode < 256; ++opcode) {
        CommandBlock block{static_cast<std::uint8_t>(opcode)};
        // A block holding only this opcode is not how the device sends it, so the loop skips it;
        // its named forms are checked after the loop.
        if (opcode == 0xDF) continue;  // only as its two constant blocks
        SCOPED_TRACE(opcode);
        // For every other opcode, a block of that one byte is permitted exactly when CommandName
        // gives a name other than UNKNOWN.
        EXPECT_EQ(AtapiDevice::IsPermittedCommand(block),
                  std::string(CommandName(block)) != "UNKNOWN");
    }
    EXPECT_STREQ(CommandName(CommandBlock{0x5A, 0, 0x2A}), "MODE SENSE(10)");
    EXPECT_STREQ(CommandName(kVendorProbeBlock), "VENDOR PROBE");
    EXPECT_STREQ(CommandName(kVendorReadMediaIdBlock), "VENDOR READ MEDIA ID");
    EXPECT_STREQ(CommandName(CommandBlock{0xDF, 0x22}), "VENDOR");
}

}  // namespace
}  // namespace korvalend
