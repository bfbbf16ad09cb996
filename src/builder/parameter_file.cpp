/*
 * Reads a parameter file and writes its sections into the configuration block of an executable
 * image. LoadParameterFile gives the lines as ForEachLine splits them. ApplyParameters finds the
 * block, works on a copy of it and feeds each line, with its file line number, to
 * ParameterInterpreter. The interpreter tracks the current section and writes key values, a remark
 * and CD and DVD media records into the copy. Only when every line has been handled does Finish
 * set the build mode and the copy go back into the image; dropped media lines are reported either
 * way.
 */
#include "builder/parameter_file.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "builder/configuration_block.h"
#include "builder/line_file.h"
#include "builder/media_line.h"
#include "sysinfo/ansi_text.h"

namespace korvalend {

namespace {

// None is the state before the first header; lines there are ignored.
enum class Section { None, Property, Step1, Step2, Step3, Copyright, Remark, Cd, Dvd };

struct SectionHeader {
    std::string_view text;
    Section section;
};

// A header must be the whole trimmed line, compared in upper case, so "[cd]" also opens the CD
// section.
constexpr std::array<SectionHeader, 8> kSectionHeaders{{
    {"[PROPERTY]", Section::Property},
    {"[STEP1]", Section::Step1},
    {"[STEP2]", Section::Step2},
    {"[STEP3]", Section::Step3},
    {"[COPYRIGHT]", Section::Copyright},
    {"[REMARK]", Section::Remark},
    {"[CD]", Section::Cd},
    {"[DVD]", Section::Dvd},
}};

struct KeyField {
    Section section;
    std::string_view key;
    BlockField field;
};

// Which key opens a line in which section, and the block field its value goes to; a key outside
// its own section is ignored.
constexpr std::array<KeyField, 10> kKeyFields{{
    {Section::Property, "NAME=", block_field::kName},
    {Section::Property, "MAJOR=", block_field::kMajor},
    {Section::Property, "MINOR=", block_field::kMinor},
    {Section::Property, "REV=", block_field::kRev},
    {Section::Property, "DATE=", block_field::kDate},
    {Section::Property, "MODEL=", block_field::kModel},
    {Section::Step1, "STEP1=", block_field::kStep1},
    {Section::Step2, "STEP2=", block_field::kStep2},
    {Section::Step3, "STEP3=", block_field::kStep3},
    {Section::Copyright, "COPYRIGHT=", block_field::kCopyright},
}};

// In [REMARK] only lines starting with this key count; the rest of such a line is added to the
// remark.
constexpr std::string_view kRemarkKey = "REMARK=";
// Finish writes these bytes at the start of the build-mode field, with no NUL added.
constexpr std::string_view kNormalBuildMode = "BUILDMODE=0";

using BlockBytes = std::array<std::uint8_t, kConfigurationBlockSize>;

// Gives the section that a header line opens, or none when the line is not one of the eight
// headers.
std::optional<Section> HeaderSection(std::string_view trimmedLine) {
    const std::string upper = UpperCaseAscii(trimmedLine);
    for (const auto& header : kSectionHeaders) {
        if (upper == header.text) return header.section;
    }
    return std::nullopt;
}

void ZeroField(BlockBytes& block, BlockField field) {
    std::fill_n(block.begin() + static_cast<std::ptrdiff_t>(field.offset), field.width,
                std::uint8_t{0});
}

// Zero-fills the field and stores the value, cut to leave room for the terminating NUL.
void WriteField(BlockBytes& block, BlockField field, std::string_view value) {
    ZeroField(block, field);
    // Taking at most width - 1 characters keeps the last byte zero: for a 4-byte field, "ABCDEF"
    // gives count = min(6, 3) = 3 and is stored as "ABC" followed by a zero byte.
    const std::size_t count = std::min(value.size(), field.width - 1);
    std::transform(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(count),
                   block.begin() + static_cast<std::ptrdiff_t>(field.offset),
                   [](char c) { return static_cast<std::uint8_t>(c); });
}

// Has no bounds check of its own; callers derive the offset from a record index kept below
// kMediaTableRecords.
template <std::size_t N>
void WriteRecord(BlockBytes& block, std::size_t offset, const std::array<std::uint8_t, N>& bytes) {
    std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Interprets lines in file order against one block copy. The state carried from line to line is
// the current section, the remark being collected and the record index of the current media table.
class ParameterInterpreter {
  public:
    explicit ParameterInterpreter(BlockBytes& block) : block_(block) {}

    // Gives false when a conversion error ends the interpretation.
    bool HandleLine(std::string_view rawLine, std::size_t fileLine) {
        // Kept for Drop, which records the number of the line being handled.
        fileLine_ = fileLine;
        const std::string_view line = TrimText(rawLine);
        // A header switches section even inside [REMARK]; EnterSection first writes out the remark
        // collected so far.
        if (const auto header = HeaderSection(line)) {
            EnterSection(*header);
            return true;
        }
        switch (section_) {
            case Section::None:
                return true;
            case Section::Remark:
                if (StartsWithNoCase(line, kRemarkKey)) {
                    remark_ += line.substr(kRemarkKey.size());
                    // Each collected value gets its own line feed, so the remark keeps one line
                    // per REMARK= line.
                    remark_ += '\n';
                }
                return true;
            case Section::Cd:
                return HandleCdLine(line);
            case Section::Dvd:
                return HandleDvdLine(line);
            default:
                HandleKeyLine(line);
                return true;
        }
    }

    void Finish() {
        // A file that ends inside [REMARK] has no next header to write the remark out, so Finish
        // writes it here.
        if (section_ == Section::Remark) WriteRemark();
        std::transform(kNormalBuildMode.begin(), kNormalBuildMode.end(),
                       block_.begin() + static_cast<std::ptrdiff_t>(block_field::kBuildMode.offset),
                       [](char c) { return static_cast<std::uint8_t>(c); });
    }

    const std::string& ErrorMessage() const { return errorMessage_; }
    std::vector<DroppedLine>& Dropped() { return dropped_; }

  private:
    // Entering [REMARK], [CD] or [DVD] zeroes that field, so the section replaces what the image
    // held rather than adding to it. A second [CD] header therefore starts again at record 0.
    void EnterSection(Section next) {
        if (section_ == Section::Remark) WriteRemark();
        section_ = next;
        switch (next) {
            case Section::Remark:
                remark_.clear();
                ZeroField(block_, block_field::kRemark);
                break;
            case Section::Cd:
                ZeroField(block_, block_field::kCdTable);
                recordIndex_ = 0;
                break;
            case Section::Dvd:
                ZeroField(block_, block_field::kDvdTable);
                recordIndex_ = 0;
                break;
            default:
                break;
        }
    }

    void WriteRemark() { WriteField(block_, block_field::kRemark, remark_); }

    void HandleKeyLine(std::string_view line) {
        for (const auto& keyField : kKeyFields) {
            // Every matching key writes its field, so a key repeated in one section leaves only
            // its last value.
            if (keyField.section == section_ && StartsWithNoCase(line, keyField.key)) {
                WriteField(block_, keyField.field, line.substr(keyField.key.size()));
            }
        }
    }

    void Drop(std::string_view line, DropReason reason) {
        // Empty lines are not reported, so blank lines inside a table cause no notes.
        if (!line.empty()) dropped_.push_back({fileLine_, reason});
    }

    bool HandleCdLine(std::string_view line) {
        // The check comes before parsing, so once the table is full every non-empty line is
        // dropped as TableFull, whether or not it would parse.
        if (recordIndex_ >= kMediaTableRecords) {
            Drop(line, DropReason::TableFull);
            return true;
        }
        if (const auto record = ParseCdMediaLine(line)) {
            // Record i starts at the table offset plus i * kCdMediaRecordSize; record 2, for
            // example, lies two record sizes past the table start.
            WriteRecord(block_, block_field::kCdTable.offset + recordIndex_ * kCdMediaRecordSize,
                        record->ToBytes());
            ++recordIndex_;
        } else {
            Drop(line, DropReason::NotCdLine);
        }
        return true;
    }

    bool HandleDvdLine(std::string_view line) {
        if (recordIndex_ >= kMediaTableRecords) {
            Drop(line, DropReason::TableFull);
            return true;
        }
        const DvdLineParse parsed = ParseDvdMediaLine(line);
        switch (parsed.outcome) {
            case DvdLineParse::Outcome::Accepted:
                WriteRecord(block_,
                            block_field::kDvdTable.offset + recordIndex_ * kDvdMediaRecordSize,
                            parsed.record.ToBytes());
                ++recordIndex_;
                return true;
            case DvdLineParse::Outcome::Rejected:
                Drop(line, DropReason::NotDvdLine);
                return true;
            // Only this outcome ends the interpretation; ApplyParameters then returns without
            // touching the image.
            case DvdLineParse::Outcome::ConversionError:
                errorMessage_ = parsed.errorMessage;
                return false;
        }
        return true;
    }

    BlockBytes& block_;
    Section section_ = Section::None;
    std::string remark_;
    // Shared by [CD] and [DVD]; EnterSection resets it to 0 whenever either section is entered.
    std::size_t recordIndex_ = 0;
    std::string errorMessage_;
    std::size_t fileLine_ = 0;
    std::vector<DroppedLine> dropped_;
};

}  // namespace

bool LoadParameterFile(const std::string& path, std::vector<std::string>& lines,
                       std::string* error) {
    // The lines are cleared first, so a failed read leaves none.
    lines.clear();
    std::string content;
    const FileReadResult read = ReadRegularFile(path, kParameterFile, content);
    if (!read.Ok()) {
        if (error) *error = read.message;
        return false;
    }
    lines = SplitIntoLines(content);
    return true;
}

ApplyOutcome ApplyParameters(const std::vector<std::string>& lines, std::span<std::uint8_t> image,
                             std::string_view marker) {
    ApplyOutcome outcome;
    // Three checks must all pass: a marker is found, there is room before it for the block's
    // start, and a whole block fits from that start to the image end.
    const auto markerOffset = FindConfigurationBlock(image, marker);
    if (!markerOffset || *markerOffset < kMarkerTextOffset ||
        image.size() - (*markerOffset - kMarkerTextOffset) < kConfigurationBlockSize) {
        outcome.status = ApplyOutcome::Status::BlockNotFound;
        return outcome;
    }
    const std::size_t blockOffset = *markerOffset - kMarkerTextOffset;
    const auto imageBlock = image.subspan(blockOffset, kConfigurationBlockSize);

    // Work on a copy so that an error part-way leaves the image as it was.
    auto block = std::make_unique<BlockBytes>();
    std::copy(imageBlock.begin(), imageBlock.end(), block->begin());
    ParameterInterpreter interpreter(*block);
    LineCounter counter;
    for (const auto& line : lines) {
        // Every piece is counted, so all pieces of a long line carry the same line number.
        const std::size_t fileLine = counter.Next(line);
        if (!interpreter.HandleLine(line, fileLine)) {
            outcome.status = ApplyOutcome::Status::ConversionError;
            outcome.errorMessage = interpreter.ErrorMessage();
            outcome.errorLine = fileLine;
            // Lines dropped before the error are still reported with it.
            outcome.dropped = std::move(interpreter.Dropped());
            return outcome;
        }
    }
    // Reached only when every line succeeded; the finished copy is then written back to the image
    // whole.
    interpreter.Finish();
    outcome.dropped = std::move(interpreter.Dropped());
    std::copy(block->begin(), block->end(), imageBlock.begin());
    outcome.status = ApplyOutcome::Status::Applied;
    outcome.blockOffset = blockOffset;
    return outcome;
}

}  // namespace korvalend
