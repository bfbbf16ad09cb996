#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvalend {

// Longest line a text file delivers at once; a longer physical line arrives in pieces.
inline constexpr std::size_t kMaxLineChars = 2047;

// Walks text line by line the way a 2048-byte line buffer reads a file: each line keeps its
// line end, and a physical line longer than kMaxLineChars characters (line feed included)
// arrives as several pieces of at most kMaxLineChars characters. Bytes are kept as they stand.
// `visit` takes each line as a view into `content`; when it gives false the walk ends there.
template <typename Visit>
void ForEachLine(std::string_view content, Visit&& visit) {
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t limit = std::min(content.size(), start + kMaxLineChars);
        const std::size_t feed = content.substr(start, limit - start).find('\n');
        const std::size_t end = feed == std::string_view::npos ? limit : start + feed + 1;
        if (!visit(content.substr(start, end - start))) return;
        start = end;
    }
}

// The lines of already-read text, split as ForEachLine splits them.
std::vector<std::string> SplitIntoLines(std::string_view content);

}  // namespace korvalend
