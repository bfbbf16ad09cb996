/*
 * Chooses the maker text for the loaded disc by its type. CD lookups go by lead times and DVD
 * lookups by an identifier read from the drive. Each first tries the user and embedded tables,
 * then asks the drive's own maker tables through FindDiscMaker.
 */
#include "mediadb/media_lookup.h"

#include <algorithm>
#include <array>

#include "device/media_types.h"
#include "mediadb/media_database_search.h"

namespace korvalend {
namespace {

// The 11 identifier bytes straight from the drive's answer: the vendor answer first, else the
// disc structure of the disc's family.
bool ReadDiscIdentifier(AtapiDevice& device, DiscType discType,
                        std::array<std::uint8_t, kDvdCompareLength>& identifier) {
    std::size_t from = 0;
    // Each read leaves its answer in DataInBuffer: the vendor read puts the identifier at offset
    // 0, the DVD+ structure read at 23 and the other structure read at 21.
    if (device.VendorReadMediaId()) {
        from = 0;
    } else if (IsDvdPlusDisc(discType) ? device.ReadDvdStructure(0, 0, 0x00, 36, 0, 0)
                                       : device.ReadDvdStructure(0, 0, 0x0E, 50, 0, 0)) {
        from = IsDvdPlusDisc(discType) ? 23 : 21;
    } else {
        return false;
    }
    // E.g. after the DVD+ read, bytes 23 to 33 of the answer become the identifier.
    const auto answer = device.DataInBuffer().subspan(from, kDvdCompareLength);
    std::copy(answer.begin(), answer.end(), identifier.begin());
    return true;
}

}  // namespace

const char* LookupMediaMaker(AtapiDevice& device, const UserMediaLists* user,
                             const ConfigurationBlockView& block, DiscType discType,
                             std::uint32_t leadIn, std::uint32_t leadOut) {
    // No disc means no maker, and the drive is not asked.
    if (discType == DiscType::NoMedia) return nullptr;
    if (IsCdDisc(discType)) {
        if (const char* text =
                FindCdMakerInDatabase(user ? &user->cdList : nullptr, block, leadIn, leadOut)) {
            return text;
        }
        return device.FindDiscMaker(discType);
    }
    if (IsDvdDisc(discType)) {
        std::array<std::uint8_t, kDvdCompareLength> identifier{};
        // When no identifier can be read the database is skipped, but the drive's maker tables are
        // still tried.
        if (ReadDiscIdentifier(device, discType, identifier)) {
            if (const char* text =
                    FindDvdMakerInDatabase(user ? &user->dvdList : nullptr, block, identifier)) {
                return text;
            }
        }
        return device.FindDiscMaker(discType);
    }
    return nullptr;
}

}  // namespace korvalend
