/*
 * Provides the program's two clocks. SteadyClock reads the Windows performance counter, or
 * elsewhere std::chrono::steady_clock in nanoseconds, and really sleeps; SystemClock hands every
 * caller one shared instance. VirtualClock keeps its own tick count, starting at 1, which only
 * SleepMilliseconds, Delay and AdvanceSeconds move forward.
 */
#include "device/clock.h"

#include <chrono>
#include <cmath>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

namespace korvalend {

#ifdef _WIN32

// The system's high-resolution performance counter; a system without one has frequency 0,
// and the timers then read 0.0.
std::int64_t SteadyClock::Frequency() const {
    LARGE_INTEGER frequency{};
    return QueryPerformanceFrequency(&frequency) ? frequency.QuadPart : 0;
}

std::int64_t SteadyClock::Now() const {
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

#else

std::int64_t SteadyClock::Frequency() const {
    return 1'000'000'000;
}

std::int64_t SteadyClock::Now() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

#endif

void SteadyClock::SleepMilliseconds(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SteadyClock::Delay(double seconds) {
    // Zero, negative and NaN spans return at once; duration<double> keeps fractions of a
    // millisecond.
    if (seconds > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

Clock& SystemClock() {
    static SteadyClock clock;
    return clock;
}

void VirtualClock::SleepMilliseconds(std::uint32_t milliseconds) {
    ++sleeps_;
    AdvanceSeconds(milliseconds / 1000.0);
}

void VirtualClock::AdvanceSeconds(double seconds) {
    // The negated comparison also rejects NaN; a clock without a frequency never advances.
    if (!(seconds > 0.0) || frequency_ <= 0) return;
    // Rounds to the nearest whole tick, e.g. 0.25 s at the default 1e9 per second adds
    // 250,000,000.
    now_ += static_cast<std::int64_t>(std::llround(seconds * static_cast<double>(frequency_)));
}

double VirtualClock::ElapsedSeconds() const {
    // Subtracts the starting count of 1, so a fresh clock reads 0.0 and the example above reads
    // exactly 0.25.
    return frequency_ > 0 ? static_cast<double>(now_ - 1) / static_cast<double>(frequency_) : 0.0;
}

}  // namespace korvalend
