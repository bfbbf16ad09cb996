/*
 * Paints a picture button from three bitmaps loaded from the executable's resources, plus a faded
 * copy of the normal bitmap for the disabled state. The constructor loads the bitmaps in member
 * order and derives the faded copy from normal_, so normal_ must already be set. The destructor
 * deletes every bitmap that loaded. Paint fills the face, chooses a picture by state (disabled
 * first, then pressed, then hover), centres it in the button, and adds a focus rectangle when cues
 * are shown.
 */
#include "app/win32/image_button.h"

#include <vector>

#include "app/win32/control_look.h"
#include "app/win32/skin.h"

namespace korvalend::win32 {
namespace {

HBITMAP LoadPicture(int id) {
    return static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id),
                                           IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

// The picture washed out towards the face colour, as a disabled button shows it.
HBITMAP Faded(HBITMAP picture) {
    BITMAP info{};
    // If the picture is missing or unreadable, there is no faded copy, and Paint falls back to the
    // normal picture.
    if (!picture || !GetObjectA(picture, sizeof info, &info)) return nullptr;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = info.bmWidth;
    // A negative height asks for top-down rows. At 32 bits each pixel is one RGBQUAD, so the
    // vector holds exactly what GetDIBits writes.
    format.bmiHeader.biHeight = -info.bmHeight;  // top-down
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<RGBQUAD> pixels(static_cast<std::size_t>(info.bmWidth) *
                                static_cast<std::size_t>(info.bmHeight));
    HDC dc = GetDC(nullptr);
    const int rows = GetDIBits(dc, picture, 0, static_cast<UINT>(info.bmHeight), pixels.data(),
                               &format, DIB_RGB_COLORS);
    if (rows != info.bmHeight) {
        ReleaseDC(nullptr, dc);
        return nullptr;
    }
    // Each channel keeps two fifths of its own value and takes three fifths of the face colour.
    // Example: value 0 against a face of 200 gives (0+600)/5 = 120.
    auto wash = [](BYTE value, BYTE face) { return static_cast<BYTE>((value * 2 + face * 3) / 5); };
    for (RGBQUAD& p : pixels) {
        p.rgbRed = wash(p.rgbRed, GetRValue(kFaceColour));
        p.rgbGreen = wash(p.rgbGreen, GetGValue(kFaceColour));
        p.rgbBlue = wash(p.rgbBlue, GetBValue(kFaceColour));
    }
    void* bits = nullptr;
    HBITMAP faded = CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    // If the section cannot be made, no pixels are copied and faded is returned as it came back.
    // GdiFlush completes pending drawing before the bitmap is used.
    if (faded && bits) {
        std::copy(pixels.begin(), pixels.end(), static_cast<RGBQUAD*>(bits));
        GdiFlush();
    }
    ReleaseDC(nullptr, dc);
    return faded;
}

}  // namespace

ImageButton::ImageButton(int normalId, int mouseOverId, int pressedId)
    : normal_(LoadPicture(normalId)),
      mouseOver_(LoadPicture(mouseOverId)),
      pressed_(LoadPicture(pressedId)),
      disabled_(Faded(normal_)) {}

ImageButton::~ImageButton() {
    for (HBITMAP picture : {normal_, mouseOver_, pressed_, disabled_}) {
        if (picture) DeleteObject(picture);
    }
}

void ImageButton::Attach(HWND button) {
    ApplyControlLook(button, ControlLook{.trackHover = true, .handCursor = true});
}

void ImageButton::Paint(const DRAWITEMSTRUCT& item) const {
    HDC dc = item.hDC;
    FillRect(dc, &item.rcItem, FaceBrush());
    HBITMAP picture = normal_;
    if (item.itemState & ODS_DISABLED) {
        picture = disabled_ ? disabled_ : normal_;
    } else if (item.itemState & ODS_SELECTED) {
        picture = pressed_;
    } else if (IsHot(item.hwndItem)) {
        picture = mouseOver_;
    }
    BITMAP info{};
    if (picture && GetObjectA(picture, sizeof info, &info)) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, picture);
        const int width = item.rcItem.right - item.rcItem.left;
        const int height = item.rcItem.bottom - item.rcItem.top;
        // The picture is centred in the button. Example: a 24-wide picture in a 40-wide button
        // starts 8 pixels in. A picture wider than the button gets a negative offset.
        BitBlt(dc, item.rcItem.left + (width - info.bmWidth) / 2,
               item.rcItem.top + (height - info.bmHeight) / 2, info.bmWidth, info.bmHeight, memory,
               0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    // ODS_NOFOCUSRECT is set while keyboard cues are hidden, so the rectangle appears only once
    // the user has used the keyboard.
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        SetTextColor(dc, RGB(27, 60, 140));
        SetBkColor(dc, kFaceColour);
        DrawFocusRect(dc, &item.rcItem);
    }
}

}  // namespace korvalend::win32
