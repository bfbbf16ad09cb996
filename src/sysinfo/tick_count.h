#pragma once

#include <cstdint>

namespace korvalend {

// Extends the system's 32-bit millisecond tick count, which wraps to 0 every 2^32 ms (about
// 49.7 days), to 64 bits: the result is the previous 64-bit count advanced by the ticks that
// passed since, taken modulo 2^32. It is right whenever two readings lie less than 2^32 ms
// apart, so a timed wait that reads the count at least that often never sees it jump back at
// the wrap. The result never falls below the previous count.
constexpr std::uint64_t ExtendTickCount(std::uint64_t previous, std::uint32_t now) {
    const auto passed = static_cast<std::uint32_t>(now - static_cast<std::uint32_t>(previous));
    return previous + passed;
}

}  // namespace korvalend
