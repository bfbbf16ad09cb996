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

}  // namespace korvalend
