#pragma once

#include <array>
#include <cstddef>

namespace korvalend {

// The designed geometry of every form, in pixels as at 96 dots per inch (the forms are not
// scaled): one table that both desktop programs place their controls by.

struct FormSize {
    int width = 0;
    int height = 0;
    bool operator==(const FormSize&) const = default;
};

// A control's place; a width and height of 0 mean "sized to its text".
struct Box {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Box&) const = default;
    bool SizedToText() const { return width == 0 && height == 0; }
};

// The skinned title band across the top of every form but the splash.
inline constexpr int kTitleBandHeight = 28;

// ---- The main window ----

// The window's designed size, and the narrowest it may become.
inline constexpr FormSize kMainFormDesign{485, 393};
inline constexpr int kMainFormMinimumWidth = 130;
// The skinned frame's designed size: the controls are placed for it, and those at the right and
// bottom follow the window's edges by the difference.
inline constexpr FormSize kMainFrameDesign{475, 365};

// The main window's controls, in the order of the form (and of the Tab key where they take the
// focus).
enum class MainControl {
    Label1,
    LblStep1,
    CboDrives,
    Label3,
    LblStep2,
    CmdRefresh,
    Label5,
    LblStep3,
    MemTranslator,
    CmdShowKV,
    CmdAddUserFile,
    LblCopyright,
};
inline constexpr std::size_t kMainControlCount = 12;

// How a control follows the window's right and bottom edges when the window is resized.
enum class Follow {
    None,
    Right,        // moves with the right edge
    Bottom,       // moves with the bottom edge
    Width,        // grows with the window's width
    WidthHeight,  // grows with its width and height
};

struct MainControlPlace {
    MainControl control;
    const char* name;  // the control's name on the form
    Box box;           // for the frame's designed size
    Follow follow;
};

inline constexpr std::array<MainControlPlace, kMainControlCount> kMainControls{{
    {MainControl::Label1, "Label1", {12, 44, 0, 0}, Follow::None},
    {MainControl::LblStep1, "lblStep1", {64, 44, 0, 0}, Follow::None},
    {MainControl::CboDrives, "cboDrives", {56, 64, 409, 23}, Follow::Width},
    {MainControl::Label3, "Label3", {12, 96, 0, 0}, Follow::None},
    {MainControl::LblStep2, "lblStep2", {64, 96, 325, 53}, Follow::None},
    {MainControl::CmdRefresh, "cmdRefresh", {396, 100, 73, 49}, Follow::Right},
    {MainControl::Label5, "Label5", {12, 160, 0, 0}, Follow::None},
    {MainControl::LblStep3, "lblStep3", {64, 160, 0, 0}, Follow::None},
    {MainControl::MemTranslator, "memTranslator", {12, 180, 453, 157}, Follow::WidthHeight},
    {MainControl::CmdShowKV, "cmdShowKV", {376, 36, 89, 21}, Follow::Right},
    {MainControl::CmdAddUserFile, "cmdAddUserFile", {12, 344, 13, 13}, Follow::Bottom},
    {MainControl::LblCopyright, "lblCopyright", {76, 344, 310, 13}, Follow::Bottom},
}};

// Where a control of the main window stands in a window of the given size (its client area,
// which the skinned frame covers whole). Controls that grow never shrink below 40 by 30.
Box PlaceMainControl(MainControl control, FormSize window);

// ---- The about dialog ----
inline constexpr FormSize kAboutFormSize{486, 420};
inline constexpr Box kAboutBevel1{12, 36, 461, 349};
inline constexpr Box kAboutLblKorvalend{20, 40, 445, 341};
inline constexpr Box kAboutCmdClose{208, 392, 81, 21};

// ---- The builder dialog ----
inline constexpr FormSize kBuilderFormSize{454, 123};
inline constexpr Box kBuilderLabel1{12, 38, 0, 0};
inline constexpr Box kBuilderTxtFile{12, 56, 345, 21};
inline constexpr Box kBuilderCmdBrowse{364, 56, 78, 21};
inline constexpr Box kBuilderCmdBuild{280, 92, 78, 21};
inline constexpr Box kBuilderCmdClose{364, 92, 78, 21};

// ---- The splash window ----
inline constexpr FormSize kSplashFormSize{248, 87};
inline constexpr Box kSplashLabel1{64, 36, 0, 0};

}  // namespace korvalend
