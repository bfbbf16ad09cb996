#include "app/win32/control_look.h"

#include <memory>

namespace korvalend::win32 {
namespace {

constexpr const char* kStateProperty = "KorvalendControlLook";

struct LookState {
    ControlLook look;
    WNDPROC previous = nullptr;
    bool hot = false;
};

LookState* StateOf(HWND control) {
    return static_cast<LookState*>(GetPropA(control, kStateProperty));
}

void SetHot(HWND control, LookState& state, bool hot) {
    if (state.hot == hot) return;
    state.hot = hot;
    InvalidateRect(control, nullptr, TRUE);
    // A static control paints through its parent's colour message: ask for that again.
    HWND parent = GetParent(control);
    if (parent) {
        RECT box;
        GetWindowRect(control, &box);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&box), 2);
        InvalidateRect(parent, &box, TRUE);
    }
}

LRESULT CALLBACK LookProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    LookState* state = StateOf(control);
    if (!state) return DefWindowProcA(control, message, wParam, lParam);
    const WNDPROC previous = state->previous;
    switch (message) {
        case WM_MOUSEMOVE:
            if (state->look.trackHover && !state->hot) {
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, control, 0};
                TrackMouseEvent(&track);
                SetHot(control, *state, true);
            }
            break;
        case WM_MOUSELEAVE:
            if (state->look.trackHover) SetHot(control, *state, false);
            break;
        case WM_SETCURSOR:
            if (state->look.handCursor && LOWORD(lParam) == HTCLIENT) {
                SetCursor(LoadCursor(nullptr, IDC_HAND));
                return TRUE;
            }
            break;
        case WM_GETDLGCODE:
            if (state->look.leaveKeysToForm) {
                const LRESULT code = CallWindowProcA(previous, control, message, wParam, lParam);
                return code & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_HASSETSEL);
            }
            break;
        case WM_NCPAINT:
            if (state->look.flatBorder) {
                const LRESULT result = CallWindowProcA(previous, control, message, wParam, lParam);
                HDC dc = GetWindowDC(control);
                RECT box;
                GetWindowRect(control, &box);
                OffsetRect(&box, -box.left, -box.top);
                HBRUSH brush = CreateSolidBrush(state->look.borderColour);
                FrameRect(dc, &box, brush);
                DeleteObject(brush);
                ReleaseDC(control, dc);
                return result;
            }
            break;
        case WM_NCDESTROY: {
            std::unique_ptr<LookState> owned(state);
            RemovePropA(control, kStateProperty);
            SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
            return CallWindowProcA(previous, control, message, wParam, lParam);
        }
        default:
            break;
    }
    return CallWindowProcA(previous, control, message, wParam, lParam);
}

}  // namespace

void ApplyControlLook(HWND control, const ControlLook& look) {
    if (!control || StateOf(control)) return;
    auto state = std::make_unique<LookState>();
    state->look = look;
    if (!SetPropA(control, kStateProperty, state.get())) return;
    LookState* raw = state.release();  // owned by the window from here on; freed at WM_NCDESTROY
    raw->previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LookProc)));
    if (look.flatBorder) {
        SetWindowPos(control, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    }
}

bool IsHot(HWND control) {
    const LookState* state = StateOf(control);
    return state && state->hot;
}

HWND CreateControl(HWND parent, const char* className, const char* text, DWORD style, int id,
                   const Place& place, HFONT font, DWORD exStyle) {
    HWND control = CreateWindowExA(exStyle, className, text, style | WS_CHILD | WS_VISIBLE,
                                   place.left, place.top, place.width, place.height, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleA(nullptr), nullptr);
    if (control && font) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

void MoveControl(HWND control, const Place& place) {
    SetWindowPos(control, nullptr, place.left, place.top, place.width, place.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace korvalend::win32
