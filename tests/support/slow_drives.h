#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/core/drive_source.h"
#include "device/sim/capture.h"

namespace korvalend::test {

// Simulated drives in virtual time, as --replay would give them.
std::unique_ptr<DriveSource> SimulatedSource(std::vector<DriveCapture> captures);

// Simulated drives whose every command takes `delay` of real time and is counted in `counter`,
// so that a test can end drive work (close a window, end a worker) while a drive is busy. The
// delay must be long against the time the test needs to see the count and ask for the end, or
// a busy machine lets one more command slip in.
std::unique_ptr<DriveSource> SlowSource(std::vector<DriveCapture> captures,
                                        std::chrono::milliseconds delay,
                                        std::shared_ptr<std::atomic<int>>& counter);

// Waits until the drives have been sent at least `count` commands; false when they were not
// within 20 seconds.
bool WaitForCommands(const std::atomic<int>& counter, int count);

// A demo drive's capture at a chosen SCSI host, without its device path.
DriveCapture DemoDriveAt(const char* demo, std::int16_t host);

}  // namespace korvalend::test
