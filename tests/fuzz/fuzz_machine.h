#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "device/clock.h"
#include "device/sim/simulated_platform.h"
#include "device/transport.h"
#include "fuzz_support.h"

namespace korvalend::fuzz {

// One drive as the system sees it before any command is sent.
struct FuzzDriveSetup {
    std::string root;
    AddressResult address;
    std::uint32_t bus = kBusOther;
    OpenError openError = OpenError::None;
    std::string demo;  // the built-in drive whose answers count as this drive's usual ones
};

// The machine an input describes: up to 17 drives, then the answers to every command sent to
// any of them, one after the other, in the order they are asked for.
struct MachineSetup {
    std::vector<FuzzDriveSetup> drives;
    std::span<const std::uint8_t> answers;
};

inline constexpr std::size_t kMaxFuzzDrives = 17;

// Reads the drives: a count byte, then four bytes a drive. The reader then stands at the answers.
std::vector<FuzzDriveSetup> ReadDrives(ByteReader& reader);

// A machine whose drives answer from the fuzz bytes: each answer is the drive's usual one (the
// built-in drive's), the usual one with a byte changed, data, sense data, a transport failure or
// a time-out, after a delay of up to a few minutes in virtual time. Once the bytes run out every
// drive gives its usual answers. The same setup always gives the same conversation.
class FuzzMachine final : public DevicePlatform {
  public:
    FuzzMachine(const MachineSetup& setup, Clock& clock);
    ~FuzzMachine() override;

    std::vector<std::string> EnumerateOpticalDrives() override;
    AddressResult QueryAddress(const std::string& root) override;
    std::uint32_t QueryBusType(const std::string& root) override;
    OpenResult Open(const std::string& root) override;

    TransportResult Answer(std::size_t drive,
                           std::span<const std::uint8_t, kCommandBlockSize> command,
                           std::uint8_t direction, std::span<std::uint8_t> data,
                           std::uint32_t timeoutMilliseconds);

  private:
    struct Drive {
        FuzzDriveSetup setup;
        std::unique_ptr<SimulatedDrive> usual;
    };
    Drive* Find(const std::string& root, std::size_t* index = nullptr);

    Clock* clock_;
    std::vector<Drive> drives_;
    ByteReader answers_;
};

}  // namespace korvalend::fuzz
