// The program's own GetTickCount64, which the runtime's thread library calls through its import
// slot (Windows XP has no such function).
#include "sysinfo/windows/tick_count64.h"

#include <gtest/gtest.h>

namespace korvalend {
namespace {

TEST(TickCount64, TheImportSlotHoldsTheProgramsOwnFunction) {
    EXPECT_EQ(korvalend_GetTickCount64_slot, &win::TickCount64);
}

TEST(TickCount64, FollowsTheSystemsCountAndNeverDecreases) {
    const DWORD before = GetTickCount();
    const ULONGLONG first = korvalend_GetTickCount64_slot();
    const ULONGLONG second = win::TickCount64();
    const DWORD after = GetTickCount();
    EXPECT_LE(first, second);
    // The low 32 bits are the system's count, read between the two readings around them.
    const auto window = static_cast<DWORD>(after - before);
    EXPECT_LE(static_cast<DWORD>(static_cast<DWORD>(first) - before), window);
    EXPECT_LE(static_cast<DWORD>(static_cast<DWORD>(second) - before), window);
}

}  // namespace
}  // namespace korvalend
