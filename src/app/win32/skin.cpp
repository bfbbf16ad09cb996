/*
 * Draws the program's own window chrome with GDI. Gradients are built from colour stops and
 * painted one pixel line at a time; frames are made of one-pixel strips. On these rest the title
 * bands, the title buttons and the owner-drawn push buttons. For each SkinFont, a font is made
 * from the first listed family that the system reports as installed; it is created on first use
 * and cached in a static array indexed by the enum. The installed-family set and the face brush
 * are likewise built once and kept for the life of the process.
 */
#include "app/win32/skin.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>
#include <set>
#include <span>

#include "app/win32/form_ids.h"

namespace korvalend::win32 {
namespace {

// A point on a gradient: at is a position from 0 to 1, and a gradient's stops are listed with at
// ascending.
struct ColourStop {
    double at;
    COLORREF colour;
};

// Blends each channel in a straight line, and the +0.5 rounds it: mixing black with white at t =
// 0.5 gives 0 + 255 × 0.5 + 0.5 = 128 per channel.
COLORREF Mix(COLORREF a, COLORREF b, double t) {
    auto channel = [t](int x, int y) { return static_cast<BYTE>(x + (y - x) * t + 0.5); };
    return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
               channel(GetBValue(a), GetBValue(b)));
}

// Finds the first stop at or beyond t and blends it with the stop before it; a t past the last
// stop gets the last colour, and two stops at the same position give the later colour. For kBand
// at t = 0.2 the fraction is 0.2 / 0.45 ≈ 0.444, so red is 74 − 50 × 0.444 + 0.5 ≈ 52. The span
// needs at least one stop for back().
COLORREF ColourAt(std::span<const ColourStop> stops, double t) {
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].at) {
            const double span = stops[i].at - stops[i - 1].at;
            return Mix(stops[i - 1].colour, stops[i].colour,
                       span <= 0 ? 1.0 : (t - stops[i - 1].at) / span);
        }
    }
    return stops.back().colour;
}

void FillSolid(HDC dc, const RECT& box, COLORREF colour) {
    const COLORREF previous = SetBkColor(dc, colour);
    // ETO_OPAQUE with no text fills the rectangle in the background colour, so no brush has to be
    // made; the previous background colour is put back afterwards.
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr);
    SetBkColor(dc, previous);
}

// Top to bottom through the stops, one line at a time.
void FillVertical(HDC dc, const RECT& box, std::span<const ColourStop> stops) {
    const int height = box.bottom - box.top;
    for (int y = 0; y < height; ++y) {
        // t runs from 0 to 1 inclusive, so the first line gets the first stop and the last line
        // the last; a height of 5 gives 0, 0.25, 0.5, 0.75 and 1. A one-line box uses 0 to avoid
        // dividing by zero.
        const double t = height <= 1 ? 0.0 : static_cast<double>(y) / (height - 1);
        const RECT line{box.left, box.top + y, box.right, box.top + y + 1};
        FillSolid(dc, line, ColourAt(stops, t));
    }
}

// The four one-pixel strips lie inside the box, so a frame never paints beyond the box's right or
// bottom edge.
void Frame(HDC dc, const RECT& box, COLORREF colour) {
    const RECT top{box.left, box.top, box.right, box.top + 1};
    const RECT bottom{box.left, box.bottom - 1, box.right, box.bottom};
    const RECT left{box.left, box.top, box.left + 1, box.bottom};
    const RECT right{box.right - 1, box.top, box.right, box.bottom};
    for (const RECT& r : {top, bottom, left, right}) FillSolid(dc, r, colour);
}

void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour, int width) {
    HPEN pen = CreatePen(PS_SOLID, width, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    // The old object is selected back before DeleteObject, since the pen is still selected in the
    // DC until then.
    SelectObject(dc, old);
    DeleteObject(pen);
}

bool SameName(const std::string& a, const char* b) {
    const std::string other(b);
    return a.size() == other.size() &&
           std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               // The cast to unsigned char keeps tolower defined for bytes above 127.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

int CALLBACK CollectFamily(const LOGFONTA* font, const TEXTMETRICA* /*metrics*/, DWORD /*type*/,
                           LPARAM out) {
    // EnumFontFamiliesEx reports a family once per character set; the set keeps one copy of each.
    // Returning nonzero lets the enumeration go on.
    reinterpret_cast<std::set<std::string>*>(out)->insert(font->lfFaceName);
    return 1;
}

const std::set<std::string>& InstalledFamilies() {
    // Built once, on first use; fonts installed after that are not seen.
    static const std::set<std::string> families = [] {
        std::set<std::string> found;
        HDC dc = GetDC(nullptr);
        LOGFONTA query{};
        query.lfCharSet = DEFAULT_CHARSET;
        EnumFontFamiliesExA(dc, &query, CollectFamily, reinterpret_cast<LPARAM>(&found), 0);
        ReleaseDC(nullptr, dc);
        return found;
    }();
    return families;
}

// The first of the families that is installed; the first one when none is (the system's font
// mapper then picks by pitch and family).
std::string ChooseFamily(std::initializer_list<const char*> families) {
    // The wanted list is the outer loop, so its order decides the preference, not the order of the
    // set.
    for (const char* wanted : families) {
        for (const std::string& installed : InstalledFamilies()) {
            // The installed spelling is returned, which may differ in case from the wanted name.
            if (SameName(installed, wanted)) return installed;
        }
    }
    return *families.begin();
}

struct FontChoice {
    std::string face;
    int height;
    int weight;
    bool underline;
    BYTE pitchAndFamily;
};

FontChoice Choose(SkinFont font) {
    // Verdana's stand-ins: DejaVu Sans descends from the same design; Tahoma is its narrow sister.
    auto verdana = [] {
        return ChooseFamily({"Verdana", "DejaVu Sans", "Bitstream Vera Sans", "Tahoma", "Arial"});
    };
    switch (font) {
        case SkinFont::Verdana:
            return {verdana(), 11, FW_NORMAL, false, VARIABLE_PITCH | FF_SWISS};
        case SkinFont::VerdanaBold:
            return {verdana(), 11, FW_BOLD, false, VARIABLE_PITCH | FF_SWISS};
        case SkinFont::VerdanaUnderline:
            return {verdana(), 11, FW_NORMAL, true, VARIABLE_PITCH | FF_SWISS};
        case SkinFont::TahomaBold:
            return {ChooseFamily({"Tahoma", "DejaVu Sans", "Verdana", "Arial"}), 12, FW_BOLD, false,
                    VARIABLE_PITCH | FF_SWISS};
        case SkinFont::CourierNew:
            return {ChooseFamily({"Courier New", "DejaVu Sans Mono", "Liberation Mono",
                                  "Nimbus Mono PS", "Lucida Console", "Courier"}),
                    12, FW_NORMAL, false, FIXED_PITCH | FF_MODERN};
    }
    // Reached only for a value outside the enum's cases.
    return {"Tahoma", 11, FW_NORMAL, false, DEFAULT_PITCH};
}

// Must equal the number of SkinFont values, because GetSkinFont indexes its cache with them.
constexpr std::size_t kFontCount = 5;

}  // namespace

HBRUSH FaceBrush() {
    // Created once and never deleted; the same brush serves every caller.
    static HBRUSH brush = CreateSolidBrush(kFaceColour);
    return brush;
}

HBRUSH WhiteBrush() {
    // A stock object, so it needs no deleting.
    return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

std::string SkinFontFace(SkinFont font) {
    return Choose(font).face;
}

HFONT GetSkinFont(SkinFont font) {
    static std::array<HFONT, kFontCount> fonts{};
    HFONT& slot = fonts[static_cast<std::size_t>(font)];
    // A failed CreateFontIndirectA leaves the slot null, so the next call tries again.
    if (!slot) {
        const FontChoice choice = Choose(font);
        LOGFONTA description{};
        description.lfHeight = -choice.height;  // character height in pixels
        description.lfWeight = choice.weight;
        description.lfUnderline = choice.underline ? TRUE : FALSE;
        description.lfCharSet = DEFAULT_CHARSET;
        description.lfOutPrecision = OUT_TT_PRECIS;
        description.lfQuality = DEFAULT_QUALITY;
        description.lfPitchAndFamily = choice.pitchAndFamily;
        // lstrcpynA cuts the face name to LF_FACESIZE characters, terminator included.
        lstrcpynA(description.lfFaceName, choice.face.c_str(), LF_FACESIZE);
        slot = CreateFontIndirectA(&description);
    }
    return slot;
}

SIZE MeasureText(HFONT font, const std::string& text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    RECT box{0, 0, 0, 0};
    // DT_CALCRECT only measures: it grows the empty box to the text's extent and draws nothing.
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &box,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return SIZE{box.right - box.left, box.bottom - box.top};
}

void PaintTitleBand(HDC dc, int width, const std::string& caption, int captionLeft) {
    static constexpr ColourStop kBand[] = {
        {0.0, RGB(74, 110, 204)}, {0.45, RGB(24, 58, 160)}, {1.0, RGB(8, 30, 110)}};
    const RECT band{0, 0, width, kTitleBandHeight};
    FillVertical(dc, band, kBand);
    // The band is a gradient from light at the top to dark at the bottom, with a lighter line at y
    // = 1 and a dark line on its last row.
    FillSolid(dc, RECT{0, 1, width, 2}, RGB(120, 150, 230));
    FillSolid(dc, RECT{0, kTitleBandHeight - 1, width, kTitleBandHeight}, RGB(4, 16, 70));

    HGDIOBJ old = SelectObject(dc, GetSkinFont(SkinFont::TahomaBold));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    // The caption stops 10 pixels short of the right edge; a longer caption ends in an ellipsis.
    RECT text{captionLeft, 0, width - 10, kTitleBandHeight};
    DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
}

void PaintTitleButton(HDC dc, const RECT& box, TitleButton kind, TitleButtonState state) {
    static constexpr ColourStop kNormal[] = {{0.0, RGB(104, 140, 226)}, {1.0, RGB(34, 70, 172)}};
    static constexpr ColourStop kHot[] = {{0.0, RGB(150, 186, 255)}, {1.0, RGB(62, 104, 214)}};
    static constexpr ColourStop kPressed[] = {{0.0, RGB(20, 48, 136)}, {1.0, RGB(70, 106, 200)}};
    const std::span<const ColourStop> stops = state == TitleButtonState::Hot ? kHot
                                              : state == TitleButtonState::Pressed
                                                  ? std::span<const ColourStop>(kPressed)
                                                  : std::span<const ColourStop>(kNormal);
    RECT inner = box;
    // The gradient fills the inside of the one-pixel frame, and a light highlight then covers the
    // inner top row.
    InflateRect(&inner, -1, -1);
    FillVertical(dc, inner, stops);
    Frame(dc, box, RGB(8, 24, 84));
    FillSolid(dc, RECT{inner.left, inner.top, inner.right, inner.top + 1}, RGB(170, 196, 250));

    const COLORREF glyph = RGB(255, 255, 255);
    // A pressed button moves its glyph one pixel right and down.
    const int shift = state == TitleButtonState::Pressed ? 1 : 0;
    const int l = box.left + shift, t = box.top + shift;
    const int w = box.right - box.left, h = box.bottom - box.top;
    // For a 20 × 20 box at 0,0 the centre is 10,10, so the Close cross runs from 6 to 14 on both
    // axes.
    const int cx = l + w / 2, cy = t + h / 2;
    switch (kind) {
        case TitleButton::Close:
            Line(dc, cx - 4, cy - 4, cx + 4, cy + 4, glyph, 2);
            Line(dc, cx + 4, cy - 4, cx - 4, cy + 4, glyph, 2);
            break;
        case TitleButton::Maximise:
            Frame(dc, RECT{cx - 5, cy - 5, cx + 5, cy + 5}, glyph);
            FillSolid(dc, RECT{cx - 5, cy - 5, cx + 5, cy - 3}, glyph);
            break;
        case TitleButton::Restore:
            // The back window gets an outline with a 2-pixel title bar. The front window is then
            // filled solid over it, and its inside is refilled with the gradient so that it looks
            // hollow and hides the back window's lines. That leaves a 2-pixel top edge and 1-pixel
            // sides for the front window.
            Frame(dc, RECT{cx - 2, cy - 6, cx + 6, cy + 1}, glyph);
            FillSolid(dc, RECT{cx - 2, cy - 6, cx + 6, cy - 4}, glyph);
            FillSolid(dc, RECT{cx - 6, cy - 2, cx + 2, cy + 5}, glyph);
            FillVertical(dc, RECT{cx - 5, cy, cx + 1, cy + 4}, stops);
            break;
        case TitleButton::Minimise:
            FillSolid(dc, RECT{cx - 5, cy + 2, cx + 4, cy + 4}, glyph);
            break;
        case TitleButton::Help: {
            HGDIOBJ old = SelectObject(dc, GetSkinFont(SkinFont::TahomaBold));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, glyph);
            RECT text{l, t, l + w, t + h};
            DrawTextA(dc, "?", 1, &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
            SelectObject(dc, old);
            break;
        }
        case TitleButton::SystemMenu:
            // A small menu: three lines and a pointer downwards.
            for (int i = 0; i < 3; ++i) {
                // Three 7-pixel bars, at cy − 4, cy − 1 and cy + 2.
                FillSolid(dc, RECT{cx - 5, cy - 4 + 3 * i, cx + 2, cy - 3 + 3 * i}, glyph);
            }
            for (int i = 0; i < 3; ++i) {
                // Rows 5, 3 and 1 pixels wide, each one line lower, form a triangle pointing down.
                FillSolid(dc, RECT{cx + 3 + i, cy - 1 + i, cx + 8 - i, cy + i}, glyph);
            }
            break;
    }
}

void PaintBorder(HDC dc, const RECT& all) {
    Frame(dc, all, RGB(0, 0, 0));
}

void PaintLoweredBevel(HDC dc, const RECT& box) {
    FillSolid(dc, box, kFaceColour);
    const COLORREF shadow = RGB(160, 160, 160);
    const COLORREF light = RGB(255, 255, 255);
    const RECT outer{box.left, box.top, box.right - 1, box.bottom - 1};
    const RECT inner{box.left + 1, box.top + 1, box.right, box.bottom};
    // The light frame is drawn first, one pixel down and right. The shadow frame then paints over
    // the pixels the two share, so shadow stays on the top and left of each line.
    Frame(dc, inner, light);
    Frame(dc, outer, shadow);
}

void PaintSkinButton(const DRAWITEMSTRUCT& item, ButtonLook look, COLORREF textColour, bool hot) {
    HDC dc = item.hDC;
    const RECT box = item.rcItem;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    RECT inner = box;
    InflateRect(&inner, -1, -1);

    // This look draws no caption. A pressed button reverses the gradient, and a hot button that is
    // not pressed gets a plain light fill.
    if (look == ButtonLook::Protein) {
        static constexpr ColourStop kFace[] = {{0.0, RGB(253, 253, 242)},
                                               {1.0, RGB(183, 199, 154)}};
        static constexpr ColourStop kPressedFace[] = {{0.0, RGB(183, 199, 154)},
                                                      {1.0, RGB(253, 253, 242)}};
        if (hot && !pressed) {
            FillSolid(dc, inner, RGB(238, 246, 216));
        } else {
            FillVertical(dc, inner,
                         pressed ? std::span<const ColourStop>(kPressedFace)
                                 : std::span<const ColourStop>(kFace));
        }
        Frame(dc, box, disabled ? RGB(160, 168, 150) : RGB(90, 107, 58));
        // The focus is shown only when the system is not hiding focus cues.
        if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
            Frame(dc, inner, RGB(27, 60, 140));
        }
        return;
    }

    static constexpr ColourStop kFace[] = {
        {0.0, RGB(255, 255, 255)}, {0.5, RGB(233, 238, 249)}, {1.0, RGB(201, 212, 238)}};
    static constexpr ColourStop kHotFace[] = {{0.0, RGB(255, 255, 255)}, {1.0, RGB(219, 229, 251)}};
    static constexpr ColourStop kPressedFace[] = {{0.0, RGB(201, 212, 238)},
                                                  {1.0, RGB(255, 255, 255)}};
    if (pressed) {
        FillVertical(dc, inner, kPressedFace);
    } else if (hot) {
        FillVertical(dc, inner, kHotFace);
    } else {
        FillVertical(dc, inner, kFace);
    }
    Frame(dc, box, disabled ? RGB(154, 166, 194) : hot ? RGB(47, 92, 208) : RGB(27, 60, 140));

    std::array<char, 64> caption{};
    // Captions longer than 63 characters are cut; GetWindowTextA always ends the buffer with a
    // terminator.
    GetWindowTextA(item.hwndItem, caption.data(), static_cast<int>(caption.size()));
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(item.hwndItem, WM_GETFONT, 0, 0));
    // The button's own font when it has one, else the 11-pixel Verdana skin font.
    HGDIOBJ old = SelectObject(dc, font ? font : GetSkinFont(SkinFont::Verdana));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, disabled ? RGB(140, 140, 140) : textColour);
    RECT text = inner;
    // The pressed caption moves one pixel right and down, like the title-button glyphs.
    if (pressed) OffsetRect(&text, 1, 1);
    DrawTextA(dc, caption.data(), -1, &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, old);
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT focus = box;
        InflateRect(&focus, -3, -3);
        // Fixed black and white colours for the dotted focus rectangle, in place of the caption
        // colour set above.
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        DrawFocusRect(dc, &focus);
    }
}

}  // namespace korvalend::win32
