/*
 * Finds a disc's maker text in two sources: the user's CD or DVD records, and the media tables of
 * a configuration block. CD searches match both the lead-in and the lead-out key, which are kept
 * as decimal text, first in the user list and then in the block. If neither matches, they fall
 * back to a lead-in-only match in the block. DVD searches compare an identifier without regard to
 * ASCII letter case. Each search returns the first match whose maker field is NUL-terminated, as a
 * pointer into that field, and passes over matches whose field is not.
 */
#include "mediadb/media_database_search.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "sysinfo/ansi_text.h"

namespace korvalend {

namespace {

std::span<const char> AsChars(std::span<const std::uint8_t> bytes) {
    // Views the same bytes as chars without copying, so the span stays valid only while the row it
    // came from does.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The maker text as a zero-terminated text, or null when its field holds no NUL.
const char* TerminatedText(std::span<const char> field) {
    // The pointer is into the field itself, so the text lives only as long as the record or block
    // that holds it.
    return std::find(field.begin(), field.end(), '\0') == field.end() ? nullptr : field.data();
}

bool KeyEquals(std::span<const char> key, std::uint32_t time) {
    // A key that does not parse never matches, and the time is widened to 64 bits so that a
    // negative key cannot equal any lead time.
    const auto value = MediaKeyValue(key);
    return value && *value == static_cast<std::int64_t>(time);
}

struct CdKeys {
    std::span<const char> leadIn;
    std::span<const char> leadOut;
    std::span<const char> makerText;
};

// Splits one fixed-size CD row into its two key fields and its maker field, at the offsets of the
// table layout.
CdKeys RowKeys(std::span<const std::uint8_t, kCdMediaRecordSize> row) {
    const auto chars = AsChars(row);
    return {chars.subspan(kCdLeadInKeyOffset, kMediaKeyWidth),
            chars.subspan(kCdLeadOutKeyOffset, kMediaKeyWidth),
            chars.subspan(kCdMakerTextOffset, kMakerTextWidth)};
}

bool SameIdentifier(std::span<const std::uint8_t, kDvdCompareLength> a,
                    std::span<const std::uint8_t> b) {
    // Compares exactly kDvdCompareLength bytes, so b must hold at least that many; only a to z are
    // folded, so "ab" matches "AB" but every other byte must be equal.
    return std::equal(a.begin(), a.end(), b.begin(), [](std::uint8_t x, std::uint8_t y) {
        return UpperCaseAscii(static_cast<char>(x)) == UpperCaseAscii(static_cast<char>(y));
    });
}

}  // namespace

std::optional<std::int64_t> MediaKeyValue(std::span<const char> key) {
    // The key ends at its first NUL, or at the field's end when it has none.
    std::string_view text(key.data(), static_cast<std::size_t>(
                                          std::find(key.begin(), key.end(), '\0') - key.begin()));
    // std::from_chars accepts a leading minus but no plus, so one plus is dropped here; "+-5" is
    // refused so that the key cannot carry two signs.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "150" and "+150" both give 150, while "15x" and an empty
    // key give no value.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

const char* FindCdMakerInDatabase(const UserCdList* user, const ConfigurationBlockView& block,
                                  std::uint32_t leadIn, std::uint32_t leadOut) {
    if (user) {
        for (const auto& record : *user) {
            if (KeyEquals(record.leadInKey, leadIn) && KeyEquals(record.leadOutKey, leadOut)) {
                if (const char* text = TerminatedText(record.makerText)) return text;
            }
        }
    }
    // The block's rows are tried only after every user record, so user records take precedence.
    for (std::size_t row = 0; row < kMediaTableRecords; ++row) {
        const CdKeys keys = RowKeys(block.CdRow(row));
        // A row whose lead-in key starts with NUL ends the table; rows after it are never read.
        if (keys.leadIn[0] == '\0') break;
        if (KeyEquals(keys.leadIn, leadIn) && KeyEquals(keys.leadOut, leadOut)) {
            if (const char* text = TerminatedText(keys.makerText)) return text;
        }
    }
    // A second pass over the same rows, matching the lead-in alone, reached only when no row
    // matched both keys.
    for (std::size_t row = 0; row < kMediaTableRecords; ++row) {
        const CdKeys keys = RowKeys(block.CdRow(row));
        if (keys.leadIn[0] == '\0') break;
        if (KeyEquals(keys.leadIn, leadIn)) {
            if (const char* text = TerminatedText(keys.makerText)) return text;
        }
    }
    return nullptr;
}

const char* FindDvdMakerInDatabase(const UserDvdList* user, const ConfigurationBlockView& block,
                                   std::span<const std::uint8_t, kDvdCompareLength> identifier) {
    if (user) {
        for (const auto& record : *user) {
            if (SameIdentifier(identifier, record.identifier)) {
                if (const char* text = TerminatedText(record.makerText)) return text;
            }
        }
    }
    // The DVD table has no end row, so every one of the kMediaTableRecords rows is compared.
    for (std::size_t row = 0; row < kMediaTableRecords; ++row) {
        const auto bytes = block.DvdRow(row);
        if (SameIdentifier(identifier, bytes.subspan(kDvdIdentifierOffset, kDvdIdentifierWidth))) {
            if (const char* text =
                    TerminatedText(AsChars(bytes.subspan(kDvdMakerTextOffset, kMakerTextWidth)))) {
                return text;
            }
        }
    }
    return nullptr;
}

}  // namespace korvalend
