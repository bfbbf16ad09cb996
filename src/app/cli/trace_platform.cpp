/*
 * Formats and writes the trace lines of TracePlatform. OnCommand turns each command and its
 * outcome into one line through TraceLine and flushes it at once. OnOpen writes a line only when a
 * drive could not be opened.
 */
#include "app/cli/trace_platform.h"

#include <algorithm>
#include <array>

#include "device/command_names.h"
#include "device/sense_data.h"
#include "device/sense_table.h"

namespace korvalend::cli {

std::string TraceLine(const std::string& root, std::span<const std::uint8_t, 12> command,
                      std::uint8_t direction, std::size_t length, const TransportResult& result,
                      double seconds) {
    // The command's name, padded so that the bytes of every line stand in one column.
    std::string name = CommandName(command);
    // Names shorter than 22 characters are padded with spaces; longer ones are kept whole, so
    // their bytes start further right.
    name.resize(std::max<std::size_t>(name.size(), 22), ' ');
    std::string line = "trace: " + root + ": " + name;
    // Each piece is formatted into this 160-char buffer and appended before the next snprintf
    // reuses it.
    std::array<char, 160> text{};
    for (std::uint8_t b : command) {
        std::snprintf(text.data(), text.size(), " %02X", b);
        line += text.data();
    }
    // E.g. a 2048-byte data buffer gives "  <direction> 2048 -> "; length is the buffer's size,
    // not the count transferred.
    std::snprintf(text.data(), text.size(), "  %s %zu -> ", DirectionName(direction), length);
    line += text.data();
    const SenseTriple t = TripleOf(result.sense);
    // Completion wins over sense; without it, a nonzero sense key gives the sense text, and a zero
    // key means the transport failed with no sense to show.
    if (result.completed) {
        std::snprintf(text.data(), text.size(), "ok, %u bytes", result.transferred);
        line += text.data();
    } else if (t.senseKey != 0) {
        line += "sense " + SenseTextOf(t.senseKey, t.asc, t.ascq);
        // A trailing space left by the sense text is dropped before the time is added.
        if (line.back() == ' ') line.pop_back();
    } else {
        line += "transport failure, no sense";
    }
    std::snprintf(text.data(), text.size(), " (%.6f s)\n", seconds);
    line += text.data();
    return line;
}

void CommandTracer::OnOpen(const std::string& root, const OpenResult& result) {
    if (!result.connection)
        std::fprintf(out_, "trace: %s: %s\n", root.c_str(), result.message.c_str());
}

void CommandTracer::OnCommand(const std::string& root,
                              std::span<const std::uint8_t, kCommandBlockSize> command,
                              std::uint8_t direction, std::span<const std::uint8_t> data,
                              const TransportResult& result, double seconds) {
    const std::string line = TraceLine(root, command, direction, data.size(), result, seconds);
    std::fputs(line.c_str(), out_);
    std::fflush(out_);
}

}  // namespace korvalend::cli
