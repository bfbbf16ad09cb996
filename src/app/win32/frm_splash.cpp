/*
 * Builds the splash form with no title band and one bold label sized to its measured text. It is
 * shown centred on the screen without taking activation from other windows.
 */
#include "app/win32/frm_splash.h"

#include "app/win32/control_look.h"
#include "app/win32/form_ids.h"

namespace korvalend::win32 {

TfrmSplash::TfrmSplash(HWND owner) {
    Style style;
    style.titleBand = false;
    style.exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
    if (!CreateForm(kSplashFormClass, owner, kSplashFormSize.width, kSplashFormSize.height,
                    style)) {
        return;
    }
    const char* text = "Querying Device ...";
    HFONT font = GetSkinFont(SkinFont::VerdanaBold);
    const SIZE size = MeasureText(font, text);
    CreateControl(hwnd_, "STATIC", text, SS_LEFT | SS_NOPREFIX, splash_ids::kLabel1,
                  Place{kSplashLabel1.left, kSplashLabel1.top, static_cast<int>(size.cx),
                        static_cast<int>(size.cy)},
                  font);
}

void TfrmSplash::ShowCentred() {
    CentreOnScreen();
    // SW_SHOWNOACTIVATE leaves the focus where it is. UpdateWindow paints the form at once instead
    // of waiting for the queue.
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd_);
}

}  // namespace korvalend::win32
