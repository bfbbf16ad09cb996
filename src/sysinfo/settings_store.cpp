/*
 * Keeps named, typed values under named keys in one per-user text file and reads or changes one
 * value at a time. ParseText is the single line reader: Parse builds the whole Contents from it,
 * merging repeated names case-insensitively, and ReadValue uses it to pick out one value while
 * still checking the whole file. Each write loads the full contents, changes or adds one entry,
 * serializes everything with Serialize and replaces the file atomically. A file that cannot be
 * read or parsed is renamed aside by SetAside through MoveAside; only when that rename fails does
 * the store refuse to write. Escape and Unescape are the matching text encoding shared by key
 * names, value names and quoted strings.
 */
#include "sysinfo/settings_store.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <unordered_map>

#include "sysinfo/ansi_text.h"
#include "sysinfo/atomic_file.h"

namespace korvalend {

namespace {

// Once ".damaged" and ".damaged.2" to ".damaged.100" are all taken, MoveAside fails and the store
// becomes Unusable.
constexpr int kMaxDamagedCopies = 100;
// Written at the start of every file; ParseText skips it as a comment line.
constexpr std::string_view kHeaderComment = "; Korvalend settings\n";
// Owner read and write only, given to each atomic write.
constexpr std::filesystem::perms kFilePermissions =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

constexpr std::string_view kHexDigits = "0123456789abcdef";

// High nibble first, lower-case digits: 0x7F gives "7f".
void AppendHexByte(std::string& out, std::uint8_t byte) {
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
}

// Accepts either letter case; -1 for anything else, which every caller checks.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Backslash, the delimiter and control characters are escaped; other bytes stand as they are.
std::string Escape(std::string_view text, char delimiter) {
    // With delimiter '"': `a"b` becomes `a\"b`, a tab becomes `\x09`, and bytes of 0x80 and above
    // pass unchanged, so Unescape gives back the same bytes.
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (c == '\\' || c == delimiter) {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            AppendHexByte(out, byte);
        } else {
            out += c;
        }
    }
    return out;
}

// Reads escaped text up to the unescaped delimiter; `text` then starts after the delimiter.
std::optional<std::string> Unescape(std::string_view& text, char delimiter) {
    // Fails on a backslash at the end, an unknown escape, `\x` without two hex digits, or a
    // missing delimiter, and in each case leaves `text` as it was. Example: `ab\x41"rest` gives
    // "abA" and leaves `text` as "rest"; an escaped delimiter never ends the text.
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == delimiter) {
            text.remove_prefix(i + 1);
            return out;
        }
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) return std::nullopt;
        const char next = text[i + 1];
        if (next == '\\' || next == delimiter) {
            out += next;
            i += 2;
        } else if (next == 'x' && i + 3 < text.size() && HexValue(text[i + 2]) >= 0 &&
                   HexValue(text[i + 3]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3]));
            i += 4;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;  // no closing delimiter
}

// True only for a string-typed value ending in exactly one zero byte with none before it; only
// such data survive the quoted form, since ParseData adds the zero back. A string value holding
// "a", 0, "b", 0 is written as hex(1):61,00,62,00 instead.
bool IsPlainString(const SettingValue& value) {
    return value.type == kSettingTypeString && !value.data.empty() && value.data.back() == 0 &&
           std::find(value.data.begin(), value.data.end() - 1, std::uint8_t{0}) ==
               value.data.end() - 1;
}

std::string SerializeData(const SettingValue& value) {
    std::string out;
    if (IsPlainString(value)) {
        const std::string_view text(reinterpret_cast<const char*>(value.data.data()),
                                    value.data.size() - 1);
        out += '"';
        out += Escape(text, '"');
        out += '"';
    } else if (value.type == kSettingTypeDword && value.data.size() == 4) {
        out += "dword:";
        // Digits go from the last byte to the first, so the little-endian bytes 20 03 00 00 are
        // written as "00000320" (800).
        for (std::size_t i = 4; i-- > 0;) AppendHexByte(out, value.data[i]);
    } else {
        // Any other type or length is written as its decimal type and comma-separated bytes; empty
        // data give "hex(3):", which ParseData reads back as empty.
        out += "hex(" + std::to_string(value.type) + "):";
        for (std::size_t i = 0; i < value.data.size(); ++i) {
            if (i > 0) out += ',';
            AppendHexByte(out, value.data[i]);
        }
    }
    return out;
}

std::optional<std::uint32_t> ParseDecimal(std::string_view text) {
    // With at most ten digits the 64-bit sum cannot overflow (9999999999 is far below its range);
    // anything over 4294967295 is then refused.
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::optional<SettingValue> ParseData(std::string_view text) {
    SettingValue value;
    if (!text.empty() && text.front() == '"') {
        text.remove_prefix(1);
        const auto unescaped = Unescape(text, '"');
        // The closing quote must end the line; anything after it makes the line damaged.
        if (!unescaped || !text.empty()) return std::nullopt;
        value.type = kSettingTypeString;
        value.data.assign(unescaped->begin(), unescaped->end());
        value.data.push_back(0);
        return value;
    }
    if (text.starts_with("dword:")) {
        text.remove_prefix(6);
        // Exactly eight hex digits; the first pair becomes data[3], reversing what SerializeData
        // wrote.
        if (text.size() != 8) return std::nullopt;
        value.type = kSettingTypeDword;
        value.data.resize(4);
        for (std::size_t i = 0; i < 4; ++i) {
            const int high = HexValue(text[2 * i]);
            const int low = HexValue(text[2 * i + 1]);
            if (high < 0 || low < 0) return std::nullopt;
            value.data[3 - i] = static_cast<std::uint8_t>(high * 16 + low);
        }
        return value;
    }
    if (text.starts_with("hex(")) {
        text.remove_prefix(4);
        const std::size_t close = text.find("):");
        if (close == std::string_view::npos) return std::nullopt;
        const auto type = ParseDecimal(text.substr(0, close));
        if (!type) return std::nullopt;
        value.type = *type;
        text.remove_prefix(close + 2);
        while (!text.empty()) {
            if (text.size() < 2) return std::nullopt;
            const int high = HexValue(text[0]);
            const int low = HexValue(text[1]);
            if (high < 0 || low < 0) return std::nullopt;
            value.data.push_back(static_cast<std::uint8_t>(high * 16 + low));
            text.remove_prefix(2);
            if (!text.empty()) {
                // A comma must separate each pair, and one left at the end (as in "01,") is
                // refused.
                if (text.front() != ',' || text.size() == 1) return std::nullopt;
                text.remove_prefix(1);
            }
        }
        return value;
    }
    // Data in no known form make the whole file count as damaged.
    return std::nullopt;
}

template <typename T>
auto FindNamed(std::vector<T>& items, std::string_view name) {
    return std::find_if(items.begin(), items.end(),
                        [name](const T& item) { return EqualNoCase(item.name, name); });
}

// Names are compared without regard to ASCII letter case: this is the form they are indexed by.
std::string FoldedName(std::string_view name) {
    return UpperCaseAscii(name);
}

// Reads the file's text line by line, handing each key's name to `onKey` and each value's name
// and data to `onValue`. Gives false at the first damaged line.
template <typename OnKey, typename OnValue>
bool ParseText(std::string_view text, OnKey&& onKey, OnValue&& onValue) {
    // A value line before any key line is damage. Comment lines need ';' or '#' as their very
    // first character, so indented text makes the file damaged.
    bool inKey = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still read; a CR before the newline is dropped, so CRLF
        // files parse as well.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;

        if (line.front() == '[') {
            line.remove_prefix(1);
            auto name = Unescape(line, ']');
            if (!name || !line.empty()) return false;
            onKey(std::move(*name));
            inKey = true;
            continue;
        }
        // Any line that is neither a key nor a quoted value name makes the file damaged.
        if (!inKey || line.front() != '"') return false;
        line.remove_prefix(1);
        auto name = Unescape(line, '"');
        if (!name || line.empty() || line.front() != '=') return false;
        line.remove_prefix(1);
        auto value = ParseData(line);
        if (!value) return false;
        onValue(std::move(*name), std::move(*value));
    }
    return true;
}

// Moves an unusable settings file aside under a name not yet taken.
bool MoveAside(const std::filesystem::path& path) {
    // Tries "<name>.damaged", then ".damaged.2" to ".damaged.100". symlink_status is used so that
    // a dangling link also counts as a taken name. It gives false when the rename fails or every
    // name is taken.
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
        std::filesystem::path target = path;
        target += n == 1 ? std::string(".damaged") : ".damaged." + std::to_string(n);
        std::error_code error;
        if (std::filesystem::symlink_status(target, error).type() !=
            std::filesystem::file_type::not_found) {
            continue;
        }
        std::filesystem::rename(path, target, error);
        return !error;
    }
    return false;
}

}  // namespace

// XDG_CONFIG_HOME=/cfg gives /cfg/korvalend/settings; a relative or unset value falls back to
// $HOME/.config/korvalend/settings, and a relative HOME gives nothing.
std::optional<std::filesystem::path> SettingsStore::DefaultPath() {
    std::filesystem::path base;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && std::filesystem::path(configHome).is_absolute()) {
        base = configHome;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !std::filesystem::path(home).is_absolute()) return std::nullopt;
        base = std::filesystem::path(home) / ".config";
    }
    return base / "korvalend" / "settings";
}

// Key names escape ']' and value names escape '"'; a key with no entries is still written as its
// bracketed line alone.
std::string SettingsStore::Serialize(const Contents& contents) {
    std::string out(kHeaderComment);
    for (const auto& key : contents) {
        out += '[';
        out += Escape(key.name, ']');
        out += "]\n";
        for (const auto& entry : key.entries) {
            out += '"';
            out += Escape(entry.name, '"');
            out += "\"=";
            out += SerializeData(entry.value);
            out += '\n';
        }
    }
    return out;
}

std::optional<SettingsStore::Contents> SettingsStore::Parse(std::string_view text) {
    // A repeated key adds to the first of its name, a repeated value replaces the earlier one in
    // its place; the indexes find them in one step each.
    Contents contents;
    // keyIndex maps a folded key name to its place in contents, and entryIndex[i] does the same
    // for the entries of contents[i]; both grow in step with contents.
    std::unordered_map<std::string, std::size_t> keyIndex;
    std::vector<std::unordered_map<std::string, std::size_t>> entryIndex;
    // ParseText calls onKey before any onValue, so contents[current] exists whenever a value is
    // added.
    std::size_t current = 0;
    const bool parsed = ParseText(
        text,
        [&](std::string name) {
            const auto [found, added] = keyIndex.try_emplace(FoldedName(name), contents.size());
            if (added) {
                contents.push_back({std::move(name), {}});
                entryIndex.emplace_back();
            }
            current = found->second;
        },
        [&](std::string name, SettingValue value) {
            std::vector<Entry>& entries = contents[current].entries;
            const auto [found, added] =
                entryIndex[current].try_emplace(FoldedName(name), entries.size());
            if (added) {
                entries.push_back({std::move(name), std::move(value)});
            } else {
                // The entry keeps the name it was first written with. Example: "[A]",
                // "x"=dword:00000001, "[a]", "X"=dword:00000002 gives one key "A" with one entry
                // "x" of value 2.
                entries[found->second].value = std::move(value);
            }
        });
    if (!parsed) return std::nullopt;
    return contents;
}

// No file gives Loaded with empty text. A failed stat, anything other than a regular file (a
// dangling link included), a file over the limit or a failed read moves the file aside: Loaded
// when that works, Unusable otherwise.
SettingsStore::LoadState SettingsStore::LoadText(std::string& text) {
    text.clear();
    std::error_code error;
    const auto status = std::filesystem::symlink_status(file_, error);
    if (status.type() == std::filesystem::file_type::not_found) return LoadState::Loaded;
    if (!error && ReadRegularFile(file_, kSettingsFile, text).Ok()) return LoadState::Loaded;
    return SetAside();
}

SettingsStore::LoadState SettingsStore::SetAside() {
    return MoveAside(file_) ? LoadState::Loaded : LoadState::Unusable;
}

// Empty text gives empty contents without parsing; text that does not parse is moved aside, so a
// write that follows starts from no values.
SettingsStore::LoadState SettingsStore::Load(Contents& contents) {
    contents.clear();
    std::string text;
    if (const LoadState state = LoadText(text); state != LoadState::Loaded || text.empty()) {
        return state;
    }
    if (auto parsed = Parse(text)) {
        contents = std::move(*parsed);
        return LoadState::Loaded;
    }
    return SetAside();
}

// Builds no Contents: every matching value replaces `found`, so the last one in the file wins,
// even across repeated blocks of the same key. A damaged file is moved aside and the result of
// that move is not needed here.
std::optional<SettingValue> SettingsStore::ReadValue(std::string_view key, std::string_view name) {
    std::string text;
    if (LoadText(text) != LoadState::Loaded) return std::nullopt;
    // One pass that checks the whole file and keeps only the value asked for (the last one of
    // its name, as Parse keeps it).
    std::optional<SettingValue> found;
    bool inKey = false;
    const bool parsed = ParseText(
        text, [&](const std::string& keyName) { inKey = EqualNoCase(keyName, key); },
        [&](const std::string& valueName, SettingValue value) {
            if (inKey && EqualNoCase(valueName, name)) found = std::move(value);
        });
    if (!parsed) {
        SetAside();
        return std::nullopt;
    }
    return found;
}

// Unusable stops the write, so a damaged file that could not be moved aside is never replaced.
bool SettingsStore::WriteValue(std::string_view key, std::string_view name,
                               const SettingValue& value) {
    Contents contents;
    if (Load(contents) != LoadState::Loaded) return false;
    auto foundKey = FindNamed(contents, key);
    if (foundKey == contents.end()) {
        contents.push_back({std::string(key), {}});
        foundKey = contents.end() - 1;
    }
    auto foundEntry = FindNamed(foundKey->entries, name);
    if (foundEntry == foundKey->entries.end()) {
        foundKey->entries.push_back({std::string(name), value});
    } else {
        foundEntry->value = value;
    }

    // A file the next read would refuse must not replace the settings there are.
    const std::string text = Serialize(contents);
    // A file the size limit would make unreadable is never written, and the earlier file stays.
    if (text.size() > kSettingsFile.maxBytes) return false;
    std::error_code error;
    // An existing directory is no error; the first write creates the whole directory chain.
    std::filesystem::create_directories(file_.parent_path(), error);
    if (error) return false;
    return WriteFileAtomically(
        file_, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
        kFilePermissions);
}

// "abc" with its zero (4 bytes) gives "abc" followed by zeros. 255 bytes without a zero still end
// in a zero through the fill; 256 bytes are accepted only when the last one is zero.
bool SettingsStore::ReadString(std::string_view key, std::string_view name,
                               char (&text)[kSettingTextArea]) {
    const auto value = ReadValue(key, name);
    if (!value || value->data.size() > kSettingTextArea) return false;
    const auto& data = value->data;
    const bool terminated = !data.empty() && data.back() == 0;
    if (!terminated && data.size() == kSettingTextArea) return false;
    // Only reached after every check has passed, so a failure never touches `text`.
    std::fill(std::begin(text), std::end(text), '\0');
    std::transform(data.begin(), data.end(), std::begin(text),
                   [](std::uint8_t b) { return static_cast<char>(b); });
    return true;
}

bool SettingsStore::WriteString(std::string_view key, std::string_view name,
                                std::string_view text) {
    // The zero is added here so the value reads back through the quoted string form.
    SettingValue value{kSettingTypeString, {text.begin(), text.end()}};
    value.data.push_back(0);
    return WriteValue(key, name, value);
}

// Data 20 03 read into 0xAABBCCDD give 0xAABB0320: each stored byte replaces one byte, counting
// from the low-order end. Empty data succeed and leave `value` as it was.
bool SettingsStore::ReadDword(std::string_view key, std::string_view name, std::uint32_t& value) {
    const auto stored = ReadValue(key, name);
    if (!stored || stored->data.size() > 4) return false;
    for (std::size_t i = 0; i < stored->data.size(); ++i) {
        const unsigned shift = static_cast<unsigned>(8 * i);
        value = (value & ~(0xFFu << shift)) | (std::uint32_t{stored->data[i]} << shift);
    }
    return true;
}

// Low-order byte first: 800 is stored as 20 03 00 00.
bool SettingsStore::WriteDword(std::string_view key, std::string_view name, std::uint32_t value) {
    SettingValue stored{kSettingTypeDword, {}};
    for (unsigned i = 0; i < 4; ++i) {
        stored.data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    return WriteValue(key, name, stored);
}

}  // namespace korvalend
