/*
 * Keeps the main window's width and height between runs as two DWORD values under the settings
 * key, through OSInfo's registry calls; a value counts only when it reads back as a positive
 * signed number.
 */
#include "app/core/main_form_size.h"

#include <cstdint>

#include "sysinfo/os_info.h"

namespace korvalend {
namespace {

constexpr const char* kSettingsKey = "Korvalend";
constexpr const char* kWidthValue = "Width";
constexpr const char* kHeightValue = "Height";

std::optional<int> StoredDimension(const char* name) {
    std::uint32_t value = 0;
    if (!OSInfo::ReadRegDword(kSettingsKey, name, value)) return std::nullopt;
    // The DWORD is read as signed, so a saved -1 (0xFFFFFFFF) comes back as -1 and, like 0 or a
    // missing value, gives no size.
    const auto signedValue = static_cast<std::int32_t>(value);
    if (signedValue <= 0) return std::nullopt;
    return signedValue;
}

}  // namespace

StoredFormSize LoadMainFormSize() {
    return StoredFormSize{StoredDimension(kWidthValue), StoredDimension(kHeightValue)};
}

void SaveMainFormSize(int width, int height) {
    OSInfo::WriteRegDword(kSettingsKey, kWidthValue, static_cast<std::uint32_t>(width));
    OSInfo::WriteRegDword(kSettingsKey, kHeightValue, static_cast<std::uint32_t>(height));
}

}  // namespace korvalend
