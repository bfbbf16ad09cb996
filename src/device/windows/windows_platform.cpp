/*
 * Finds optical drives by their drive-letter roots, asks each device file for its SCSI address and
 * bus type, and opens pass-through connections, with every system call going through the Win32Api
 * seam. Each query opens its own device file and closes it on leaving through ScopedHandle. Open
 * instead hands its handle to the connection it returns, and opens the device a second time inside
 * QueryAddress to learn the port and target numbers. The platform also holds an ASPI manager built
 * on the same seam.
 */
#include "device/windows/windows_platform.h"

#include <algorithm>
#include <array>
#include <utility>

#include "device/windows/le_bytes.h"
#include "device/windows/pass_through_connection.h"

namespace korvalend::win {
namespace {

constexpr std::uint32_t kDeviceAccess = kGenericRead | kGenericWrite;
constexpr std::uint32_t kDeviceShare = kFileShareRead | kFileShareWrite;
// These sizes and the offset match SCSI_ADDRESS and STORAGE_DEVICE_DESCRIPTOR, as the
// static_asserts in system_win32_api.cpp check.
constexpr std::size_t kScsiAddressSize = 8;
constexpr std::size_t kStorageDescriptorHead = 40;
constexpr std::size_t kBusTypeOffset = 28;

// Closes a handle of the seam when it goes.
class ScopedHandle {
  public:
    ScopedHandle(Win32Api& api, Handle handle) : api_(&api), handle_(handle) {}
    ~ScopedHandle() {
        if (handle_ != InvalidHandle()) api_->Close(handle_);
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    Handle Get() const { return handle_; }
    bool IsOpen() const { return handle_ != InvalidHandle(); }
    // Gives up ownership: the destructor then sees InvalidHandle() and closes nothing.
    Handle Release() { return std::exchange(handle_, InvalidHandle()); }

  private:
    Win32Api* api_;
    Handle handle_;
};

std::string DriveLetterOf(const std::string& root) {
    // The letter and colon, such as "E:" from "E:\".
    return root.substr(0, 2);
}

}  // namespace

std::string DeviceFileName(const std::string& root) {
    // "E:\" becomes "\\.\E:", the drive's device file.
    return "\\\\.\\" + DriveLetterOf(root);
}

OpenResult OpenFailureResult(std::uint32_t errorCode, const std::string& root,
                             const std::string& systemText) {
    OpenResult result;
    const std::string drive = DriveLetterOf(root);
    const std::string reason = " (" + systemText + ")";
    switch (errorCode) {
        case kErrorAccessDenied:
            result.error = OpenError::PermissionDenied;
            result.message = "No permission to open the drive " + drive + reason +
                             ": SCSI pass-through needs an administrator on this system";
            break;
        case kErrorFileNotFound:
        case kErrorPathNotFound:
        // Not-ready is grouped with the not-found codes and reported as NotFound.
        case kErrorNotReady:
            result.error = OpenError::NotFound;
            result.message = "The drive " + drive + " is not present" + reason;
            break;
        case kErrorSharingViolation:
            result.error = OpenError::Busy;
            result.message = "The drive " + drive + " is busy" + reason;
            break;
        default:
            result.error = OpenError::Other;
            result.message = "Cannot open the drive " + drive + reason;
            break;
    }
    return result;
}

WindowsPlatform::WindowsPlatform(Win32Api& api, AspiMessageFunction showMessage,
                                 std::string aspiLibrary)
    : api_(&api), aspi_(api, std::move(aspiLibrary), std::move(showMessage)) {}

std::vector<std::string> WindowsPlatform::EnumerateOpticalDrives() {
    std::vector<std::string> roots;
    // A call with length 0 returns the size needed including the final zero, and one spare byte
    // keeps the block terminated.
    const std::uint32_t length = api_->LogicalDriveStrings(0, nullptr);
    if (length == 0) return roots;
    std::vector<char> list(static_cast<std::size_t>(length) + 1, '\0');
    const std::uint32_t written = api_->LogicalDriveStrings(length, list.data());
    if (written == 0 || written > length) return roots;  // the list grew in between: none
    // Each root ends at a zero; an empty one ends the list. The block stays zero-terminated.
    for (std::size_t at = 0; at < written && list[at] != '\0';) {
        const std::string root(list.data() + at);
        // Moves past the root and its zero, so "C:\" advances at by 4.
        at += root.size() + 1;
        if (api_->DriveTypeOf(root.c_str()) == kDriveCdRom) roots.push_back(root);
    }
    return roots;
}

Handle WindowsPlatform::OpenDevice(const std::string& root) {
    return api_->OpenFile(DeviceFileName(root).c_str(), kDeviceAccess, kDeviceShare, kOpenExisting);
}

AddressResult WindowsPlatform::QueryAddress(const std::string& root) {
    AddressResult result;
    ScopedHandle device(*api_, OpenDevice(root));
    // A device that cannot be opened leaves the default result, while Refused is kept for a failed
    // control call.
    if (!device.IsOpen()) return result;
    std::array<std::uint8_t, kScsiAddressSize> address{};
    std::uint32_t returned = 0;
    if (!api_->IoControl(device.Get(), kIoctlScsiGetAddress, address.data(), kScsiAddressSize,
                         address.data(), kScsiAddressSize, &returned)) {
        result.status = AddressStatus::Refused;
        return result;
    }
    // The first four bytes are the Length field.
    if (GetLE(address, 0, 4) == 0) return result;  // Length 0: no address
    result.status = AddressStatus::Known;
    result.address.adapter = address[4];  // PortNumber
    result.address.pathId = address[5];
    result.address.target = address[6];
    result.address.lun = address[7];
    return result;
}

std::uint32_t WindowsPlatform::QueryBusType(const std::string& root) {
    ScopedHandle device(*api_, OpenDevice(root));
    if (!device.IsOpen()) return kBusOther;
    // Zero bytes ask for the device property with a standard query; the answer's head comes
    // back in the same bytes. Whether the call succeeded is not examined.
    std::array<std::uint8_t, kStorageDescriptorHead> descriptor{};
    std::uint32_t returned = 0;
    api_->IoControl(device.Get(), kIoctlStorageQueryProperty, descriptor.data(),
                    kStorageDescriptorHead, descriptor.data(), kStorageDescriptorHead, &returned);
    // The bus type is read little-endian at byte 28, and zeroed bytes that the call never wrote
    // give 0.
    return static_cast<std::uint32_t>(GetLE(descriptor, kBusTypeOffset, 4));
}

OpenResult WindowsPlatform::Open(const std::string& root) {
    ScopedHandle device(*api_, OpenDevice(root));
    if (!device.IsOpen()) {
        // The error code is read before any other seam call, so it is still the one from the
        // failed open.
        const std::uint32_t code = api_->LastError();
        return OpenFailureResult(code, root, api_->ErrorText(code));
    }
    // Pass-through addresses the drive by its device file; PathId carries the port number as
    // the address query gave it.
    const AddressResult address = QueryAddress(root);
    // Port and target fall back to 0 when the address is not known.
    const auto port = static_cast<std::uint8_t>(
        address.status == AddressStatus::Known ? address.address.adapter : 0);
    const auto target = static_cast<std::uint8_t>(
        address.status == AddressStatus::Known ? address.address.target : 0);
    OpenResult result;
    result.connection =
        std::make_unique<PassThroughConnection>(*api_, device.Release(), root, port, target);
    return result;
}

}  // namespace korvalend::win
