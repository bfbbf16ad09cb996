/*
 * Tests the text form of drive captures and the simulated platform that replays them. ParseCapture
 * turns text into a DriveCapture or an error that names the source and line; FormatCapture writes
 * a capture back out, and the round-trip tests require that formatting what was parsed gives the
 * same text again. SimulatedPlatform and SimulatedDrive replay a capture's exchanges and open
 * states against a VirtualClock; the tests check their order, the repetition of the last entry,
 * device path naming and the command log. The documented example is parsed, replayed, and also fed
 * to the parser cut short and altered byte by byte.
 */
#include "device/sim/capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "support/sim_machine.h"

namespace korvalend {
namespace {

// Reads the format document and returns the body of the first fenced block after the "A complete
// example" heading, or an empty string when the heading or either fence is missing; callers assert
// or rely on that emptiness.
std::string DocumentedExample() {
    std::ifstream in(std::string(KORVALEND_SOURCE_DIR) + "/docs/capture-format.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string doc = text.str();
    const std::string marker = "## A complete example";
    const auto section = doc.find(marker);
    const auto open = doc.find("```\n", section);
    const auto close = doc.find("```", open + 4);
    if (section == std::string::npos || open == std::string::npos || close == std::string::npos)
        return {};
    // open + 4 skips the three backticks and the newline, and the length stops just before the
    // closing fence.
    return doc.substr(open + 4, close - open - 4);
}

TEST(CaptureFormat, TheDocumentedExampleParsesAndReplays) {
    const std::string example = DocumentedExample();
    ASSERT_FALSE(example.empty());
    const CaptureParseResult parsed = ParseCapture(example, "example");
    ASSERT_TRUE(parsed.capture) << parsed.error;
    const DriveCapture& capture = *parsed.capture;
    EXPECT_EQ(capture.root, "/dev/sr0");
    EXPECT_EQ(capture.address.adapter, 1);
    ASSERT_EQ(capture.exchanges.size(), 5u);
    EXPECT_EQ(capture.exchanges[1].data.size(), 36u);
    // The example's first exchange is a refusal; its key, ASC and ASCQ come back as a SenseTriple.
    EXPECT_EQ(capture.exchanges[0].sense, (SenseTriple{0x02, 0x3A, 0x01}));

    // Replaying the parsed capture through a simulated machine must yield one drive whose identity
    // and type come from the recorded answers.
    test::SimMachine machine;
    machine.Add(capture);
    AtapiDevice& device = machine.Start();
    ASSERT_EQ(device.DriveCount(), 1);
    const DriveRecord* record = device.GetDriveRecord(0);
    // Vendor is compared with its trailing space, as the fixed-width field holds it.
    EXPECT_STREQ(record->vendor.data(), "VARNOLD ");
    EXPECT_STREQ(record->driveTypeName, "DVD+R/+RW");
    EXPECT_TRUE(record->cdrWriter);
}

TEST(CaptureFormat, FormatAndParseRoundTrip) {
    DriveCapture capture;
    capture.root = "/dev/sr3";
    capture.addressStatus = AddressStatus::Refused;
    capture.busType = kBusUsb;
    capture.openError = OpenError::PermissionDenied;
    // Each exchange exercises a different optional field: a has a time and a byte count below its
    // length, b a refusal sense, c the failure flag, d a timeout with raw sense, e a system error
    // text.
    RecordedExchange a = sim::Answer(sim::commands::kInquiry96, kDirectionIn, 96,
                                     sim::InquiryData("A", "B", "C", 40), 0.25);
    a.transferred = 40;
    RecordedExchange b =
        sim::Refusal(sim::commands::kTestUnitReady, kDirectionNone, 0, {0x06, 0x29, 0x00});
    RecordedExchange c = sim::Answer(sim::commands::kSetStreaming28, kDirectionOut, 28);
    c.failure = true;
    RecordedExchange d = sim::Answer(sim::commands::kDiscInformation256, kDirectionIn, 256);
    d.timeout = true;
    d.rawSense = {0x72, 0x05, 0x24, 0x00};
    RecordedExchange e = sim::Answer(sim::commands::kTestUnitReady, kDirectionNone, 0);
    e.systemError = "SG_IO failed: No such device";
    capture.exchanges = {a, b, c, d, e};
    // Later opens: the last repeats, so the repeats at the end are not written.
    capture.laterOpens = {OpenError::None, OpenError::NotFound, OpenError::NotFound};

    const std::string text = FormatCapture(capture);
    // The open line lists the first open's state, then the later opens: PermissionDenied, None,
    // NotFound read as "denied ok missing", with the repeated NotFound dropped.
    EXPECT_NE(text.find("\nopen denied ok missing\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nsystem-error SG_IO failed: No such device\n"), std::string::npos);
    const CaptureParseResult parsed = ParseCapture(text, "round-trip");
    ASSERT_TRUE(parsed.capture) << parsed.error;
    // Reformatting the parsed capture must reproduce the text exactly, which checks every field at
    // once.
    EXPECT_EQ(FormatCapture(*parsed.capture), text);
    EXPECT_EQ(parsed.capture->addressStatus, AddressStatus::Refused);
    EXPECT_EQ(parsed.capture->busType, kBusUsb);
    EXPECT_EQ(parsed.capture->openError, OpenError::PermissionDenied);
    // Only two later opens come back, because the trailing repeat was never written.
    EXPECT_EQ(parsed.capture->laterOpens,
              (std::vector<OpenError>{OpenError::None, OpenError::NotFound}));
    EXPECT_EQ(parsed.capture->exchanges[4].systemError, e.systemError);
    EXPECT_EQ(parsed.capture->exchanges[0].data, a.data);
    EXPECT_DOUBLE_EQ(parsed.capture->exchanges[0].seconds, 0.25);
}

// Everything a recorded exchange can hold reads back the same from its text, times included:
// the text keeps microseconds up to the longest time it can say, and a time that rounds to none
// is left out, so that writing what was read gives the same text again.
TEST(CaptureFormat, WhatIsWrittenReadsBackAtTheEdges) {
    // Every field at its extreme: maximal length and byte count, an all-0xFF sense, a full-size
    // raw sense buffer, and both flags set.
    RecordedExchange full = sim::Answer(sim::commands::kInquiry96, kDirectionIn, 0xFFFFFFFFu,
                                        std::vector<std::uint8_t>(40, 0xA5));
    // The data must end in a zero byte and still read back with its full length.
    full.data.back() = 0x00;
    full.sense = SenseTriple{0xFF, 0xFF, 0xFF};
    full.rawSense.assign(kSenseBufferSize, 0xFF);
    full.transferred = 0xFFFFFFFFu;
    full.failure = true;
    full.timeout = true;
    // The opposite edge: an answer with no data, sense or flags.
    const RecordedExchange empty = sim::Answer(sim::commands::kTestUnitReady, kDirectionNone, 0);
    struct Case {
        double recorded;
        double read;
    };
    // Recorded time against time read back. Times under half a microsecond round to none and are
    // left out (4e-7 gives 0), 1.6e-6 rounds to 2 µs, and NaN also reads as 0. Anything that would
    // be written above the maximum, including infinity and 1e300, is clamped to
    // kMaxCommandSeconds.
    const Case cases[] = {
        {0.0, 0.0},
        {std::nan(""), 0.0},
        {1e-9, 0.0},
        {4e-7, 0.0},
        {1.6e-6, 0.000002},
        {0.004, 0.004},
        {108.0, 108.0},
        {999999.999999, 999999.999999},
        {999999.9999996, kMaxCommandSeconds},  // written as 1000000.000000
        {999999.9999999, kMaxCommandSeconds},
        {kMaxCommandSeconds, kMaxCommandSeconds},
        {2e6, kMaxCommandSeconds},
        {1e300, kMaxCommandSeconds},
        {std::numeric_limits<double>::infinity(), kMaxCommandSeconds},
    };
    for (const RecordedExchange& exchange : {full, empty}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.recorded);
            DriveCapture capture;
            capture.exchanges = {exchange};
            capture.exchanges[0].seconds = c.recorded;
            const std::string text = FormatCapture(capture);
            const CaptureParseResult parsed = ParseCapture(text, "edges");
            ASSERT_TRUE(parsed.capture) << parsed.error;
            ASSERT_EQ(parsed.capture->exchanges.size(), 1u);
            const RecordedExchange& read = parsed.capture->exchanges[0];
            EXPECT_EQ(read.command, exchange.command);
            EXPECT_EQ(read.direction, exchange.direction);
            EXPECT_EQ(read.length, exchange.length);
            EXPECT_EQ(read.data, exchange.data);
            EXPECT_EQ(read.sense, exchange.sense);
            EXPECT_EQ(read.rawSense, exchange.rawSense);
            EXPECT_EQ(read.transferred, exchange.transferred);
            EXPECT_EQ(read.failure, exchange.failure);
            EXPECT_EQ(read.timeout, exchange.timeout);
            // Microsecond text converted back to double is not exact, so a 1e-9 tolerance is used.
            EXPECT_NEAR(read.seconds, c.read, 1e-9);
            // This check holds the written times fixed: reading back the text and writing it again
            // must not change a digit.
            EXPECT_EQ(FormatCapture(*parsed.capture), text);
        }
    }
}

TEST(CaptureFormat, MalformedFilesNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "bad.cap:1: not a capture file"},
        {"korvalend-capture 2\n", "bad.cap:1: not a capture file"},
        {"# comment\nkorvalend-capture 1\ncommand 00 00  none 0\n",
         "bad.cap:3: expected 12 command bytes, found 2"},
        {"korvalend-capture 1\ncommand 00 00 00 00 00 00 00 00 00 00 00 00 sideways 0\n",
         "bad.cap:2: direction must be in, out or none"},
        {"korvalend-capture 1\ncommand 00 00 00 00 00 00 00 00 00 00 00 00 none 5\n",
         "bad.cap:2: a command without data must have length 0"},
        {"korvalend-capture 1\ncommand 12 00 00 00 60 00 00 00 00 00 00 00 in 96\ndata 0G\n",
         "bad.cap:3: '0G' is not hexadecimal"},
        {"korvalend-capture 1\ncommand 12 00 00 00 60 00 00 00 00 00 00 00 in 96\ndata 123\n",
         "bad.cap:3: odd number of hex digits in '123'"},
        {"korvalend-capture 1\ncommand 12 00 00 00 60 00 00 00 00 00 00 00 in -1\n",
         "bad.cap:2: bad transfer length"},
        {"korvalend-capture 1\ncommand 12 00 00 00 60 00 00 00 00 00 00 00 in 96\nsense 2 3A\n",
         "bad.cap:3: 'sense' takes key, ASC and ASCQ in hex"},
        {"korvalend-capture 1\ncommand 12 00 00 00 60 00 00 00 00 00 00 00 in 96\ntime -4\n",
         "bad.cap:3: 'time' takes seconds"},
        {"korvalend-capture 1\ncommand 12 00 00 00 60 00 00 00 00 00 00 00 in 96\ntime nan\n",
         "bad.cap:3: 'time' takes seconds"},
        {"korvalend-capture 1\ncommand 12 00 00 00 60 00 00 00 00 00 00 00 in 96\n"
         "time 1000000.000001\n",
         "bad.cap:3: 'time' takes seconds"},
        {"korvalend-capture 1\ncommand 12 00 00 00 60 00 00 00 00 00 00 00 in 96\nwobble\n",
         "bad.cap:3: unknown keyword 'wobble' in an answer"},
        {"korvalend-capture 1\naddress 1 2 x 4\n", "bad.cap:2: 'x' is not an address number"},
        {"korvalend-capture 1\naddress 99999 0 0 0\n", "bad.cap:2: '99999' is not an address"},
        {"korvalend-capture 1\nbus pci\n", "bad.cap:2: unknown bus 'pci'"},
        {"korvalend-capture 1\ndata 00\n", "bad.cap:2: unknown keyword 'data' before the first"},
        {"korvalend-capture 1\r\ncommand 12 00 00 00 60 00 00 00 00 00 00 00 in 96\r\n"
         "transferred many\r\n",
         "bad.cap:3: bad byte count"},
        {"korvalend-capture 1\ncommand 00 00 00 00 00 00 00 00 00 00 00 00 none 0\n"
         "system-error # nothing said\n",
         "bad.cap:3: 'system-error' takes what the system said"},
        {"korvalend-capture 1\nopen\n", "bad.cap:2: 'open' takes ok, denied, missing or busy"},
        {"korvalend-capture 1\nopen ok gone\n", "bad.cap:2: unknown open state 'gone'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CaptureParseResult parsed = ParseCapture(c.text, "bad.cap");
        EXPECT_FALSE(parsed.capture);
        // rfind with position 0 is a prefix test, so an error may continue after the expected
        // words, as "before the first" does.
        EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << parsed.error;
    }
}

// CaptureLineText trims the ends, turns each run of whitespace into one space and drops '#' and
// control characters such as DEL. For example, "  two\twords #3\r\nand  more \x7f" becomes "two
// words 3 and more", and "\n#\t" becomes empty. An error text with a colon and parentheses must
// survive a format-and-parse unchanged.
TEST(CaptureFormat, TheSystemsWordsAreKeptOnOneLineAsTheyReadBack) {
    EXPECT_EQ(CaptureLineText("SG_IO failed: No such device"), "SG_IO failed: No such device");
    EXPECT_EQ(CaptureLineText("  two\twords #3\r\nand  more \x7f"), "two words 3 and more");
    EXPECT_EQ(CaptureLineText("\n#\t"), "");
    RecordedExchange ex = sim::Answer(sim::commands::kTestUnitReady, kDirectionNone, 0);
    ex.systemError = "SCSI pass-through to the drive E: failed (The device is not ready.)";
    DriveCapture capture;
    capture.exchanges = {ex};
    const CaptureParseResult parsed = ParseCapture(FormatCapture(capture), "words");
    ASSERT_TRUE(parsed.capture) << parsed.error;
    EXPECT_EQ(parsed.capture->exchanges[0].systemError, ex.systemError);
}

// The address query and one Open use the two listed states; after that the last state, NotFound,
// repeats for every further Open.
TEST(SimulatedPlatform, OpensFollowTheCapturesStatesAndTheLastRepeats) {
    VirtualClock clock;
    SimulatedPlatform platform(clock);
    DriveCapture capture;
    capture.laterOpens = {OpenError::None, OpenError::NotFound};
    platform.AddDrive(capture);
    // The address query opens first (ok), then a drive open (ok), then it is gone for good.
    EXPECT_EQ(platform.QueryAddress("/dev/sr0").status, AddressStatus::Known);
    EXPECT_NE(platform.Open("/dev/sr0").connection, nullptr);
    for (int i = 0; i < 3; ++i) {
        const OpenResult gone = platform.Open("/dev/sr0");
        EXPECT_EQ(gone.connection, nullptr);
        EXPECT_EQ(gone.error, OpenError::NotFound);
    }
    // The three refused opens do not raise OpenCount.
    EXPECT_EQ(platform.Drive(0).OpenCount(), 1);
    // A drive told to fail from now on keeps what it gave so far.
    SimulatedPlatform second(clock);
    second.AddDrive(DriveCapture{});
    EXPECT_EQ(second.QueryAddress("/dev/sr0").status, AddressStatus::Known);
    // SetOpenError changes what later opens return, but the drive's Capture() still reports the
    // recorded openError.
    second.Drive(0).SetOpenError(OpenError::Busy);
    EXPECT_EQ(second.Open("/dev/sr0").error, OpenError::Busy);
    EXPECT_EQ(second.Drive(0).Capture().openError, OpenError::None);
}

TEST(CaptureFormat, MissingFileIsAClearError) {
    const CaptureParseResult parsed = LoadCaptureFile("/nonexistent/drive.cap");
    EXPECT_FALSE(parsed.capture);
    // The error names the path and puts the system's reason in parentheses.
    EXPECT_EQ(parsed.error,
              "/nonexistent/drive.cap: cannot open the capture file (No such file or directory)");
}

// Prefixes in steps of 7 and replacements at every third byte. Each parse must return either a
// capture or a non-empty error, never neither.
TEST(CaptureFormat, ArbitraryBytesNeverCrashTheParser) {
    // Every prefix of a valid file, and the file with each byte replaced by odd characters.
    const std::string example = DocumentedExample();
    for (std::size_t n = 0; n < example.size(); n += 7) {
        ParseCapture(example.substr(0, n), "prefix");
    }
    for (std::size_t i = 0; i < example.size(); i += 3) {
        for (char c : {'\0', '\xFF', ' ', '#', 'Z', '\n'}) {
            std::string mutated = example;
            mutated[i] = c;
            const CaptureParseResult parsed = ParseCapture(mutated, "mutated");
            EXPECT_TRUE(parsed.capture || !parsed.error.empty());
        }
    }
}

// A requested path that is free is kept. A taken one gets the lowest free /dev/srN, so the fifth
// drive, asking for sr3, gets sr4. An empty root gets the name matching the drive's position if
// that is free: the seventh drive gets sr6. EnumerateOpticalDrives lists drives in the order they
// were added, not sorted.
TEST(SimulatedPlatform, EveryDriveGetsAPathOfItsOwn) {
    VirtualClock clock;
    SimulatedPlatform platform(clock);
    auto add = [&](const std::string& root) {
        DriveCapture capture;
        capture.root = root;
        return platform.AddDrive(capture).Capture().root;
    };
    EXPECT_EQ(add("/dev/sr0"), "/dev/sr0");
    EXPECT_EQ(add("/dev/sr0"), "/dev/sr1");  // taken: the first free name
    EXPECT_EQ(add(""), "/dev/sr2");          // the next in order
    EXPECT_EQ(add(""), "/dev/sr3");
    EXPECT_EQ(add("/dev/sr3"), "/dev/sr4");
    EXPECT_EQ(add("/dev/sr9"), "/dev/sr9");
    EXPECT_EQ(add(""), "/dev/sr6");  // the seventh drive's own name, free
    EXPECT_EQ(platform.EnumerateOpticalDrives(),
              (std::vector<std::string>{"/dev/sr0", "/dev/sr1", "/dev/sr2", "/dev/sr3", "/dev/sr4",
                                        "/dev/sr9", "/dev/sr6"}));
}

TEST(SimulatedDrive, ReplaysAnswersInOrderAndRepeatsTheLast) {
    using namespace sim::commands;
    VirtualClock clock;
    DriveCapture capture;
    capture.exchanges = {sim::Refusal(kTestUnitReady, kDirectionNone, 0, {0x02, 0x04, 0x01}),
                         sim::Refusal(kTestUnitReady, kDirectionNone, 0, {0x06, 0x28, 0x00}),
                         sim::Answer(kTestUnitReady, kDirectionNone, 0, {}, 0.5)};
    SimulatedDrive drive(capture, clock);
    auto tur = [&] {
        // TripleOf pulls key, ASC and ASCQ out of the returned sense buffer; an empty triple means
        // a good answer.
        return TripleOf(drive.Execute(kTestUnitReady, kDirectionNone, {}, 1000).sense);
    };
    EXPECT_EQ(tur(), (SenseTriple{0x02, 0x04, 0x01}));
    EXPECT_EQ(tur(), (SenseTriple{0x06, 0x28, 0x00}));
    EXPECT_EQ(tur(), SenseTriple{});
    EXPECT_EQ(tur(), SenseTriple{});
    EXPECT_DOUBLE_EQ(clock.ElapsedSeconds(), 1.0);
    // Same bytes, different length: not the recorded command.
    std::array<std::uint8_t, 8> buffer{};
    // A command not among the recorded ones is refused with completed false, and it still goes
    // into the log, giving five entries.
    const TransportResult other = drive.Execute(kInquiry96, kDirectionIn, buffer, 1000);
    EXPECT_FALSE(other.completed);
    EXPECT_EQ(TripleOf(other.sense), (SenseTriple{0x05, 0x20, 0x00}));
    EXPECT_EQ(drive.Log().size(), 5u);
}

}  // namespace
}  // namespace korvalend
