/*
 * Implements FakeWin32Api entirely in memory. The drive-letter list and drive types come from
 * roots. Opens and I/O controls are recorded in opens and controls before being answered from
 * devices, and library loading resolves entry points from libraries. Device handles are counters
 * starting at 0x100, each mapped to a device name, so IoControl and Close accept only handles that
 * OpenFile issued. Pass-through requests go to the device's simulated drive unless the passThrough
 * hook is set. The one event handle is a fixed value, and Close counts it apart from device
 * handles.
 */
#include "windows/support/fake_win32_api.h"

#include <algorithm>
#include <cstring>

#include "device/windows/le_bytes.h"
#include "device/windows/pass_through_block.h"

namespace korvalend::test {

using win::GetLE;
using win::PutLE;

// Builds the zero-separated list with an extra final zero. For example, roots "C:\" and "E:\" make
// 8 bytes, so 9 are needed: a shorter buffer gets 9 back with nothing copied, and a fitting one
// gets 8, the length without the final zero. With no roots the result is 0 and the buffer is
// untouched.
std::uint32_t FakeWin32Api::LogicalDriveStrings(std::uint32_t length, char* buffer) {
    std::string list;
    for (const auto& [root, type] : roots) {
        list += root;
        list += '\0';
    }
    if (list.empty()) return 0;
    const auto needed = static_cast<std::uint32_t>(list.size() + 1);
    if (length < needed) return needed;
    std::memcpy(buffer, list.data(), list.size());
    buffer[list.size()] = '\0';
    return static_cast<std::uint32_t>(list.size());
}

// Roots are compared as whole strings, so a different case or a missing backslash makes a root
// unknown.
std::uint32_t FakeWin32Api::DriveTypeOf(const char* root) {
    for (const auto& [name, type] : roots) {
        if (name == root) return type;
    }
    return 1;  // DRIVE_NO_ROOT_DIR
}

win::Handle FakeWin32Api::OpenFile(const char* name, std::uint32_t access, std::uint32_t share,
                                   std::uint32_t disposition) {
    // Every attempt is recorded, failed ones included. lastError_ changes only on failure.
    opens.push_back({name, access, share, disposition});
    const auto found = devices.find(name);
    if (found == devices.end() || found->second.openError != 0) {
        lastError_ = found == devices.end() ? win::kErrorFileNotFound : found->second.openError;
        return win::InvalidHandle();
    }
    const std::uintptr_t handle = nextHandle_++;
    handles_[handle] = name;
    ++handlesOpen;
    return reinterpret_cast<win::Handle>(handle);
}

bool FakeWin32Api::IoControl(win::Handle handle, std::uint32_t code, void* in, std::uint32_t inSize,
                             void* out, std::uint32_t outSize, std::uint32_t* returned) {
    // Accepts only handles that are issued and not yet closed. The request is recorded after this
    // check, so a call with an unknown handle leaves controls unchanged.
    const auto open = handles_.find(reinterpret_cast<std::uintptr_t>(handle));
    if (open == handles_.end()) return false;
    Device& device = devices[open->second];
    const auto* inBytes = static_cast<const std::uint8_t*>(in);
    controls.push_back({open->second, code, std::vector<std::uint8_t>(inBytes, inBytes + inSize),
                        inSize, outSize});
    auto* bytes = static_cast<std::uint8_t*>(out);
    if (returned) *returned = 0;
    switch (code) {
        case win::kIoctlScsiGetAddress:
            // An outSize below 8 fails; otherwise the configured 8 address bytes are copied.
            if (device.addressRefused || outSize < 8) return false;
            std::copy(device.address.begin(), device.address.end(), bytes);
            if (returned) *returned = 8;
            return true;
        case win::kIoctlStorageQueryProperty:
            if (outSize < 40) return false;
            // Only the bus type at offset 28 is written; the rest of the 40 bytes stay as the
            // caller left them.
            PutLE({bytes, outSize}, 28, device.busType, 4);
            if (returned) *returned = 40;
            return true;
        case win::kIoctlScsiPassThroughDirect:
            // The hook gets the out buffer, so it sees the request block as the caller built it.
            if (passThrough) return passThrough(bytes, outSize);
            return PassThrough(device, bytes, outSize);
        default:
            return false;
    }
}

// Reads the request as the system does, lets the simulated drive answer into the data buffer
// the request points at, and writes back the byte count and the sense data.
bool FakeWin32Api::PassThrough(Device& device, std::uint8_t* block, std::uint32_t size) {
    const win::PassThroughLayout& layout = win::kNativePassThroughLayout;
    if (!device.drive || size < layout.blockSize) return false;
    const std::span<std::uint8_t> bytes(block, size);
    // Reads the data length at offset 12, the direction from byte 8 and the sense room offered
    // from byte 7. The value at offset 16 is multiplied by 1000 before it reaches the drive.
    const auto length = static_cast<std::uint32_t>(GetLE(bytes, 12, 4));
    auto* buffer = reinterpret_cast<std::uint8_t*>(
        static_cast<std::uintptr_t>(GetLE(bytes, layout.dataBuffer, layout.pointerSize)));
    const std::uint8_t direction = block[8];
    std::span<std::uint8_t> data;
    if (buffer) data = std::span<std::uint8_t>(buffer, length);
    const std::span<const std::uint8_t, kCommandBlockSize> command(block + layout.cdb,
                                                                   kCommandBlockSize);
    const TransportResult result = device.drive->Execute(
        command, direction, data, static_cast<std::uint32_t>(GetLE(bytes, 16, 4) * 1000));
    const auto senseAt = static_cast<std::size_t>(GetLE(bytes, layout.senseInfoOffset, 4));
    const std::uint8_t offered = block[7];
    // Sense counts as present when its first byte is non-zero. At most byte-7 bytes are then
    // copied to the block's sense offset.
    const bool hasSense = result.sense[0] != 0;
    if (hasSense) {
        std::copy_n(result.sense.begin(), std::min<std::size_t>(offered, result.sense.size()),
                    block + senseAt);
        block[2] = 0x02;  // CHECK CONDITION
    }
    // The transferred count overwrites the length field whether or not the command succeeded.
    PutLE(bytes, 12, result.transferred, 4);
    // A failure without sense data is a failure of the system's call.
    return result.completed || hasSense;
}

bool FakeWin32Api::Close(win::Handle handle) {
    const auto key = reinterpret_cast<std::uintptr_t>(handle);
    // The fixed event handle is checked first, so closing it never touches handles_ or
    // handlesOpen, and each close of it is counted.
    if (handle == EventHandle()) {
        ++eventsClosed;
        return true;
    }
    if (handles_.erase(key) == 0) return false;
    --handlesOpen;
    return true;
}

std::string FakeWin32Api::ErrorText(std::uint32_t code) {
    return code == win::kErrorAccessDenied ? "Access is denied" : "error " + std::to_string(code);
}

win::Module FakeWin32Api::LoadLib(const char* name) {
    if (!libraries.contains(name)) return nullptr;
    ++librariesLoaded;
    moduleNames_.push_back(name);
    // Module handles are indices into moduleNames_, whose entry 0 is a placeholder, so the first
    // load returns 1 and a successful load is never null. Loading the same name twice gives two
    // handles.
    return reinterpret_cast<win::Module>(moduleNames_.size() - 1);
}

win::Procedure FakeWin32Api::ProcAddress(win::Module module, const char* name) {
    const auto index = reinterpret_cast<std::uintptr_t>(module);
    // Index 0 and indices never issued give null. FreeLib only counts, so freed modules still
    // resolve.
    if (index == 0 || index >= moduleNames_.size()) return nullptr;
    const auto& procedures = libraries[moduleNames_[index]];
    const auto found = procedures.find(name);
    return found == procedures.end() ? nullptr : found->second;
}

void FakeWin32Api::FreeLib(win::Module /*module*/) {
    ++librariesFreed;
}

win::Handle FakeWin32Api::NewEvent() {
    return eventsFail ? nullptr : EventHandle();
}

std::uint32_t FakeWin32Api::WaitFor(win::Handle /*handle*/, std::uint32_t milliseconds) {
    // Every wait succeeds at once whatever the handle; only the timeout is recorded.
    waits.push_back(milliseconds);
    return win::kWaitObject0;
}

}  // namespace korvalend::test
