#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/win32/skin.h"

namespace korvalend::win32 {

// A top-level form in the skin: a frameless window that draws its own face, border and deep
// blue title band with the caption and title-bar buttons, moves when the band is dragged and,
// when resizable, resizes at its edges. Keyboard handling is the system's dialog handling
// (Tab order, Enter on the default or focused button, Escape for cancel), also for forms that
// are not dialogs.
class SkinnedForm {
  public:
    struct Style {
        bool titleBand = true;
        bool resizable = false;
        bool systemMenuButton = false;
        // Right-aligned title-bar buttons, from the right edge leftwards.
        std::vector<TitleButton> rightButtons;
        DWORD exStyle = 0;
        int minimumWidth = 0;
        int minimumHeight = 0;
    };

    SkinnedForm() = default;
    virtual ~SkinnedForm();
    SkinnedForm(const SkinnedForm&) = delete;
    SkinnedForm& operator=(const SkinnedForm&) = delete;

    HWND Handle() const { return hwnd_; }
    const std::string& Caption() const { return caption_; }
    // Sets the band's caption and the window's own text.
    void SetCaption(const std::string& caption);

    // Shows the form modally over its owner (disabled meanwhile) and returns when it ends.
    void ShowModal();
    void EndModal();
    bool IsModal() const { return modal_; }

    // Centred on the screen's work area, or over another window.
    void CentreOnScreen();
    void CentreOver(HWND other);

    // Keyboard handling for the form a message is meant for; true when it was handled. The
    // message loops call it for every message.
    static bool HandleFormKeys(MSG& message);

    // Called whenever a form starts its modal loop (screenshot mode uses it).
    static std::function<void(SkinnedForm&)>& ModalShownHook();

  protected:
    // Registers the class on first use and creates the window, hidden, at the given size.
    bool CreateForm(const char* className, HWND owner, int width, int height, const Style& style);

    // The form's own handling of a message; the default handles the skin.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnCommand(int /*id*/, int /*code*/, HWND /*control*/) {}
    // Escape, and the title-bar close button: closes the form.
    virtual void OnCancel() { SendMessageA(hwnd_, WM_CLOSE, 0, 0); }
    // WM_CLOSE: ends a modal form; others decide themselves.
    virtual void OnClose();
    virtual void OnSize(int /*width*/, int /*height*/) {}
    virtual void OnHelpButton() {}
    virtual bool OnDrawItem(const DRAWITEMSTRUCT& /*item*/) { return false; }
    // Colours of static and edit controls (message: WM_CTLCOLORSTATIC, ...EDIT or ...BTN):
    // labels in black on the face, read-only text boxes white, others as the system has them.
    virtual HBRUSH OnControlColour(UINT message, HDC dc, HWND control);
    // The button Enter presses when the focus is not on a button (0: none).
    virtual int DefaultButtonId() const { return 0; }
    virtual int CaptionLeft() const;

    LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;

  private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    struct ButtonSlot {
        TitleButton kind;
        RECT box;
    };
    std::vector<ButtonSlot> TitleButtons() const;
    int TitleButtonAt(POINT point) const;
    void ClickTitleButton(TitleButton kind);
    void ShowSystemMenu(const RECT& below);
    void Paint();
    LRESULT HitTest(POINT screenPoint) const;
    void RememberFocus();
    void RestoreFocus();

    Style style_;
    std::string caption_;
    bool modal_ = false;
    bool modalEnded_ = false;
    int hotButton_ = -1;
    int pressedButton_ = -1;
    HWND savedFocus_ = nullptr;
};

}  // namespace korvalend::win32
