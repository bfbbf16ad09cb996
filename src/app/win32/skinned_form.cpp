/*
 * Gives each skinned top-level window its behaviour, drawing its own face, title band, title
 * buttons and border, and turning mouse positions into resize, drag and button hits. WindowProc
 * links each window to its SkinnedForm through GWLP_USERDATA and sends messages to the virtual
 * HandleMessage, whose default is DefaultHandling. Derived forms handle their own messages there
 * and change the On… hooks. The hot and pressed title-button indices are shared by the mouse
 * handlers and Paint. ShowModal runs a nested message loop that sends keys through HandleFormKeys,
 * and the loop ends when EndModal sets modalEnded_.
 */
#include "app/win32/skinned_form.h"

#include <array>
#include <set>

#include "app/win32/form_ids.h"

namespace korvalend::win32 {
namespace {

// Window property that marks a window as a live form; HandleFormKeys looks for it on the root
// window.
constexpr const char* kFormProperty = "KorvalendForm";
constexpr int kResizeBorder = 4;

bool IsClass(HWND control, const char* className) {
    std::array<char, 32> name{};
    // Truncates longer class names to 31 characters; this is enough for the short system class
    // names compared here.
    GetClassNameA(control, name.data(), static_cast<int>(name.size()));
    return lstrcmpiA(name.data(), className) == 0;
}

// The cast to short keeps negative screen coordinates on monitors left of or above the primary
// one, so 0xFFF6 gives -10, not 65526.
int XOf(LPARAM lParam) {
    return static_cast<short>(LOWORD(lParam));
}
int YOf(LPARAM lParam) {
    return static_cast<short>(HIWORD(lParam));
}

bool IsPushButton(HWND control) {
    if (!IsClass(control, "Button")) return false;
    const LONG type = GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW;
}

// Only visible, enabled tab stops count, so focus is never put on a hidden or disabled control.
bool CanTakeFocus(HWND control) {
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

RECT ToRect(const TitleButtonBox& box) {
    return RECT{box.left, box.top, box.right, box.bottom};
}

}  // namespace

// DestroyWindow leads to WM_NCDESTROY, which clears hwnd_. Messages sent during this destruction
// reach only the base class handling, because the derived part is already gone.
SkinnedForm::~SkinnedForm() {
    if (hwnd_) DestroyWindow(hwnd_);
}

std::function<void(SkinnedForm&)>& SkinnedForm::ModalShownHook() {
    // One hook is shared by every form in the process.
    static std::function<void(SkinnedForm&)> hook;
    return hook;
}

bool SkinnedForm::CreateForm(const char* className, HWND owner, int width, int height,
                             const Style& style) {
    // Each class name is registered once per process; a failed registration is not recorded, so a
    // later call tries again.
    static std::set<std::string> registered;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!registered.contains(className)) {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
        windowClass.lpszClassName = className;
        if (!RegisterClassExA(&windowClass)) return false;
        registered.insert(className);
    }
    style_ = style;
    DWORD windowStyle = WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU;
    if (style.resizable) windowStyle |= WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    // Passing this as the creation parameter lets WindowProc attach the object at WM_NCCREATE.
    hwnd_ = CreateWindowExA(style.exStyle, className, "", windowStyle, 0, 0, width, height, owner,
                            nullptr, instance, this);
    if (!hwnd_) return false;
    // SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE again, so the frame is worked out with
    // the form's own non-client handling.
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return true;
}

LRESULT CALLBACK SkinnedForm::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that come before WM_NCCREATE, such as the first WM_GETMINMAXINFO, find no form and
    // go to DefWindowProcA.
    if (message == WM_NCCREATE) {
        auto* form =
            static_cast<SkinnedForm*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        form->hwnd_ = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        SetPropA(hwnd, kFormProperty, form);
    }
    auto* form = reinterpret_cast<SkinnedForm*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!form) return DefWindowProcA(hwnd, message, wParam, lParam);
    // Detaching at WM_NCDESTROY keeps later messages from reaching a form object, and lets the
    // destructor and ShowModal see that the window is gone.
    if (message == WM_NCDESTROY) {
        RemovePropA(hwnd, kFormProperty);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        form->hwnd_ = nullptr;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    return form->HandleMessage(message, wParam, lParam);
}

LRESULT SkinnedForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefaultHandling(message, wParam, lParam);
}

LRESULT SkinnedForm::DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCALCSIZE:
            // The whole window is client area: the form draws its own frame.
            if (style_.resizable) return 0;
            break;
        case WM_NCACTIVATE:
            // Passing -1 keeps the activation change but tells DefWindowProc not to repaint the
            // non-client area.
            return DefWindowProcA(hwnd_, message, wParam, -1);  // nothing of the system's frame
        case WM_NCHITTEST:
            return HitTest(POINT{XOf(lParam), YOf(lParam)});
        case WM_ERASEBKGND:
            // Paint covers the whole client area from a memory bitmap, so skipping the erase
            // avoids flicker.
            return 1;
        case WM_PAINT:
            Paint();
            return 0;
        case WM_SIZE:
            OnSize(LOWORD(lParam), HIWORD(lParam));
            // Everything is repainted because right-aligned title buttons move with the width.
            InvalidateRect(hwnd_, nullptr, FALSE);
            return 0;
        case WM_GETMINMAXINFO: {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            if (style_.minimumWidth > 0) limits->ptMinTrackSize.x = style_.minimumWidth;
            if (style_.minimumHeight > 0) limits->ptMinTrackSize.y = style_.minimumHeight;
            // Maximised, the form fills the work area, not the whole screen.
            MONITORINFO monitor{};
            monitor.cbSize = sizeof monitor;
            if (GetMonitorInfoA(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &monitor)) {
                // ptMaxPosition is relative to the monitor: with a 40-pixel taskbar at the top,
                // rcWork.top 40 minus rcMonitor.top 0 puts the maximised form at y = 40.
                limits->ptMaxPosition.x = monitor.rcWork.left - monitor.rcMonitor.left;
                limits->ptMaxPosition.y = monitor.rcWork.top - monitor.rcMonitor.top;
                limits->ptMaxSize.x = monitor.rcWork.right - monitor.rcWork.left;
                limits->ptMaxSize.y = monitor.rcWork.bottom - monitor.rcWork.top;
            }
            return 0;
        }
        case WM_MOUSEMOVE: {
            // Repaints only when the hovered index changes, and only the title band, then asks for
            // WM_MOUSELEAVE so the highlight can be cleared.
            const int hot = TitleButtonAt(POINT{XOf(lParam), YOf(lParam)});
            if (hot != hotButton_) {
                hotButton_ = hot;
                RECT band{0, 0, 0, kTitleBandHeight};
                GetClientRect(hwnd_, &band);
                band.bottom = kTitleBandHeight;
                InvalidateRect(hwnd_, &band, FALSE);
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd_, 0};
                TrackMouseEvent(&track);
            }
            return 0;
        }
        case WM_MOUSELEAVE:
            if (hotButton_ >= 0) {
                hotButton_ = -1;
                InvalidateRect(hwnd_, nullptr, FALSE);
            }
            return 0;
        case WM_LBUTTONDOWN: {
            const int at = TitleButtonAt(POINT{XOf(lParam), YOf(lParam)});
            if (at >= 0) {
                pressedButton_ = at;
                // Capture makes the button-up reach the form even when it is released outside the
                // window.
                SetCapture(hwnd_);
                InvalidateRect(hwnd_, nullptr, FALSE);
            }
            return 0;
        }
        case WM_LBUTTONUP:
            if (pressedButton_ >= 0) {
                const int pressed = pressedButton_;
                pressedButton_ = -1;
                ReleaseCapture();
                InvalidateRect(hwnd_, nullptr, FALSE);
                // The list is rebuilt, and the click fires only when the release is over the same
                // button index. The size check keeps the index within the list.
                const std::vector<ButtonSlot> buttons = TitleButtons();
                if (TitleButtonAt(POINT{XOf(lParam), YOf(lParam)}) == pressed &&
                    pressed < static_cast<int>(buttons.size())) {
                    ClickTitleButton(buttons[static_cast<std::size_t>(pressed)].kind);
                }
            }
            return 0;
        case WM_CAPTURECHANGED:
            // A press lost to another capture is cancelled without a click. ReleaseCapture above
            // also sends this message, but pressedButton_ is already -1 by then.
            if (pressedButton_ >= 0) {
                pressedButton_ = -1;
                InvalidateRect(hwnd_, nullptr, FALSE);
            }
            return 0;
        case WM_COMMAND:
            // IsDialogMessage sends IDCANCEL for Escape. It goes to OnCancel only when no control
            // has that id; a real Cancel button's command goes to OnCommand.
            if (LOWORD(wParam) == IDCANCEL && !GetDlgItem(hwnd_, IDCANCEL)) {
                OnCancel();
            } else {
                OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            }
            return 0;
        case DM_GETDEFID: {
            // Enter presses the focused button, else the form's default button.
            HWND focus = GetFocus();
            if (focus && IsChild(hwnd_, focus) && IsPushButton(focus)) {
                // DC_HASDEFID in the high word tells the dialog manager the low word is a valid
                // id; returning 0 means there is no default button.
                return MAKELONG(GetDlgCtrlID(focus), DC_HASDEFID);
            }
            const int id = DefaultButtonId();
            return id ? MAKELONG(id, DC_HASDEFID) : 0;
        }
        case WM_NEXTDLGCTL: {
            // A nonzero lParam means wParam is the control's handle; otherwise a nonzero wParam
            // means the previous tab stop.
            HWND target = lParam ? reinterpret_cast<HWND>(wParam)
                                 : GetNextDlgTabItem(hwnd_, GetFocus(), wParam != 0);
            if (target && IsChild(hwnd_, target) && CanTakeFocus(target)) SetFocus(target);
            return 0;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
            // A null brush falls through to DefWindowProcA, so the control keeps the system
            // colours.
            if (HBRUSH brush = OnControlColour(message, reinterpret_cast<HDC>(wParam),
                                               reinterpret_cast<HWND>(lParam))) {
                return reinterpret_cast<LRESULT>(brush);
            }
            break;
        case WM_DRAWITEM:
            if (OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
            break;
        case WM_CLOSE:
            OnClose();
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                // Focus is saved on deactivation and put back on activation; returning 0 keeps
                // DefWindowProc from setting focus itself.
                RememberFocus();
            } else {
                RestoreFocus();
            }
            return 0;
        case WM_SETFOCUS:
            RestoreFocus();
            return 0;
        default:
            break;
    }
    return DefWindowProcA(hwnd_, message, wParam, lParam);
}

void SkinnedForm::OnClose() {
    if (modal_) {
        EndModal();
    } else {
        // A non-modal form is only hidden, so its window and state remain for showing again.
        ShowWindow(hwnd_, SW_HIDE);
    }
}

HBRUSH SkinnedForm::OnControlColour(UINT message, HDC dc, HWND control) {
    // Read-only and disabled edits send WM_CTLCOLORSTATIC, so the Edit branch below sees only
    // those, and the editable ones among them keep the system colours.
    if (message == WM_CTLCOLOREDIT || IsClass(control, "ComboBox")) return nullptr;
    if (IsClass(control, "Edit")) {
        if (!(GetWindowLongA(control, GWL_STYLE) & ES_READONLY)) return nullptr;
        SetBkColor(dc, RGB(255, 255, 255));
        SetTextColor(dc, RGB(0, 0, 0));
        return WhiteBrush();
    }
    // Labels and buttons draw their text transparently over the face brush.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    return FaceBrush();
}

int SkinnedForm::CaptionLeft() const {
    // The caption starts 6 pixels past the system-menu box, or 10 pixels from the left without
    // one.
    return style_.systemMenuButton ? SystemMenuButtonBox().right + 6 : 10;
}

void SkinnedForm::SetCaption(const std::string& caption) {
    caption_ = caption;
    SetWindowTextA(hwnd_, caption.c_str());
    RECT band;
    GetClientRect(hwnd_, &band);
    // Only the title band is repainted for a new caption.
    band.bottom = kTitleBandHeight;
    InvalidateRect(hwnd_, &band, FALSE);
}

// Vector indices are what hotButton_ and pressedButton_ store. The system-menu button takes index
// 0 when present and shifts the right buttons by one. Without a title band the list is empty, so
// nothing is hot or pressable.
std::vector<SkinnedForm::ButtonSlot> SkinnedForm::TitleButtons() const {
    std::vector<ButtonSlot> buttons;
    if (!style_.titleBand) return buttons;
    RECT client;
    GetClientRect(hwnd_, &client);
    if (style_.systemMenuButton) {
        buttons.push_back({TitleButton::SystemMenu, ToRect(SystemMenuButtonBox())});
    }
    for (std::size_t i = 0; i < style_.rightButtons.size(); ++i) {
        TitleButton kind = style_.rightButtons[i];
        // A maximised form shows Restore in the Maximise slot, so clicking it restores.
        if (kind == TitleButton::Maximise && IsZoomed(hwnd_)) kind = TitleButton::Restore;
        buttons.push_back({kind, ToRect(RightTitleButtonBox(client.right, static_cast<int>(i)))});
    }
    return buttons;
}

int SkinnedForm::TitleButtonAt(POINT point) const {
    const std::vector<ButtonSlot> buttons = TitleButtons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Boxes are in client coordinates; the first box holding the point wins, and -1 means
        // none.
        if (PtInRect(&buttons[i].box, point)) return static_cast<int>(i);
    }
    return -1;
}

void SkinnedForm::ClickTitleButton(TitleButton kind) {
    switch (kind) {
        case TitleButton::Close:
            // Commands go through WM_SYSCOMMAND so the system does the work; SC_CLOSE comes back
            // as WM_CLOSE and so reaches OnClose.
            SendMessageA(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case TitleButton::Maximise:
            SendMessageA(hwnd_, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            break;
        case TitleButton::Restore:
            SendMessageA(hwnd_, WM_SYSCOMMAND, SC_RESTORE, 0);
            break;
        case TitleButton::Minimise:
            SendMessageA(hwnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            break;
        case TitleButton::Help:
            OnHelpButton();
            break;
        case TitleButton::SystemMenu:
            ShowSystemMenu(ToRect(SystemMenuButtonBox()));
            break;
    }
}

void SkinnedForm::ShowSystemMenu(const RECT& below) {
    HMENU menu = GetSystemMenu(hwnd_, FALSE);
    if (!menu) return;
    const bool zoomed = IsZoomed(hwnd_) != FALSE;
    const bool iconic = IsIconic(hwnd_) != FALSE;
    auto enable = [menu](UINT command, bool on) {
        EnableMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    };
    // Items are greyed to match the state: for example, a maximised resizable form can be restored
    // but not moved, sized or maximised.
    enable(SC_RESTORE, style_.resizable && (zoomed || iconic));
    enable(SC_MOVE, !zoomed);
    enable(SC_SIZE, style_.resizable && !zoomed);
    enable(SC_MINIMIZE, style_.resizable && !iconic);
    enable(SC_MAXIMIZE, style_.resizable && !zoomed);
    POINT at{below.left, below.bottom};
    ClientToScreen(hwnd_, &at);
    // TPM_RETURNCMD returns the chosen command instead of posting it, and 0 when the menu is
    // dismissed; the choice is then sent as WM_SYSCOMMAND.
    const UINT command = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, at.x,
                       at.y, 0, hwnd_, nullptr));
    if (command) SendMessageA(hwnd_, WM_SYSCOMMAND, command, 0);
}

LRESULT SkinnedForm::HitTest(POINT screenPoint) const {
    POINT point = screenPoint;
    ScreenToClient(hwnd_, &point);
    RECT client;
    GetClientRect(hwnd_, &client);
    // With a client width of 400 and a 4-pixel border, x = 397 meets 397 >= 396 and counts as the
    // right edge. Corners are tested before edges, and a maximised form cannot be resized.
    if (style_.resizable && !IsZoomed(hwnd_)) {
        const bool left = point.x < kResizeBorder;
        const bool right = point.x >= client.right - kResizeBorder;
        const bool top = point.y < kResizeBorder;
        const bool bottom = point.y >= client.bottom - kResizeBorder;
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    if (style_.titleBand && point.y >= 0 && point.y < kTitleBandHeight) {
        // Title buttons answer HTCLIENT so they receive client mouse messages; the rest of the
        // band is HTCAPTION, so the system drags the form.
        return TitleButtonAt(point) >= 0 ? HTCLIENT : HTCAPTION;
    }
    return HTCLIENT;
}

void SkinnedForm::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd_, &paint);
    RECT client;
    GetClientRect(hwnd_, &client);
    const int width = client.right, height = client.bottom;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);

    // The face, band, buttons and then the border are drawn in that order into the whole
    // off-screen bitmap, so the border lies on top. Only the invalid rectangle is copied to the
    // screen.
    FillRect(memory, &client, FaceBrush());
    if (style_.titleBand) {
        PaintTitleBand(memory, width, caption_, CaptionLeft());
        const std::vector<ButtonSlot> buttons = TitleButtons();
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const int index = static_cast<int>(i);
            // A pressed button is drawn pressed even when it is also hot.
            const TitleButtonState state = pressedButton_ == index ? TitleButtonState::Pressed
                                           : hotButton_ == index   ? TitleButtonState::Hot
                                                                   : TitleButtonState::Normal;
            PaintTitleButton(memory, buttons[i].box, buttons[i].kind, state);
        }
    }
    PaintBorder(memory, client);

    BitBlt(dc, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right - paint.rcPaint.left,
           paint.rcPaint.bottom - paint.rcPaint.top, memory, paint.rcPaint.left, paint.rcPaint.top,
           SRCCOPY);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(hwnd_, &paint);
}

void SkinnedForm::RememberFocus() {
    HWND focus = GetFocus();
    // Only the form's own descendants are remembered.
    if (focus && IsChild(hwnd_, focus)) savedFocus_ = focus;
}

void SkinnedForm::RestoreFocus() {
    if (savedFocus_ && IsChild(hwnd_, savedFocus_) && CanTakeFocus(savedFocus_)) {
        SetFocus(savedFocus_);
        return;
    }
    // Without a usable saved control, focus goes to the first tab stop; if there is none, focus
    // stays where it is.
    if (HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE)) SetFocus(first);
}

void SkinnedForm::CentreOnScreen() {
    RECT work{};
    // SPI_GETWORKAREA gives the primary monitor's work area. For a width of 1920 and a form 600
    // wide, left = (1920 - 600) / 2 = 660.
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT box;
    GetWindowRect(hwnd_, &box);
    const int width = box.right - box.left, height = box.bottom - box.top;
    SetWindowPos(hwnd_, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SkinnedForm::CentreOver(HWND other) {
    // A missing or hidden window falls back to centring on the screen.
    if (!other || !IsWindowVisible(other)) {
        CentreOnScreen();
        return;
    }
    RECT over, box;
    GetWindowRect(other, &over);
    GetWindowRect(hwnd_, &box);
    const int width = box.right - box.left, height = box.bottom - box.top;
    SetWindowPos(hwnd_, nullptr, over.left + (over.right - over.left - width) / 2,
                 over.top + (over.bottom - over.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SkinnedForm::ShowModal() {
    HWND owner = GetWindow(hwnd_, GW_OWNER);
    modal_ = true;
    modalEnded_ = false;
    // The owner is disabled only if it was enabled, and only then re-enabled, so an owner already
    // disabled by an outer modal form stays disabled.
    const bool disableOwner = owner && IsWindowEnabled(owner);
    if (disableOwner) EnableWindow(owner, FALSE);
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    RestoreFocus();
    if (ModalShownHook()) ModalShownHook()(*this);
    MSG message;
    // modalEnded_ is tested after each dispatched message; EndModal posts WM_NULL so GetMessageA
    // returns and the flag is seen.
    while (!modalEnded_) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            // WM_QUIT is taken from the queue here, so it is posted again for the outer loop to
            // end too.
            PostQuitMessage(static_cast<int>(message.wParam));  // for the outer loop
            break;
        }
        if (got < 0) break;
        // Keyboard messages go through dialog handling first; only unhandled ones are translated
        // and dispatched.
        if (!HandleFormKeys(message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    // The owner is enabled before the form goes, so that it becomes the active window again.
    if (disableOwner) EnableWindow(owner, TRUE);
    // hwnd_ is null if the window was destroyed during the loop.
    if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
    modal_ = false;
}

void SkinnedForm::EndModal() {
    modalEnded_ = true;
    PostMessageA(hwnd_, WM_NULL, 0, 0);
}

bool SkinnedForm::HandleFormKeys(MSG& message) {
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    // Only windows whose root still has the form property, that is a live SkinnedForm, get dialog
    // key handling.
    if (!root || !GetPropA(root, kFormProperty)) return false;
    return IsDialogMessageA(root, &message) != FALSE;
}

}  // namespace korvalend::win32
