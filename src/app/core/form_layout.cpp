/*
 * Places the main window's controls. Each control's designed box is shifted or grown by how far
 * the window differs from the frame's designed size, as the control's Follow rule says.
 */
#include "app/core/form_layout.h"

#include <algorithm>

namespace korvalend {
namespace {

constexpr int kLeastGrownWidth = 40;
constexpr int kLeastGrownHeight = 30;

constexpr bool TableFollowsTheControls() {
    for (std::size_t i = 0; i < kMainControls.size(); ++i) {
        if (static_cast<std::size_t>(kMainControls[i].control) != i) return false;
    }
    return true;
}
// PlaceMainControl indexes kMainControls by the enum's value, so the build fails if the table's
// order drifts from the enum.
static_assert(TableFollowsTheControls(), "kMainControls lists the controls in their order");

}  // namespace

Box PlaceMainControl(MainControl control, FormSize window) {
    const MainControlPlace& place = kMainControls[static_cast<std::size_t>(control)];
    // Example: a window of 575 by 465 gives dx 100 and dy 100, so cboDrives grows from 409 to 509
    // wide.
    const int dx = window.width - kMainFrameDesign.width;
    const int dy = window.height - kMainFrameDesign.height;
    Box box = place.box;
    switch (place.follow) {
        case Follow::None:
            break;
        case Follow::Right:
            box.left += dx;
            break;
        case Follow::Bottom:
            box.top += dy;
            break;
        case Follow::Width:
            box.width = std::max(kLeastGrownWidth, box.width + dx);
            break;
        case Follow::WidthHeight:
            box.width = std::max(kLeastGrownWidth, box.width + dx);
            box.height = std::max(kLeastGrownHeight, box.height + dy);
            break;
    }
    return box;
}

}  // namespace korvalend
