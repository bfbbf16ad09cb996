#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "builder/configuration_block.h"
#include "mediadb/user_media_lists.h"

namespace korvalend {

// The maker lookup without a drive: the user's records, the embedded tables, then the maker
// tables, from ATIP times or from DVD identifier bytes the caller read elsewhere. Null when no
// table knows the disc, CD and DVD alike: for a CD the maker table's closing row ("Unknown
// Manufacturer", which the report prints for such a disc) counts as not knowing it.
const char* LookupCdMakerOffline(const UserMediaLists* user, const ConfigurationBlockView& block,
                                 std::uint32_t leadIn, std::uint32_t leadOut);
const char* LookupDvdMakerOffline(const UserMediaLists* user, const ConfigurationBlockView& block,
                                  bool plusFamily, std::span<const std::uint8_t> identifier);

// "Manufacturer Maybe = " and the maker, or "Unknown Manufacturer" when there is none.
std::string OfflineMakerLine(const char* maker);

// "972666" or "97:26:66" as an ATIP time (up to 6 digits; seconds below 60, frames below 75);
// nothing when it is neither.
std::optional<std::uint32_t> ParseAtipTime(std::string_view text);
// Hexadecimal bytes, with or without blanks between pairs; at most 12.
std::optional<std::string> ParseIdentifierHex(std::string_view text);

}  // namespace korvalend
