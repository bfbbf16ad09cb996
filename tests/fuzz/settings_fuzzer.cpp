// The settings file: whatever text reads as settings is written and read back to the same
// settings; settings made of any names and values survive being written and read.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "sysinfo/ansi_text.h"
#include "sysinfo/settings_store.h"

namespace korvalend::fuzz {
namespace {

// Compares keys, and entries within each key, in order. The same settings in another order
// therefore differ. Names compare exactly, letter case included.
bool SameContents(const SettingsStore::Contents& a, const SettingsStore::Contents& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].name != b[k].name || a[k].entries.size() != b[k].entries.size()) return false;
        for (std::size_t e = 0; e < a[k].entries.size(); ++e) {
            if (a[k].entries[e].name != b[k].entries[e].name ||
                !(a[k].entries[e].value == b[k].entries[e].value)) {
                return false;
            }
        }
    }
    return true;
}

// Settings as the store keeps them: names unique regardless of letter case.
SettingsStore::Contents MakeContents(ByteReader& reader) {
    SettingsStore::Contents contents;
    // Up to three keys, five entries each, and names of up to 15 bytes. Past the input's end,
    // bytes read as zero, so a short input gives fewer keys or none.
    const std::size_t keys = reader.Byte() % 4;
    for (std::size_t k = 0; k < keys; ++k) {
        SettingsStore::Key key{std::string(reader.Text(reader.Byte() % 16)), {}};
        const std::size_t entries = reader.Byte() % 6;
        for (std::size_t e = 0; e < entries; ++e) {
            std::string name(reader.Text(reader.Byte() % 16));
            const std::uint8_t kind = reader.Byte();
            SettingValue value;
            // kind % 3 selects a string, a number, or a type word read from the input, so unusual
            // type codes are written too. The data length, kind >> 2, reaches up to 63 bytes
            // whatever the type.
            value.type = kind % 3 == 0   ? kSettingTypeString
                         : kind % 3 == 1 ? kSettingTypeDword
                                         : reader.Word();
            const auto bytes = reader.Bytes(kind >> 2);
            value.data.assign(bytes.begin(), bytes.end());
            bool taken = false;
            // A name that equals an earlier one apart from letter case is dropped, so the settings
            // keep the store's rule of unique names. A second empty name is dropped the same way.
            for (const auto& entry : key.entries) taken |= EqualNoCase(entry.name, name);
            if (!taken) key.entries.push_back({std::move(name), std::move(value)});
        }
        bool taken = false;
        for (const auto& other : contents) taken |= EqualNoCase(other.name, key.name);
        if (!taken) contents.push_back(std::move(key));
    }
    return contents;
}

// The store on a file that holds the text: a value written is read back as written, whatever
// the file held before.
void CheckStore(std::string_view text, std::string_view value) {
    // Each call starts from an empty folder, so no file from an earlier input affects this one.
    const std::filesystem::path folder = ScratchDirectory() / "store";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "settings";
    std::ofstream(file, std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));

    SettingsStore store(file);
    char read[kSettingTextArea];
    // These reads run against whatever the fuzz text made of the file. Their results are not
    // checked; they only have to return.
    store.ReadString("Korvalend", "UserDefinedFule", read);
    std::uint32_t number = 0;
    store.ReadDword("Korvalend", "Width", number);
    // Cut at the first zero and to one less than the text area, so the string fits with its
    // terminator; for example, "ab\0cd" is stored as "ab".
    const std::string stored(value.substr(0, value.find('\0')).substr(0, kSettingTextArea - 1));
    Require(store.WriteString("Korvalend", "UserDefinedFule", stored), "a string is stored");
    // The key and name differ in letter case from the other calls, so the read-backs also check
    // lookup regardless of case.
    Require(store.WriteDword("korvalend", "width", 0x12345678), "a number is stored");
    // Filling the buffer with 0x55 first means the comparison passes only if ReadString itself
    // wrote the text and its terminating zero.
    std::memset(read, 0x55, sizeof read);
    Require(store.ReadString("KORVALEND", "userdefinedfule", read) && stored == read,
            "a stored string reads back", stored);
    Require(store.ReadDword("Korvalend", "Width", number) && number == 0x12345678,
            "a stored number reads back");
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
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Only text that parses is round-tripped. Serializing, parsing again and serializing once more
    // must give the same contents and the identical text.
    if (const auto parsed = SettingsStore::Parse(text)) {
        const std::string written = SettingsStore::Serialize(*parsed);
        const auto reread = SettingsStore::Parse(written);
        Require(reread.has_value(), "written settings read back", written);
        Require(fuzz::SameContents(*parsed, *reread), "written settings read back the same",
                written);
        Require(SettingsStore::Serialize(*reread) == written, "writing read-back settings");
    }

    // A second reader over the same bytes, so the made settings come from the input's start.
    // Whatever MakeContents leaves unread becomes the string value in CheckStore.
    fuzz::ByteReader reader({data, size});
    const SettingsStore::Contents made = fuzz::MakeContents(reader);
    const std::string written = SettingsStore::Serialize(made);
    const auto reread = SettingsStore::Parse(written);
    Require(reread.has_value(), "any settings written read back", written);
    Require(fuzz::SameContents(made, *reread), "any settings written read back the same", written);

    fuzz::CheckStore(text, reader.Rest());
    return 0;
}
