/*
 * Drives the screenshot mode. The constructor sends every prompt to standard error. Attach fills
 * the main window's observers so that the splash, the main window and a row of dialogs are each
 * photographed in turn; AttachBuilder does the same for a builder form when it is shown modally.
 * Photograph brings a window to the top and publishes its rectangle in a .ready file. It then
 * keeps the message loop running until the photographer removes the file or the patience of one
 * minute runs out.
 */
#include "app/win32/screenshots.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/win32/form_ids.h"
#include "app/win32/frm_build_kv.h"
#include "app/win32/frm_korvalend_msg_box.h"
#include "app/win32/frm_main.h"
#include "app/win32/frm_message.h"
#include "app/win32/prompts.h"

namespace korvalend::win32 {
namespace {

constexpr const char* kSampleParameterFile = "C:\\Korvalend\\params.txt";
constexpr DWORD kPhotographerPatience = 60000;  // milliseconds

// Lets every window paint and react for a while.
bool Pump(DWORD milliseconds) {
    // The tick count is unsigned, so the subtraction in the loop condition stays correct across
    // wrap-around. The do loop makes at least one pass even for zero milliseconds.
    const DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            // WM_QUIT is posted again so that the outer message loop still sees it and ends;
            // returning false tells callers to stop photographing.
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));
                return false;
            }
            if (!SkinnedForm::HandleFormKeys(message)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        }
        // Sleeps for up to 20 ms or until new input arrives, so the loop does not spin while it
        // waits.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    } while (GetTickCount() - start < milliseconds);
    return true;
}

}  // namespace

ScreenshotSession::ScreenshotSession(std::string folder) : folder_(std::move(folder)) {
    SetPromptHooks(PromptsToStandardError("Korvalend"));
}

void ScreenshotSession::Photograph(HWND window, const std::string& name) {
    std::error_code error;
    // Failure is only recorded in error, never thrown; a folder that cannot be made shows up as
    // the failed rename below.
    std::filesystem::create_directories(folder_, error);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    UpdateWindow(window);
    // The 400 ms lets the window finish painting before its place is written.
    if (!Pump(400)) return;
    RECT box{};
    if (!IsWindow(window) || !GetWindowRect(window, &box)) {
        std::fprintf(stderr, "Korvalend: no window to photograph as %s\n", name.c_str());
        return;
    }
    const std::filesystem::path ready = std::filesystem::path(folder_) / (name + ".ready");
    const std::filesystem::path partial = std::filesystem::path(folder_) / (name + ".partial");
    {
        // The stream is closed at the end of this block, before the rename, so the whole line is
        // on disk when the .ready name appears.
        std::ofstream out(partial);
        out << box.left << ' ' << box.top << ' ' << (box.right - box.left) << ' '
            << (box.bottom - box.top) << '\n';
    }
    // Writing under .partial and then renaming means a photographer that polls for .ready never
    // reads a half-written file.
    std::filesystem::rename(partial, ready, error);
    if (error) {
        std::fprintf(stderr, "Korvalend: cannot write %s\n", ready.string().c_str());
        return;
    }
    const DWORD start = GetTickCount();
    // If exists fails it returns false, which ends the wait just as a removed file would.
    while (std::filesystem::exists(ready, error)) {
        if (GetTickCount() - start > kPhotographerPatience) {
            std::fprintf(stderr, "Korvalend: nobody photographed %s\n", name.c_str());
            // The stale file is removed so that a late photographer cannot take a picture of a
            // window that has moved on.
            std::filesystem::remove(ready, error);
            break;
        }
        if (!Pump(50)) return;
    }
}

void ScreenshotSession::Attach(TfrmMain& window, const ConfigurationBlockView& block) {
    // The lambdas capture this pointer and a copy of block, so the window must outlive the
    // session's use of it, while the caller's block reference does not need to.
    TfrmMain* main = &window;
    window.SetObservers(TfrmMain::Observers{
        [this](HWND splash) { Photograph(splash, "windows-splash"); },
        [this, main, block] {
            // Nothing is done once the main window is closing.
            if (main->Terminating()) return;
            HWND query = GetDlgItem(main->Handle(), main_ids::kCmdRefresh);
            if (query && IsWindowEnabled(query)) {
                // The click is posted rather than sent, so the query starts after this observer
                // has returned.
                PostMessageA(query, BM_CLICK, 0, 0);
            } else {
                PhotographDialogs(*main, block);  // nothing to query: the window as it is
            }
        },
        [this, main, block] { PhotographDialogs(*main, block); }});
}

void ScreenshotSession::PhotographDialogs(TfrmMain& window, const ConfigurationBlockView& block) {
    HWND main = window.Handle();
    Photograph(main, "windows-main-window");
    {
        // Each dialog lives in its own block, so it is destroyed before the next one is shown.
        TfrmKorvalendMsgBox about(block, main);
        Photograph(about.Handle(), "windows-about");
    }
    {
        TfrmBuildKV builder(std::string(), std::string(), main);
        builder.SetParameterPath(kSampleParameterFile);
        Photograph(builder.Handle(), "windows-builder");
    }
    {
        TsuiMessageDialog message(
            main, Message{"Information", "User-defined file added !", MessageIcon::Information});
        Photograph(message.Handle(), "windows-message");
    }
    // The close is posted, so the main window closes from the message loop after the last
    // photograph.
    PostMessageA(main, WM_CLOSE, 0, 0);
}

void ScreenshotSession::AttachBuilder() {
    // The hook runs for every modal form; only a TfrmBuildKV is filled with the sample path,
    // photographed and ended, and any other form is left alone.
    SkinnedForm::ModalShownHook() = [this](SkinnedForm& form) {
        auto* builder = dynamic_cast<TfrmBuildKV*>(&form);
        if (!builder) return;
        builder->SetParameterPath(kSampleParameterFile);
        Photograph(builder->Handle(), "windows-builder");
        builder->EndModal();
    };
}

}  // namespace korvalend::win32
