#pragma once

#include <optional>

namespace korvalend {

// The main window's size as the desktop programs keep it between runs, in the settings under
// "Korvalend" as "Width" and "Height".
struct StoredFormSize {
    std::optional<int> width;  // missing, unreadable or not greater than 0: none
    std::optional<int> height;
};

StoredFormSize LoadMainFormSize();
void SaveMainFormSize(int width, int height);

// The skinned frame's designed size: the components are placed for it, and those at the right
// and bottom follow the window's edges by the difference.
inline constexpr int kMainFormDesignWidth = 475;
inline constexpr int kMainFormDesignHeight = 365;

// The hint of the small button that adds or removes the user-defined media file.
inline constexpr const char* kUserFileButtonHint =
    "You can click this button to add/remove a user-defined media  database";

}  // namespace korvalend
