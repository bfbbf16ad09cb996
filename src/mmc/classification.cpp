/*
 * Classifies the drive and the loaded disc from MMC command answers. GetDriveType reads capability
 * bits of mode page 0x2A; for a drive past its early checks, it sums the recordable DVD profiles
 * the drive lists. GetDiscType tries the DVD structure of format 0, then the CD ATIP, then the
 * drive's current profile. Each answer is read from DataInBuffer right after its command, and
 * GetDiscType runs GetDriveType before its own reads.
 */
#include "device/atapi_device.h"
#include "device/media_types.h"
#include "mmc/atip_answer.h"

namespace korvalend {
namespace {

// Both classifications first wait up to this many seconds for the unit to become ready.
constexpr std::int32_t kClassifyWaitSeconds = 120;

// GetDriveType adds 1 for profile 0x11, 2 for 0x13, 4 for 0x1B and 8 for 0x1A. E.g. 1 + 2 = 3
// gives DvdMinusRMinusRw, 4 + 8 = 12 gives DvdPlusRPlusRw and all four, 15, gives DvdDual; a sum
// with no case here, such as 8 or 0, gives Combo.
DriveType DriveTypeOfProfileSum(unsigned sum) {
    switch (sum) {
        case 1:
            return DriveType::DvdMinusR;
        case 2:
            return DriveType::DvdMinusRw;
        case 3:
            return DriveType::DvdMinusRMinusRw;
        case 4:
            return DriveType::DvdPlusR;
        case 12:
            return DriveType::DvdPlusRPlusRw;
        case 15:
            return DriveType::DvdDual;
        default:
            return DriveType::Combo;
    }
}

DiscType DiscTypeOfProfile(std::uint16_t profile) {
    switch (profile) {
        case 0x0008:
            return DiscType::CdRom;
        case 0x0009:
            return DiscType::CdRAMinus;
        case 0x000A:
            return DiscType::NormalCdRw;
        case 0x0010:
            return DiscType::DvdRom;
        case 0x0012:
            return DiscType::DvdRam;
        case 0x0013:
        case 0x0014:
            return DiscType::DvdMinusRw;
        case 0x001A:
            return DiscType::DvdPlusRw;
        case 0x001B:
            return DiscType::DvdPlusR;
        default:
            return DiscType::Unknown;
    }
}

// The book type is the high nibble of byte 4 of the DVD structure answer; values without a case
// give Unknown.
DiscType DiscTypeOfBookType(unsigned bookType) {
    switch (bookType) {
        case 0:
            return DiscType::DvdRom;
        case 1:
            return DiscType::DvdRam;
        case 2:
            return DiscType::DvdMinusR;
        case 3:
            return DiscType::DvdMinusRw;
        case 9:
            return DiscType::DvdPlusRw;
        case 10:
            return DiscType::DvdPlusR;
        default:
            return DiscType::Unknown;
    }
}

// ATIP sub-types 0 to 7 of a recordable CD are codes 3 to 10; sub-types 0 to 3 of a
// rewritable one codes 11 to 14, the others unknown.
DiscType DiscTypeOfAtip(bool rewritable, unsigned subType) {
    if (rewritable) {
        return subType <= 3 ? static_cast<DiscType>(Code(DiscType::NormalCdRw) + subType)
                            : DiscType::Unknown;
    }
    // No range check is needed here, because the caller masks the sub-type to 0 to 7.
    return static_cast<DiscType>(Code(DiscType::CdR) + subType);
}

}  // namespace

DriveType AtapiDevice::GetDriveType() {
    // The wait's result is not checked: a drive that stays busy is still asked, and a failed mode
    // sense then gives Unknown.
    WaitUnitReady(kClassifyWaitSeconds);
    if (!ModeSense10(0, 0, 0x2A, 42, 0)) return DriveType::Unknown;
    const auto page = DataInBuffer();
    const bool dvdRead = (page[10] & 0x08) != 0;
    const bool cdrWrite = (page[11] & 0x01) != 0;
    const bool cdrwWrite = (page[11] & 0x02) != 0;
    // Past these three returns remain drives that read DVDs and write CD-RW, and drives that write
    // CD-R but neither CD-RW nor DVD; both go on to the profile list.
    if (!cdrWrite && !dvdRead) return DriveType::CdRom;
    if (dvdRead && !cdrwWrite) return DriveType::DvdRom;
    if (cdrwWrite && !dvdRead) return DriveType::CdRw;

    // A drive that does not answer the profile list is taken as a combo drive.
    if (!GetConfiguration(2, 0x0000, 248, 0)) return DriveType::Combo;
    const auto config = DataInBuffer();
    const unsigned additionalLength = config[11];
    unsigned sum = 0;
    // The profile list answer is at most 248 bytes; the drive's length byte cannot lead the
    // loop past the buffer (13 + 252 < 81920).
    for (unsigned i = 0; i < additionalLength; i += 4) {
        // Profiles are 4-byte descriptors, the first starting at byte 12 of the answer, so byte 13
        // + i is the low byte of each profile number.
        switch (config[13 + i]) {
            case 0x11:
                sum += 1;
                break;
            case 0x13:
                sum += 2;
                break;
            case 0x1B:
                sum += 4;
                break;
            case 0x1A:
                sum += 8;
                break;
            default:
                break;
        }
    }
    return DriveTypeOfProfileSum(sum);
}

DiscType AtapiDevice::GetDiscType() {
    WaitUnitReady(kClassifyWaitSeconds);
    // Sense key 2 with code 0x3A after the wait means no disc is loaded.
    if (SenseIs(0x02, 0x3A)) return DiscType::NoMedia;
    // GetDriveType sends commands of its own, so it runs here, before the answers below are read
    // from the buffer.
    const DriveType driveType = GetDriveType();

    if (ReadDvdStructure(0, 0, 0x00, 16, 0, 0)) {
        // A DVD structure answer shorter than 4 bytes is taken as a CD-ROM disc.
        if (LastCommand().transferred < 4) return DiscType::CdRom;
        const auto dvd = DataInBuffer();
        // Only when byte 9 is 3 does the book type decide; otherwise the ATIP is tried.
        if (dvd[9] == 0x03) return DiscTypeOfBookType((dvd[4] >> 4) & 0x0F);
    }

    if (ReadTocPmaAtip(0, 4, 0, 24, 0) && IsAtipAnswer(DataInBuffer())) {
        const auto atip = DataInBuffer();
        // A length byte of 4 or less is not taken as an ATIP. E.g. byte 6 of 0x58 has 0x40 set, so
        // the disc is rewritable, with sub-type (0x58 >> 3) & 7 = 3.
        if (atip[1] > 4) {
            return DiscTypeOfAtip((atip[6] & 0x40) != 0, (atip[6] >> 3) & 0x07);
        }
    }

    // With no DVD or ATIP answer, a disc in a CD-ROM drive is taken as a CD-ROM without asking for
    // profiles.
    if (driveType == DriveType::CdRom) return DiscType::CdRom;
    if (!GetConfiguration(2, 0x0000, 204, 0)) return DiscType::Unknown;
    return DiscTypeOfProfile(ReadBE16(6));
}

const char* AtapiDevice::GetDriveTypeName() {
    return DriveTypeName(GetDriveType());
}

const char* AtapiDevice::GetDiscTypeName() {
    return DiscTypeName(GetDiscType());
}

bool AtapiDevice::StoreDriveType(unsigned index) {
    const DriveType type = GetDriveType();
    // The drive is asked before the index is checked, so an index out of range still sends the
    // commands and then returns false.
    if (index >= kMaxDrives) return false;
    drives_[index].driveType = type;
    drives_[index].driveTypeName = DriveTypeName(type);
    return true;
}

bool AtapiDevice::CanWriteCdR() {
    // This is the same CD-R write bit that GetDriveType reads from byte 11.
    return ModeSense10(0, 0, 0x2A, 42, 0) && (DataInBuffer()[11] & 0x01) != 0;
}

}  // namespace korvalend
