#pragma once

#include <string>

#include "device/transport.h"
#include "device/windows/pass_through_block.h"
#include "device/windows/win32_api.h"

namespace korvalend::win {

// A drive reached through SCSI pass-through (direct) on its drive letter's device file. It owns
// the device file and closes it when it goes.
class PassThroughConnection final : public DriveConnection {
  public:
    // root is the drive-letter root, named in the messages.
    PassThroughConnection(Win32Api& api, Handle device, std::string root, std::uint8_t portNumber,
                          std::uint8_t targetId,
                          const PassThroughLayout& layout = kNativePassThroughLayout);
    ~PassThroughConnection() override;
    PassThroughConnection(const PassThroughConnection&) = delete;
    PassThroughConnection& operator=(const PassThroughConnection&) = delete;

    // The system's time limit is timeoutMilliseconds in whole seconds. The command completed
    // when the control call succeeded and the drive's status is one that carries no failure
    // without sense data (GOOD, CHECK CONDITION with its sense, CONDITION MET); the sense key
    // above decides the rest. A failed control call carries Windows' words in the result.
    TransportResult Execute(std::span<const std::uint8_t, kCommandBlockSize> command,
                            std::uint8_t direction, std::span<std::uint8_t> data,
                            std::uint32_t timeoutMilliseconds) override;

  private:
    Win32Api* api_;
    Handle device_;
    std::string root_;
    std::uint8_t portNumber_;
    std::uint8_t targetId_;
    const PassThroughLayout* layout_;
    PassThroughBlock block_;
};

}  // namespace korvalend::win
