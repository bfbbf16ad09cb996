#pragma once

#include <windows.h>

#include <string>

namespace korvalend::win32 {

// The look of the forms: a deep blue title band with the caption in bold white over a light
// grey face with a black one-pixel border, all drawn by the program itself.
inline constexpr COLORREF kFaceColour = RGB(232, 232, 232);
inline constexpr COLORREF kNavyColour = RGB(0, 0, 128);
inline constexpr COLORREF kLinkColour = RGB(0, 0, 255);
inline constexpr COLORREF kLinkHoverColour = RGB(255, 0, 0);
inline constexpr COLORREF kTextBoxBorderColour = RGB(127, 157, 185);

HBRUSH FaceBrush();
HBRUSH WhiteBrush();

// The fonts the forms name, each falling back to a close installed family when the named one
// is missing. Heights are in pixels as at 96 dots per inch: the forms are not scaled.
enum class SkinFont {
    Verdana,           // 11 pixels: labels, buttons, the builder
    VerdanaBold,       // 11 pixels bold: step headings, the about button, the splash
    VerdanaUnderline,  // 11 pixels underlined: the copyright link
    TahomaBold,        // 12 pixels bold: the captions in the title bands
    CourierNew,        // 12 pixels, fixed pitch: the drive list, the report, the about text
};
// Created on first use and kept for the life of the process.
HFONT GetSkinFont(SkinFont font);
// The family that stands in for the font on this machine.
std::string SkinFontFace(SkinFont font);

// The size of a single line of text in a font.
SIZE MeasureText(HFONT font, const std::string& text);

// Title-band buttons.
enum class TitleButton { SystemMenu, Close, Maximise, Restore, Minimise, Help };
enum class TitleButtonState { Normal, Hot, Pressed };

// Face, title band with caption and buttons (captionLeft: where the caption starts) and border.
void PaintTitleBand(HDC dc, int width, const std::string& caption, int captionLeft);
void PaintTitleButton(HDC dc, const RECT& box, TitleButton kind, TitleButtonState state);
void PaintBorder(HDC dc, const RECT& all);
// A box sunk into the face: shadow above and left of each of its two lines, light below and right.
void PaintLoweredBevel(HDC dc, const RECT& box);

// Push buttons of the skin, drawn in WM_DRAWITEM.
enum class ButtonLook {
    DeepBlue,  // the forms' buttons
    Protein,   // the small user-file button
};
void PaintSkinButton(const DRAWITEMSTRUCT& item, ButtonLook look, COLORREF textColour, bool hot);

}  // namespace korvalend::win32
