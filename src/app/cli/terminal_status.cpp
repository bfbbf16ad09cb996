#include "app/cli/terminal_status.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "app/core/text_encoding.h"

namespace korvalend::cli {

bool TerminalStatus::StandardErrorIsTerminal() {
    return isatty(fileno(stderr)) != 0;
}

void TerminalStatus::Show(const std::string& text) {
    if (text.empty() && !shown_) return;
    std::string line = DisplayText(text);
    winsize size{};
    if (ioctl(fileno(stream_), TIOCGWINSZ, &size) == 0 && size.ws_col > 1 &&
        line.size() >= size.ws_col) {
        // Bytes are counted as columns, which cuts early for other than ASCII, never late;
        // never inside a character.
        std::size_t cut = size.ws_col - 1u;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        line.resize(cut);
    }
    // Carriage return, the text, then erase to the end of the line.
    std::fprintf(stream_, "\r%s\033[K", line.c_str());
    std::fflush(stream_);
    shown_ = !text.empty();
}

}  // namespace korvalend::cli
