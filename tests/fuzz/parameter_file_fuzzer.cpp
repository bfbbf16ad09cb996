// The builder's parameter file applied to a prototype: the image changes only inside its
// configuration block and only when the whole file applies; the block read back holds
// terminated texts, the normal start-up mode and media rows the lookups find; applying the same
// file again changes nothing.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "builder/configuration_block.h"
#include "builder/line_file.h"
#include "builder/parameter_file.h"
#include "fuzz_support.h"
#include "mediadb/media_database_search.h"

namespace korvalend::fuzz {
namespace {

constexpr BlockField kTextFields[] = {
    block_field::kName,  block_field::kDate,  block_field::kMajor,    block_field::kMinor,
    block_field::kRev,   block_field::kModel, block_field::kRemark,   block_field::kStep1,
    block_field::kStep2, block_field::kStep3, block_field::kCopyright};

// A prototype: some bytes (filler, or from the input, where a marker may stand too), the
// running program's block (perhaps cut at either end), more bytes.
std::vector<std::uint8_t> MakePrototype(ByteReader& reader) {
    const std::size_t prefix = reader.Byte();
    const std::uint8_t shape = reader.Byte();
    const std::size_t headCut = shape & 0x03;
    const std::size_t tailCut = (shape & 0x04) ? reader.Word() : 0;
    const auto block = RunningConfigurationBlock().Bytes();
    std::vector<std::uint8_t> image(prefix, 0xCC);
    if (shape & 0x08) {
        const auto bytes = reader.Bytes(prefix);
        std::copy(bytes.begin(), bytes.end(), image.begin());
    }
    const std::size_t end = block.size() - std::min(block.size(), tailCut);
    if (headCut < end) image.insert(image.end(), block.begin() + headCut, block.begin() + end);
    image.insert(image.end(), 64, 0xCC);
    return image;
}

bool Terminated(std::span<const std::uint8_t> bytes) {
    return std::find(bytes.begin(), bytes.end(), 0) != bytes.end();
}

// The prototype may hold a cut block, so only what it had sound, or what the file wrote, counts.
void CheckBlock(std::span<const std::uint8_t> image, std::span<const std::uint8_t> prototype,
                std::size_t offset) {
    Require(offset + kConfigurationBlockSize <= image.size(), "the block lies inside the image");
    const ConfigurationBlockView view(image.subspan(offset).first<kConfigurationBlockSize>());
    // The eleven characters; the zero after them is the prototype's.
    constexpr std::string_view kMode = "BUILDMODE=0";
    Require(std::equal(kMode.begin(), kMode.end(),
                       image.begin() +
                           static_cast<std::ptrdiff_t>(offset + block_field::kBuildMode.offset)),
            "the copy starts as media check");
    Require(!view.IsBuilderMode(), "the copy is no builder");
    for (const BlockField field : kTextFields) {
        const auto bytes = image.subspan(offset + field.offset, field.width);
        const auto before = prototype.subspan(offset + field.offset, field.width);
        Require(Terminated(bytes) ||
                    (!Terminated(before) && std::equal(bytes.begin(), bytes.end(), before.begin())),
                "every text field holds its terminating zero");
    }
    // Every CD row up to the first empty one, and every DVD row, is found by its keys.
    for (std::size_t row = 0; row < kMediaTableRecords; ++row) {
        const auto bytes = view.CdRow(row);
        if (bytes[kCdLeadInKeyOffset] == 0) break;
        const auto chars = std::span(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        const auto in = MediaKeyValue(chars.subspan(kCdLeadInKeyOffset, kMediaKeyWidth));
        const auto out = MediaKeyValue(chars.subspan(kCdLeadOutKeyOffset, kMediaKeyWidth));
        if (!in || !out || *in < 0 || *out < 0 || *in > 0xFFFFFFFF || *out > 0xFFFFFFFF ||
            !Terminated(bytes.subspan(kCdMakerTextOffset))) {
            continue;
        }
        Require(FindCdMakerInDatabase(nullptr, view, static_cast<std::uint32_t>(*in),
                                      static_cast<std::uint32_t>(*out)) != nullptr,
                "a CD row is found by its keys");
    }
    for (std::size_t row = 0; row < kMediaTableRecords; ++row) {
        const auto bytes = view.DvdRow(row);
        if (!Terminated(bytes.subspan(kDvdMakerTextOffset))) continue;
        Require(FindDvdMakerInDatabase(nullptr, view, bytes.first<kDvdCompareLength>()) != nullptr,
                "a DVD row is found by its identifier");
    }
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
    fuzz::ByteReader reader({data, size});
    const std::vector<std::uint8_t> prototype = fuzz::MakePrototype(reader);
    const std::vector<std::string> lines = SplitIntoLines(std::string(reader.Rest()));
    const std::string marker(RunningConfigurationBlock().MarkerText());

    std::vector<std::uint8_t> image = prototype;
    const ApplyOutcome outcome = ApplyParameters(lines, image, marker);
    if (outcome.status != ApplyOutcome::Status::Applied) {
        Require(image == prototype, "a file that does not apply leaves the image as it was");
        if (outcome.status == ApplyOutcome::Status::ConversionError) {
            Require(!outcome.errorMessage.empty(), "a conversion error says what is wrong");
            Require(outcome.errorLine >= 1 && outcome.errorLine <= lines.size(),
                    "a conversion error names a line of the file");
        }
        return 0;
    }
    const std::size_t offset = outcome.blockOffset;
    Require(std::equal(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(offset),
                       prototype.begin()) &&
                std::equal(image.begin() + static_cast<std::ptrdiff_t>(offset) +
                               static_cast<std::ptrdiff_t>(kConfigurationBlockSize),
                           image.end(),
                           prototype.begin() + static_cast<std::ptrdiff_t>(offset) +
                               static_cast<std::ptrdiff_t>(kConfigurationBlockSize)),
            "only the block changes");
    fuzz::CheckBlock(image, prototype, offset);

    std::vector<std::uint8_t> twice = image;
    const ApplyOutcome second = ApplyParameters(lines, twice, marker);
    Require(second.status == ApplyOutcome::Status::Applied && second.blockOffset == offset,
            "the built copy takes the same file again");
    Require(twice == image, "applying the same file twice changes nothing more");
    return 0;
}
