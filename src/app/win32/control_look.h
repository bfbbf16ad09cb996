#pragma once

#include <windows.h>

#include "app/core/form_layout.h"

namespace korvalend::win32 {

// What a control of the system's own classes does beyond its class, added by subclassing it.
struct ControlLook {
    bool trackHover = false;  // repaints when the mouse enters or leaves; see IsHot()
    bool handCursor = false;  // the hand cursor while the mouse is over it
    bool flatBorder = false;  // a one-pixel border in borderColour instead of the system's
    COLORREF borderColour = RGB(0, 0, 0);
    bool leaveKeysToForm = false;  // Tab, Enter and Escape go to the form, not to the control
};

// Subclasses the control for the life of its window.
void ApplyControlLook(HWND control, const ControlLook& look);

// True while the mouse is over a control with trackHover.
bool IsHot(HWND control);

// A control's place in its form's client area, in pixels.
struct Place {
    int left, top, width, height;
};

// Creates a visible child control with the given font; its identifier is `id`.
HWND CreateControl(HWND parent, const char* className, const char* text, DWORD style, int id,
                   const Place& place, HFONT font, DWORD exStyle = 0);

void MoveControl(HWND control, const Place& place);

// A place of the forms' table (app/core/form_layout.h).
inline Place PlaceOf(const Box& box) {
    return Place{box.left, box.top, box.width, box.height};
}

}  // namespace korvalend::win32
