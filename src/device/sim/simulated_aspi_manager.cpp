/*
 * Serves simulated drives through the manager-library interface. The constructor places each drive
 * whose capture has a known address into the device list. Host-adapter and device-type queries
 * answer from that list and adapterCount, and Connect hands out a connection that forwards
 * commands to the drive at that address. Lookups match adapter, target and lun only; each entry's
 * path id is 0.
 */
#include "device/sim/simulated_aspi_manager.h"

#include <algorithm>

namespace korvalend {
namespace {

// Request statuses of a scan that finds nothing.
constexpr std::uint8_t kStatusInvalidAdapter = 0x81;
constexpr std::uint8_t kStatusNoDevice = 0x82;

class Connection final : public DriveConnection {
  public:
    explicit Connection(SimulatedDrive* drive) : drive_(drive) {}
    TransportResult Execute(std::span<const std::uint8_t, kCommandBlockSize> command,
                            std::uint8_t direction, std::span<std::uint8_t> data,
                            std::uint32_t timeoutMilliseconds) override {
        // An address with no drive, or a Device added without one, gives the default result: not
        // completed, nothing transferred, all-zero sense and no system error.
        if (!drive_) return {};
        TransportResult result = drive_->Execute(command, direction, data, timeoutMilliseconds);
        // The drive's own count is replaced. A completed 2048-byte read answered with 36 recorded
        // bytes still reports 2048; any command that did not complete reports 0.
        result.transferred = result.completed ? static_cast<std::uint32_t>(data.size()) : 0;
        return result;
    }

  private:
    SimulatedDrive* drive_;
};

}  // namespace

SimulatedAspiManager::SimulatedAspiManager(SimulatedPlatform& machine) {
    for (std::size_t i = 0; i < machine.DriveTotal(); ++i) {
        SimulatedDrive& drive = machine.Drive(i);
        const DriveCapture& capture = drive.Capture();
        // Drives whose address is Refused or Unavailable cannot be reached through the manager at
        // all.
        if (capture.addressStatus != AddressStatus::Known) continue;
        Add(drive, capture.address.adapter, capture.address.target, capture.address.lun);
    }
}

void SimulatedAspiManager::Add(SimulatedDrive& drive, std::int16_t adapter, std::int16_t target,
                               std::int16_t lun) {
    devices.push_back({DriveAddress{adapter, 0, target, lun}, kAspiDeviceTypeCdRom, &drive});
    // adapterCount only grows, to one past the highest adapter added. Adding at adapter 2 with the
    // default count 1 makes it 3, so adapters 0 to 2 answer the scan. Negative adapters, and 255
    // whose count would not fit a byte, leave it unchanged.
    if (adapter >= adapterCount && adapter < 255) {
        adapterCount = static_cast<std::uint8_t>(adapter + 1);
    }
}

AspiHostAdapterAnswer SimulatedAspiManager::InquireHostAdapter(std::uint8_t adapter) {
    // Each valid adapter reports the same total, adapterCount.
    if (adapter >= adapterCount) return {kStatusInvalidAdapter, 0};
    return {kAspiStatusComplete, adapterCount};
}

AspiDeviceTypeAnswer SimulatedAspiManager::QueryDeviceType(std::uint8_t adapter,
                                                           std::uint8_t target, std::uint8_t lun) {
    const Device* device = At(adapter, target, lun);
    if (!device) return {kStatusNoDevice, 0};
    return {kAspiStatusComplete, device->deviceType};
}

std::unique_ptr<DriveConnection> SimulatedAspiManager::Connect(const DriveAddress& address) {
    const Device* device = At(address.adapter, address.target, address.lun);
    // An unknown address still gets a connection, and every command through it comes back as the
    // default failed result.
    return std::make_unique<Connection>(device ? device->drive : nullptr);
}

const SimulatedAspiManager::Device* SimulatedAspiManager::At(std::int16_t adapter,
                                                             std::int16_t target,
                                                             std::int16_t lun) const {
    // Linear search; when two entries share an address, the one added first is found.
    const auto found = std::find_if(devices.begin(), devices.end(), [&](const Device& d) {
        return d.address.adapter == adapter && d.address.target == target && d.address.lun == lun;
    });
    return found == devices.end() ? nullptr : &*found;
}

}  // namespace korvalend
