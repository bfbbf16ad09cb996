#include <algorithm>
#include <cstring>
#include <tuple>

#include "device/atapi_device.h"

namespace korvalend {
namespace {

constexpr int kIdentifyAttempts = 10;
constexpr std::int32_t kDiscoveryWaitSeconds = 10;

template <std::size_t N>
void CopyText(std::array<char, N>& field, std::string_view text) {
    field.fill('\0');
    std::copy_n(text.begin(), std::min(text.size(), N - 1), field.begin());
}

// Orders by adapter, then path, then target, then LUN. For numbers 0 to 15 this is the order
// of adapter * 4096 + path * 256 + target * 16 + LUN; compared field by field, a drive on a
// higher SCSI host (Linux numbers hosts upward each time a USB drive is attached) keeps its
// place in the list instead of falling out of it.
bool SortsBefore(const DriveRecord& a, const DriveRecord& b) {
    return std::tie(a.adapter, a.pathId, a.target, a.lun) <
           std::tie(b.adapter, b.pathId, b.target, b.lun);
}

}  // namespace

void AtapiDevice::DiscoverDrives() {
    drives_.fill(DriveRecord{});
    driveCount_ = 0;
    if (osInfo_.IsNT()) EnumeratePassThroughDrives();

    // Transport choice. Without the application tag the NT family keeps to pass-through;
    // otherwise a working manager carries every drive, unless some optical drive sits on USB or
    // IEEE 1394, which managers of that time handled badly: then pass-through carries them all.
    if (applicationTag_ != kApplicationTag && osInfo_.IsNT()) {
        useAspi_ = false;
    } else if (aspiPresent_) {
        for (const DriveRecord& d : drives_) {
            if (d.valid && (d.busType == kBus1394 || d.busType == kBusUsb)) {
                useAspi_ = false;
                break;
            }
        }
    }
    if (useAspi_) {
        drives_.fill(DriveRecord{});  // the pass-through results are dropped
        ScanAspiDrives();
    }
    for (DriveRecord& d : drives_) {
        if (d.valid) d.viaAspi = useAspi_;
    }
    SortDrives();

    // One budget of INQUIRY attempts serves the whole pass, not each drive.
    int attempts = 0;
    for (unsigned i = 0; i < kMaxDrives && drives_[i].valid; ++i) {
        if (!SelectDrive(static_cast<std::int16_t>(i))) {
            // Gone since it was enumerated: nothing can reach it. It spends none of the INQUIRY
            // attempts the drives after it need, and no wait on an earlier drive's sense; it is
            // classified as a drive whose capabilities page is unreadable.
            drives_[i].cdrWriter = false;
            drives_[i].driveType = DriveType::Unknown;
            drives_[i].driveTypeName = DriveTypeName(DriveType::Unknown);
            continue;
        }
        WaitUnitReady(kDiscoveryWaitSeconds);
        while (attempts < kIdentifyAttempts) {
            ++attempts;
            if (IdentifyDrive()) {
                DriveRecord& d = drives_[i];
                d.displayName.fill('\0');
                d.vendor = vendor_;
                d.product = product_;
                d.revision = revision_;
                d.vendorSpecific = vendorSpecific_;
                std::copy_n(vendor_.begin(), 8, d.displayName.begin());
                std::copy_n(product_.begin(), 16, d.displayName.begin() + 8);
                break;
            }
        }
        probe_->VendorProbe(*this);
        drives_[i].cdrWriter = probe_->CanWriteCdR(*this);
        probe_->StoreDriveType(*this, i);
        CloseDrive();
    }
}

void AtapiDevice::EnumeratePassThroughDrives() {
    const std::vector<std::string> roots = platform_->EnumerateOpticalDrives();
    std::size_t slot = 0;
    std::int16_t invented = 0;
    for (const std::string& root : roots) {
        if (slot >= kMaxDrives) break;
        DriveRecord& d = drives_[slot++];  // every optical drive takes a slot, valid or not
        CopyText(d.rootPath, root);
        d.viaAspi = false;
        const bool rootFits = root.size() < d.rootPath.size();
        const AddressResult address = rootFits ? platform_->QueryAddress(root) : AddressResult{};
        if (address.status != AddressStatus::Unavailable) {
            d.valid = true;
            if (address.status == AddressStatus::Refused) {
                d.adapter = static_cast<std::int16_t>(2 + invented++);
                d.target = 0;
                d.lun = 0;
                d.pathId = 0;
            } else {
                d.adapter = address.address.adapter;
                d.target = address.address.target;
                d.lun = address.address.lun;
                d.pathId = address.address.pathId;
            }
        }
        d.busType = rootFits ? platform_->QueryBusType(root) : kBusOther;
    }
}

void AtapiDevice::ScanAspiDrives() {
    if (!aspiLoaded_) return;
    const AspiHostAdapterAnswer first = aspi_->InquireHostAdapter(0);
    if (first.status != kAspiStatusComplete) return;
    std::size_t next = 0;
    for (unsigned adapter = 0; adapter < first.adapterCount; ++adapter) {
        const auto a = static_cast<std::uint8_t>(adapter);
        if (aspi_->InquireHostAdapter(a).status != kAspiStatusComplete) return;
        for (std::uint8_t target = 0; target < kAspiTargets; ++target) {
            for (std::uint8_t lun = 0; lun < kAspiLuns; ++lun) {
                const AspiDeviceTypeAnswer type = aspi_->QueryDeviceType(a, target, lun);
                if (type.status != kAspiStatusComplete || type.deviceType != kAspiDeviceTypeCdRom) {
                    continue;
                }
                if (next >= kMaxDrives) return;  // further devices are ignored
                DriveRecord& d = drives_[next++];
                d.valid = true;
                d.adapter = static_cast<std::int16_t>(adapter);
                d.target = target;
                d.lun = lun;
                d.pathId = 0;
            }
        }
    }
}

void AtapiDevice::SortDrives() {
    std::array<DriveRecord, kMaxDrives> sorted{};
    std::array<bool, kMaxDrives> taken{};
    std::size_t count = 0;
    for (std::size_t round = 0; round < kMaxDrives; ++round) {
        int best = -1;
        for (std::size_t i = 0; i < kMaxDrives; ++i) {
            if (!drives_[i].valid || taken[i]) continue;
            // Strict: on equal addresses the lower index wins.
            if (best < 0 || SortsBefore(drives_[i], drives_[static_cast<std::size_t>(best)])) {
                best = static_cast<int>(i);
            }
        }
        if (best < 0) break;
        taken[static_cast<std::size_t>(best)] = true;
        sorted[count++] = drives_[static_cast<std::size_t>(best)];
    }
    drives_ = sorted;
    driveCount_ = static_cast<std::uint16_t>(count);
}

bool AtapiDevice::IdentifyDrive() {
    vendor_.fill('\0');
    product_.fill('\0');
    revision_.fill('\0');
    vendorSpecific_.fill('\0');
    if (!probe_->Inquiry(*this)) return false;
    const auto answer = DataInBuffer();
    std::copy_n(answer.begin() + 8, 8, vendor_.begin());
    std::copy_n(answer.begin() + 16, 16, product_.begin());
    std::copy_n(answer.begin() + 32, 4, revision_.begin());
    std::copy_n(answer.begin() + 36, 16, vendorSpecific_.begin());
    return std::any_of(answer.begin() + 8, answer.begin() + 32,
                       [](std::uint8_t b) { return b != 0; });
}

bool AtapiDevice::SelectDrive(std::int16_t index) {
    if (index < 0 || index >= static_cast<std::int16_t>(kMaxDrives)) return false;
    const DriveRecord& d = drives_[static_cast<std::size_t>(index)];
    if (!d.valid) return false;
    if (connection_) CloseDrive();
    useAspi_ = d.viaAspi;
    currentIndex_ = index;
    adapter_ = d.adapter;
    target_ = d.target;
    lun_ = d.lun;
    pathId_ = d.pathId;
    vendor_ = d.vendor;
    product_ = d.product;
    revision_ = d.revision;
    vendorSpecific_ = d.vendorSpecific;
    lastOpenFailure_ = OpenFailure{};
    if (osInfo_.IsNT() && !useAspi_) {
        OpenResult opened = platform_->Open(d.rootPath.data());
        if (!opened.connection) {
            lastOpenFailure_ = OpenFailure{opened.error, d.rootPath.data(), opened.message};
            // Discovery opened the drive before: it has gone away, or the system keeps it now.
            NoteSystemFailure(index,
                              opened.message.empty()
                                  ? "cannot open " + std::string(d.rootPath.data())
                                  : opened.message,
                              opened.error);
            currentIndex_ = -1;
            CloseDrive();
            return false;
        }
        connection_ = std::move(opened.connection);
    } else if (useAspi_ && aspiLoaded_) {
        // Through the manager a drive has only its address; nothing is opened.
        connection_ = aspi_->Connect(DriveAddress{adapter_, pathId_, target_, lun_});
    }
    probe_->GetDriveType(*this);
    return true;
}

}  // namespace korvalend
