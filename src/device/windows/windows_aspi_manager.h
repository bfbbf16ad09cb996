#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "device/aspi_manager.h"
#include "device/windows/aspi_request_blocks.h"
#include "device/windows/win32_api.h"

namespace korvalend::win {

// The ASPI manager library (WNASPI32), loaded at run time through the seam. Load shows its
// failures as error boxes (MessageBoxA through the seam) unless another function is given.
class WindowsAspiManager final : public AspiManager {
  public:
    explicit WindowsAspiManager(Win32Api& api, std::string libraryName = "WNASPI32",
                                AspiMessageFunction showMessage = {});
    ~WindowsAspiManager() override;
    WindowsAspiManager(const WindowsAspiManager&) = delete;
    WindowsAspiManager& operator=(const WindowsAspiManager&) = delete;

    bool Probe() override;
    bool Load() override;
    void Unload() override;
    AspiHostAdapterAnswer InquireHostAdapter(std::uint8_t adapter) override;
    AspiDeviceTypeAnswer QueryDeviceType(std::uint8_t adapter, std::uint8_t target,
                                         std::uint8_t lun) override;
    std::unique_ptr<DriveConnection> Connect(const DriveAddress& address) override;

    bool Loaded() const { return module_ != nullptr; }
    // Sends one command through the loaded manager (used by its connections).
    TransportResult Execute(const DriveAddress& address,
                            std::span<const std::uint8_t, kCommandBlockSize> command,
                            std::uint8_t direction, std::span<std::uint8_t> data,
                            std::uint32_t timeoutMilliseconds);

    using SupportInfoFunction = std::uint32_t (*)();
    using SendCommandFunction = std::uint32_t (*)(void* request);

  private:
    void Show(const char* text, const char* caption);
    std::uint8_t Send(void* request);

    Win32Api* api_;
    std::string libraryName_;
    AspiMessageFunction showMessage_;
    Module module_ = nullptr;
    SupportInfoFunction supportInfo_ = nullptr;
    SendCommandFunction sendCommand_ = nullptr;
    // The request block lives here, not on the stack: a manager that completes a request after
    // the wait gave up still writes into memory that exists.
    struct alignas(8) ExecBlock {
        std::array<std::uint8_t, kMaxExecScsiSize> bytes{};
    } execBlock_;
};

// The message text and caption Load shows for a support status other than success.
struct AspiMessage {
    const char* text;
    const char* caption;
};
AspiMessage SupportStatusMessage(std::uint8_t status);

}  // namespace korvalend::win
