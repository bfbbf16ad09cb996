/*
 * Passes every platform call and drive command through to an inner DevicePlatform unchanged and
 * reports each one to a PlatformObserver on the way back. Open and the manager's Connect hand out
 * ObservingConnection wrappers, which time each command on the shared Clock and report the
 * command, the data buffer as the call left it, the result and the seconds. The wrappers keep
 * plain pointers to the inner platform, manager, clock and observer, so those must outlive this
 * platform and every connection it hands out.
 */
#include "device/observing_platform.h"

#include "device/aspi_manager.h"
#include "device/hi_timer.h"

namespace korvalend {
namespace {

// Owns the inner connection; root_ is the name its commands are reported under: the device path
// when made by Open, the manager's drive name when made by Connect.
class ObservingConnection final : public DriveConnection {
  public:
    ObservingConnection(std::unique_ptr<DriveConnection> inner, Clock& clock,
                        PlatformObserver& observer, std::string root)
        : inner_(std::move(inner)), clock_(&clock), observer_(&observer), root_(std::move(root)) {}

    TransportResult Execute(std::span<const std::uint8_t, kCommandBlockSize> command,
                            std::uint8_t direction, std::span<std::uint8_t> data,
                            std::uint32_t timeoutMilliseconds) override {
        // The timer spans only the inner call, so the observer's own work is not counted in the
        // reported seconds.
        HiTimer timer(*clock_);
        timer.Start(true);
        const TransportResult result =
            inner_->Execute(command, direction, data, timeoutMilliseconds);
        timer.Stop();
        // Reported after the command returns, so the observer sees what an incoming command left
        // in the buffer; the result goes back to the caller unchanged.
        observer_->OnCommand(root_, command, direction, data, result, timer.TotalSeconds());
        return result;
    }

  private:
    std::unique_ptr<DriveConnection> inner_;
    Clock* clock_;
    PlatformObserver* observer_;
    std::string root_;
};

// Shows the commands to drives found through the manager as well, under the drive's
// manager name.
class ObservingAspiManager final : public AspiManager {
  public:
    ObservingAspiManager(AspiManager& inner, Clock& clock, PlatformObserver& observer)
        : inner_(&inner), clock_(&clock), observer_(&observer) {}

    bool Probe() override { return inner_->Probe(); }
    bool Load() override { return inner_->Load(); }
    void Unload() override { inner_->Unload(); }
    AspiHostAdapterAnswer InquireHostAdapter(std::uint8_t adapter) override {
        return inner_->InquireHostAdapter(adapter);
    }
    AspiDeviceTypeAnswer QueryDeviceType(std::uint8_t adapter, std::uint8_t target,
                                         std::uint8_t lun) override {
        return inner_->QueryDeviceType(adapter, target, lun);
    }
    // A failed connect returns its null unreported; a successful one is first reported as a known
    // address under the manager name, so the observer knows the drive before any of its commands
    // arrive.
    std::unique_ptr<DriveConnection> Connect(const DriveAddress& address) override {
        auto connection = inner_->Connect(address);
        if (!connection) return connection;
        const std::string name = AspiDriveName(address);
        observer_->OnAddress(name, AddressResult{AddressStatus::Known, address});
        return std::make_unique<ObservingConnection>(std::move(connection), *clock_, *observer_,
                                                     name);
    }

  private:
    AspiManager* inner_;
    Clock* clock_;
    PlatformObserver* observer_;
};

}  // namespace

ObservingPlatform::ObservingPlatform(DevicePlatform& inner, Clock& clock,
                                     PlatformObserver& observer)
    : inner_(&inner), clock_(&clock), observer_(&observer) {}

ObservingPlatform::~ObservingPlatform() = default;

// The wrapper is made on the first call that finds an inner manager, and that same wrapper is
// returned on later calls.
AspiManager* ObservingPlatform::Aspi() {
    AspiManager* inner = inner_->Aspi();
    if (!inner) return nullptr;
    if (!aspi_) aspi_ = std::make_unique<ObservingAspiManager>(*inner, *clock_, *observer_);
    return aspi_.get();
}

std::vector<std::string> ObservingPlatform::EnumerateOpticalDrives() {
    return inner_->EnumerateOpticalDrives();
}

AddressResult ObservingPlatform::QueryAddress(const std::string& root) {
    // Each query is reported with its result, whatever that result is, before the caller sees it.
    const AddressResult result = inner_->QueryAddress(root);
    observer_->OnAddress(root, result);
    return result;
}

std::uint32_t ObservingPlatform::QueryBusType(const std::string& root) {
    const std::uint32_t bus = inner_->QueryBusType(root);
    observer_->OnBusType(root, bus);
    return bus;
}

OpenResult ObservingPlatform::Open(const std::string& root) {
    // The observer is told of every open, failed or not, before the connection is wrapped; only a
    // present connection is wrapped, and the error passes through unchanged.
    OpenResult result = inner_->Open(root);
    observer_->OnOpen(root, result);
    if (result.connection) {
        result.connection = std::make_unique<ObservingConnection>(std::move(result.connection),
                                                                  *clock_, *observer_, root);
    }
    return result;
}

}  // namespace korvalend
