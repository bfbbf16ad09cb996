// A stand-in for the ASPI manager library WNASPI32.DLL, for tests. It answers from capture
// files, each drive at the address its capture gives:
//   KORVALEND_STANDIN_CAPTURES  capture files separated by ';'
//   KORVALEND_STANDIN_STATUS    the support status GetASPI32SupportInfo reports, in hexadecimal
//                               (default 01)
// Built whole, or without one of its two entry points. A request with event notification is
// completed at once, its event signalled, and answered as pending, as managers may do.

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "device/aspi_manager.h"
#include "device/sim/capture.h"
#include "device/sim/simulated_platform.h"
#include "device/windows/aspi_request_blocks.h"
#include "device/windows/le_bytes.h"

namespace {

using namespace korvalend;
using namespace korvalend::win;

// Status bytes this library writes into request blocks and returns; Execute returns kSsError
// whenever a found drive does not complete the command.
constexpr std::uint8_t kSsError = korvalend::kAspiStatusError;
constexpr std::uint8_t kTargetCheckCondition = 0x02;
constexpr std::uint8_t kHaSelectionTimeout = 0x11;
constexpr std::uint8_t kSsInvalidHa = 0x81;
constexpr std::uint8_t kSsNoDevice = 0x82;

// Returns empty both when the variable is unset and when its value needs the whole 4096-byte
// buffer or more, because GetEnvironmentVariableA then returns the size it needs instead of the
// length it copied.
std::string Environment(const char* name) {
    char value[4096] = {};
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

// Drives loaded from the capture files, all sharing one virtual clock. adapterCount is one past
// the highest adapter any capture names and stays 1 when none load; for example, captures on
// adapters 0 and 2 give 3.
struct Machine {
    VirtualClock clock;
    std::vector<std::unique_ptr<SimulatedDrive>> drives;
    std::uint8_t adapterCount = 1;

    Machine() {
        const std::string files = Environment("KORVALEND_STANDIN_CAPTURES");
        std::size_t start = 0;
        // Splits on ';'. A name that fails to load is skipped, and a trailing ';' ends the loop
        // without another load.
        while (start < files.size()) {
            std::size_t end = files.find(';', start);
            if (end == std::string::npos) end = files.size();
            CaptureParseResult parsed = LoadCaptureFile(files.substr(start, end - start));
            if (parsed.capture) {
                const DriveAddress at = parsed.capture->address;
                if (at.adapter >= adapterCount)
                    adapterCount = static_cast<std::uint8_t>(at.adapter + 1);
                drives.push_back(
                    std::make_unique<SimulatedDrive>(std::move(*parsed.capture), clock));
            }
            start = end + 1;
        }
    }

    // Returns the first drive matching all three address bytes, so a later capture with the same
    // address is never reached.
    SimulatedDrive* At(std::uint8_t adapter, std::uint8_t target, std::uint8_t lun) {
        for (auto& drive : drives) {
            const DriveAddress& a = drive->Capture().address;
            if (a.adapter == adapter && a.target == target && a.lun == lun) return drive.get();
        }
        return nullptr;
    }
};

// Function-local static: the captures are read on the first call from either entry point, and
// later changes to the environment have no effect.
Machine& TheMachine() {
    static Machine machine;
    return machine;
}

// Reads the buffer length, buffer pointer, flags and CDB at the native layout's offsets. Once a
// drive is found, the 16-byte sense area is overwritten from the result, even on success.
[[maybe_unused]] std::uint8_t Execute(std::uint8_t* block) {
    const ExecScsiLayout& layout = kNativeExecScsiLayout;
    SimulatedDrive* drive = TheMachine().At(block[kSrbHaId], block[ExecScsiLayout::kTarget],
                                            block[ExecScsiLayout::kLun]);
    if (!drive) return kSsNoDevice;
    const std::span<const std::uint8_t> bytes(block, layout.Size());
    const auto length = static_cast<std::size_t>(GetLE(bytes, ExecScsiLayout::kBufLen, 4));
    auto* buffer = reinterpret_cast<std::uint8_t*>(
        static_cast<std::uintptr_t>(GetLE(bytes, ExecScsiLayout::kBufPointer, layout.pointerSize)));
    const std::uint8_t flags = block[kSrbFlags];
    const std::uint8_t direction = (flags & kSrbDirIn)    ? kDirectionIn
                                   : (flags & kSrbDirOut) ? kDirectionOut
                                                          : kDirectionNone;
    std::span<const std::uint8_t, kCommandBlockSize> command(block + layout.Cdb(),
                                                             kCommandBlockSize);
    std::span<std::uint8_t> data;
    // With no buffer pointer or no direction flag, the data span stays empty, so the drive sees no
    // transfer whatever the length field says.
    if (buffer && direction != kDirectionNone) data = std::span<std::uint8_t>(buffer, length);
    const TransportResult result = drive->Execute(command, direction, data, 108000);
    for (std::size_t i = 0; i < 16; ++i) block[layout.SenseArea() + i] = result.sense[i];
    if (result.completed) return korvalend::kAspiStatusComplete;
    // As a manager reports it: a drive error as CHECK CONDITION with its sense, a failure
    // without sense as the host adapter's.
    if (result.sense[2] & 0x0F) {
        block[layout.TargStat()] = kTargetCheckCondition;
    } else {
        block[layout.HaStat()] = kHaSelectionTimeout;
    }
    return kSsError;
}

}  // namespace

extern "C" {

#ifndef KORVALEND_STANDIN_WITHOUT_SUPPORT_INFO
// Packs the status into bits 8 to 15 and the adapter count into the low byte. For example, status
// 01 with drives on adapters 0 and 1 gives 0x0102. Text with no hex digits parses as 0.
__declspec(dllexport) DWORD __cdecl GetASPI32SupportInfo() {
    const std::string text = Environment("KORVALEND_STANDIN_STATUS");
    const DWORD status = text.empty() ? 0x01 : std::strtoul(text.c_str(), nullptr, 16) & 0xFF;
    return (status << 8) | TheMachine().adapterCount;
}
#endif

#ifndef KORVALEND_STANDIN_WITHOUT_SEND
// Writes the status into the block and returns it for every command, except an event-notified
// execute request, which returns pending.
__declspec(dllexport) DWORD __cdecl SendASPI32Command(void* request) {
    auto* block = static_cast<std::uint8_t*>(request);
    Machine& machine = TheMachine();
    switch (block[kSrbCmd]) {
        case kScHaInquiry:
            // An adapter at or beyond adapterCount is refused. Adapter 0 always answers, even with
            // no captures, because adapterCount starts at 1.
            if (block[kSrbHaId] < machine.adapterCount) {
                block[kSrbStatus] = korvalend::kAspiStatusComplete;
                block[kHaCount] = machine.adapterCount;
            } else {
                block[kSrbStatus] = kSsInvalidHa;
            }
            return block[kSrbStatus];
        case kScGetDevType:
            if (machine.At(block[kSrbHaId], block[kGdevTarget], block[kGdevLun])) {
                // Every matched drive is reported as a CD-ROM.
                block[kGdevDeviceType] = korvalend::kAspiDeviceTypeCdRom;
                block[kSrbStatus] = korvalend::kAspiStatusComplete;
            } else {
                block[kSrbStatus] = kSsNoDevice;
            }
            return block[kSrbStatus];
        case kScExecScsiCmd: {
            const std::uint8_t status = Execute(block);
            const std::span<const std::uint8_t> bytes(block, kNativeExecScsiLayout.Size());
            block[kSrbStatus] = status;
            // With event notification, the post-procedure field holds the event handle. The block
            // already carries its final status when the event is set, yet pending is returned.
            if (block[kSrbFlags] & kSrbEventNotify) {
                const auto event = static_cast<std::uintptr_t>(
                    GetLE(bytes, kNativeExecScsiLayout.PostProc(), sizeof(void*)));
                SetEvent(reinterpret_cast<HANDLE>(event));
                return korvalend::kAspiStatusPending;
            }
            return status;
        }
        default:
            block[kSrbStatus] = 0x80;  // SS_INVALID_CMD
            return block[kSrbStatus];
    }
}
#endif

}  // extern "C"
