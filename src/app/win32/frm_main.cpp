#include "app/win32/frm_main.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/core/about_text.h"
#include "app/core/main_form_size.h"
#include "app/core/media_check_app.h"
#include "app/win32/control_look.h"
#include "app/win32/form_ids.h"
#include "app/win32/frm_build_kv.h"
#include "app/win32/frm_korvalend_msg_box.h"
#include "app/win32/frm_splash.h"
#include "app/win32/image_button.h"
#include "app/win32/prompts.h"
#include "app/win32/resource_ids.h"
#include "builder/builder_core.h"
#include "sysinfo/os_info.h"

namespace korvalend::win32 {
namespace {

using namespace main_ids;

constexpr int kDriveListHeight = 23;
constexpr int kDriveListDropHeight = 160;
constexpr UINT kWorkerEventMessage = WM_APP + 1;

std::string WindowText(HWND window) {
    std::vector<char> text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    return text.data();
}

// The closed drop-down list is as high as the form says, whatever its font. The list adds its
// borders to the height of its selection field (and some systems a little more than they
// report), so the field is corrected until the whole is right.
void FitClosedHeight(HWND combo, int height) {
    int field = static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, WPARAM(-1), 0));
    for (int attempt = 0; attempt < 4; ++attempt) {
        RECT box;
        GetWindowRect(combo, &box);
        const int difference = height - (box.bottom - box.top);
        if (difference == 0) return;
        field = std::max(1, field + difference);
        SendMessageA(combo, CB_SETITEMHEIGHT, WPARAM(-1), field);
    }
}

}  // namespace

TfrmMain::TfrmMain(ConfigurationBlockView block, std::unique_ptr<DriveSource> drives)
    : block_(block), drives_(std::move(drives)) {
    Style style;
    style.resizable = true;
    style.systemMenuButton = true;
    style.rightButtons = {TitleButton::Close, TitleButton::Maximise, TitleButton::Minimise,
                          TitleButton::Help};
    style.exStyle = WS_EX_APPWINDOW;
    style.minimumWidth = kMinimumWidth;
    style.minimumHeight = kTitleBandHeight + 40;
    if (!CreateForm(kMainFormClass, nullptr, kDesignWidth, kDesignHeight, style)) return;
    SetCaption("Korvalend");
    queryPictures_ = std::make_unique<ImageButton>(
        KORVALEND_QUERY_NORMAL, KORVALEND_QUERY_MOUSE_OVER, KORVALEND_QUERY_PRESSED);
    BuildComponents();
}

TfrmMain::~TfrmMain() {
    FormDestroy();
}

// Created in the order of the Tab key: drive list, query button, report, about button,
// user-file button.
void TfrmMain::BuildComponents() {
    HFONT verdana = GetSkinFont(SkinFont::Verdana);
    HFONT bold = GetSkinFont(SkinFont::VerdanaBold);
    HFONT fixed = GetSkinFont(SkinFont::CourierNew);
    const Place unplaced{0, 0, 0, 0};

    CreateControl(hwnd_, "STATIC", "Step1 :", SS_LEFT | SS_NOPREFIX, kLabel1, unplaced, bold);
    CreateControl(hwnd_, "STATIC", "", SS_LEFT | SS_NOPREFIX, kLblStep1, unplaced, verdana);
    HWND drives = CreateControl(hwnd_, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                                kCboDrives, Place{56, 64, 409, kDriveListDropHeight}, fixed);
    FitClosedHeight(drives, kDriveListHeight);

    CreateControl(hwnd_, "STATIC", "Step2 :", SS_LEFT | SS_NOPREFIX, kLabel3, unplaced, bold);
    CreateControl(hwnd_, "STATIC", "", SS_LEFT | SS_NOPREFIX, kLblStep2, unplaced, verdana);
    HWND query =
        CreateControl(hwnd_, "BUTTON", "?", BS_OWNERDRAW | WS_TABSTOP, kCmdRefresh, unplaced, bold);
    ImageButton::Attach(query);

    CreateControl(hwnd_, "STATIC", "Step3 :", SS_LEFT | SS_NOPREFIX, kLabel5, unplaced, bold);
    CreateControl(hwnd_, "STATIC", "", SS_LEFT | SS_NOPREFIX, kLblStep3, unplaced, verdana);
    HWND report = CreateControl(
        hwnd_, "EDIT", "",
        ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
        kMemTranslator, unplaced, fixed);
    SendMessageA(report, EM_SETLIMITTEXT, 0, 0);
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

    tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                               WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    if (tooltip_) {
        TOOLINFOA tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = hwnd_;
        tool.uId = reinterpret_cast<UINT_PTR>(userFile);
        tool.lpszText = const_cast<char*>(kUserFileButtonHint);
        SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
        SendMessageA(tooltip_, TTM_SETMAXTIPWIDTH, 0, 400);
    }

    RECT client;
    GetClientRect(hwnd_, &client);
    PlaceComponents(client.right, client.bottom);
}

void TfrmMain::PlaceComponents(int width, int height) {
    if (!Item(kLblCopyright)) return;  // still being built
    const int dx = width - kMainFormDesignWidth;
    const int dy = height - kMainFormDesignHeight;
    auto sizedToText = [this](int id, int left, int top) {
        HWND label = Item(id);
        const auto font = reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0));
        const SIZE size = MeasureText(font, WindowText(label));
        MoveControl(label, Place{left, top, static_cast<int>(size.cx), static_cast<int>(size.cy)});
    };
    sizedToText(kLabel1, 12, 44);
    sizedToText(kLblStep1, 64, 44);
    MoveControl(Item(kCboDrives), Place{56, 64, std::max(40, 409 + dx), kDriveListDropHeight});
    sizedToText(kLabel3, 12, 96);
    MoveControl(Item(kLblStep2), Place{64, 96, 325, 53});
    MoveControl(Item(kCmdRefresh), Place{396 + dx, 100, 73, 49});
    sizedToText(kLabel5, 12, 160);
    sizedToText(kLblStep3, 64, 160);
    MoveControl(Item(kMemTranslator),
                Place{12, 180, std::max(40, 453 + dx), std::max(30, 157 + dy)});
    MoveControl(Item(kCmdShowKV), Place{376 + dx, 36, 89, 21});
    MoveControl(Item(kCmdAddUserFile), Place{12, 344 + dy, 13, 13});
    MoveControl(Item(kLblCopyright), Place{76, 344 + dy, 310, 13});
}

void TfrmMain::OnSize(int width, int height) {
    PlaceComponents(width, height);
}

void TfrmMain::FormCreate() {
    ShowWindow(Item(kCmdAddUserFile), SW_SHOWNA);
    if (block_.IsBuilderMode()) {
        // The main window stays hidden: the builder is the whole program.
        ShowBuilder();
        Terminate();
        return;
    }

    splash_ = std::make_unique<TfrmSplash>(hwnd_);
    splash_->ShowCentred();
    if (observers_.splashShown) observers_.splashShown(splash_->Handle());

    SetDlgItemTextA(hwnd_, kLblStep1, std::string(block_.Text(block_field::kStep1)).c_str());
    SetDlgItemTextA(hwnd_, kLblStep2, std::string(block_.Text(block_field::kStep2)).c_str());
    SetDlgItemTextA(hwnd_, kLblStep3, std::string(block_.Text(block_field::kStep3)).c_str());
    SetDlgItemTextA(hwnd_, kLblCopyright,
                    std::string(block_.Text(block_field::kCopyright)).c_str());
    SetCaption(WindowCaption(block_));
    RECT client;
    GetClientRect(hwnd_, &client);
    PlaceComponents(client.right, client.bottom);

    // The device object is made, and the drives discovered, on the worker's thread.
    HWND window = hwnd_;
    worker_ = std::make_unique<DeviceWorker>(
        std::move(drives_), block_, [window] { PostMessageA(window, kWorkerEventMessage, 0, 0); });
    UpdateEnabled();
    worker_->Start();
}

LRESULT TfrmMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kWorkerEventMessage:
            TakeWorkerEvents();
            return 0;
        case WM_ENDSESSION:
            if (wParam) SaveSize();
            return 0;
        default:
            return DefaultHandling(message, wParam, lParam);
    }
}

// Events are handled strictly in order, also when a message box shown for one of them runs a
// message loop that delivers the next wake-up.
void TfrmMain::TakeWorkerEvents() {
    if (!worker_) return;
    for (WorkerEvent& event : worker_->TakeEvents()) pendingEvents_.push_back(std::move(event));
    if (handlingEvents_) return;
    handlingEvents_ = true;
    while (!pendingEvents_.empty()) {
        const WorkerEvent event = std::move(pendingEvents_.front());
        pendingEvents_.pop_front();
        switch (event.kind) {
            case WorkerEvent::Kind::Started:
                OnStarted(event);
                break;
            case WorkerEvent::Kind::ReportCleared:
                SetDlgItemTextA(hwnd_, kMemTranslator, "");
                reportLines_ = 0;
                break;
            case WorkerEvent::Kind::ReportLine:
                AppendReportLine(event.text);
                break;
            case WorkerEvent::Kind::QueryFinished:
                OnQueryFinished();
                break;
            case WorkerEvent::Kind::UserFileApplied:
                OnUserFileApplied(event);
                break;
        }
        if (!worker_) break;  // the program is ending
    }
    handlingEvents_ = false;
}

void TfrmMain::OnStarted(const WorkerEvent& event) {
    if (terminating_) return;
    HWND drives = Item(kCboDrives);
    bool fatal = false;
    HWND boxOwner = splash_ ? splash_->Handle() : hwnd_;
    switch (event.status) {
        case StartupStatus::NoDevice:
            Prompts::ShowSystemMessage(boxOwner,
                                       Message{"Error ...", kNoDeviceMessage, MessageIcon::Stop});
            fatal = true;
            break;
        case StartupStatus::NoDrive:
            Prompts::ShowSystemMessage(boxOwner,
                                       Message{"Error ...", kNoDriveMessage, MessageIcon::Stop});
            fatal = true;
            break;
        case StartupStatus::NoListedDrive:
            // Drives exist, but none can write: say so, and offer nothing to select.
            SendMessageA(drives, CB_RESETCONTENT, 0, 0);
            SetDlgItemTextA(hwnd_, kMemTranslator, kNoWriterMessage);
            reportLines_ = 1;
            break;
        case StartupStatus::Ready:
            SendMessageA(drives, CB_RESETCONTENT, 0, 0);
            for (const std::string& line : event.lines) {
                SendMessageA(drives, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
            }
            SendMessageA(drives, CB_SETCURSEL, 0, 0);  // the core made line 0 current
            SetDlgItemTextA(hwnd_, kMemTranslator, "");
            reportLines_ = 0;
            hasDrives_ = true;
            break;
    }

    RestoreSize();
    CloseSplash();
    if (fatal) {
        Terminate();
        return;
    }
    startupDone_ = true;
    UpdateEnabled();
    ShowCentred();
    if (!event.error.empty()) {
        Prompts::ShowMessage(hwnd_, Message{"Korvalend", event.error, MessageIcon::Stop});
    }
    if (observers_.startupFinished) observers_.startupFinished();
}

void TfrmMain::CloseSplash() {
    splash_.reset();
}

void TfrmMain::Terminate() {
    terminating_ = true;
    startupDone_ = true;
    if (observers_.startupFinished) observers_.startupFinished();
    PostQuitMessage(0);
}

void TfrmMain::RestoreSize() {
    RECT box;
    GetWindowRect(hwnd_, &box);
    int width = box.right - box.left;
    int height = box.bottom - box.top;
    const StoredFormSize stored = LoadMainFormSize();
    width = stored.width.value_or(width);
    height = stored.height.value_or(height);
    // A damaged setting must not make a window larger than the screen.
    RECT work{};
    if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
        width = std::min(width, static_cast<int>(work.right - work.left));
        height = std::min(height, static_cast<int>(work.bottom - work.top));
    }
    width = std::max(width, kMinimumWidth);
    SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TfrmMain::SaveSize() {
    RECT box;
    if (IsIconic(hwnd_)) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        GetWindowPlacement(hwnd_, &placement);
        box = placement.rcNormalPosition;
    } else {
        GetWindowRect(hwnd_, &box);
    }
    SaveMainFormSize(box.right - box.left, box.bottom - box.top);
}

void TfrmMain::ShowCentred() {
    CentreOnScreen();
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    UpdateWindow(hwnd_);
}

void TfrmMain::UpdateEnabled() {
    const bool idle = !queryRunning_ && !userFileRunning_ && startupDone_;
    HWND focus = GetFocus();
    const struct {
        int id;
        bool enabled;
    } states[] = {
        {kCboDrives, idle && hasDrives_},
        {kCmdRefresh, idle && hasDrives_},
        {kCmdAddUserFile, idle},
    };
    for (const auto& state : states) {
        HWND control = Item(state.id);
        // A control that goes while it has the focus gets it back when it returns.
        if (!state.enabled && control == focus) focusWhileBusy_ = control;
        EnableWindow(control, state.enabled ? TRUE : FALSE);
    }
    if (idle && focusWhileBusy_) {
        HWND back = focusWhileBusy_;
        focusWhileBusy_ = nullptr;
        HWND now = GetFocus();
        if (IsWindowEnabled(back) && (!now || !IsChild(hwnd_, now)) && GetActiveWindow() == hwnd_) {
            SetFocus(back);
        }
    }
}

void TfrmMain::OnCommand(int id, int code, HWND /*control*/) {
    switch (id) {
        case kCboDrives:
            if (code == CBN_SELCHANGE) cboDrivesChange();
            break;
        case kCmdRefresh:
            if (code == BN_CLICKED) cmdRefreshClick();
            break;
        case kCmdShowKV:
            if (code == BN_CLICKED) cmdShowKVClick();
            break;
        case kCmdAddUserFile:
            if (code == BN_CLICKED) cmdAddUserFileClick();
            break;
        case kLblCopyright:
            if (code == STN_CLICKED) lblCopyrightClick();
            break;
        default:
            break;
    }
}

void TfrmMain::cboDrivesChange() {
    if (!worker_ || queryRunning_) return;
    const auto line = static_cast<int>(SendMessageA(Item(kCboDrives), CB_GETCURSEL, 0, 0));
    worker_->SelectLine(line);
    SetDlgItemTextA(hwnd_, kMemTranslator, "");
    reportLines_ = 0;
}

void TfrmMain::cmdRefreshClick() {
    if (!worker_ || queryRunning_ || !hasDrives_) return;
    queryRunning_ = true;
    UpdateEnabled();
    worker_->Query();
}

void TfrmMain::AppendReportLine(const std::string& line) {
    HWND report = Item(kMemTranslator);
    const int end = GetWindowTextLengthA(report);
    SendMessageA(report, EM_SETSEL, static_cast<WPARAM>(end), end);
    const std::string text = (reportLines_ > 0 ? "\r\n" : "") + line;
    SendMessageA(report, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    ++reportLines_;
}

void TfrmMain::OnQueryFinished() {
    queryRunning_ = false;
    UpdateEnabled();
    if (observers_.queryFinished) observers_.queryFinished();
}

void TfrmMain::cmdShowKVClick() {
    TfrmKorvalendMsgBox dialog(block_, hwnd_);
    dialog.ShowModal();
}

void TfrmMain::cmdAddUserFileClick() {
    if (!worker_ || userFileRunning_) return;
    std::optional<std::string> picked = Prompts::OpenFile(hwnd_);
    userFileRunning_ = true;
    UpdateEnabled();
    worker_->ApplyUserFileChoice(std::move(picked));
}

void TfrmMain::OnUserFileApplied(const WorkerEvent& event) {
    if (!event.text.empty()) {  // empty: the picked file was refused, as the error says
        Prompts::ShowMessage(hwnd_, Message{"Information", event.text, MessageIcon::Information});
    }
    if (!event.error.empty()) {
        Prompts::ShowMessage(hwnd_, Message{"Korvalend", event.error, MessageIcon::Stop});
    }
    userFileRunning_ = false;
    UpdateEnabled();
}

void TfrmMain::lblCopyrightClick() {
    const auto first = copyrightAddress_.find_first_not_of(" \t");
    if (first == std::string::npos) return;
    ShellExecuteA(hwnd_, "open", copyrightAddress_.substr(first).c_str(), nullptr, nullptr,
                  SW_SHOWNORMAL);
}

void TfrmMain::ShowBuilder() {
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    TfrmBuildKV builder(RunningExecutablePath().string(), error ? std::string() : here.string(),
                        hwnd_);
    builder.ShowModal();
}

bool TfrmMain::OnDrawItem(const DRAWITEMSTRUCT& item) {
    switch (item.CtlID) {
        case kCmdRefresh:
            queryPictures_->Paint(item);
            return true;
        case kCmdShowKV:
            PaintSkinButton(item, ButtonLook::DeepBlue, RGB(255, 0, 0), IsHot(item.hwndItem));
            return true;
        case kCmdAddUserFile:
            PaintSkinButton(item, ButtonLook::Protein, RGB(0, 0, 0), IsHot(item.hwndItem));
            return true;
        default:
            return false;
    }
}

HBRUSH TfrmMain::OnControlColour(UINT message, HDC dc, HWND control) {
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
    return kCmdRefresh;
}

void TfrmMain::OnClose() {
    ShowWindow(hwnd_, SW_HIDE);
    PostQuitMessage(0);
}

void TfrmMain::FormDestroy() {
    if (destroyed_ || !hwnd_) return;
    destroyed_ = true;
    SaveSize();
    if (worker_) {
        worker_->RequestStop();
        worker_.reset();  // waits for the command in flight
    }
    CloseSplash();
}

}  // namespace korvalend::win32
