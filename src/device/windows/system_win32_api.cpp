// The system's own calls behind the Win32Api seam, and the checks that the constants and the
// request layouts used above it are the system's.

#include <windows.h>
// windows.h first: the device headers below need its types.
#include <ntddscsi.h>
#include <winioctl.h>

#include <cstddef>

#include "device/windows/pass_through_block.h"
#include "device/windows/win32_api.h"

namespace korvalend::win {

// Each constant the portable header spells by hand must equal the system header's value, so a
// mismatch stops the build instead of sending a wrong code.
static_assert(kDriveCdRom == DRIVE_CDROM);
static_assert(kGenericRead == GENERIC_READ && kGenericWrite == GENERIC_WRITE);
static_assert(kFileShareRead == FILE_SHARE_READ && kFileShareWrite == FILE_SHARE_WRITE);
static_assert(kOpenExisting == OPEN_EXISTING);
static_assert(kIoctlScsiPassThroughDirect == IOCTL_SCSI_PASS_THROUGH_DIRECT);
static_assert(kIoctlScsiGetAddress == IOCTL_SCSI_GET_ADDRESS);
static_assert(kIoctlStorageQueryProperty == IOCTL_STORAGE_QUERY_PROPERTY);
static_assert(kWaitObject0 == WAIT_OBJECT_0 && kWaitTimeout == WAIT_TIMEOUT);
static_assert(kMessageBoxError == (MB_OK | MB_ICONERROR) && MB_ICONERROR == MB_ICONSTOP);
static_assert(kErrorAccessDenied == ERROR_ACCESS_DENIED);
static_assert(kErrorFileNotFound == ERROR_FILE_NOT_FOUND);
static_assert(kErrorPathNotFound == ERROR_PATH_NOT_FOUND);
static_assert(kErrorSharingViolation == ERROR_SHARING_VIOLATION);
static_assert(kErrorNotReady == ERROR_NOT_READY);
// WindowsPlatform::QueryAddress reads this answer by byte position, so its size and offsets are
// pinned: PortNumber at 4, PathId at 5, TargetId at 6 and Lun at 7.
static_assert(sizeof(SCSI_ADDRESS) == 8 && offsetof(SCSI_ADDRESS, PortNumber) == 4 &&
              offsetof(SCSI_ADDRESS, PathId) == 5 && offsetof(SCSI_ADDRESS, TargetId) == 6 &&
              offsetof(SCSI_ADDRESS, Lun) == 7);
// WindowsPlatform::QueryBusType reads the bus type at byte 28 of a 40-byte head.
static_assert(offsetof(STORAGE_DEVICE_DESCRIPTOR, BusType) == 28);
static_assert(BusTypeUsb == kBusUsb && BusType1394 == kBus1394);
// The query is sent as 40 zero bytes, so it must fit in them and take zero as its property and
// query type.
static_assert(sizeof(STORAGE_PROPERTY_QUERY) <= 40 && StorageDeviceProperty == 0 &&
              PropertyStandardQuery == 0);

// The pass-through request of this build is the system's structure, member by member.
constexpr const PassThroughLayout& kLayout = kNativePassThroughLayout;
using Spt = SCSI_PASS_THROUGH_DIRECT;
// Each offset the layout names must match the system's structure, so a block filled by offsets
// holds the same bytes the structure would.
static_assert(offsetof(Spt, Length) == PassThroughLayout::kLength);
static_assert(offsetof(Spt, ScsiStatus) == PassThroughLayout::kScsiStatus);
static_assert(offsetof(Spt, PathId) == PassThroughLayout::kPathId);
static_assert(offsetof(Spt, TargetId) == PassThroughLayout::kTargetId);
static_assert(offsetof(Spt, Lun) == PassThroughLayout::kLun);
static_assert(offsetof(Spt, CdbLength) == PassThroughLayout::kCdbLength);
static_assert(offsetof(Spt, SenseInfoLength) == PassThroughLayout::kSenseInfoLength);
static_assert(offsetof(Spt, DataIn) == PassThroughLayout::kDataIn);
static_assert(offsetof(Spt, DataTransferLength) == PassThroughLayout::kDataTransferLength);
static_assert(offsetof(Spt, TimeOutValue) == PassThroughLayout::kTimeOutValue);
// These members come from the native layout object rather than fixed constants, because they
// follow or are the pointer member, whose size is the build's pointer size.
static_assert(offsetof(Spt, DataBuffer) == kLayout.dataBuffer);
static_assert(sizeof(Spt::DataBuffer) == kLayout.pointerSize);
static_assert(offsetof(Spt, SenseInfoOffset) == kLayout.senseInfoOffset);
static_assert(offsetof(Spt, Cdb) == kLayout.cdb && sizeof(Spt::Cdb) == 16);
static_assert(sizeof(Spt) == kLayout.structureSize);
// The sense area starts after the structure at an aligned offset, and it fills the block to its
// end, so the control call's block size covers both parts.
static_assert(kLayout.senseArea >= sizeof(Spt) && kLayout.senseArea % alignof(Spt) == 0);
static_assert(kLayout.senseArea + kPassThroughSenseArea == kLayout.blockSize);
// The block's bytes are handed to the system as the structure, so its storage must be aligned at
// least as strictly.
static_assert(alignof(PassThroughBlock) >= alignof(Spt));
#ifndef _WIN64
// The system's own 32-bit target: 44 bytes of structure and the 80-byte request.
static_assert(sizeof(Spt) == 44 && kLayout.blockSize == 80 && kLayout.senseArea == 48);
#endif

namespace {

// Each override forwards to the single system function that the interface names for it, adapting
// only the types.
class SystemApi final : public Win32Api {
  public:
    std::uint32_t LogicalDriveStrings(std::uint32_t length, char* buffer) override {
        return GetLogicalDriveStringsA(length, buffer);
    }
    std::uint32_t DriveTypeOf(const char* root) override { return GetDriveTypeA(root); }
    Handle OpenFile(const char* name, std::uint32_t access, std::uint32_t share,
                    std::uint32_t disposition) override {
        return CreateFileA(name, access, share, nullptr, disposition, 0, nullptr);
    }
    bool IoControl(Handle device, std::uint32_t code, void* in, std::uint32_t inSize, void* out,
                   std::uint32_t outSize, std::uint32_t* returned) override {
        // The count is received as a DWORD and copied out only when the caller gave somewhere to
        // put it, so a null returned pointer is allowed.
        DWORD count = 0;
        const BOOL ok = DeviceIoControl(device, code, in, inSize, out, outSize, &count, nullptr);
        if (returned) *returned = count;
        return ok != FALSE;
    }
    bool Close(Handle handle) override { return CloseHandle(handle) != FALSE; }
    std::uint32_t LastError() override { return GetLastError(); }
    std::string ErrorText(std::uint32_t code) override {
        // FormatMessageA returns the number of characters written, or 0 on failure, which leaves
        // result empty.
        char text[512] = {};
        const DWORD length =
            FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, text, sizeof text, nullptr);
        std::string result(text, length);
        // Trailing periods, spaces and line breaks are trimmed so the text fits inside the
        // callers' parentheses: "Access is denied.\r\n" becomes "Access is denied".
        while (!result.empty() && (result.back() == '\n' || result.back() == '\r' ||
                                   result.back() == ' ' || result.back() == '.')) {
            result.pop_back();
        }
        // A code the system has no words for still yields text, such as "error 1117".
        return result.empty() ? "error " + std::to_string(code) : result;
    }
    Module LoadLib(const char* name) override { return LoadLibraryA(name); }
    Procedure ProcAddress(Module module, const char* name) override {
        return reinterpret_cast<Procedure>(
            GetProcAddress(static_cast<HMODULE>(module), name));  // NOLINT: the system's type
    }
    void FreeLib(Module module) override { FreeLibrary(static_cast<HMODULE>(module)); }
    Handle NewEvent() override { return CreateEventA(nullptr, TRUE, FALSE, nullptr); }
    std::uint32_t WaitFor(Handle handle, std::uint32_t milliseconds) override {
        return WaitForSingleObject(handle, milliseconds);
    }
    void SleepFor(std::uint32_t milliseconds) override { Sleep(milliseconds); }
    void ShowMessageBox(const char* text, const char* caption, std::uint32_t style) override {
        MessageBoxA(nullptr, text, caption, style);
    }
};

}  // namespace

// A single function-local instance is built on first use and shared by every caller, and it keeps
// no state of its own.
Win32Api& SystemWin32Api() {
    static SystemApi api;
    return api;
}

}  // namespace korvalend::win
