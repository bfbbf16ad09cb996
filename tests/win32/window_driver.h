#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvalend::wintest {

using namespace std::chrono_literals;

// Every time limit of these helpers is multiplied by the whole number in the environment
// variable KORVALEND_TEST_TIME_SCALE (1 when unset): under emulation, where starting a program
// takes many times as long, the limits grow with it. A passing test waits no longer for it.
std::chrono::milliseconds Scaled(std::chrono::milliseconds limit);

// Waits, looking every few milliseconds, until `done` holds; false when the time ran out.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s);

// The folder of the running test program, where the programs under test are built.
std::filesystem::path ProgramFolder();

// A program started for a test; ended (its windows asked to close, then killed) when the
// object goes.
class RunningProgram {
  public:
    RunningProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                   const std::filesystem::path& folder = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool Started() const { return process_ != nullptr; }
    DWORD ProcessId() const { return processId_; }
    // The exit code once the program has ended within the limit.
    std::optional<DWORD> WaitForExit(std::chrono::milliseconds limit = 20s);

    // The program's top-level window of this class, visible or (with anyVisibility) not.
    HWND FindWindowOfClass(const char* className, bool anyVisibility = false) const;
    // Waits for the visible window of the class; null when none came.
    HWND WaitForWindow(const char* className, std::chrono::milliseconds limit = 20s) const;

  private:
    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
};

// Runs a console program to its end; its standard output, or nothing when it failed to run.
std::optional<std::string> RunForOutput(const std::filesystem::path& program,
                                        const std::vector<std::string>& args,
                                        int* exitCode = nullptr);

// Texts and lines.
std::string WindowText(HWND window);
std::string ClassOf(HWND window);
std::vector<std::string> SplitLines(const std::string& text);  // "\r\n" or "\n" ends a line

// Controls.
HWND Control(HWND form, int id);
std::string ControlText(HWND form, int id);
std::vector<std::string> ComboItems(HWND combo);
int ComboSelection(HWND combo);
// A control's place in its parent's client area: left, top, width, height.
struct Box {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Box&) const = default;
};
Box ClientBox(HWND control);
// A window's own size.
Box WindowBox(HWND window);
HWND FocusOf(HWND window);  // the focus in the window's thread

// A picture's pixels (0x00RRGGBB, top row first), and the screen's in a window's box.
std::vector<std::uint32_t> BitmapPixels(HBITMAP picture, int& width, int& height);
std::vector<std::uint32_t> ScreenPixels(HWND window, int& width, int& height);

// Actions.
void Click(HWND button);  // as a mouse click on a push button
void SetText(HWND control, const std::string& text);
// Presses a key (with Shift when asked) into the window's thread, as the keyboard would.
void PressKey(HWND form, WORD key, bool shift = false);

// Message boxes: the system's own ("#32770") and the program's skinned one.
struct SeenBox {
    std::string caption;
    std::string text;
    bool stopIcon = false;
};
// Waits for a box of the program, reads it and presses its OK button.
std::optional<SeenBox> AnswerSystemBox(const RunningProgram& program,
                                       std::chrono::milliseconds limit = 20s);
std::optional<SeenBox> AnswerSkinnedBox(const RunningProgram& program,
                                        std::chrono::milliseconds limit = 20s);

// A fresh folder under the temporary folder, removed with its contents.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace korvalend::wintest
