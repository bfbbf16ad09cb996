/*
 * Sizes and builds the skinned message dialog from its text. The text is measured in the Verdana
 * skin font and wrapped at kMaxTextWidth, and the form's width and height are derived from that
 * measure, the icon and one OK button. The icon and the text share a body row as high as the
 * taller of the two, and the text is centred vertically in that row. OK becomes WM_CLOSE, and
 * every owner-drawn item is painted as the deep-blue skinned button.
 */
#include "app/win32/frm_message.h"

#include <algorithm>

#include "app/win32/control_look.h"
#include "app/win32/form_ids.h"

namespace korvalend::win32 {
namespace {

constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kTextGap = 14;
constexpr int kMaxTextWidth = 420;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;

SIZE MeasureWrapped(const std::string& text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetSkinFont(SkinFont::Verdana));
    // With DT_CALCRECT, the zero-height box is widened or heightened to the wrapped text without
    // drawing it. Text that breaks at words stays within kMaxTextWidth.
    RECT box{0, 0, kMaxTextWidth, 0};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &box,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return SIZE{box.right, box.bottom};
}

}  // namespace

TsuiMessageDialog::TsuiMessageDialog(HWND owner, const Message& message) {
    const SIZE text = MeasureWrapped(message.text);
    // An empty text measures zero high. The floor of 13 keeps one line's height.
    const int textHeight = std::max<int>(text.cy, 13);
    const int bodyHeight = std::max(kIconSize, textHeight);
    // Example: text 300 wide gives 16+32+14+300+32 = 394. A very narrow text still gets 260.
    const int width =
        std::max(260, kMargin + kIconSize + kTextGap + static_cast<int>(text.cx) + 2 * kMargin);
    const int height = kTitleBandHeight + kMargin + bodyHeight + kMargin + kButtonHeight + 12;

    Style style;
    style.rightButtons = {TitleButton::Close};
    // Without a visible owner, the dialog gets a taskbar button of its own.
    style.exStyle = owner && IsWindowVisible(owner) ? 0 : WS_EX_APPWINDOW;
    if (!CreateForm(kMessageFormClass, owner, width, height, style)) return;
    SetCaption(message.caption);

    const int top = kTitleBandHeight + kMargin;
    const bool stop = message.icon == MessageIcon::Stop;
    HWND icon = CreateControl(hwnd_, "STATIC", "", SS_ICON,
                              stop ? message_ids::kStopIcon : message_ids::kInformationIcon,
                              Place{kMargin, top, kIconSize, kIconSize}, nullptr);
    HICON picture = LoadIcon(nullptr, stop ? IDI_HAND : IDI_ASTERISK);
    SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(picture), 0);

    const int textTop = top + (bodyHeight - textHeight) / 2;
    CreateControl(
        hwnd_, "STATIC", message.text.c_str(), SS_LEFT | SS_NOPREFIX, message_ids::kText,
        Place{kMargin + kIconSize + kTextGap, textTop, static_cast<int>(text.cx) + 2, textHeight},
        GetSkinFont(SkinFont::Verdana));
    HWND ok = CreateControl(
        hwnd_, "BUTTON", "OK", BS_OWNERDRAW | WS_TABSTOP, message_ids::kOk,
        Place{(width - kButtonWidth) / 2, height - 12 - kButtonHeight, kButtonWidth, kButtonHeight},
        GetSkinFont(SkinFont::Verdana));
    ApplyControlLook(ok, ControlLook{.trackHover = true});
    CentreOnScreen();
}

void TsuiMessageDialog::OnCommand(int id, int /*code*/, HWND /*control*/) {
    if (id == message_ids::kOk) SendMessageA(hwnd_, WM_CLOSE, 0, 0);
}

bool TsuiMessageDialog::OnDrawItem(const DRAWITEMSTRUCT& item) {
    PaintSkinButton(item, ButtonLook::DeepBlue, RGB(0, 0, 0), IsHot(item.hwndItem));
    return true;
}

int TsuiMessageDialog::DefaultButtonId() const {
    return message_ids::kOk;
}

}  // namespace korvalend::win32
