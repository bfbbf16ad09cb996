/*
 * Splits already-read text into owned strings, line ends kept, exactly as ForEachLine cuts it.
 */
#include "builder/line_file.h"

namespace korvalend {

std::vector<std::string> SplitIntoLines(std::string_view content) {
    std::vector<std::string> lines;
    ForEachLine(content, [&lines](std::string_view line) {
        lines.emplace_back(line);
        // Giving true keeps the walk going, so every piece is kept.
        return true;
    });
    return lines;
}

}  // namespace korvalend
