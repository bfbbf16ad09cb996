#include "app/cli/terminal_status.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include "app/core/text_encoding.h"

namespace korvalend::cli {
namespace {

// The terminal's width in columns; 0 when it cannot be told.
std::size_t TerminalWidth(std::FILE* stream) {
#ifdef _WIN32
    (void)stream;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
    return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
#else
    winsize size{};
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
#endif
}

}  // namespace

bool TerminalStatus::StandardErrorIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

void TerminalStatus::Show(const std::string& text) {
    if (text.empty() && shownLength_ == 0) return;
    std::string line = DisplayText(text);
    const std::size_t width = TerminalWidth(stream_);
    if (width > 1 && line.size() >= width) {
        // Bytes are counted as columns, which cuts early for other than ASCII, never late;
        // never inside a character.
        std::size_t cut = width - 1;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        line.resize(cut);
    }
#ifdef _WIN32
    // Blanks over what is left of the longer line before, then back to the line's start.
    const std::size_t rest = shownLength_ > line.size() ? shownLength_ - line.size() : 0;
    std::fprintf(stream_, "\r%s%s\r%s", line.c_str(), std::string(rest, ' ').c_str(), line.c_str());
#else
    // Carriage return, the text, then erase to the end of the line.
    std::fprintf(stream_, "\r%s\033[K", line.c_str());
#endif
    std::fflush(stream_);
    shownLength_ = line.size();
}

}  // namespace korvalend::cli
