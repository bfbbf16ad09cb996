/*
 * Answers the maker question without a drive. Each lookup first tries the database search (with
 * the user's lists when given, plus the block) and falls back to the maker tables. The parse
 * helpers turn typed ATIP times and hexadecimal identifier bytes into the values these lookups
 * take, and OfflineMakerLine formats the result.
 */
#include "app/core/offline_lookup.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "mediadb/media_database_search.h"
#include "mmc/maker_tables.h"

namespace korvalend {

const char* LookupCdMakerOffline(const UserMediaLists* user, const ConfigurationBlockView& block,
                                 std::uint32_t leadIn, std::uint32_t leadOut) {
    if (const char* text =
            FindCdMakerInDatabase(user ? &user->cdList : nullptr, block, leadIn, leadOut)) {
        return text;
    }
    const char* maker = FindAtipMaker(leadIn);
    // The table's last row is its catch-all and is compared by pointer. It becomes null here, and
    // OfflineMakerLine later prints that same row's text.
    return maker == kAtipMakerTable.back().company ? nullptr : maker;
}

const char* LookupDvdMakerOffline(const UserMediaLists* user, const ConfigurationBlockView& block,
                                  bool plusFamily, std::span<const std::uint8_t> identifier) {
    std::array<std::uint8_t, kDvdCompareLength> compared{};
    // Identifiers shorter than kDvdCompareLength are padded with zeros, and longer ones are cut to
    // that length.
    std::copy_n(identifier.begin(), std::min(identifier.size(), compared.size()), compared.begin());
    if (const char* text =
            FindDvdMakerInDatabase(user ? &user->dvdList : nullptr, block, compared)) {
        return text;
    }
    // The maker tables compare texts: the manufacturer part, up to its first zero.
    std::array<char, 13> text{};
    // The plus family compares an 8-byte manufacturer part and the minus family an 11-byte one.
    const std::size_t length = plusFamily ? 8 : 11;
    for (std::size_t i = 0; i < length && i < identifier.size(); ++i) {
        text[i] = static_cast<char>(identifier[i]);
    }
    return plusFamily ? FindDvdPlusMaker(text.data()) : FindDvdMinusMaker(text.data());
}

std::string OfflineMakerLine(const char* maker) {
    return std::string("Manufacturer Maybe = ") + (maker ? maker : kAtipMakerTable.back().company);
}

std::optional<std::uint32_t> ParseAtipTime(std::string_view text) {
    std::string digits;
    int colons = 0;
    for (char c : text) {
        if (c == ':') {
            ++colons;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            digits += c;
        } else {
            return std::nullopt;
        }
    }
    // Accepts either 1 to 6 bare digits or exactly "dd:dd:dd". For example, "97:26:66" has two
    // colons, six digits, length 8 and colons at 2 and 5, so it passes; "9:72:666" fails at
    // text[2].
    if (digits.empty() || digits.size() > 6 ||
        (colons != 0 && (colons != 2 || digits.size() != 6 || text.size() != 8 || text[2] != ':' ||
                         text[5] != ':'))) {
        return std::nullopt;
    }
    const auto time = static_cast<std::uint32_t>(std::stoul(digits));
    // Reads the number as minute, second and frame pairs. For example, 972666 gives seconds 26 and
    // frames 66, both in range; 976075 is refused for its 60 seconds.
    if (time / 100 % 100 >= 60 || time % 100 >= 75) return std::nullopt;
    return time;
}

std::optional<std::string> ParseIdentifierHex(std::string_view text) {
    std::string compact;
    for (char c : text) {
        if (c == ' ' || c == ':') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        compact += c;
    }
    // 24 hex digits make 12 bytes, and an odd count would leave half a byte. Every kept character
    // has passed isxdigit, so stoi always gets a valid pair.
    if (compact.empty() || compact.size() % 2 != 0 || compact.size() > 24) return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < compact.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(compact.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

}  // namespace korvalend
