#include "sysinfo/os_info.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace korvalend {

#ifdef _WIN32

bool IsNtPlatformId(unsigned long platformId) {
    return platformId == VER_PLATFORM_WIN32_NT;
}

// Windows 95, 98 and Me reach drives only through the ASPI manager; the NT family also through
// pass-through on the drive letter's device file. A failed query counts as not NT.
OSInfo::OSInfo() : nt_(false) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof(info);
    static_assert(sizeof(OSVERSIONINFOA) == 148);
    if (GetVersionExA(&info)) nt_ = IsNtPlatformId(info.dwPlatformId);
}

#else

// POSIX systems reach drives through their own device files, the pass-through road, so the
// answer is settled at build time.
OSInfo::OSInfo() : nt_(true) {}

#endif

}  // namespace korvalend
