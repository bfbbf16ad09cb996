#pragma once

#include <cstdio>
#include <string>

namespace korvalend::cli {

// One line of status on a terminal, rewritten in place and wiped before anything else is
// printed, so that no rest of it stays under a shorter line that follows.
class TerminalStatus {
  public:
    // stream must be a terminal; see StandardErrorIsTerminal.
    explicit TerminalStatus(std::FILE* stream) : stream_(stream) {}
    ~TerminalStatus() { Clear(); }
    TerminalStatus(const TerminalStatus&) = delete;
    TerminalStatus& operator=(const TerminalStatus&) = delete;

    // True when standard error is a terminal (the only place a status line belongs).
    static bool StandardErrorIsTerminal();

    // Shows text in place of the line shown so far (an empty text clears it). Cut to the
    // terminal's width, so that it never wraps onto a second line.
    void Show(const std::string& text);
    void Clear() { Show({}); }

  private:
    std::FILE* stream_;
    std::size_t shownLength_ = 0;  // of the line shown now; 0 when none is
};

}  // namespace korvalend::cli
