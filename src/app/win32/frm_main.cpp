/*
 * Turns the main window model's decisions into Win32 calls, and turns the window's control events
 * into model calls. TfrmMain owns the View, and the model holds that View by reference. view_ is
 * declared before model_, so it already exists when model_ is constructed. BuildComponents creates
 * the controls unplaced, then PlaceComponents positions every control from the layout table for
 * the current client size, and OnSize repeats this on each resize. The drive thread only posts
 * kWorkerEventMessage; the window procedure then asks the model to take its worker events on the
 * window's own thread.
 */
#include "app/win32/frm_main.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "app/win32/control_look.h"
#include "app/win32/form_ids.h"
#include "app/win32/frm_build_kv.h"
#include "app/win32/frm_korvalend_msg_box.h"
#include "app/win32/frm_splash.h"
#include "app/win32/image_button.h"
#include "app/win32/prompts.h"
#include "app/win32/resource_ids.h"

namespace korvalend::win32 {
namespace {

using namespace main_ids;

// The drop-down list's height with its list open; closed, it is as high as the form says.
constexpr int kDriveListDropHeight = 160;
// A private WM_APP message. WakeFromWorker posts it, and HandleMessage answers it by draining the
// model's worker events.
constexpr UINT kWorkerEventMessage = WM_APP + 1;

std::string WindowText(HWND window) {
    // The buffer is sized to the reported length plus a terminator and is zero-filled. The
    // returned string therefore ends at the first NUL, even if fewer characters are copied.
    std::vector<char> text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    return text.data();
}

// The closed drop-down list is as high as the form says, whatever its font. The list adds its
// borders to the height of its selection field (and some systems a little more than they
// report), so the field is corrected until the whole is right.
void FitClosedHeight(HWND combo, int height) {
    // WPARAM(-1) addresses the selection field rather than the list items. The field height is the
    // one value adjusted here.
    int field = static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, WPARAM(-1), 0));
    // At most four passes. Each pass measures the window again, because the borders added on top
    // of the field may not change by exactly the amount the field did.
    for (int attempt = 0; attempt < 4; ++attempt) {
        RECT box;
        GetWindowRect(combo, &box);
        const int difference = height - (box.bottom - box.top);
        if (difference == 0) return;
        // Example: target 21, window 24 high, field 18. The difference is -3, so the field becomes
        // 15, and the next pass stops if the window now measures 21. The field is never set below
        // 1.
        field = std::max(1, field + difference);
        SendMessageA(combo, CB_SETITEMHEIGHT, WPARAM(-1), field);
    }
}

}  // namespace

// Applies what the model says to the controls, and shows the dialogs it asks for.
class TfrmMain::View final : public MainWindowView {
  public:
    // Holds only a reference to the TfrmMain that owns it. reportLines_ counts the lines now in
    // the report area. focusWhileBusy_ keeps the control that lost the focus by being disabled.
    explicit View(TfrmMain& window) : w_(window) {}

    void ShowUserFileButton() override {
        ShowWindow(w_.Item(MainControl::CmdAddUserFile), SW_SHOWNA);
    }
    void HideWindow() override { ShowWindow(w_.hwnd_, SW_HIDE); }
    void ShowBuilder(const std::string& prototype, const std::string& outputFolder) override {
        // The builder dialog is modal and exists only for this call.
        TfrmBuildKV builder(prototype, outputFolder, w_.hwnd_);
        builder.ShowModal();
    }
    void ShowSplash() override {
        w_.splash_ = std::make_unique<TfrmSplash>(w_.hwnd_);
        w_.splash_->ShowCentred();
        // The observer receives the handle only after the splash has been centred, shown and
        // painted.
        if (w_.observers_.splashShown) w_.observers_.splashShown(w_.splash_->Handle());
    }
    void CloseSplash() override { w_.splash_.reset(); }
    void ShowTexts(const MainWindowTexts& texts) override {
        SetDlgItemTextA(w_.hwnd_, kLblStep1, texts.step1.c_str());
        SetDlgItemTextA(w_.hwnd_, kLblStep2, texts.step2.c_str());
        SetDlgItemTextA(w_.hwnd_, kLblStep3, texts.step3.c_str());
        SetDlgItemTextA(w_.hwnd_, kLblCopyright, texts.copyright.c_str());
        w_.SetCaption(texts.caption);
        RECT client;
        GetClientRect(w_.hwnd_, &client);
        w_.PlaceComponents(client.right, client.bottom);
    }
    void ShowCentred() override {
        w_.CentreOnScreen();
        ShowWindow(w_.hwnd_, SW_SHOW);
        SetForegroundWindow(w_.hwnd_);
        UpdateWindow(w_.hwnd_);
    }
    void Quit() override { PostQuitMessage(0); }

    // The system's drop-down list shows nothing when it is empty, so there is no place for the
    // placeholder; the report area says it.
    void ShowDrives(const std::vector<std::string>& lines, int selected,
                    const std::string& /*placeholder*/) override {
        HWND drives = w_.Item(MainControl::CboDrives);
        SendMessageA(drives, CB_RESETCONTENT, 0, 0);
        for (const std::string& line : lines) {
            SendMessageA(drives, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        }
        if (selected >= 0) SendMessageA(drives, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    }
    void ShowReport(const std::vector<std::string>& lines) override {
        std::string text;
        // The edit control breaks lines only at CRLF. No separator comes before the first line.
        for (const std::string& line : lines) text += (text.empty() ? "" : "\r\n") + line;
        SetDlgItemTextA(w_.hwnd_, kMemTranslator, text.c_str());
        reportLines_ = static_cast<int>(lines.size());
    }
    void AppendReportLine(const std::string& line) override {
        HWND report = w_.Item(MainControl::MemTranslator);
        // An empty selection placed at the end and then replaced appends the line without
        // resetting the whole text. Example: after a two-line ShowReport, reportLines_ is 2, so
        // the next line goes in as CRLF plus the line.
        const int end = GetWindowTextLengthA(report);
        SendMessageA(report, EM_SETSEL, static_cast<WPARAM>(end), end);
        const std::string text = (reportLines_ > 0 ? "\r\n" : "") + line;
        SendMessageA(report, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
        ++reportLines_;
    }
    void SetEnabled(const ControlStates& states) override;

    FormSize CurrentSize() const override;
    std::optional<FormSize> WorkArea() const override {
        RECT work{};
        // If the work area cannot be read, the model gets no value instead of a zero size.
        if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) return std::nullopt;
        return FormSize{work.right - work.left, work.bottom - work.top};
    }
    void Resize(FormSize size) override {
        SetWindowPos(w_.hwnd_, nullptr, 0, 0, size.width, size.height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The fatal start-up errors come while the splash stands: their boxes are its.
    void ShowMessage(const Message& message) override {
        if (message.style == MessageStyle::System) {
            // System-style messages are owned by the splash while it exists, and by the main
            // window otherwise.
            Prompts::ShowSystemMessage(w_.splash_ ? w_.splash_->Handle() : w_.hwnd_, message);
        } else {
            Prompts::ShowMessage(w_.hwnd_, message);
        }
    }
    std::optional<std::string> PickFile() override { return Prompts::OpenFile(w_.hwnd_); }
    void ShowAbout() override {
        TfrmKorvalendMsgBox dialog(w_.block_, w_.hwnd_);
        dialog.ShowModal();
    }
    void OpenAddress(const std::string& address) override {
        // The shell opens the address with its default handler. The result is not checked.
        ShellExecuteA(w_.hwnd_, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }

    // On the drive work's thread: the events are taken on the window's own.
    void WakeFromWorker() override { PostMessageA(w_.hwnd_, kWorkerEventMessage, 0, 0); }
    void OnStartupFinished() override {
        if (w_.observers_.startupFinished) w_.observers_.startupFinished();
    }
    void OnQueryFinished() override {
        if (w_.observers_.queryFinished) w_.observers_.queryFinished();
    }

  private:
    TfrmMain& w_;
    int reportLines_ = 0;
    HWND focusWhileBusy_ = nullptr;
};

void TfrmMain::View::SetEnabled(const ControlStates& states) {
    // The focus is read once, on entry, so each control is compared against the focus as it was
    // before any control changed.
    HWND focus = GetFocus();
    const struct {
        MainControl control;
        bool enabled;
    } controls[] = {
        {MainControl::CboDrives, states.drives},
        {MainControl::CmdRefresh, states.query},
        {MainControl::CmdAddUserFile, states.userFile},
    };
    for (const auto& c : controls) {
        HWND control = w_.Item(c.control);
        // A control that goes while it has the focus gets it back when it returns.
        if (!c.enabled && control == focus) focusWhileBusy_ = control;
        // Only the drive list, the query button and the user-file button change here. Every other
        // control keeps its state.
        EnableWindow(control, c.enabled ? TRUE : FALSE);
    }
    // The user-file button is on whenever the window is idle.
    if (states.userFile && focusWhileBusy_) {
        HWND back = focusWhileBusy_;
        // The saved control is cleared whether or not the focus goes back, so it is tried only
        // once.
        focusWhileBusy_ = nullptr;
        HWND now = GetFocus();
        // The focus returns only if the saved control is enabled again, no other control of this
        // window holds the focus, and this window is the active one. A focus the user moved
        // elsewhere is never taken back.
        if (IsWindowEnabled(back) && (!now || !IsChild(w_.hwnd_, now)) &&
            GetActiveWindow() == w_.hwnd_) {
            SetFocus(back);
        }
    }
}

FormSize TfrmMain::View::CurrentSize() const {
    RECT box;
    // A minimised window's rectangle is that of its icon. The normal-position rectangle from its
    // placement gives the size the window is restored to.
    if (IsIconic(w_.hwnd_)) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        GetWindowPlacement(w_.hwnd_, &placement);
        box = placement.rcNormalPosition;
    } else {
        GetWindowRect(w_.hwnd_, &box);
    }
    return FormSize{box.right - box.left, box.bottom - box.top};
}

TfrmMain::TfrmMain(ConfigurationBlockView block, std::unique_ptr<DriveSource> drives)
    : block_(block),
      view_(std::make_unique<View>(*this)),
      model_(*view_, block, std::move(drives)) {
    Style style;
    style.resizable = true;
    style.systemMenuButton = true;
    style.rightButtons = {TitleButton::Close, TitleButton::Maximise, TitleButton::Minimise,
                          TitleButton::Help};
    style.exStyle = WS_EX_APPWINDOW;
    style.minimumWidth = kMainFormMinimumWidth;
    style.minimumHeight = kTitleBandHeight + 40;
    // If the form cannot be created, nothing else is built, and the destructor skips FormDestroy
    // while hwnd_ is unset.
    if (!CreateForm(kMainFormClass, nullptr, kMainFormDesign.width, kMainFormDesign.height,
                    style)) {
        return;
    }
    SetCaption("Korvalend");
    // queryPictures_ must exist before BuildComponents creates the query button, because
    // OnDrawItem dereferences it without a check.
    queryPictures_ = std::make_unique<ImageButton>(
        KORVALEND_QUERY_NORMAL, KORVALEND_QUERY_MOUSE_OVER, KORVALEND_QUERY_PRESSED);
    BuildComponents();
}

TfrmMain::~TfrmMain() {
    // The model is told to end its work only when a window was created.
    if (hwnd_) model_.FormDestroy();
}

HWND TfrmMain::Item(MainControl control) const {
    return GetDlgItem(hwnd_, ControlId(control));
}

// Created in the order of the Tab key: drive list, query button, report, about button,
// user-file button.
void TfrmMain::BuildComponents() {
    HFONT verdana = GetSkinFont(SkinFont::Verdana);
    HFONT bold = GetSkinFont(SkinFont::VerdanaBold);
    HFONT fixed = GetSkinFont(SkinFont::CourierNew);
    // Most controls start at zero size. The PlaceComponents call at the end positions them from
    // the layout table.
    const Place unplaced{0, 0, 0, 0};

    CreateControl(hwnd_, "STATIC", "Step1 :", SS_LEFT | SS_NOPREFIX, kLabel1, unplaced, bold);
    CreateControl(hwnd_, "STATIC", "", SS_LEFT | SS_NOPREFIX, kLblStep1, unplaced, verdana);
    const Box list = kMainControls[static_cast<std::size_t>(MainControl::CboDrives)].box;
    // The list is created at its open height. FitClosedHeight then adjusts the selection field so
    // that the closed list has the height from the layout table.
    HWND drives =
        CreateControl(hwnd_, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, kCboDrives,
                      Place{list.left, list.top, list.width, kDriveListDropHeight}, fixed);
    FitClosedHeight(drives, list.height);

    CreateControl(hwnd_, "STATIC", "Step2 :", SS_LEFT | SS_NOPREFIX, kLabel3, unplaced, bold);
    CreateControl(hwnd_, "STATIC", "", SS_LEFT | SS_NOPREFIX, kLblStep2, unplaced, verdana);
    HWND query =
        CreateControl(hwnd_, "BUTTON", "?", BS_OWNERDRAW | WS_TABSTOP, kCmdRefresh, unplaced, bold);
    // Attach gives only hover tracking and the hand cursor. The pictures are painted from
    // queryPictures_ in OnDrawItem.
    ImageButton::Attach(query);

    CreateControl(hwnd_, "STATIC", "Step3 :", SS_LEFT | SS_NOPREFIX, kLabel5, unplaced, bold);
    CreateControl(hwnd_, "STATIC", "", SS_LEFT | SS_NOPREFIX, kLblStep3, unplaced, verdana);
    HWND report = CreateControl(
        hwnd_, "EDIT", "",
        ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
        kMemTranslator, unplaced, fixed);
    // A limit of 0 lifts the edit control's default text cap, so long reports are not cut short.
    SendMessageA(report, EM_SETLIMITTEXT, 0, 0);
    // leaveKeysToForm passes key handling for the read-only report on to the form.
    ApplyControlLook(report, ControlLook{.flatBorder = true,
                                         .borderColour = kTextBoxBorderColour,
                                         .leaveKeysToForm = true});

    HWND about = CreateControl(hwnd_, "BUTTON", "Korvalend", BS_OWNERDRAW | WS_TABSTOP, kCmdShowKV,
                               unplaced, bold);
    ApplyControlLook(about, ControlLook{.trackHover = true});
    HWND userFile = CreateControl(hwnd_, "BUTTON", "", BS_OWNERDRAW | WS_TABSTOP, kCmdAddUserFile,
                                  unplaced, nullptr);
    ApplyControlLook(userFile, ControlLook{.trackHover = true});
    ShowWindow(userFile, SW_HIDE);  // made visible at start-up

    HWND copyright =
        CreateControl(hwnd_, "STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_NOTIFY,
                      kLblCopyright, unplaced, GetSkinFont(SkinFont::VerdanaUnderline));
    ApplyControlLook(copyright, ControlLook{.trackHover = true, .handCursor = true});

    // The tooltip is owned by the main window. If it cannot be created, the user-file button
    // simply has no hint.
    tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                               WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    if (tooltip_) {
        TOOLINFOA tool{};
        tool.cbSize = sizeof tool;
        // TTF_IDISHWND makes uId the button's handle, and TTF_SUBCLASS lets the tooltip watch that
        // button's mouse messages by itself.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = hwnd_;
        tool.uId = reinterpret_cast<UINT_PTR>(userFile);
        tool.lpszText = const_cast<char*>(kUserFileButtonHint);
        SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
        // A maximum width of 400 pixels makes long hints wrap onto several lines.
        SendMessageA(tooltip_, TTM_SETMAXTIPWIDTH, 0, 400);
    }

    RECT client;
    GetClientRect(hwnd_, &client);
    PlaceComponents(client.right, client.bottom);
}

void TfrmMain::PlaceComponents(int width, int height) {
    if (!Item(MainControl::LblCopyright)) return;  // still being built
    for (const MainControlPlace& place : kMainControls) {
        Box box = PlaceMainControl(place.control, FormSize{width, height});
        HWND control = Item(place.control);
        // Boxes marked as sized to text take the measured size of the control's current text in
        // the control's own font. This is why a layout follows every text change.
        if (box.SizedToText()) {
            const auto font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
            const SIZE size = MeasureText(font, WindowText(control));
            box.width = static_cast<int>(size.cx);
            box.height = static_cast<int>(size.cy);
        }
        // The list window keeps its open height. The closed height was fitted once, at creation.
        if (place.control == MainControl::CboDrives) box.height = kDriveListDropHeight;
        MoveControl(control, Place{box.left, box.top, box.width, box.height});
    }
}

void TfrmMain::OnSize(int width, int height) {
    PlaceComponents(width, height);
}

LRESULT TfrmMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kWorkerEventMessage:
            model_.TakeWorkerEvents();
            return 0;
        case WM_ENDSESSION:
            // A non-zero wParam means the session really is ending. The size is saved then.
            if (wParam) model_.SaveSize();
            return 0;
        default:
            return DefaultHandling(message, wParam, lParam);
    }
}

void TfrmMain::OnCommand(int id, int code, HWND /*control*/) {
    switch (id) {
        case kCboDrives:
            if (code == CBN_SELCHANGE) {
                // CB_GETCURSEL gives -1 when nothing is selected, and that value is passed to the
                // model unchanged.
                model_.cboDrivesChange(static_cast<int>(
                    SendMessageA(Item(MainControl::CboDrives), CB_GETCURSEL, 0, 0)));
            }
            break;
        case kCmdRefresh:
            if (code == BN_CLICKED) model_.cmdRefreshClick();
            break;
        case kCmdShowKV:
            if (code == BN_CLICKED) model_.cmdShowKVClick();
            break;
        case kCmdAddUserFile:
            if (code == BN_CLICKED) model_.cmdAddUserFileClick();
            break;
        case kLblCopyright:
            if (code == STN_CLICKED) model_.lblCopyrightClick();
            break;
        default:
            break;
    }
}

void TfrmMain::OnClose() {
    // Closing hides the window and ends the message loop. OnClose itself does not destroy the
    // window.
    ShowWindow(hwnd_, SW_HIDE);
    PostQuitMessage(0);
}

bool TfrmMain::OnDrawItem(const DRAWITEMSTRUCT& item) {
    switch (item.CtlID) {
        case kCmdRefresh:
            // The image button picks its picture by state: disabled, pressed, hover or normal.
            queryPictures_->Paint(item);
            return true;
        case kCmdShowKV:
            PaintSkinButton(item, ButtonLook::DeepBlue, RGB(255, 0, 0), IsHot(item.hwndItem));
            return true;
        case kCmdAddUserFile:
            PaintSkinButton(item, ButtonLook::Protein, RGB(0, 0, 0), IsHot(item.hwndItem));
            return true;
        default:
            // Returning false reports that this item was not painted here.
            return false;
    }
}

HBRUSH TfrmMain::OnControlColour(UINT message, HDC dc, HWND control) {
    // The base form supplies the background brush. Only the text colour changes, for the step
    // headings and for the link, whose colour follows hover.
    HBRUSH brush = SkinnedForm::OnControlColour(message, dc, control);
    switch (GetDlgCtrlID(control)) {
        case kLabel1:
        case kLabel3:
        case kLabel5:
            SetTextColor(dc, kNavyColour);
            break;
        case kLblCopyright:
            SetTextColor(dc, IsHot(control) ? kLinkHoverColour : kLinkColour);
            break;
        default:
            break;
    }
    return brush;
}

int TfrmMain::DefaultButtonId() const {
    // Enter triggers the query button.
    return kCmdRefresh;
}

}  // namespace korvalend::win32
