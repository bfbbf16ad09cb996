/*
 * Checks the ATIP time parser and the offline maker lookups, which return a null pointer when no
 * maker is known, together with the line built from that result.
 */
#include "app/core/offline_lookup.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

namespace korvalend {
namespace {

// Six digits, or three colon-separated pairs, are read as one decimal number, and shorter digit
// strings are accepted too ('5974' gives 5974). The middle pair must stay below 60 and the last
// below 75, so '976000' and '972675' fail, as do seven digits, signs and other separators.
TEST(ParseAtipTime, AcceptsOnlyTimesADiscCanHold) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> time;
    };
    const Case cases[] = {
        {"972666", 972666u}, {"97:26:66", 972666u},
        {"795974", 795974u}, {"0", 0u},
        {"5974", 5974u},     {"00:00:00", 0u},
        {"975974", 975974u}, {"97:60:00", {}},
        {"976000", {}},      {"972675", {}},
        {"97:26:75", {}},    {"1972666", {}},
        {"97:2:666", {}},    {"97::2666", {}},
        {"97:26", {}},       {"", {}},
        {"97.26.66", {}},    {"-1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseAtipTime(c.text), c.time);
    }
}

TEST(OfflineLookup, UnknownMakerIsNullForCdAndDvdAlike) {
    const ConfigurationBlockView block = RunningConfigurationBlock();
    EXPECT_STREQ(LookupCdMakerOffline(nullptr, block, 972666, 795974), "CMC Magnetics Corporation");
    // Outside every range of the ATIP maker table.
    EXPECT_EQ(LookupCdMakerOffline(nullptr, block, 0, 0), nullptr);
    const std::array<std::uint8_t, 3> unknown{0x41, 0x42, 0x43};
    EXPECT_EQ(LookupDvdMakerOffline(nullptr, block, true, unknown), nullptr);
    EXPECT_EQ(LookupDvdMakerOffline(nullptr, block, false, unknown), nullptr);
    // A null name turns into the unknown text after the same prefix that a known name gets.
    EXPECT_EQ(OfflineMakerLine(nullptr), "Manufacturer Maybe = Unknown Manufacturer");
    EXPECT_EQ(OfflineMakerLine("Maxell"), "Manufacturer Maybe = Maxell");
}

}  // namespace
}  // namespace korvalend
