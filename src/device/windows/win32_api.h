#pragma once

#include <cstdint>
#include <string>

namespace korvalend::win {

// The Windows calls the device layer makes, behind one interface so that the request bytes, the
// library loading and the message boxes can be tested without drives or modal boxes. Types are
// spelled without <windows.h>, which must stay out of headers that the rest of the program
// includes (its macros rename functions such as GetDriveType).
using Handle = void*;
using Module = void*;
using Procedure = void (*)();

inline Handle InvalidHandle() {
    return reinterpret_cast<Handle>(static_cast<std::intptr_t>(-1));
}

// Constants of the system, as its headers define them (checked against them where built).
inline constexpr std::uint32_t kDriveCdRom = 5;
inline constexpr std::uint32_t kGenericRead = 0x80000000u;
inline constexpr std::uint32_t kGenericWrite = 0x40000000u;
inline constexpr std::uint32_t kFileShareRead = 0x1;
inline constexpr std::uint32_t kFileShareWrite = 0x2;
inline constexpr std::uint32_t kOpenExisting = 3;
inline constexpr std::uint32_t kIoctlScsiPassThroughDirect = 0x4D014;
inline constexpr std::uint32_t kIoctlScsiGetAddress = 0x41018;
inline constexpr std::uint32_t kIoctlStorageQueryProperty = 0x2D1400;
inline constexpr std::uint32_t kWaitObject0 = 0;
inline constexpr std::uint32_t kWaitTimeout = 0x102;
inline constexpr std::uint32_t kMessageBoxError = 0x10;  // MB_OK | MB_ICONERROR (MB_ICONSTOP)
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorPathNotFound = 3;
inline constexpr std::uint32_t kErrorSharingViolation = 32;
inline constexpr std::uint32_t kErrorNotReady = 21;

class Win32Api {
  public:
    virtual ~Win32Api() = default;

    // GetLogicalDriveStringsA: the length needed (length 0) or the length written.
    virtual std::uint32_t LogicalDriveStrings(std::uint32_t length, char* buffer) = 0;
    // GetDriveTypeA.
    virtual std::uint32_t DriveTypeOf(const char* root) = 0;
    // CreateFileA without security attributes, flags or template; InvalidHandle() on failure.
    virtual Handle OpenFile(const char* name, std::uint32_t access, std::uint32_t share,
                            std::uint32_t disposition) = 0;
    // DeviceIoControl without an overlapped structure.
    virtual bool IoControl(Handle device, std::uint32_t code, void* in, std::uint32_t inSize,
                           void* out, std::uint32_t outSize, std::uint32_t* returned) = 0;
    virtual bool Close(Handle handle) = 0;
    // GetLastError of the last call that failed.
    virtual std::uint32_t LastError() = 0;
    // What the system says about an error code, in its own words (FormatMessageA).
    virtual std::string ErrorText(std::uint32_t code) = 0;

    // LoadLibraryA, GetProcAddress, FreeLibrary.
    virtual Module LoadLib(const char* name) = 0;
    virtual Procedure ProcAddress(Module module, const char* name) = 0;
    virtual void FreeLib(Module module) = 0;

    // CreateEventA: unnamed, manual reset, not signalled; nullptr on failure.
    virtual Handle NewEvent() = 0;
    // WaitForSingleObject.
    virtual std::uint32_t WaitFor(Handle handle, std::uint32_t milliseconds) = 0;
    virtual void SleepFor(std::uint32_t milliseconds) = 0;

    // MessageBoxA without an owner window.
    virtual void ShowMessageBox(const char* text, const char* caption, std::uint32_t style) = 0;
};

// The system's own calls.
Win32Api& SystemWin32Api();

}  // namespace korvalend::win
