// Linked into every Windows program as an object file of its own, never from an archive: the
// definition of the import slot must be there before the thread library's reference to it is
// met, or the linker takes KERNEL32's import instead.
#include "sysinfo/windows/tick_count64.h"

#include <atomic>
#include <cstdint>

#include "sysinfo/tick_count.h"

namespace korvalend::win {

namespace {
// The last count handed out; every reading extends it.
std::atomic<std::uint64_t> lastCount{0};
}  // namespace

ULONGLONG WINAPI TickCount64() {
    std::uint64_t previous = lastCount.load(std::memory_order_acquire);
    for (;;) {
        // Read the system's count after the previous value: it is then never older than the
        // reading that value came from.
        const std::uint64_t now = ExtendTickCount(previous, GetTickCount());
        if (lastCount.compare_exchange_weak(previous, now, std::memory_order_acq_rel,
                                            std::memory_order_acquire)) {
            return now;
        }
    }
}

}  // namespace korvalend::win

extern "C" ULONGLONG(WINAPI* const korvalend_GetTickCount64_slot)() = korvalend::win::TickCount64;
