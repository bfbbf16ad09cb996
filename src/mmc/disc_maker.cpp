/*
 * Asks the drive for the maker identifier of the disc's family and looks it up in the built-in
 * maker tables: the ATIP time for CDs, the maker id for DVD- and the manufacturer id for DVD+.
 */
#include <array>

#include "device/atapi_device.h"
#include "device/media_types.h"
#include "mmc/maker_tables.h"

namespace korvalend {

const char* AtapiDevice::FindDiscMaker(DiscType discType) {
    WaitUnitReady(60);
    if (discType == DiscType::NoMedia || discType == DiscType::Unknown) return nullptr;
    if (IsCdDisc(discType)) return FindAtipMaker(GetAtipTime(true));
    if (IsDvdMinusDisc(discType)) {
        // The buffer is zero-filled, so it ends in a NUL even when the read fills fewer than 32
        // chars.
        std::array<char, 32> identifier{};
        ReadDvdMinusMakerId(identifier);
        return FindDvdMinusMaker(identifier.data());
    }
    if (IsDvdPlusDisc(discType)) {
        std::array<char, 32> manufacturer{};
        std::array<char, 32> mediaType{};
        ReadDvdPlusMakerId(manufacturer);
        ReadDvdPlusMediaTypeId(mediaType);
        return FindDvdPlusMaker(manufacturer.data());
    }
    return nullptr;
}

}  // namespace korvalend
