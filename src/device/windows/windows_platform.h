#pragma once

#include <memory>
#include <string>
#include <vector>

#include "device/transport.h"
#include "device/windows/win32_api.h"
#include "device/windows/windows_aspi_manager.h"

namespace korvalend::win {

// The optical drives of a Windows system: the drive letters whose type is CD-ROM, each reached
// through SCSI pass-through on its device file "\\.\X:", and the ASPI manager where one is
// installed. Roots are the drive-letter roots ("E:\").
class WindowsPlatform final : public DevicePlatform {
  public:
    // The manager's load failures go to showMessage, or to error boxes when none is given.
    explicit WindowsPlatform(Win32Api& api = SystemWin32Api(), AspiMessageFunction showMessage = {},
                             std::string aspiLibrary = "WNASPI32");

    std::vector<std::string> EnumerateOpticalDrives() override;
    // Unavailable when the device file cannot be opened or its address answer is empty;
    // Refused when the address query fails; else port, path, target and LUN.
    AddressResult QueryAddress(const std::string& root) override;
    // The bus type of the storage device descriptor's head (byte 28).
    std::uint32_t QueryBusType(const std::string& root) override;
    OpenResult Open(const std::string& root) override;
    AspiManager* Aspi() override { return &aspi_; }

  private:
    Handle OpenDevice(const std::string& root);

    Win32Api* api_;
    WindowsAspiManager aspi_;
};

// "\\.\E:" for the root "E:\": the device file of the drive letter.
std::string DeviceFileName(const std::string& root);

// The failed OpenResult for a system error code of CreateFileA, with a message for the user that
// names the drive letter and what the system said.
OpenResult OpenFailureResult(std::uint32_t errorCode, const std::string& root,
                             const std::string& systemText);

}  // namespace korvalend::win
