#pragma once

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "device/aspi_manager.h"
#include "device/sim/simulated_platform.h"

namespace korvalend::test {

// A manager library in front of simulated drives, each at an address of the host-adapter scan.
// It counts what the device object asks of it.
class SimulatedAspiManager final : public AspiManager {
  public:
    struct Device {
        DriveAddress address;
        std::uint8_t deviceType = kAspiDeviceTypeCdRom;
        SimulatedDrive* drive = nullptr;  // none: a device that takes no commands
    };

    bool probeResult = true;
    bool loadResult = true;
    std::uint8_t adapterCount = 1;
    // Host adapters whose inquiry fails.
    std::vector<std::uint8_t> failingAdapters;
    std::vector<Device> devices;

    int probes = 0;
    int loads = 0;
    int unloads = 0;
    int deviceTypeQueries = 0;
    int connections = 0;

    void Add(SimulatedDrive& drive, std::int16_t adapter, std::int16_t target,
             std::int16_t lun = 0) {
        devices.push_back({DriveAddress{adapter, 0, target, lun}, kAspiDeviceTypeCdRom, &drive});
    }

    bool Probe() override {
        ++probes;
        return probeResult;
    }
    bool Load() override {
        ++loads;
        return loadResult;
    }
    void Unload() override { ++unloads; }
    AspiHostAdapterAnswer InquireHostAdapter(std::uint8_t adapter) override {
        const bool fails = std::find(failingAdapters.begin(), failingAdapters.end(), adapter) !=
                           failingAdapters.end();
        if (fails) return {0x81, 0};  // SS_INVALID_HA
        return {kAspiStatusComplete, adapterCount};
    }
    AspiDeviceTypeAnswer QueryDeviceType(std::uint8_t adapter, std::uint8_t target,
                                         std::uint8_t lun) override {
        ++deviceTypeQueries;
        for (const Device& d : devices) {
            if (d.address.adapter == adapter && d.address.target == target &&
                d.address.lun == lun) {
                return {kAspiStatusComplete, d.deviceType};
            }
        }
        return {0x82, 0};  // SS_NO_DEVICE
    }
    std::unique_ptr<DriveConnection> Connect(const DriveAddress& address) override {
        ++connections;
        for (const Device& d : devices) {
            if (d.address.adapter == address.adapter && d.address.target == address.target &&
                d.address.lun == address.lun && d.drive) {
                return std::make_unique<Connection>(d.drive);
            }
        }
        return std::make_unique<Connection>(nullptr);
    }

  private:
    // Like a manager, it reports the whole length asked for as transferred.
    class Connection final : public DriveConnection {
      public:
        explicit Connection(SimulatedDrive* drive) : drive_(drive) {}
        TransportResult Execute(std::span<const std::uint8_t, kCommandBlockSize> command,
                                std::uint8_t direction, std::span<std::uint8_t> data,
                                std::uint32_t timeoutMilliseconds) override {
            if (!drive_) return {};
            TransportResult result = drive_->Execute(command, direction, data, timeoutMilliseconds);
            result.transferred = result.completed ? static_cast<std::uint32_t>(data.size()) : 0;
            return result;
        }

      private:
        SimulatedDrive* drive_;
    };
};

}  // namespace korvalend::test
