#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/drive_source.h"
#include "device/sim/capture.h"
#include "device/transport.h"

namespace korvalend::test {

// The system's words for a drive pulled out while a command was on its way.
inline constexpr const char* kDriveGoneWords = "SG_IO failed: No such device";

// Passes everything to another platform until told to fail: then, after a number of further
// commands, every command to any drive comes back as the system answers for a drive that was
// pulled out (not carried, no sense, the system's words), and every open finds the drive gone.
class FailingPlatform final : public DevicePlatform {
  public:
    explicit FailingPlatform(DevicePlatform& inner, std::string words = kDriveGoneWords);

    // From now on `commands` more are carried, and then none.
    void FailAfter(int commands);
    // Commands carried and commands failed so far.
    int Carried() const { return state_->carried; }
    int Failed() const { return state_->failed; }

    std::vector<std::string> EnumerateOpticalDrives() override;
    AddressResult QueryAddress(const std::string& root) override;
    std::uint32_t QueryBusType(const std::string& root) override;
    OpenResult Open(const std::string& root) override;

    struct State {
        int carried = 0;
        int failed = 0;
        int budget = -1;  // commands still carried; -1: no end
        std::string words;
        bool Failing() const { return budget == 0; }
    };

  private:
    DevicePlatform* inner_;
    std::shared_ptr<State> state_;
};

// Simulated drives in virtual time (as --replay gives them) behind a FailingPlatform, which the
// source owns; `failing` points at it.
std::unique_ptr<DriveSource> FailingSource(std::vector<DriveCapture> captures,
                                           FailingPlatform*& failing);

}  // namespace korvalend::test
