/*
 * Drives other programs from a test: it starts processes, finds their top-level windows by class,
 * reads and sets their controls through messages that give up after a time limit, captures pixels
 * from bitmaps and from the screen, and answers message boxes. Every time limit goes through
 * Scaled, so one environment variable stretches all waits at once. RunningProgram owns one process
 * handle; window lookups match on its process ID, and its destructor first asks the program's
 * windows to close and ends the process only if that fails. ScratchFolder and WriteFile give tests
 * throwaway folders and files.
 */
#include "window_driver.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "app/win32/form_ids.h"

namespace korvalend::wintest {
namespace {

constexpr std::chrono::milliseconds kMessageTimeout = 5s;  // for a message to another program

// Applies the time scale before handing the limit to a Win32 wait. For example, 5s at a scale of 3
// gives 15000 milliseconds.
DWORD MillisecondsOf(std::chrono::milliseconds limit) {
    return static_cast<DWORD>(Scaled(limit).count());
}

// Plain arguments pass unchanged. Empty ones, or ones with a space, tab or quote, are wrapped in
// quotes, and each inner quote gets a backslash: a"b becomes "a\"b", and an empty argument becomes
// "".
std::string Quoted(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// The program path is quoted by the same rule, so a path with spaces stays one word.
std::string CommandLine(const std::filesystem::path& program,
                        const std::vector<std::string>& args) {
    std::string line = Quoted(program.string());
    for (const std::string& a : args) line += " " + Quoted(a);
    return line;
}

// SMTO_ABORTIFHUNG gives up early on a program that stops answering. A timeout or failure returns
// 0, which callers cannot tell apart from a real result of 0.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG,
                             MillisecondsOf(kMessageTimeout), &result)) {
        return 0;
    }
    return static_cast<LRESULT>(result);
}

// Same as Send, but through the wide-character entry point, so any text the message carries is
// UTF-16.
LRESULT SendWide(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG,
                             MillisecondsOf(kMessageTimeout), &result)) {
        return 0;
    }
    return static_cast<LRESULT>(result);
}

// The first call only measures the converted size and the second fills the string. Characters
// missing from the ANSI code page become its default character.
std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
    return text;
}

// Search state handed to MatchWindow through the enumeration's LPARAM; found stays null when no
// window matches.
struct WindowSearch {
    DWORD processId;
    const char* className;
    bool anyVisibility;
    HWND found = nullptr;
};

// Skips windows of other processes, hidden ones unless anyVisibility is set, and other classes.
// Returning FALSE stops EnumWindows, so the first match in enumeration order wins.
BOOL CALLBACK MatchWindow(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<WindowSearch*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId) return TRUE;
    if (!search->anyVisibility && !IsWindowVisible(window)) return TRUE;
    if (ClassOf(window) != search->className) return TRUE;
    search->found = window;
    return FALSE;
}

// A window callback must use the system's calling convention, which on 32-bit Windows is not
// the one a lambda converts to.
BOOL CALLBACK CloseOwnedWindow(HWND window, LPARAM processId) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // Posted rather than sent, so a program that has stopped responding cannot stall the test;
    // returning TRUE visits every top-level window.
    if (owner == static_cast<DWORD>(processId)) PostMessageA(window, WM_CLOSE, 0, 0);
    return TRUE;
}

// Search state for MatchIconStatic; found receives the first matching child.
struct ChildSearch {
    bool wantIcon;
    HWND found = nullptr;
};

// A Static control counts only when the type bits of its style equal SS_ICON. Picture or text
// statics do not count.
BOOL CALLBACK MatchIconStatic(HWND child, LPARAM lParam) {
    auto* search = reinterpret_cast<ChildSearch*>(lParam);
    if (ClassOf(child) == "Static" && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        search->found = child;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// Read once, on first use, and kept for the rest of the run. GetEnvironmentVariableA returns 0
// when the variable is missing and the needed size when the value does not fit in 16 chars; both
// give scale 1. Text that is not a number reads as 0, which is then raised to 1. "250" is lowered
// to 100.
std::chrono::milliseconds Scaled(std::chrono::milliseconds limit) {
    static const int scale = [] {
        std::array<char, 16> text{};
        const DWORD length =
            GetEnvironmentVariableA("KORVALEND_TEST_TIME_SCALE", text.data(), text.size());
        const int value = length > 0 && length < text.size() ? std::atoi(text.data()) : 1;
        return std::clamp(value, 1, 100);
    }();
    return limit * scale;
}

// The condition is checked before the clock on every pass, so one already true returns at once
// even with a zero limit. Polls every 15 ms; it returns false only after one more check past the
// deadline.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + Scaled(limit);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(15ms);
    }
}

// The folder of the running test executable, where the programs under test are expected.
std::filesystem::path ProgramFolder() {
    std::array<char, MAX_PATH * 4> name{};
    GetModuleFileNameA(nullptr, name.data(), static_cast<DWORD>(name.size()));
    return std::filesystem::path(name.data()).parent_path();
}

// If CreateProcessA fails, no handle is stored, which WaitForExit and the destructor test for. The
// thread handle is closed at once because only the process handle is used. An empty folder makes
// the child start in the caller's current folder. The command line is passed through data()
// because CreateProcessA needs a writable buffer.
RunningProgram::RunningProgram(const std::filesystem::path& program,
                               const std::vector<std::string>& args,
                               const std::filesystem::path& folder) {
    std::string line = CommandLine(program, args);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const std::string where = folder.string();
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       folder.empty() ? nullptr : where.c_str(), &startup, &info)) {
        CloseHandle(info.hThread);
        process_ = info.hProcess;
        processId_ = info.dwProcessId;
    }
}

// A program still running first gets WM_CLOSE on each of its top-level windows and 5 scaled
// seconds to exit. After that it is ended with code 99 and given another 5 seconds before the
// handle is closed.
RunningProgram::~RunningProgram() {
    if (!process_) return;
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        EnumWindows(CloseOwnedWindow, static_cast<LPARAM>(processId_));
        if (WaitForSingleObject(process_, MillisecondsOf(5s)) == WAIT_TIMEOUT) {
            TerminateProcess(process_, 99);
            WaitForSingleObject(process_, MillisecondsOf(5s));
        }
    }
    CloseHandle(process_);
}

// Returns nothing when no process started or it is still running at the limit. Otherwise it
// returns the exit code.
std::optional<DWORD> RunningProgram::WaitForExit(std::chrono::milliseconds limit) {
    if (!process_) return std::nullopt;
    if (WaitForSingleObject(process_, MillisecondsOf(limit)) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
}

HWND RunningProgram::FindWindowOfClass(const char* className, bool anyVisibility) const {
    WindowSearch search{processId_, className, anyVisibility};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The lambda stores each lookup's result, so found is the window seen on the last poll, or null
// once the limit passes.
HWND RunningProgram::WaitForWindow(const char* className, std::chrono::milliseconds limit) const {
    HWND found = nullptr;
    WaitUntil([&] { return (found = FindWindowOfClass(className)) != nullptr; }, limit);
    return found;
}

// Runs a program without a window and returns its standard output, or nothing when it fails to
// start or runs past 60 scaled seconds. The pipe and NUL handles are inheritable; the read end is
// then excluded so the child holds only the write end.
std::optional<std::string> RunForOutput(const std::filesystem::path& program,
                                        const std::vector<std::string>& args, int* exitCode) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return std::nullopt;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    // Standard input and error go to NUL, so the child neither waits for input nor writes anywhere
    // visible.
    HANDLE nothing =
        CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = writeEnd;
    startup.hStdError = nothing;
    PROCESS_INFORMATION info{};
    std::string line = CommandLine(program, args);
    const bool started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info);
    // The parent's copy of the write end is closed right after the start, so only the child holds
    // it.
    CloseHandle(writeEnd);
    if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
    if (!started) {
        CloseHandle(readEnd);
        return std::nullopt;
    }
    // Read while the program runs, within a time limit: a program that hangs is ended and gives
    // nothing.
    std::string out;
    std::array<char, 4096> buffer{};
    const auto end = std::chrono::steady_clock::now() + Scaled(60s);
    bool ended = false;
    for (;;) {
        DWORD available = 0;
        // The pipe is peeked first so ReadFile runs only when bytes are waiting and never blocks.
        // Each read takes at most 4096 bytes, and the loop comes straight back for more.
        if (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            DWORD got = 0;
            const DWORD wanted = std::min<DWORD>(available, static_cast<DWORD>(buffer.size()));
            if (!ReadFile(readEnd, buffer.data(), wanted, &got, nullptr) || got == 0) break;
            out.append(buffer.data(), got);
            continue;
        }
        if (ended) break;  // nothing more after the end
        // The 20 ms wait also paces the loop. Once the process has ended, one more pass drains
        // what is still in the pipe before the break above.
        ended = WaitForSingleObject(info.hProcess, 20) == WAIT_OBJECT_0;
        if (!ended && std::chrono::steady_clock::now() > end) {
            TerminateProcess(info.hProcess, 99);
            WaitForSingleObject(info.hProcess, MillisecondsOf(5s));
            CloseHandle(readEnd);
            CloseHandle(info.hProcess);
            CloseHandle(info.hThread);
            return std::nullopt;
        }
    }
    CloseHandle(readEnd);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    // The exit code is written only when the caller passes somewhere to put it.
    if (exitCode) *exitCode = static_cast<int>(code);
    return out;
}

// The buffer holds one extra char for the terminator that WM_GETTEXT writes, and is then cut to
// the copied count. A failed message gives 0 for both, so the result is empty.
std::string WindowText(HWND window) {
    const auto length = Send(window, WM_GETTEXTLENGTH, 0, 0);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const auto copied = Send(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                             reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

// Class names longer than 127 chars are cut short.
std::string ClassOf(HWND window) {
    std::array<char, 128> name{};
    GetClassNameA(window, name.data(), static_cast<int>(name.size()));
    return name.data();
}

// Splits on LF and drops one CR before it. A final newline adds no empty last line, but blank
// lines inside are kept: "a\r\nb\n" gives {"a", "b"}, and "a\n\nb" gives {"a", "", "b"}.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

HWND Control(HWND form, int id) {
    return GetDlgItem(form, id);
}

// The marker text lets a test show a missing control in its comparison instead of reading a null
// window.
std::string ControlText(HWND form, int id) {
    HWND control = Control(form, id);
    return control ? WindowText(control) : std::string("<no control>");
}

// The items are read as wide text: a list's items reach another program reliably only that
// way (Wine hands the narrow request wide characters).
std::vector<std::string> ComboItems(HWND combo) {
    std::vector<std::string> items;
    const auto count = SendWide(combo, CB_GETCOUNT, 0, 0);
    // A failed count reads as 0 and gives an empty list.
    for (LRESULT i = 0; i < count; ++i) {
        const auto length = SendWide(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        // A negative length is the combo box's error value for a bad index; that item is skipped.
        if (length < 0) continue;
        std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
        const auto copied = SendWide(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                     reinterpret_cast<LPARAM>(item.data()));
        item.resize(static_cast<std::size_t>(std::max<LRESULT>(copied, 0)));
        items.push_back(Narrow(item));
    }
    return items;
}

// Returns the combo box's error value, -1, when nothing is selected; a failed message reads as 0.
int ComboSelection(HWND combo) {
    return static_cast<int>(Send(combo, CB_GETCURSEL, 0, 0));
}

// The control's screen rectangle is mapped into its parent's client coordinates. The RECT is
// passed as its two corner POINTs, which is why the count is 2.
Box ClientBox(HWND control) {
    RECT box{};
    GetWindowRect(control, &box);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&box), 2);
    return Box{box.left, box.top, box.right - box.left, box.bottom - box.top};
}

// Unlike ClientBox, the box stays in screen coordinates.
Box WindowBox(HWND window) {
    RECT box{};
    GetWindowRect(window, &box);
    return Box{box.left, box.top, box.right - box.left, box.bottom - box.top};
}

// Asks for the focus of the GUI thread that owns the window, so it works across processes. Returns
// null when the thread has no GUI state.
HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

std::vector<std::uint32_t> BitmapPixels(HBITMAP picture, int& width, int& height) {
    BITMAP info{};
    GetObjectA(picture, sizeof info, &info);
    width = info.bmWidth;
    height = info.bmHeight;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;  // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) *
                                      static_cast<std::size_t>(height));
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, picture, 0, static_cast<UINT>(height), pixels.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

// Copies what the screen shows in the window's rectangle, so anything covering the window is
// captured too. The bitmap is taken out of the memory DC before BitmapPixels, because GetDIBits
// needs a bitmap that is not selected into a DC.
std::vector<std::uint32_t> ScreenPixels(HWND window, int& width, int& height) {
    RECT box{};
    GetWindowRect(window, &box);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, box.right - box.left, box.bottom - box.top);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, box.right - box.left, box.bottom - box.top, screen, box.left, box.top,
           SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    std::vector<std::uint32_t> pixels = BitmapPixels(bitmap, width, height);
    DeleteObject(bitmap);
    return pixels;
}

void Click(HWND button) {
    // Posted: a click that opens a modal dialog returns only when the dialog closes.
    PostMessageA(button, BM_CLICK, 0, 0);
}

void SetText(HWND control, const std::string& text) {
    Send(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// SendInput goes to the foreground window, so the form is brought to the front first. The keys are
// sent even if the form has not come forward within 2 seconds. Shift, when asked for, is pressed
// before the key and released after it.
void PressKey(HWND form, WORD key, bool shift) {
    SetForegroundWindow(form);
    WaitUntil([form] { return GetForegroundWindow() == form; }, 2s);
    std::vector<INPUT> inputs;
    auto add = [&inputs](WORD vk, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    if (shift) add(VK_SHIFT, false);
    add(key, false);
    add(key, true);
    if (shift) add(VK_SHIFT, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Reads the caption and the text of the first window of that class in the program. stopIcon is
// true when the box has any icon Static, not only a stop icon. IDOK is posted, then it waits up to
// 5 scaled seconds for the box to go.
std::optional<SeenBox> AnswerSystemBox(const RunningProgram& program,
                                       std::chrono::milliseconds limit) {
    HWND box = program.WaitForWindow("#32770", limit);
    if (!box) return std::nullopt;
    SeenBox seen;
    seen.caption = WindowText(box);
    seen.text = ControlText(box, 0xFFFF);
    ChildSearch icon{true};
    EnumChildWindows(box, MatchIconStatic, reinterpret_cast<LPARAM>(&icon));
    seen.stopIcon = icon.found != nullptr;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    WaitUntil([box] { return !IsWindow(box) || !IsWindowVisible(box); }, 5s);
    return seen;
}

// The program's own message form, read through its control IDs. stopIcon here is true only when
// the stop-icon control exists, and the OK button is clicked by a posted message.
std::optional<SeenBox> AnswerSkinnedBox(const RunningProgram& program,
                                        std::chrono::milliseconds limit) {
    HWND box = program.WaitForWindow(win32::kMessageFormClass, limit);
    if (!box) return std::nullopt;
    SeenBox seen;
    seen.caption = WindowText(box);
    seen.text = ControlText(box, win32::message_ids::kText);
    seen.stopIcon = Control(box, win32::message_ids::kStopIcon) != nullptr;
    Click(Control(box, win32::message_ids::kOk));
    WaitUntil([box] { return !IsWindow(box) || !IsWindowVisible(box); }, 5s);
    return seen;
}

// The name joins the test process ID with a counter shared by all instances, so folders in one run
// never clash. A leftover folder with the same name is removed first, and file errors are ignored.
ScratchFolder::ScratchFolder() {
    static std::atomic<int> counter{0};
    std::array<char, MAX_PATH + 1> temp{};
    GetTempPathA(static_cast<DWORD>(temp.size()), temp.data());
    path_ = std::filesystem::path(temp.data()) /
            ("korvalend-gui-" + std::to_string(GetCurrentProcessId()) + "-" +
             std::to_string(counter++));
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    std::filesystem::create_directories(path_, ignored);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// Binary mode writes the bytes with no newline translation, and trunc replaces any earlier
// content.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace korvalend::wintest
