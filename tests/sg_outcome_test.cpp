/*
 * Tests InterpretSgOutcome, which turns the raw fields of an SG_IO completion into a
 * TransportResult. Those fields are errno, SCSI status, host and driver status, residue, sense
 * bytes and requested length. A parameterised table checks completion, the sense triple and the
 * transferred count, including residue clamping, both sense formats, and sense keys that mean
 * failure under good status. A second table checks the systemError text, and a last test checks
 * that descriptor sense is rewritten in fixed layout.
 */
#include "device/linux/sg_outcome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "device/sense_data.h"

namespace korvalend {
namespace {

constexpr std::uint8_t kGood = 0x00;
constexpr std::uint8_t kCheckCondition = 0x02;
// Host and driver codes whose names appear in the expected systemError strings further down.
constexpr std::uint16_t kDidError = 0x07;
constexpr std::uint16_t kDidTimeOut = 0x03;
constexpr std::uint16_t kDriverSense = 0x08;
constexpr std::uint16_t kDriverTimeout = 0x06;

// Builds 18 bytes of fixed-format sense: code 0x70, key at byte 2, additional length 10 at byte 7
// (8 + 10 = 18), ASC at 12 and ASCQ at 13.
std::vector<std::uint8_t> Fixed(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq) {
    std::vector<std::uint8_t> sense(18, 0);
    sense[0] = 0x70;
    sense[2] = key;
    sense[7] = 10;
    sense[12] = asc;
    sense[13] = ascq;
    return sense;
}

// Builds descriptor-format sense: code 0x72, then key, ASC and ASCQ in bytes 1 to 3, with no
// descriptors following.
std::vector<std::uint8_t> Descriptor(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq) {
    return {0x72, key, asc, ascq, 0, 0, 0, 0};
}

// The fields up to `requested` are copied into an SgOutcome; the last three are the expected
// completion, sense triple and transferred count.
struct OutcomeCase {
    const char* name;
    int errorNumber;
    std::uint8_t status;
    std::uint16_t hostStatus;
    std::uint16_t driverStatus;
    std::int32_t resid;
    std::vector<std::uint8_t> sense;
    std::uint32_t requested;
    bool completed;
    SenseTriple triple;
    std::uint32_t transferred;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

class SgOutcomeTable : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(SgOutcomeTable, JudgesTheRequest) {
    const OutcomeCase& c = GetParam();
    SgOutcome outcome;
    outcome.errorNumber = c.errorNumber;
    outcome.status = c.status;
    outcome.hostStatus = c.hostStatus;
    outcome.driverStatus = c.driverStatus;
    outcome.resid = c.resid;
    outcome.sense = c.sense;
    outcome.requested = c.requested;

    const TransportResult result = InterpretSgOutcome(outcome);
    EXPECT_EQ(result.completed, c.completed);
    EXPECT_EQ(TripleOf(result.sense), c.triple);
    EXPECT_EQ(result.transferred, c.transferred);
    // With no sense given, the whole buffer must be zero, not only the three bytes TripleOf reads.
    if (c.triple == SenseTriple{} && c.sense.empty()) {
        EXPECT_EQ(result.sense, SenseBuffer{}) << "no sense must give all zeros";
    }
}

// Worked residues: 96 - 60 = 36; 200 above 96 gives 0; -40 and INT_MIN count the full request;
// INT_MAX gives 0. Under good status a recovered-error key (0x01) fails but key 0 succeeds. Three
// bytes of 0x70 sense still yield key 0x05, a leading 0x00 yields nothing, and any errno discards
// the stale status and sense.
INSTANTIATE_TEST_SUITE_P(
    Cases, SgOutcomeTable,
    ::testing::Values(
        OutcomeCase{"GoodShortAnswer", 0, kGood, 0, 0, 60, {}, 96, true, {}, 36},
        OutcomeCase{"GoodNoData", 0, kGood, 0, 0, 0, {}, 0, true, {}, 0},
        // ATAPI drives behind libata report no residue: a short answer counts as the length
        // asked for, the only count there is.
        OutcomeCase{"GoodWithoutResidueCountsTheRequest", 0, kGood, 0, 0, 0, {}, 96, true, {}, 96},
        OutcomeCase{"CheckConditionFixedSense",
                    0,
                    kCheckCondition,
                    0,
                    kDriverSense,
                    0,
                    Fixed(0x02, 0x3A, 0x01),
                    0,
                    false,
                    {0x02, 0x3A, 0x01},
                    0},
        OutcomeCase{"CheckConditionDescriptorSense",
                    0,
                    kCheckCondition,
                    0,
                    kDriverSense,
                    8,
                    Descriptor(0x05, 0x24, 0x00),
                    8,
                    false,
                    {0x05, 0x24, 0x00},
                    0},
        OutcomeCase{"CheckConditionWithoutSense", 0, kCheckCondition, 0, 0, 0, {}, 0, false, {}, 0},
        OutcomeCase{"CheckConditionWithNoSenseKey",
                    0,
                    kCheckCondition,
                    0,
                    kDriverSense,
                    0,
                    Fixed(0x00, 0x00, 0x00),
                    0,
                    false,
                    {},
                    0},
        // virtio-scsi answers like this when the command block asks for more data than the
        // data phase offers (QEMU's VIRTIO_SCSI_S_OVERRUN).
        OutcomeCase{"GoodWithHostErrorNoSense", 0, kGood, kDidError, 0, 0, {}, 28, false, {}, 0},
        OutcomeCase{"HostTimeout", 0, kGood, kDidTimeOut, 0, 0, {}, 8, false, {}, 0},
        OutcomeCase{"HostErrorKeepsSense",
                    0,
                    kCheckCondition,
                    kDidError,
                    kDriverSense,
                    0,
                    Fixed(0x04, 0x44, 0x00),
                    0,
                    false,
                    {0x04, 0x44, 0x00},
                    0},
        OutcomeCase{"DriverTimeout", 0, kGood, 0, kDriverTimeout, 0, {}, 8, false, {}, 0},
        OutcomeCase{
            "DriverSenseFlagAloneIsNoError", 0, kGood, 0, kDriverSense, 0, {}, 8, true, {}, 8},
        OutcomeCase{"GoodWithNoSenseKeyIsSuccess",
                    0,
                    kGood,
                    0,
                    kDriverSense,
                    0,
                    Fixed(0x00, 0x00, 0x00),
                    8,
                    true,
                    {},
                    8},
        OutcomeCase{"GoodWithRecoveredErrorIsFailure",
                    0,
                    kGood,
                    0,
                    kDriverSense,
                    0,
                    Fixed(0x01, 0x17, 0x01),
                    8,
                    false,
                    {0x01, 0x17, 0x01},
                    0},
        OutcomeCase{"ShortSenseStillGivesKey",
                    0,
                    kCheckCondition,
                    0,
                    kDriverSense,
                    0,
                    {0x70, 0x00, 0x05},
                    0,
                    false,
                    {0x05, 0x00, 0x00},
                    0},
        OutcomeCase{"UnknownSenseFormat",
                    0,
                    kCheckCondition,
                    0,
                    kDriverSense,
                    0,
                    {0x00, 0x00, 0x05},
                    0,
                    false,
                    {},
                    0},
        OutcomeCase{"RefusedByKernel", EPERM, kGood, 0, 0, 0, {}, 12, false, {}, 0},
        OutcomeCase{"IoctlFailedIgnoresStaleFields",
                    EIO,
                    kCheckCondition,
                    0,
                    kDriverSense,
                    0,
                    Fixed(0x05, 0x20, 0x00),
                    12,
                    false,
                    {},
                    0},
        OutcomeCase{"ResidAboveRequestedClamped", 0, kGood, 0, 0, 200, {}, 96, true, {}, 0},
        OutcomeCase{"NegativeResidClamped", 0, kGood, 0, 0, -40, {}, 96, true, {}, 96},
        OutcomeCase{"SmallestResid", 0, kGood, 0, 0, INT_MIN, {}, 81920, true, {}, 81920},
        OutcomeCase{"LargestResid", 0, kGood, 0, 0, INT_MAX, {}, 81920, true, {}, 0},
        OutcomeCase{"IdeReportsNoResid", 0, kGood, 0, 0, 0, {}, 96, true, {}, 96}),
    [](const ::testing::TestParamInfo<OutcomeCase>& param) {
        // The case name becomes the test suffix, so each name must be unique and made only of
        // letters, digits and underscores.
        return std::string(param.param.name);
    });

// What the system failed to carry is said in its words; a drive's answer, or a refusal by the
// block layer's command filter (met with the fallbacks), says nothing.
TEST(SgOutcome, TheSystemsFailuresAreNamedInItsWords) {
    struct Case {
        const char* name;
        int errorNumber;
        std::uint8_t status;
        std::uint16_t hostStatus;
        std::uint16_t driverStatus;
        std::vector<std::uint8_t> sense;
        const char* systemError;
    };
    const Case cases[] = {
        {"drive pulled out", ENODEV, kGood, 0, 0, {}, "SG_IO failed: No such device"},
        {"I/O error", EIO, kCheckCondition, 0, kDriverSense, Fixed(0x05, 0x20, 0x00),
         "SG_IO failed: Input/output error"},
        {"no such device or address",
         ENXIO,
         kGood,
         0,
         0,
         {},
         "SG_IO failed: No such device or address"},
        {"command filter", EPERM, kGood, 0, 0, {}, ""},
        {"no connection", 0, kGood, 0x01, 0, {}, "the host adapter reported DID_NO_CONNECT"},
        {"host error", 0, kGood, kDidError, 0, {}, "the host adapter reported DID_ERROR"},
        {"host time-out", 0, kGood, kDidTimeOut, 0, {}, "the host adapter reported DID_TIME_OUT"},
        {"unnamed host status", 0, kGood, 0x2A, 0, {}, "the host adapter reported 0x2A"},
        {"driver time-out", 0, kGood, 0, kDriverTimeout, {}, "the driver reported DRIVER_TIMEOUT"},
        {"host error with the drive's sense", 0, kCheckCondition, kDidError, kDriverSense,
         Fixed(0x04, 0x44, 0x00), ""},
        {"drive's refusal", 0, kCheckCondition, 0, kDriverSense, Fixed(0x05, 0x24, 0x00), ""},
        {"success", 0, kGood, 0, 0, {}, ""},
    };
    // SCOPED_TRACE tags any failure with the case name, because all cases share one test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SgOutcome outcome;
        outcome.errorNumber = c.errorNumber;
        outcome.status = c.status;
        outcome.hostStatus = c.hostStatus;
        outcome.driverStatus = c.driverStatus;
        outcome.sense = c.sense;
        // resid is left at its default, so only the status and sense fields drive the message.
        outcome.requested = 8;
        const TransportResult result = InterpretSgOutcome(outcome);
        EXPECT_EQ(result.systemError, c.systemError);
        // Every named system failure must also leave the result not completed.
        if (!result.systemError.empty()) {
            EXPECT_FALSE(result.completed);
        }
    }
}

// Only status and sense are set; CHECK CONDITION with descriptor sense must come out in the same
// fixed layout that Fixed builds.
TEST(SgOutcome, DescriptorSenseArrivesInFixedFormat) {
    const auto raw = Descriptor(0x03, 0x11, 0x05);
    SgOutcome outcome;
    outcome.status = kCheckCondition;
    outcome.sense = raw;
    const TransportResult result = InterpretSgOutcome(outcome);
    EXPECT_EQ(result.sense[0], 0x70);
    EXPECT_EQ(result.sense[2], 0x03);
    EXPECT_EQ(result.sense[12], 0x11);
    EXPECT_EQ(result.sense[13], 0x05);
}

}  // namespace
}  // namespace korvalend
