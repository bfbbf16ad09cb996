// The settings operations of OSInfo, kept by the per-user settings store.

#include "sysinfo/os_info.h"
#include "sysinfo/settings_store.h"

namespace korvalend {

namespace {

// Gives nothing when either name is null or no home directory is known, so every operation below
// then fails without touching a file; a new store for the default path is made on each call and
// nothing is kept between calls.
std::optional<SettingsStore> DefaultStore(const char* keyName, const char* valueName) {
    if (!keyName || !valueName) return std::nullopt;
    const auto path = SettingsStore::DefaultPath();
    if (!path) return std::nullopt;
    return SettingsStore(*path);
}

}  // namespace

// Fails when the key or value is missing or longer than the 256-byte area; `text` is then left as
// it was.
bool OSInfo::ReadRegString(const char* keyName, const char* valueName, char (&text)[256]) {
    auto store = DefaultStore(keyName, valueName);
    return store && store->ReadString(keyName, valueName, text);
}

// A null `text` fails before anything is loaded or written.
bool OSInfo::WriteRegString(const char* keyName, const char* valueName, const char* text) {
    auto store = DefaultStore(keyName, valueName);
    return store && text && store->WriteString(keyName, valueName, text);
}

bool OSInfo::ReadRegDword(const char* keyName, const char* valueName, std::uint32_t& value) {
    auto store = DefaultStore(keyName, valueName);
    return store && store->ReadDword(keyName, valueName, value);
}

bool OSInfo::WriteRegDword(const char* keyName, const char* valueName, std::uint32_t value) {
    auto store = DefaultStore(keyName, valueName);
    return store && store->WriteDword(keyName, valueName, value);
}

}  // namespace korvalend
