/*
 * Builds the about dialog: a lowered bevel, one fixed-pitch label and a Close button, centred over
 * its owner. The constructor creates the form and its controls, sends the bevel to the bottom of
 * the sibling order, fills the label from the configuration block through AboutText, and only then
 * centres the form. A click on Close becomes WM_CLOSE. Drawing is split by control id: the bevel
 * gets a lowered frame, and any other owner-drawn item is painted as the deep-blue skinned button.
 */
#include "app/win32/frm_korvalend_msg_box.h"

#include "app/core/about_text.h"
#include "app/win32/control_look.h"
#include "app/win32/form_ids.h"

namespace korvalend::win32 {

TfrmKorvalendMsgBox::TfrmKorvalendMsgBox(const ConfigurationBlockView& block, HWND owner) {
    Style style;
    style.rightButtons = {TitleButton::Close};
    // If CreateForm fails, the dialog is left without controls, caption or text.
    if (!CreateForm(kAboutFormClass, owner, kAboutFormSize.width, kAboutFormSize.height, style)) {
        return;
    }
    SetCaption("Korvalend");

    // The bevel lies under the text and does not paint over it.
    HWND bevel = CreateControl(hwnd_, "STATIC", "", SS_OWNERDRAW | WS_CLIPSIBLINGS,
                               about_ids::kBevel1, PlaceOf(kAboutBevel1), nullptr);
    CreateControl(hwnd_, "STATIC", "", SS_LEFT | SS_NOPREFIX, about_ids::kLblKorvalend,
                  PlaceOf(kAboutLblKorvalend), GetSkinFont(SkinFont::CourierNew));
    HWND close =
        CreateControl(hwnd_, "BUTTON", "Close", BS_OWNERDRAW | WS_TABSTOP, about_ids::kCmdClose,
                      PlaceOf(kAboutCmdClose), GetSkinFont(SkinFont::VerdanaBold));
    ApplyControlLook(close, ControlLook{.trackHover = true});
    // This runs after all the controls exist, so the bevel ends up beneath the label in the
    // sibling order.
    SetWindowPos(bevel, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    FormCreate(block);
    CentreOver(owner);
}

// The text is assembled afresh for each dialog, so it is always the running block's.
void TfrmKorvalendMsgBox::FormCreate(const ConfigurationBlockView& block) {
    SetDlgItemTextA(hwnd_, about_ids::kLblKorvalend, AboutText(block).c_str());
}

void TfrmKorvalendMsgBox::OnCommand(int id, int /*code*/, HWND /*control*/) {
    if (id == about_ids::kCmdClose) SendMessageA(hwnd_, WM_CLOSE, 0, 0);
}

bool TfrmKorvalendMsgBox::OnDrawItem(const DRAWITEMSTRUCT& item) {
    if (item.CtlID == static_cast<UINT>(about_ids::kBevel1)) {
        PaintLoweredBevel(item.hDC, item.rcItem);
    } else {
        // Only the bevel and Close are owner-drawn, so every other item is the button. Its hover
        // state selects the hot look.
        PaintSkinButton(item, ButtonLook::DeepBlue, RGB(0, 0, 0), IsHot(item.hwndItem));
    }
    return true;
}

int TfrmKorvalendMsgBox::DefaultButtonId() const {
    return about_ids::kCmdClose;
}

}  // namespace korvalend::win32
