// The 64-bit extension of the 32-bit millisecond tick count, across its wrap every 2^32 ms.
#include "sysinfo/tick_count.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace korvalend {
namespace {

constexpr std::uint64_t kWrap = std::uint64_t{1} << 32;

TEST(ExtendTickCount, AdvancesByTheTicksPassedModuloTheWrap) {
    struct Case {
        std::uint64_t previous;
        std::uint32_t now;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {0, 0, 0},
        {0, 1000, 1000},
        {5000, 5000, 5000},                       // no time passed
        {0xFFFFFF00u, 0xFFFFFFFFu, 0xFFFFFFFFu},  // up to the last count before the wrap
        {0xFFFFFFFFu, 0, kWrap},                  // the wrap itself
        {0xFFFFFF00u, 0x100, kWrap + 0x100},      // across it
        {3 * kWrap + 0xFFFFFFF0u, 0x10, 4 * kWrap + 0x10},
        {7 * kWrap + 42, 42, 7 * kWrap + 42},     // the high part is kept
        {0, 0xFFFFFFFFu, 0xFFFFFFFFu},            // the longest step it can tell
        {kWrap - 1, 0xFFFFFFFEu, 2 * kWrap - 2},  // a reading behind is 2^32 - 1 ms on
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtendTickCount(c.previous, c.now), c.expected)
            << "previous " << c.previous << ", now " << c.now;
    }
}

// A timed wait as the thread library does it: the deadline is the 64-bit count at the start
// plus the time-out, and the wait ends when a reading reaches it. Started 2 s before the wrap
// with a time-out of 5 s, it must neither end early (a count that jumped back to 0 would give
// a remaining time of about 49.7 days, one that jumped ahead no remaining time) nor late.
TEST(ExtendTickCount, ATimedWaitAcrossTheWrapEndsOnTime) {
    const std::uint32_t start32 = 0xFFFFFFFFu - 2000;
    std::uint64_t count = ExtendTickCount(5 * kWrap + 0xFFFFF000u, start32);
    const std::uint64_t deadline = count + 5000;
    std::uint32_t ticks = start32;
    int steps = 0;
    while (count < deadline) {
        ticks += 250;  // wakes every 250 ms
        count = ExtendTickCount(count, ticks);
        ++steps;
        ASSERT_LE(deadline - count, 5000u) << "after " << steps << " steps";  // no jump
    }
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(count, deadline);
    EXPECT_EQ(ticks, static_cast<std::uint32_t>(start32 + 5000));
}

// Readings at most 2^32 - 1 ms apart keep counting through many wraps, never backwards.
TEST(ExtendTickCount, CountsThroughManyWraps) {
    std::uint64_t count = 0;
    std::uint32_t ticks = 0;
    const std::uint32_t step = 0xC0000000u;  // three quarters of the wrap
    for (int i = 1; i <= 16; ++i) {
        ticks += step;
        const std::uint64_t next = ExtendTickCount(count, ticks);
        ASSERT_EQ(next - count, step);
        count = next;
    }
    EXPECT_EQ(count, 16 * std::uint64_t{step});
    EXPECT_EQ(count / kWrap, 12u);
}

}  // namespace
}  // namespace korvalend
