/*
 * Checks how AtapiDevice reads identification from a simulated drive. It covers lead-in and
 * lead-out times with their fallbacks, disc capacity, current and maximum speeds, the streaming
 * descriptor it sends, the DVD maker and media-type identifiers, and the choice of maker table by
 * disc type. Most tests build a SimMachine, script the drive's answers as a RecordedExchange list
 * passed to SelectedDrive, then call one device method. They check its result and, through the
 * drive's log, which opcodes were or were not sent.
 */
#include <gtest/gtest.h>

#include <array>

#include "mmc/atip_time.h"
#include "support/sim_machine.h"

namespace korvalend {
namespace {

using namespace sim::commands;
using test::SelectedDrive;
using test::SimMachine;

// Builds a refusal of the given command block for an inbound transfer of the given length. Every
// refusal carries the same three sense bytes, so cases differ only in which command is refused.
RecordedExchange Refused(const CommandBlock& block, std::uint32_t length) {
    return sim::Refusal(block, kDirectionIn, length, {0x05, 0x24, 0x00});
}

// Each case scripts answers to the ATIP request and, when present, the disc-information request.
// The expected pairs show the order of sources: a usable ATIP answer wins, otherwise disc
// information is used, otherwise both times are 0.
TEST(AtipTime, FromAtipThenDiscInformationThenZero) {
    // A valid ATIP answer cut to its four-byte header, with byte 1 set to 0x02, so it holds no
    // times and the device must fall through to disc information.
    auto atipHeaderOnly = sim::AtipData(0x98, 0, 0);
    atipHeaderOnly.resize(4);
    atipHeaderOnly[1] = 0x02;
    struct Case {
        const char* name;
        std::vector<RecordedExchange> answers;
        std::uint32_t leadIn, leadOut;
    };
    // QEMU's ATAPI CD-ROM answers the ATIP request with its table of contents in MSF: the
    // track starts at 00:02:00 and the lead-out descriptor follows; neither is an ATIP time.
    const std::vector<std::uint8_t> tocForAtip{0x00, 0x12, 0x01, 0x01, 0x00, 0x14, 0x01,
                                               0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x16,
                                               0xAA, 0x00, 0x00, 0x00, 0x1F, 0x39};
    // The first case scripts an answer whose bytes are not ATIP times, and expects the
    // disc-information values (972660, 794970) rather than anything taken from those bytes.
    const Case cases[] = {
        {"toc instead of atip, disc information",
         {sim::Answer(kAtipMsf256, kDirectionIn, 256, tocForAtip),
          sim::Answer(kDiscInformation256, kDirectionIn, 256,
                      sim::DiscInformation(972660, 794970))},
         972660,
         794970},
        {"atip",
         {sim::Answer(kAtipMsf256, kDirectionIn, 256, sim::AtipData(0x98, 972666, 795974))},
         972666,
         795974},
        {"header only, disc information",
         {sim::Answer(kAtipMsf256, kDirectionIn, 256, atipHeaderOnly),
          sim::Answer(kDiscInformation256, kDirectionIn, 256,
                      sim::DiscInformation(972660, 794970))},
         972660,
         794970},
        {"header only, nothing else",
         {sim::Answer(kAtipMsf256, kDirectionIn, 256, atipHeaderOnly)},
         0,
         0},
        {"atip refused, disc information",
         {Refused(kAtipMsf256, 256),
          sim::Answer(kDiscInformation256, kDirectionIn, 256, sim::DiscInformation(972666, 0))},
         972666,
         0},
        {"both refused", {Refused(kAtipMsf256, 256), Refused(kDiscInformation256, 256)}, 0, 0},
        {"closed disc: FF FF FF",
         {Refused(kAtipMsf256, 256), sim::Answer(kDiscInformation256, kDirectionIn, 256,
                                                 [] {
                                                     // Disc information with bytes 21, 22 and 23 all set
                                                     // to 0xFF; for this answer the expected lead-in is 0
                                                     // and the lead-out is 2575755.
                                                     auto d = sim::DiscInformation(0, 0);
                                                     for (int i : {21, 22, 23})
                                                         d[static_cast<std::size_t>(i)] = 0xFF;
                                                     return d;
                                                 }())},
         0,
         2575755},
    };
    // Each case gets a fresh SimMachine, so no answer or logged command carries over between
    // cases; SCOPED_TRACE tags any failure with the case name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimMachine machine;
        AtapiDevice& device = SelectedDrive(machine, c.answers);
        // true asks for the lead-in time and false for the lead-out time; both calls run against
        // the same scripted answers.
        EXPECT_EQ(device.GetAtipTime(true), c.leadIn);
        EXPECT_EQ(device.GetAtipTime(false), c.leadOut);
    }
}

// The three expectations fit minutes × 60 + seconds, times 75, plus frames, minus 150: 79:59:74
// gives 4799 × 75 + 74 − 150 = 359849, and 00:02:00 gives 150 − 150 = 0.
TEST(AtipTime, BlockAddress) {
    EXPECT_EQ(MsfToLba(79, 59, 74), 359849);
    EXPECT_EQ(MsfToLba(0, 0, 0), -150);
    EXPECT_EQ(MsfToLba(0, 2, 0), 0);
}

// With a second argument of 2 or 1 the capacity comes back as given (0x00223000 is 2240512). With
// 3 the result is 0, as it is when the command is refused.
TEST(Capacity, FromFormatCapacities) {
    struct Case {
        std::vector<RecordedExchange> answers;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {{sim::Answer(kFormatCapacities12, kDirectionIn, 12, sim::FormatCapacities(0x00223000, 2))},
         2240512},
        {{sim::Answer(kFormatCapacities12, kDirectionIn, 12, sim::FormatCapacities(0x00223000, 3))},
         0},
        {{sim::Answer(kFormatCapacities12, kDirectionIn, 12, sim::FormatCapacities(2295104, 1))},
         2295104},
        {{Refused(kFormatCapacities12, 12)}, 0},
    };
    // A new machine per case keeps each scripted answer list separate.
    for (const Case& c : cases) {
        SimMachine machine;
        EXPECT_EQ(SelectedDrive(machine, c.answers).GetDiscCapacity(), c.expected);
    }
}

// The capabilities page is built with read speed 8467 and write speed 7056, and each getter must
// return its own field. A refused MODE SENSE gives 0 for both.
TEST(Speeds, CurrentSpeedsFromTheCapabilitiesPage) {
    SimMachine machine;
    AtapiDevice& device = SelectedDrive(
        machine, {sim::Answer(kModeSense2A40, kDirectionIn, 40,
                              sim::CapabilitiesPage(true, true, true, 8467, 7056, 40))});
    EXPECT_EQ(device.GetCurrentWriteSpeed(), 7056);
    EXPECT_EQ(device.GetCurrentReadSpeed(), 8467);
    SimMachine refusing;
    AtapiDevice& other = SelectedDrive(refusing, {Refused(kModeSense2A40, 40)});
    EXPECT_EQ(other.GetCurrentWriteSpeed(), 0);
    EXPECT_EQ(other.GetCurrentReadSpeed(), 0);
}

// A drive profile with cdrWrite off gets 0.0 even though a performance answer is scripted. The log
// shows opcode 0xAC was never sent, so the check on the profile comes before any command.
TEST(Speeds, MaxWriteSpeedNeedsACdRWriter) {
    sim::DriveProfile reader;
    reader.cdrWrite = false;
    SimMachine machine;
    AtapiDevice& device =
        SelectedDrive(machine,
                      {sim::Answer(CommandBlock{0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 50, 3}, kDirectionIn,
                                   1024, sim::WriteSpeedDescriptor(0x222FFF, 11080, 5540))},
                      reader);
    EXPECT_EQ(device.GetMaxWriteSpeed(), 0.0);
    EXPECT_EQ(machine.Drive().CountSent(0xAC), 0u);

    // A writer returns the descriptor's write speed (5540) as a double. A refused GET PERFORMANCE
    // gives 0.0 rather than an error.
    SimMachine writer;
    AtapiDevice& w =
        SelectedDrive(writer, {sim::Answer(kGetPerformance, kDirectionIn, 1024,
                                           sim::WriteSpeedDescriptor(0x222FFF, 11080, 5540))});
    EXPECT_EQ(w.GetMaxWriteSpeed(), 5540.0);
    SimMachine failing;
    EXPECT_EQ(SelectedDrive(failing, {Refused(kGetPerformance, 1024)}).GetMaxWriteSpeed(), 0.0);
}

// The streaming request must be built from the performance descriptor. The expected 28 bytes match
// kSetStreaming28's transfer length, and the 0x222FFF given to the descriptor appears as bytes
// 0x22 0x2F 0xFF.
TEST(Speeds, SetMaxStreamingSendsTheDescriptor) {
    SimMachine machine;
    AtapiDevice& device =
        SelectedDrive(machine, {sim::Answer(kGetPerformance, kDirectionIn, 4096,
                                            sim::WriteSpeedDescriptor(0x00222FFF, 11080, 11080)),
                                sim::Answer(kSetStreaming28, kDirectionOut, 28)});
    // Fills the first 64 bytes of the device's outbound buffer with 0xCC. The exact comparison
    // below would catch any byte the device forgot to write.
    for (auto& b : device.DataOutBuffer().first(64)) b = 0xCC;  // stale bytes must not leak
    EXPECT_TRUE(device.SetMaxStreaming());
    // The last logged command is the streaming request itself, with the data the device sent out.
    const SentCommand& sent = machine.Drive().Log().back();
    EXPECT_EQ(sent.command, kSetStreaming28);
    const std::vector<std::uint8_t> expected{
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x22, 0x2F, 0xFF, 0x00, 0x00,
        0x2B, 0x48, 0x00, 0x00, 0x03, 0xE8, 0x00, 0x00, 0x2B, 0x48, 0x00, 0x00, 0x03, 0xE8};
    EXPECT_EQ(sent.dataOut, expected);

    // When the descriptor cannot be read, SetMaxStreaming reports false without sending opcode
    // 0xB6 at all.
    SimMachine refusing;
    AtapiDevice& other = SelectedDrive(refusing, {Refused(kGetPerformance, 4096)});
    EXPECT_FALSE(other.SetMaxStreaming());
    EXPECT_EQ(refusing.Drive().CountSent(0xB6), 0u);
}

// A transfer marked as failed by the host counts as a failure of SetMaxStreaming, even with no
// sense data from the drive.
TEST(Speeds, StreamingRefusedByTheHostIsAFailure) {
    SimMachine machine;
    RecordedExchange hostError = sim::Answer(kSetStreaming28, kDirectionOut, 28);
    hostError.failure = true;  // GOOD status with a host adapter error and no sense
    AtapiDevice& device =
        SelectedDrive(machine, {sim::Answer(kGetPerformance, kDirectionIn, 4096,
                                            sim::WriteSpeedDescriptor(0x00222FFF, 11080, 11080)),
                                hostError});
    EXPECT_FALSE(device.SetMaxStreaming());
}

// Builds the 12-byte vendor media-ID answer: the text is copied from the start and cut at 12
// characters, and any remaining bytes stay zero.
std::vector<std::uint8_t> VendorId(std::string_view text) {
    std::vector<std::uint8_t> id(12, 0);
    for (std::size_t i = 0; i < text.size() && i < 12; ++i)
        id[i] = static_cast<std::uint8_t>(text[i]);
    return id;
}

// When the vendor command answers, both plus-family identifiers come from it: the first 8
// characters are the maker and the next 3 the media type. The log shows two 0xDF commands (one per
// call) and no 0xAD, so the physical-format read is never tried.
TEST(DvdIdentifiers, PlusFamilyFromTheVendorAnswer) {
    SimMachine machine;
    AtapiDevice& device = SelectedDrive(
        machine, {sim::Answer(kVendorReadMediaId, kDirectionIn, 12, VendorId("RICOHJPNR02"))});
    std::array<char, 12> maker{};
    std::array<char, 12> type{};
    EXPECT_STREQ(device.ReadDvdPlusMakerId(maker), "RICOHJPN");
    EXPECT_STREQ(device.ReadDvdPlusMediaTypeId(type), "R02");
    EXPECT_EQ(machine.Drive().CountSent(0xAD), 0u);
    EXPECT_EQ(machine.Drive().CountSent(0xDF), 2u);
}

// Without a vendor answer, the identifiers come from the physical-format structure. Both outputs
// must be null-terminated right after their text, at index 8 and 3.
TEST(DvdIdentifiers, PlusFamilyFromThePhysicalFormat) {
    SimMachine machine;
    AtapiDevice& device =
        SelectedDrive(machine, {sim::Answer(kDvdPhysical34, kDirectionIn, 34,
                                            sim::PhysicalFormat(10, 3, "RICOHJPN", "R01", 34))});
    std::array<char, 12> maker{};
    std::array<char, 12> type{};
    EXPECT_STREQ(device.ReadDvdPlusMakerId(maker), "RICOHJPN");
    EXPECT_STREQ(device.ReadDvdPlusMediaTypeId(type), "R01");
    EXPECT_EQ(maker[8], '\0');
    EXPECT_EQ(type[3], '\0');
}

// The minus-family maker comes from the lead-in structure. Every byte after the six-character text
// must be zero, so nothing stale is left in the caller's buffer.
TEST(DvdIdentifiers, MinusFamilyFromTheLeadIn) {
    SimMachine machine;
    AtapiDevice& device = SelectedDrive(
        machine,
        {sim::Answer(kDvdLeadIn48, kDirectionIn, 48, sim::LeadInInformation("CMC MA", 48))});
    std::array<char, 12> maker{};
    EXPECT_STREQ(device.ReadDvdMinusMakerId(maker), "CMC MA");
    for (std::size_t i = 6; i < maker.size(); ++i) EXPECT_EQ(maker[i], '\0');
}

// A 27-character maker text given to a 12-character span yields 11 characters plus a terminator.
// The sentinel at index 12 proves the device writes only within the span it was given.
TEST(DvdIdentifiers, LongMinusTextIsCutToTheCallersBuffer) {
    SimMachine machine;
    AtapiDevice& device = SelectedDrive(
        machine, {sim::Answer(kDvdLeadIn48, kDirectionIn, 48,
                              sim::LeadInInformation("ABCDEFGHIJKLMNOPQRSTUVWXYZ0", 48))});
    std::array<char, 16> guarded{};
    guarded.fill('#');
    std::span<char> maker(guarded.data(), 12);
    EXPECT_STREQ(device.ReadDvdMinusMakerId(maker), "ABCDEFGHIJK");
    EXPECT_EQ(guarded[12], '#');  // nothing written past the buffer
    // An empty span gets nullptr, not an empty string.
    EXPECT_EQ(device.ReadDvdMinusMakerId({}), nullptr);
}

// With both DVD structures refused, each read still writes a terminator at the start, overwriting
// the 'x' filler, so callers get "" and not stale bytes.
TEST(DvdIdentifiers, BothRefusedLeaveAnEmptyText) {
    SimMachine machine;
    AtapiDevice& device =
        SelectedDrive(machine, {Refused(kDvdPhysical34, 34), Refused(kDvdLeadIn48, 48)});
    std::array<char, 12> id;
    id.fill('x');
    EXPECT_STREQ(device.ReadDvdPlusMakerId(id), "");
    id.fill('x');
    EXPECT_STREQ(device.ReadDvdMinusMakerId(id), "");
}

// Each disc type selects its source: a CD type reads the ATIP times, DVD-R reads the lead-in
// maker, and DVD+R reads the physical-format maker. Each result is looked up in the matching maker
// table.
TEST(FindDiscMaker, ChoosesTheTableByDiscType) {
    SimMachine machine;
    AtapiDevice& device = SelectedDrive(
        machine, {sim::Answer(kAtipMsf256, kDirectionIn, 256, sim::AtipData(0x98, 972666, 795974)),
                  sim::Answer(kDvdLeadIn48, kDirectionIn, 48, sim::LeadInInformation("MAXELL", 48)),
                  sim::Answer(kDvdPhysical34, kDirectionIn, 34,
                              sim::PhysicalFormat(10, 3, "RICOHJPN", "R02", 34))});
    EXPECT_STREQ(device.FindDiscMaker(DiscType::CdRAPlus), "CMC Magnetics Corporation");
    EXPECT_STREQ(device.FindDiscMaker(DiscType::DvdMinusR), "Maxell");
    EXPECT_STREQ(device.FindDiscMaker(DiscType::DvdPlusR), "Ricoh Company Limited");
    // Clears the log so the checks below count only what the Unknown and NoMedia lookups send.
    // They must send neither 0x43 nor 0xAD and must return nullptr.
    machine.Drive().ClearLog();
    EXPECT_EQ(device.FindDiscMaker(DiscType::Unknown), nullptr);
    EXPECT_EQ(device.FindDiscMaker(DiscType::NoMedia), nullptr);
    EXPECT_EQ(machine.Drive().CountSent(0x43), 0u);
    EXPECT_EQ(machine.Drive().CountSent(0xAD), 0u);
}

// With everything refused, a CD-R still gets the fallback text "Unknown Manufacturer", while
// DVD-RW and DVD+RW get nullptr.
TEST(FindDiscMaker, UnreadableDiscs) {
    SimMachine machine;
    AtapiDevice& device =
        SelectedDrive(machine, {Refused(kAtipMsf256, 256), Refused(kDiscInformation256, 256)});
    EXPECT_STREQ(device.FindDiscMaker(DiscType::CdR), "Unknown Manufacturer");
    EXPECT_EQ(device.FindDiscMaker(DiscType::DvdMinusRw), nullptr);
    EXPECT_EQ(device.FindDiscMaker(DiscType::DvdPlusRw), nullptr);
}

}  // namespace
}  // namespace korvalend
