/*
 * Extends the simulated manager library for tests: the probe and load answers can be set, chosen
 * host adapters can be made to fail their inquiry, and counters record probes, loads, unloads,
 * device type queries and connections. The last two still get the base library's answers.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "device/sim/simulated_aspi_manager.h"

namespace korvalend::test {

// The simulated manager library with knobs for failures; it counts what the device object asks
// of it.
class SimulatedAspiManager final : public korvalend::SimulatedAspiManager {
  public:
    bool probeResult = true;
    bool loadResult = true;
    // Host adapters whose inquiry fails.
    std::vector<std::uint8_t> failingAdapters;

    int probes = 0;
    int loads = 0;
    int unloads = 0;
    int deviceTypeQueries = 0;
    int connections = 0;

    bool Probe() override {
        ++probes;
        return probeResult;
    }
    bool Load() override {
        ++loads;
        return loadResult;
    }
    void Unload() override { ++unloads; }
    // Inquiries are not counted; a listed adapter answers with status 0x81 and no adapters, any
    // other with complete status and adapterCount.
    AspiHostAdapterAnswer InquireHostAdapter(std::uint8_t adapter) override {
        const bool fails = std::find(failingAdapters.begin(), failingAdapters.end(), adapter) !=
                           failingAdapters.end();
        if (fails) return {0x81, 0};  // SS_INVALID_HA
        return {kAspiStatusComplete, adapterCount};
    }
    AspiDeviceTypeAnswer QueryDeviceType(std::uint8_t adapter, std::uint8_t target,
                                         std::uint8_t lun) override {
        ++deviceTypeQueries;
        return korvalend::SimulatedAspiManager::QueryDeviceType(adapter, target, lun);
    }
    std::unique_ptr<DriveConnection> Connect(const DriveAddress& address) override {
        ++connections;
        return korvalend::SimulatedAspiManager::Connect(address);
    }
};

}  // namespace korvalend::test
