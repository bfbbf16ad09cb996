// Korvalend.exe: the media check as a Windows desktop program.
#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/core/drive_source.h"
#include "app/core/gui_options.h"
#include "app/win32/frm_main.h"
#include "app/win32/prompts.h"
#include "app/win32/screenshots.h"
#include "builder/configuration_block.h"

namespace {

// A line on standard error, where the program has one (started from a console or a script);
// false where it has none.
bool WriteToStandardError(const std::string& text) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (!error || error == INVALID_HANDLE_VALUE) return false;
    std::fprintf(stderr, "Korvalend: %s\n", text.c_str());
    std::fflush(stderr);
    return true;
}

// The answer to --help or --version: on standard output where the program has one, else in the
// console it was started from, else in a box (started from the desktop).
void ShowAnswer(const std::string& text) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output && output != INVALID_HANDLE_VALUE) {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
        return;
    }
    // AttachConsole exists from Windows XP on; looked up so that the program still loads where
    // it does not.
    using AttachConsoleFunction = BOOL(WINAPI*)(DWORD);
    const auto attach = reinterpret_cast<AttachConsoleFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "AttachConsole")));
    constexpr DWORD kParentProcess = static_cast<DWORD>(-1);
    if (attach && attach(kParentProcess)) {
        HANDLE console = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE) {
            std::string lines = "\r\n";  // below the prompt the console already shows
            for (const char c : text) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
            DWORD written = 0;
            WriteFile(console, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
            CloseHandle(console);
            FreeConsole();
            return;
        }
        FreeConsole();
    }
    MessageBoxA(nullptr, text.c_str(), "Korvalend", MB_OK | MB_ICONINFORMATION);
}

// A bad command line is reported also without a console: in a box.
void ReportError(const std::string& text) {
    if (!WriteToStandardError(text)) {
        MessageBoxA(nullptr, text.c_str(), "Korvalend", MB_OK | MB_ICONSTOP);
    }
}

int RunMessageLoop() {
    MSG message;
    BOOL got;
    while ((got = GetMessageA(&message, nullptr, 0, 0)) != 0) {
        if (got < 0) return 1;
        if (!korvalend::win32::SkinnedForm::HandleFormKeys(message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return static_cast<int>(message.wParam);
}

int Run(int argc, char** argv) {
    using namespace korvalend;
    using namespace korvalend::win32;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (const auto answer = EarlyAnswer(args, DesktopProgram::Windows)) {
        ShowAnswer(*answer);
        return 0;
    }
    const GuiOptionsResult parsed = ParseGuiOptions(args);
    if (!parsed.options) {
        ReportError(parsed.error + "\n" + GuiUsageText(DesktopProgram::Windows));
        return 2;
    }
    const GuiOptions& options = *parsed.options;

    const ConfigurationBlockView block = RunningConfigurationBlock();
    std::unique_ptr<DriveSource> drives;
    if (!block.IsBuilderMode()) {
        // A manager library that fails to load says why in error boxes; they come from the
        // drive work's thread, above the splash.
        DriveSourceResult opened = OpenDriveSource(
            options.demo, options.replayFiles,
            [](const std::string& text, const std::string& caption) {
                Prompts::ShowSystemMessage(nullptr, Message{caption, text, MessageIcon::Stop});
            });
        if (!opened.source) {
            ReportError(opened.error);
            return 3;
        }
        for (const std::string& note : opened.notes) WriteToStandardError(note);
        drives = std::move(opened.source);
    }

    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    TfrmMain window(block, std::move(drives));
    if (!window.Handle()) {
        ReportError("cannot create the main window");
        return 1;
    }
    std::unique_ptr<ScreenshotSession> screenshots;
    if (options.screenshotDir) {
        screenshots = std::make_unique<ScreenshotSession>(*options.screenshotDir);
        if (block.IsBuilderMode()) {
            screenshots->AttachBuilder();
        } else {
            screenshots->Attach(window, block);
        }
    }
    window.FormCreate();
    if (window.Terminating() && block.IsBuilderMode()) return 0;  // the builder has closed
    return RunMessageLoop();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        ReportError(e.what());
    }
    return 1;
}
