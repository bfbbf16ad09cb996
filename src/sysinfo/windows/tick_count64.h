#pragma once

#include <windows.h>

namespace korvalend::win {

// The 64-bit tick count the runtime's thread library asks the system for, made from the 32-bit
// count every Windows has. Milliseconds since some start, never decreasing.
ULONGLONG WINAPI TickCount64();

}  // namespace korvalend::win

// The import slot through which the thread library calls KERNEL32's GetTickCount64, which
// Windows XP lacks. This program defines the slot itself (tick_count64.cpp), pointing at
// TickCount64, so the linker never imports the function.
#ifdef _WIN64
extern "C" ULONGLONG(WINAPI* const korvalend_GetTickCount64_slot)() __asm__("__imp_GetTickCount64");
#else
extern "C" ULONGLONG(WINAPI* const korvalend_GetTickCount64_slot)() __asm__(
    "__imp__GetTickCount64@0");
#endif
