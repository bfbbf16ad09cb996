#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "device/sim/simulated_platform.h"
#include "device/windows/win32_api.h"

namespace korvalend::test {

// A Windows of drive letters and device files in memory: what the Windows layer asks of the
// system is recorded, and the answers come from the fields below.
class FakeWin32Api final : public win::Win32Api {
  public:
    struct Device {
        std::uint32_t openError = 0;  // CreateFileA fails with this code when not 0
        bool addressRefused = false;  // IOCTL_SCSI_GET_ADDRESS fails
        std::array<std::uint8_t, 8> address{8, 0, 0, 0, 1, 0, 0, 0};  // SCSI_ADDRESS as answered
        std::uint32_t busType = kBusOther;
        SimulatedDrive* drive = nullptr;  // answers pass-through requests
    };
    struct Open {
        std::string name;
        std::uint32_t access;
        std::uint32_t share;
        std::uint32_t disposition;
    };
    struct Control {
        std::string device;
        std::uint32_t code;
        std::vector<std::uint8_t> in;  // the input bytes as handed over
        std::uint32_t inSize;
        std::uint32_t outSize;
    };
    struct Box {
        std::string text;
        std::string caption;
        std::uint32_t style;
    };

    // The drive-letter roots with their drive types, in the system's order.
    std::vector<std::pair<std::string, std::uint32_t>> roots;
    // Device files by name ("\\.\E:").
    std::map<std::string, Device> devices;
    // Replaces the pass-through answer of the drive when set.
    std::function<bool(std::uint8_t* block, std::uint32_t size)> passThrough;

    // Libraries by name, with their entry points.
    std::map<std::string, std::map<std::string, win::Procedure>> libraries;
    bool eventsFail = false;

    std::vector<Open> opens;
    std::vector<Control> controls;
    std::vector<Box> boxes;
    std::vector<std::uint32_t> waits;
    std::uint32_t slept = 0;
    int handlesOpen = 0;
    int librariesLoaded = 0;
    int librariesFreed = 0;
    int eventsClosed = 0;

    std::uint32_t LogicalDriveStrings(std::uint32_t length, char* buffer) override;
    std::uint32_t DriveTypeOf(const char* root) override;
    win::Handle OpenFile(const char* name, std::uint32_t access, std::uint32_t share,
                         std::uint32_t disposition) override;
    bool IoControl(win::Handle device, std::uint32_t code, void* in, std::uint32_t inSize,
                   void* out, std::uint32_t outSize, std::uint32_t* returned) override;
    bool Close(win::Handle handle) override;
    std::uint32_t LastError() override { return lastError_; }
    void SetError(std::uint32_t code) { lastError_ = code; }
    std::string ErrorText(std::uint32_t code) override;
    win::Module LoadLib(const char* name) override;
    win::Procedure ProcAddress(win::Module module, const char* name) override;
    void FreeLib(win::Module module) override;
    win::Handle NewEvent() override;
    std::uint32_t WaitFor(win::Handle handle, std::uint32_t milliseconds) override;
    void SleepFor(std::uint32_t milliseconds) override { slept += milliseconds; }
    void ShowMessageBox(const char* text, const char* caption, std::uint32_t style) override {
        boxes.push_back({text, caption, style});
    }

    // The event handle the fake hands out.
    static win::Handle EventHandle() { return reinterpret_cast<win::Handle>(0xE7E7); }

  private:
    bool PassThrough(Device& device, std::uint8_t* block, std::uint32_t size);

    std::map<std::uintptr_t, std::string> handles_;  // open handle -> device name
    std::uintptr_t nextHandle_ = 0x100;
    std::uint32_t lastError_ = 0;
    std::vector<std::string> moduleNames_{""};
};

}  // namespace korvalend::test
