#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "device/transport.h"

namespace korvalend {

// Request status codes of an ASPI manager.
inline constexpr std::uint8_t kAspiStatusPending = 0x00;
inline constexpr std::uint8_t kAspiStatusComplete = 0x01;
inline constexpr std::uint8_t kAspiStatusError = 0x04;  // finished with an error
// Device type of a CD-ROM device in a device-type answer.
inline constexpr std::uint8_t kAspiDeviceTypeCdRom = 5;
// Targets and LUNs the host-adapter scan looks at.
inline constexpr std::uint8_t kAspiTargets = 8;
inline constexpr std::uint8_t kAspiLuns = 8;

// How a failure to load the manager reaches the user: the text and caption of an error box.
using AspiMessageFunction =
    std::function<void(const std::string& text, const std::string& caption)>;

struct AspiHostAdapterAnswer {
    std::uint8_t status = kAspiStatusPending;
    std::uint8_t adapterCount = 0;
};

struct AspiDeviceTypeAnswer {
    std::uint8_t status = kAspiStatusPending;
    std::uint8_t deviceType = 0;
};

// A driver library that reaches every SCSI device by host adapter, target and LUN, where the
// platform has one (the ASPI manager on Windows). The device object probes and loads it, the
// host-adapter scan and the transport choice live above this interface; implementations only
// carry one request each.
class AspiManager {
  public:
    virtual ~AspiManager() = default;
    // Whether a working manager is installed. Silent, and keeps nothing loaded.
    virtual bool Probe() = 0;
    // Loads the manager and keeps it until Unload. On failure it tells the user why (each
    // platform its own way), keeps nothing and gives false.
    virtual bool Load() = 0;
    virtual void Unload() = 0;
    virtual AspiHostAdapterAnswer InquireHostAdapter(std::uint8_t adapter) = 0;
    virtual AspiDeviceTypeAnswer QueryDeviceType(std::uint8_t adapter, std::uint8_t target,
                                                 std::uint8_t lun) = 0;
    // A connection that carries commands to the device at the address through the loaded
    // manager. It reports the length asked for as transferred, as the manager tells no count.
    virtual std::unique_ptr<DriveConnection> Connect(const DriveAddress& address) = 0;
};

// The name under which traces and captures show a drive found through the manager, which has
// no device path: "aspi:ADAPTER:TARGET:LUN".
std::string AspiDriveName(const DriveAddress& address);

}  // namespace korvalend
