// The settings operations of OSInfo on Windows: values under HKEY_LOCAL_MACHINE\SOFTWARE\<key>\.
// No operation shows a message; false is the only sign of a failure, and every key opened or
// created here is closed before the operation returns.

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "sysinfo/os_info.h"

namespace korvalend {
namespace {

constexpr DWORD kTextArea = 256;

std::string KeyPath(const char* keyName) {
    return std::string("SOFTWARE\\") + keyName + "\\";
}

// Owns one open registry key.
class OpenKey {
  public:
    OpenKey() = default;
    ~OpenKey() {
        if (key_) RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY* Out() { return &key_; }
    HKEY Get() const { return key_; }

  private:
    HKEY key_ = nullptr;
};

bool OpenForReading(const char* keyName, OpenKey& key) {
    return RegOpenKeyExA(HKEY_LOCAL_MACHINE, KeyPath(keyName).c_str(), 0, KEY_QUERY_VALUE,
                         key.Out()) == ERROR_SUCCESS;
}

// Opens the key for writing, creating it (and missing parents) when it does not exist.
bool OpenForWriting(const char* keyName, OpenKey& key) {
    const std::string path = KeyPath(keyName);
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, key.Out()) ==
        ERROR_SUCCESS) {
        return true;
    }
    return RegCreateKeyA(HKEY_LOCAL_MACHINE, path.c_str(), key.Out()) == ERROR_SUCCESS;
}

}  // namespace

// The value's type is not checked: any data that fit the 256-byte area are taken as text.
// Data of exactly 256 bytes without a terminating zero leave no room for one and fail.
bool OSInfo::ReadRegString(const char* keyName, const char* valueName, char (&text)[256]) {
    if (!keyName || !valueName) return false;
    OpenKey key;
    if (!OpenForReading(keyName, key)) return false;
    std::array<BYTE, kTextArea> data{};
    DWORD size = kTextArea;
    if (RegQueryValueExA(key.Get(), valueName, nullptr, nullptr, data.data(), &size) !=
        ERROR_SUCCESS) {
        return false;
    }
    size = std::min(size, kTextArea);
    const bool terminated = size > 0 && data[size - 1] == 0;
    if (!terminated && size == kTextArea) return false;
    std::memset(text, 0, sizeof text);
    std::memcpy(text, data.data(), size);
    return true;
}

bool OSInfo::WriteRegString(const char* keyName, const char* valueName, const char* text) {
    if (!keyName || !valueName || !text) return false;
    OpenKey key;
    if (!OpenForWriting(keyName, key)) return false;
    const DWORD size = static_cast<DWORD>(std::strlen(text) + 1);
    return RegSetValueExA(key.Get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          size) == ERROR_SUCCESS;
}

// Data of 1 to 3 bytes fill only the low-order bytes of `value`; longer data than 4 bytes fail.
bool OSInfo::ReadRegDword(const char* keyName, const char* valueName, std::uint32_t& value) {
    if (!keyName || !valueName) return false;
    OpenKey key;
    if (!OpenForReading(keyName, key)) return false;
    std::array<BYTE, 4> data{};
    DWORD size = static_cast<DWORD>(data.size());
    if (RegQueryValueExA(key.Get(), valueName, nullptr, nullptr, data.data(), &size) !=
        ERROR_SUCCESS) {
        return false;
    }
    for (DWORD i = 0; i < std::min<DWORD>(size, 4); ++i) {
        const unsigned shift = 8 * i;
        value = (value & ~(0xFFu << shift)) | (std::uint32_t{data[i]} << shift);
    }
    return true;
}

bool OSInfo::WriteRegDword(const char* keyName, const char* valueName, std::uint32_t value) {
    if (!keyName || !valueName) return false;
    OpenKey key;
    if (!OpenForWriting(keyName, key)) return false;
    const DWORD data = value;
    return RegSetValueExA(key.Get(), valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                          sizeof data) == ERROR_SUCCESS;
}

}  // namespace korvalend
