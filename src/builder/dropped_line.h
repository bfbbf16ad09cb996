#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvalend {

// Why a media line of a [CD] or [DVD] section was left out of its table.
enum class DropReason {
    NotCdLine,   // ParseCdMediaLine rejected it
    NotDvdLine,  // ParseDvdMediaLine rejected it
    TableFull,   // the table already held its 500 records
};

// One media line that was dropped: its line in the file (counted from 1) and why.
struct DroppedLine {
    std::size_t line = 0;
    DropReason reason = DropReason::NotCdLine;
    bool operator==(const DroppedLine&) const = default;
};

// "media.txt:7: CD media line dropped: not LEADIN_LEADOUT=MAKER (such as 972660_795974=Maker)"
std::string DroppedLineNote(const std::string& file, const DroppedLine& dropped);

// Counts the lines of a file as ReadFileLines delivers them: a piece without its line end is
// the start of a longer line, whose next pieces keep its number.
class LineCounter {
  public:
    // The number of the line `piece` belongs to; call once per piece, in order.
    std::size_t Next(std::string_view piece) {
        const std::size_t number = next_;
        if (!piece.empty() && piece.back() == '\n') ++next_;
        return number;
    }

  private:
    std::size_t next_ = 1;
};

}  // namespace korvalend
