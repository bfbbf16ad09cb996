// The user-defined media file: loaded from any text, its records are then found by the maker
// lookups, before the embedded tables.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/core/offline_lookup.h"
#include "builder/configuration_block.h"
#include "fuzz_support.h"
#include "mediadb/media_database_search.h"
#include "mediadb/user_media_file.h"

namespace korvalend::fuzz {
namespace {

// Bounds how many records of each list are looked up for one input.
constexpr std::size_t kRecordsLookedUp = 64;

std::optional<std::uint32_t> KeyTime(std::span<const char> key) {
    const auto value = MediaKeyValue(key);
    // A key with no value, a negative value or a value beyond 32 bits cannot be passed to a
    // lookup, so the checks skip records that hold one.
    if (!value || *value < 0 || *value > 0xFFFFFFFF) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

bool Terminated(std::span<const char> text) {
    return std::find(text.begin(), text.end(), '\0') != text.end();
}

}  // namespace
}  // namespace korvalend::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    korvalend::fuzz::IsolateFromUser();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvalend;
    using fuzz::Require;
    const std::string text(reinterpret_cast<const char*>(data), size);
    UserMediaLists lists;
    // Three records are placed before loading, so if the load kept earlier contents they would
    // stay in the list that the checks below walk.
    lists.cdList.resize(3);  // loading starts afresh
    const UserMediaLoad load = LoadUserMediaText(text, lists);
    if (load.conversionError) Require(!load.conversionError->empty(), "an error has a text");
    const ConfigurationBlockView block = RunningConfigurationBlock();

    for (std::size_t i = 0; i < std::min(lists.cdList.size(), fuzz::kRecordsLookedUp); ++i) {
        const CdMediaRecord& record = lists.cdList[i];
        const auto in = fuzz::KeyTime(record.leadInKey);
        const auto out = fuzz::KeyTime(record.leadOutKey);
        if (!in || !out || !fuzz::Terminated(record.makerText)) continue;
        // The lookup must return a pointer into the user list itself: the maker text of the first
        // record whose keys and termination match.
        const char* maker = LookupCdMakerOffline(&lists, block, *in, *out);
        // The first user record with these keys wins.
        const auto first = std::find_if(lists.cdList.begin(), lists.cdList.end(), [&](auto& r) {
            return fuzz::KeyTime(r.leadInKey) == in && fuzz::KeyTime(r.leadOutKey) == out &&
                   fuzz::Terminated(r.makerText);
        });
        Require(maker == first->makerText.data(), "a user CD record is found first");
    }
    for (std::size_t i = 0; i < std::min(lists.dvdList.size(), fuzz::kRecordsLookedUp); ++i) {
        const DvdMediaRecord& record = lists.dvdList[i];
        if (!fuzz::Terminated(record.makerText)) continue;
        const std::span<const std::uint8_t> id(record.identifier);
        // Looked up with both flag values: a user record must be found either way, and must give
        // the same pointer both times.
        const char* plus = LookupDvdMakerOffline(&lists, block, true, id);
        const char* minus = LookupDvdMakerOffline(&lists, block, false, id);
        Require(plus && plus == minus, "a user DVD record is found in both families");
        const bool fromUser = std::any_of(lists.dvdList.begin(), lists.dvdList.end(),
                                          [&](auto& r) { return plus == r.makerText.data(); });
        Require(fromUser, "a user DVD record is found before the embedded rows");
    }
    // Lookups of times and identifiers the file did not name.
    fuzz::ByteReader reader({data, size});
    // Each time is three bytes, a word shifted left by eight and then a byte; bytes 01 02 03 give
    // 0x010203. These lookups have no expected result and only have to return.
    const std::uint32_t leadIn = static_cast<std::uint32_t>(reader.Word()) << 8 | reader.Byte();
    const std::uint32_t leadOut = static_cast<std::uint32_t>(reader.Word()) << 8 | reader.Byte();
    LookupCdMakerOffline(&lists, block, leadIn, leadOut);
    const auto id = reader.Bytes(12);
    LookupDvdMakerOffline(&lists, block, true, id);
    LookupDvdMakerOffline(&lists, block, false, id);
    return 0;
}
