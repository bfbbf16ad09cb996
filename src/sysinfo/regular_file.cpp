/*
 * Reads a whole regular file into a string or a byte vector, refusing anything larger than the
 * limit of its FileKind, and reports each refusal as a status with a one-line message. Both public
 * overloads go through one ReadInto template. On POSIX it looks at the name with stat, opens the
 * file without blocking, checks again with fstat and reads with read(); elsewhere it uses
 * std::filesystem and an ifstream. Both paths hand the reading to ReadUpToLimit, which grows the
 * buffer as needed and stops once the limit is passed.
 */
#include "sysinfo/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
// Chooses which TypeText and ReadInto below are compiled.
#define KORVALEND_POSIX_FILES 1
#else
#include <fstream>
#endif

namespace korvalend {
namespace {

namespace fs = std::filesystem;

// The smallest growth once a file proves longer than the size it had when opened.
constexpr std::size_t kFirstChunk = 65536;

// Every message starts with the path, as "<path>: the capture file is larger than its limit of 16
// MiB".
FileReadResult Failure(const fs::path& path, FileReadStatus status, const std::string& what) {
    return FileReadResult{status, path.string() + ": " + what};
}

FileReadResult CannotOpen(const fs::path& path, const FileKind& kind, FileReadStatus status,
                          const std::string& reason) {
    return Failure(path, status, "cannot open the " + std::string(kind.name) + " (" + reason + ")");
}

FileReadResult NotRegular(const fs::path& path, const FileKind& kind, const char* what) {
    return Failure(path, FileReadStatus::NotRegular,
                   std::string("cannot read ") + what + " as the " + std::string(kind.name));
}

FileReadResult TooLarge(const fs::path& path, const FileKind& kind) {
    return Failure(path, FileReadStatus::TooLarge,
                   "the " + std::string(kind.name) + " is larger than its limit of " +
                       ByteCountText(kind.maxBytes));
}

FileReadResult ReadFailed(const fs::path& path, const FileKind& kind, const std::string& reason) {
    return Failure(path, FileReadStatus::ReadFailed,
                   "cannot read the " + std::string(kind.name) + " (" + reason + ")");
}

// Reads until the end of the file into `content`, which holds room for the size the file had
// when opened and one byte more: a file that grew is read on, never beyond the limit.
// `readSome` gives the bytes read (0 at the end) or a negative count on failure.
template <typename Container, typename ReadSome>
bool ReadUpToLimit(Container& content, std::uintmax_t expected, std::uintmax_t limit,
                   ReadSome&& readSome, bool& tooLarge) {
    tooLarge = false;
    // The extra byte lets the read that returns 0 at the end happen without growing: with expected
    // 10 and limit 1 MiB the buffer holds 11, the first read gives 10, the next gives 0, and the
    // result is resized to 10.
    content.resize(static_cast<std::size_t>(std::min(expected, limit) + 1));
    std::size_t filled = 0;
    for (;;) {
        if (filled == content.size()) {
            // Only true once limit + 1 bytes have been read: with limit 100 and a buffer of 101,
            // filling all 101 means the file is over its limit.
            if (filled > limit) {
                tooLarge = true;
                return false;
            }
            // With 11 bytes filled and limit 1 MiB this grows to max(22, 65536) = 65536, and never
            // past limit + 1, so at most one byte beyond the limit is ever held.
            const std::uintmax_t grown = std::min<std::uintmax_t>(
                std::max<std::uintmax_t>(2 * filled, kFirstChunk), limit + 1);
            content.resize(static_cast<std::size_t>(grown));
        }
        const long long got = readSome(content.data() + filled, content.size() - filled);
        // A failed read leaves content partly filled; callers clear it.
        if (got < 0) return false;
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    // Drops the room that was never filled.
    content.resize(filled);
    return true;
}

#if defined(KORVALEND_POSIX_FILES)

const char* TypeText(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "something other than a regular file";
}

// Closes the descriptor on every return path of ReadInto; copying is deleted so that it is closed
// only once. A negative descriptor from a failed open is never closed.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

template <typename Container>
FileReadResult ReadInto(const fs::path& path, const FileKind& kind, Container& content) {
    content.clear();
    // The name is looked at first, so that nothing but a regular file is ever opened (opening
    // some devices acts on them).
    struct stat named {};
    // stat follows links, so a link to a regular file passes while a dangling one fails here.
    // ENOENT and ENOTDIR both mean nothing of that name.
    if (::stat(path.c_str(), &named) != 0) {
        const int error = errno;
        return CannotOpen(path, kind,
                          error == ENOENT || error == ENOTDIR ? FileReadStatus::Missing
                                                              : FileReadStatus::CannotOpen,
                          std::strerror(error));
    }
    if (!S_ISREG(named.st_mode)) return NotRegular(path, kind, TypeText(named.st_mode));
    // A file already over the limit is refused before it is opened or any memory is reserved for
    // it.
    if (static_cast<std::uintmax_t>(named.st_size) > kind.maxBytes) return TooLarge(path, kind);

    // Should the name stand for a FIFO by now, opening it must not wait for a writer.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0) {
        const int error = errno;
        return CannotOpen(path, kind,
                          error == ENOENT ? FileReadStatus::Missing : FileReadStatus::CannotOpen,
                          std::strerror(error));
    }
    struct stat opened {};
    // fstat describes the file actually opened, which may differ from what stat saw if the name
    // was replaced in between; its type and size are checked again for that reason.
    if (::fstat(file.Get(), &opened) != 0) return ReadFailed(path, kind, std::strerror(errno));
    if (!S_ISREG(opened.st_mode)) return NotRegular(path, kind, TypeText(opened.st_mode));
    if (static_cast<std::uintmax_t>(opened.st_size) > kind.maxBytes) return TooLarge(path, kind);

    int readError = 0;
    bool tooLarge = false;
    const bool read = ReadUpToLimit(
        content, static_cast<std::uintmax_t>(opened.st_size), kind.maxBytes,
        [&](auto* data, std::size_t room) -> long long {
            for (;;) {
                const ssize_t got = ::read(file.Get(), data, room);
                if (got >= 0) return got;
                if (errno != EINTR) {
                    readError = errno;
                    return -1;
                }
            }
        },
        tooLarge);
    if (read) return {};
    // No partial data ever reach the caller after a failure.
    content.clear();
    if (tooLarge) return TooLarge(path, kind);
    return ReadFailed(path, kind, std::strerror(readError));
}

#else

const char* TypeText(fs::file_type type) {
    switch (type) {
        case fs::file_type::directory:
            return "a directory";
        case fs::file_type::fifo:
            return "a FIFO";
        case fs::file_type::character:
            return "a character device";
        case fs::file_type::block:
            return "a block device";
        case fs::file_type::socket:
            return "a socket";
        default:
            return "something other than a regular file";
    }
}

// The standard library's view, for systems without the POSIX calls: the type and size are
// checked by name before the file is opened.
template <typename Container>
FileReadResult ReadInto(const fs::path& path, const FileKind& kind, Container& content) {
    content.clear();
    std::error_code error;
    // A missing file counts as Missing only when the returned status says not_found; any other
    // error counts as CannotOpen.
    const fs::file_status status = fs::status(path, error);
    if (error) {
        return CannotOpen(path, kind,
                          status.type() == fs::file_type::not_found ? FileReadStatus::Missing
                                                                    : FileReadStatus::CannotOpen,
                          error.message());
    }
    if (!fs::is_regular_file(status)) return NotRegular(path, kind, TypeText(status.type()));
    // The size is asked by name and may change before the read; ReadUpToLimit still stops at the
    // limit.
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) return ReadFailed(path, kind, error.message());
    if (size > kind.maxBytes) return TooLarge(path, kind);

    std::ifstream in(path, std::ios::binary);
    if (!in) return CannotOpen(path, kind, FileReadStatus::CannotOpen, "cannot be opened");
    bool tooLarge = false;
    const bool read = ReadUpToLimit(
        content, size, kind.maxBytes,
        [&](auto* data, std::size_t room) -> long long {
            // A short read at the end sets eof and fail, not bad, so gcount gives the bytes read;
            // the next call reads nothing and gives 0, which ends the loop.
            in.read(reinterpret_cast<char*>(data), static_cast<std::streamsize>(room));
            if (in.bad()) return -1;
            return static_cast<long long>(in.gcount());
        },
        tooLarge);
    if (read) return {};
    content.clear();
    if (tooLarge) return TooLarge(path, kind);
    return ReadFailed(path, kind, "read error");
}

#endif

}  // namespace

FileReadResult ReadRegularFile(const fs::path& path, const FileKind& kind, std::string& content) {
    return ReadInto(path, kind, content);
}

FileReadResult ReadRegularFile(const fs::path& path, const FileKind& kind,
                               std::vector<std::uint8_t>& content) {
    return ReadInto(path, kind, content);
}

// Picks the largest unit that divides the count exactly: 16777216 gives "16 MiB", 4096 gives "4
// KiB", 1536 gives "1536 bytes", and 1 gives "1 byte".
std::string ByteCountText(std::uintmax_t bytes) {
    constexpr std::uintmax_t kKiB = 1024;
    constexpr std::uintmax_t kMiB = 1024 * kKiB;
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace korvalend
