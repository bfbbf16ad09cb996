#pragma once

#include <windows.h>

namespace korvalend::win32 {

// The pictures of an image button: normal, under the mouse, pressed, and a faded normal one
// for the disabled button. Loaded from the executable's bitmap resources.
class ImageButton {
  public:
    ImageButton(int normalId, int mouseOverId, int pressedId);
    ~ImageButton();
    ImageButton(const ImageButton&) = delete;
    ImageButton& operator=(const ImageButton&) = delete;

    // Subclasses an owner-drawn button so that it knows when the mouse is over it.
    static void Attach(HWND button);
    // Draws the picture for the button's state, centred, with the focus rectangle.
    void Paint(const DRAWITEMSTRUCT& item) const;

  private:
    HBITMAP normal_;
    HBITMAP mouseOver_;
    HBITMAP pressed_;
    HBITMAP disabled_;
};

}  // namespace korvalend::win32
