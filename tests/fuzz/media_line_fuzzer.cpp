// The CD and DVD media lines of the parameter and user media files: a record a line gives keeps
// room for its terminating zeros, survives its byte form, and written back as a line reads back
// to the same record.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "builder/configuration_block.h"
#include "builder/media_line.h"
#include "fuzz_support.h"
#include "sysinfo/ansi_text.h"

namespace korvalend::fuzz {
namespace {

template <std::size_t N>
std::string_view TextOf(const std::array<char, N>& field) {
    return FieldText(std::span<const char>(field));
}

template <std::size_t N>
bool Holds(const std::array<char, N>& field, char c) {
    return std::find(field.begin(), field.end() - 1, c) != field.end() - 1;
}

void CheckCd(std::string_view line) {
    const auto record = ParseCdMediaLine(line);
    if (!record) return;
    Require(record->leadInKey.back() == 0 && record->leadOutKey.back() == 0 &&
                record->makerText.back() == 0,
            "a CD record's texts end in a zero");
    Require(CdMediaRecord::FromBytes(record->ToBytes()) == *record, "CD record byte form");
    // Keys that hold no separator and no zero are written back as the line's own form.
    for (const char c : {'=', '_', '\0'}) {
        if (Holds(record->leadInKey, c) || Holds(record->leadOutKey, c)) return;
    }
    if (Holds(record->makerText, '\0')) return;
    const std::string again = std::string(TextOf(record->leadInKey)) + "_" +
                              std::string(TextOf(record->leadOutKey)) + "=" +
                              std::string(TextOf(record->makerText));
    const auto reread = ParseCdMediaLine(again);
    Require(reread && *reread == *record, "a CD record written as a line reads back", again);
}

void CheckDvd(std::string_view line) {
    const DvdLineParse parsed = ParseDvdMediaLine(line);
    switch (parsed.outcome) {
        case DvdLineParse::Outcome::Rejected:
            return;
        case DvdLineParse::Outcome::ConversionError:
            Require(!parsed.errorMessage.empty(), "a conversion error says what is wrong");
            return;
        case DvdLineParse::Outcome::Accepted:
            break;
    }
    const DvdMediaRecord& record = parsed.record;
    Require(record.makerText.back() == 0, "a DVD record's maker text ends in a zero");
    Require(DvdMediaRecord::FromBytes(record.ToBytes()) == record, "DVD record byte form");
    if (Holds(record.makerText, '\0')) return;
    std::string again;
    char pair[3];
    for (const std::uint8_t b : record.identifier) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        again += pair;
    }
    again += "=";
    again += TextOf(record.makerText);
    const DvdLineParse reread = ParseDvdMediaLine(again);
    Require(reread.outcome == DvdLineParse::Outcome::Accepted && reread.record == record,
            "a DVD record written as a line reads back", again);
}

}  // namespace
}  // namespace korvalend::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    // The files hand over trimmed lines; the parsers must also bear untrimmed ones.
    for (const std::string_view form : {line, korvalend::TrimText(line)}) {
        korvalend::fuzz::CheckCd(form);
        korvalend::fuzz::CheckDvd(form);
    }
    return 0;
}
