#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korvalend {

// One kind of file the program reads from outside: its name in messages ("capture file") and
// the most bytes it may hold, generous for real use but far below what would hurt.
struct FileKind {
    std::string_view name;
    std::uintmax_t maxBytes = 0;
};

enum class FileReadStatus {
    Read,
    Missing,     // nothing of that name
    CannotOpen,  // there, but not to be opened (permissions, ...)
    NotRegular,  // a directory, FIFO, device or socket
    TooLarge,    // more than the kind's limit
    ReadFailed,
};

struct FileReadResult {
    FileReadStatus status = FileReadStatus::Read;
    // When not read: one line naming the file and what is wrong ("<path>: the capture file is
    // larger than its limit of 16 MiB").
    std::string message;

    bool Ok() const { return status == FileReadStatus::Read; }
};

// Reads the whole file at `path` into `content` (emptied first). Only a regular file (or a link
// to one) of at most kind.maxBytes bytes is read; anything else is refused before a byte of it
// is read, and a file that grows past the limit while being read is refused too, so no input
// can make the program read without end, allocate without bound or wait: a FIFO or a device is
// never read, and opening one never blocks.
FileReadResult ReadRegularFile(const std::filesystem::path& path, const FileKind& kind,
                               std::string& content);
FileReadResult ReadRegularFile(const std::filesystem::path& path, const FileKind& kind,
                               std::vector<std::uint8_t>& content);

// "16 MiB", "4096 bytes": a limit as messages give it.
std::string ByteCountText(std::uintmax_t bytes);

}  // namespace korvalend
