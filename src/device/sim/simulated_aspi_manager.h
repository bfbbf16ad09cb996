#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "device/aspi_manager.h"
#include "device/sim/simulated_platform.h"

namespace korvalend {

// A manager library in front of simulated drives, each at an address of the host-adapter scan.
// It is how simulated drives are reached on a system that reaches every drive through a manager
// library and never through device files.
class SimulatedAspiManager : public AspiManager {
  public:
    struct Device {
        DriveAddress address;
        std::uint8_t deviceType = kAspiDeviceTypeCdRom;
        SimulatedDrive* drive = nullptr;  // none: a device that takes no commands
    };

    // Host adapters 0 to adapterCount − 1 answer the scan; Add raises it to reach a drive.
    std::uint8_t adapterCount = 1;
    std::vector<Device> devices;

    SimulatedAspiManager() = default;
    // Every drive of the machine whose capture gives it an address, at that address.
    explicit SimulatedAspiManager(SimulatedPlatform& machine);

    void Add(SimulatedDrive& drive, std::int16_t adapter, std::int16_t target,
             std::int16_t lun = 0);

    bool Probe() override { return true; }
    bool Load() override { return true; }
    void Unload() override {}
    AspiHostAdapterAnswer InquireHostAdapter(std::uint8_t adapter) override;
    AspiDeviceTypeAnswer QueryDeviceType(std::uint8_t adapter, std::uint8_t target,
                                         std::uint8_t lun) override;
    // Like a manager, the connection reports the whole length asked for as transferred.
    std::unique_ptr<DriveConnection> Connect(const DriveAddress& address) override;

  private:
    const Device* At(std::int16_t adapter, std::int16_t target, std::int16_t lun) const;
};

}  // namespace korvalend
