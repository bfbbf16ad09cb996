/*
 * Wraps a platform so that a test can make its drives vanish part-way through a run.
 * FailingPlatform forwards to the inner platform and wraps every opened connection in a
 * FailingConnection. Both share one State through a shared pointer, so a budget set by FailAfter
 * on the platform is counted down by commands on any connection already open. Once the budget
 * reaches zero, commands, address queries and opens fail, while enumeration and bus queries still
 * pass through. FailingSource builds simulated drives and puts this layer over them, owned by the
 * returned source.
 */
#include "support/failing_drives.h"

#include "support/slow_drives.h"

namespace korvalend::test {
namespace {

class FailingConnection final : public DriveConnection {
  public:
    FailingConnection(std::unique_ptr<DriveConnection> inner,
                      std::shared_ptr<FailingPlatform::State> state)
        : inner_(std::move(inner)), state_(std::move(state)) {}

    // Failing is checked before the budget is spent, so FailAfter(2) carries exactly two more
    // commands and fails the third; with budget -1 the decrement is skipped and every command is
    // carried.
    TransportResult Execute(std::span<const std::uint8_t, kCommandBlockSize> command,
                            std::uint8_t direction, std::span<std::uint8_t> data,
                            std::uint32_t timeoutMilliseconds) override {
        if (state_->Failing()) {
            ++state_->failed;
            // A default TransportResult with only the system's words set stands for the answer to
            // a pulled drive; no data moves and the inner connection is never reached.
            TransportResult gone;
            gone.systemError = state_->words;
            return gone;
        }
        if (state_->budget > 0) --state_->budget;
        ++state_->carried;
        return inner_->Execute(command, direction, data, timeoutMilliseconds);
    }

  private:
    std::unique_ptr<DriveConnection> inner_;
    std::shared_ptr<FailingPlatform::State> state_;
};

// A DriveSource that owns the simulated drives and the failing layer over them.
class FailingSourcePlatform final : public DevicePlatform {
  public:
    // failing_ is built on the platform that inner_ owns, so inner_ must stay declared before
    // failing_ for it to be set when failing_ is made.
    explicit FailingSourcePlatform(std::unique_ptr<DriveSource> inner)
        : inner_(std::move(inner)), failing_(*inner_->platform) {}
    FailingPlatform& Failing() { return failing_; }

    std::vector<std::string> EnumerateOpticalDrives() override {
        return failing_.EnumerateOpticalDrives();
    }
    AddressResult QueryAddress(const std::string& root) override {
        return failing_.QueryAddress(root);
    }
    std::uint32_t QueryBusType(const std::string& root) override {
        return failing_.QueryBusType(root);
    }
    OpenResult Open(const std::string& root) override { return failing_.Open(root); }

  private:
    std::unique_ptr<DriveSource> inner_;  // the simulated drives and their virtual clock
    FailingPlatform failing_;
};

}  // namespace

FailingPlatform::FailingPlatform(DevicePlatform& inner, std::string words)
    : inner_(&inner), state_(std::make_shared<State>()) {
    state_->words = std::move(words);
}

void FailingPlatform::FailAfter(int commands) {
    state_->budget = commands;
}

std::vector<std::string> FailingPlatform::EnumerateOpticalDrives() {
    return inner_->EnumerateOpticalDrives();
}

AddressResult FailingPlatform::QueryAddress(const std::string& root) {
    if (state_->Failing()) return {};
    return inner_->QueryAddress(root);
}

std::uint32_t FailingPlatform::QueryBusType(const std::string& root) {
    return inner_->QueryBusType(root);
}

OpenResult FailingPlatform::Open(const std::string& root) {
    if (state_->Failing()) {
        return OpenResult{nullptr, OpenError::NotFound,
                          "The drive " + root + " is not present (No such file or directory)"};
    }
    OpenResult opened = inner_->Open(root);
    if (opened.connection) {
        opened.connection =
            std::make_unique<FailingConnection>(std::move(opened.connection), state_);
    }
    return opened;
}

// The outer source borrows the clock pointer of the inner one; the clock stays owned by the inner
// source, which the platform keeps alive, and `failing` stays valid as long as the returned
// source's platform does.
std::unique_ptr<DriveSource> FailingSource(std::vector<DriveCapture> captures,
                                           FailingPlatform*& failing) {
    std::unique_ptr<DriveSource> inner = SimulatedSource(std::move(captures));
    auto source = std::make_unique<DriveSource>();
    source->clock = inner->clock;
    auto platform = std::make_unique<FailingSourcePlatform>(std::move(inner));
    failing = &platform->Failing();
    source->platform = std::move(platform);
    source->simulated = true;
    return source;
}

}  // namespace korvalend::test
