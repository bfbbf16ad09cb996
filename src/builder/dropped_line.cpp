/*
 * Turns a dropped [CD] or [DVD] media line into one readable note: the file, its line number and
 * the reason for the drop.
 */
#include "builder/dropped_line.h"

namespace korvalend {

std::string DroppedLineNote(const std::string& file, const DroppedLine& dropped) {
    std::string note = file + ":" + std::to_string(dropped.line) + ": ";
    // Each DropReason value has its own text, appended after the FILE:LINE: prefix.
    switch (dropped.reason) {
        case DropReason::NotCdLine:
            note +=
                "CD media line dropped: not LEADIN_LEADOUT=MAKER (such as "
                "972660_795974=Sample Maker)";
            break;
        case DropReason::NotDvdLine:
            note += "DVD media line dropped: not 24 hexadecimal digits, \"=\" and the maker";
            break;
        case DropReason::TableFull:
            note += "media line dropped: the table already holds its 500 records";
            break;
    }
    return note;
}

}  // namespace korvalend
