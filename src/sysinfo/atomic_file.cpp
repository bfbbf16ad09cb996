/*
 * Replaces a file's contents so that the target holds either its old bytes or its new ones in
 * full. Both builds write into a temporary file in the target's directory, flush it to disk, close
 * it and rename it over the target. A TemporaryFile object owns the temporary and removes it on
 * any early return. The POSIX build creates the name with mkstemp and sets the requested
 * permissions; the Windows build makes its own names, retrying when one exists, and ignores the
 * permissions. Every failure returns false, with a step-and-reason message in *error when error is
 * given.
 */
#include "sysinfo/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#elif defined(_WIN32)
#include <windows.h>

#include <atomic>
#include <system_error>
#endif

namespace korvalend {

namespace {

// The message is written only when the caller asked for one, so error may be null.
bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

}  // namespace

#if defined(__unix__) || defined(__APPLE__)

namespace {

std::string Reason(const std::string& step, int code) {
    return step + ": " + std::strerror(code);
}

// Closes the descriptor and removes the temporary file unless the rename consumed it.
class TemporaryFile {
  public:
    // mkstemp rewrites the X's of the pattern in place, so the name is kept in a writable,
    // NUL-terminated buffer.
    explicit TemporaryFile(std::string pattern) : name_(pattern.begin(), pattern.end()) {
        name_.push_back('\0');
        fd_ = ::mkstemp(name_.data());
        created_ = fd_ >= 0;
    }
    ~TemporaryFile() {
        Close();
        // On every early return of WriteFileAtomically the temporary is closed and removed; after
        // the rename the name belongs to the target and is left alone.
        if (created_ && !renamed_) ::unlink(name_.data());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }
    const char* name() const { return name_.data(); }
    // Gives the close's error code, or 0.
    int Close() {
        if (fd_ < 0) return 0;
        const int result = ::close(fd_);
        fd_ = -1;
        // The descriptor is given up even when close fails, so a second Close, such as the
        // destructor's, does nothing.
        return result == 0 ? 0 : errno;
    }
    void MarkRenamed() { renamed_ = true; }
    bool Created() const { return created_; }

  private:
    std::vector<char> name_;
    int fd_ = -1;
    bool created_ = false;
    bool renamed_ = false;
};

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::filesystem::perms permissions, std::string* error) {
    // A path such as "dir/" has no file name and is refused before anything is created.
    if (path.filename().empty()) return Fail(error, "no file name");
    const std::filesystem::path directory = path.parent_path();
    // The temporary sits beside the target so the rename stays within one file system; e.g.
    // "data/cfg.bin" gives "data/.cfg.bin.XXXXXX".
    const std::filesystem::path pattern = directory / ("." + path.filename().string() + ".XXXXXX");
    TemporaryFile temporary(pattern.string());
    if (!temporary.Created()) return Fail(error, Reason("create temporary file", errno));

    // mkstemp creates the file readable and writable by its owner only, so the requested
    // permissions are set before any data go in.
    if (::fchmod(temporary.fd(), static_cast<mode_t>(permissions)) != 0) {
        return Fail(error, Reason("set permissions", errno));
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        // write may take fewer bytes than asked; the loop resumes at the first unwritten byte, and
        // a write interrupted by a signal is simply retried.
        const ssize_t n = ::write(temporary.fd(), bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(error, Reason("write", errno));
        }
        written += static_cast<std::size_t>(n);
    }
    // The data reach the disk before the rename, so the target never takes the new name while its
    // bytes are still unwritten.
    if (::fsync(temporary.fd()) != 0) return Fail(error, Reason("flush", errno));
    if (const int code = temporary.Close(); code != 0) return Fail(error, Reason("close", code));
    // rename replaces an existing target in one step, so readers see the old file or the new one,
    // never a mix.
    if (::rename(temporary.name(), path.c_str()) != 0) {
        return Fail(error, Reason("replace " + path.string(), errno));
    }
    temporary.MarkRenamed();

    // Make the rename itself durable; the data are already in place if this fails.
    const std::string directoryName = directory.empty() ? "." : directory.string();
    // A bare file name has an empty parent, hence "." for the current directory; a failure to open
    // or sync the directory is not reported.
    const int directoryFd = ::open(directoryName.c_str(), O_RDONLY | O_DIRECTORY);
    if (directoryFd >= 0) {
        ::fsync(directoryFd);
        ::close(directoryFd);
    }
    return true;
}

#elif defined(_WIN32)

namespace {

std::string Reason(const std::string& step, DWORD code) {
    return step + ": " + std::system_category().message(static_cast<int>(code));
}

// Closes the handle and deletes the temporary file unless the move consumed it.
class TemporaryFile {
  public:
    // CREATE_NEW fails with ERROR_FILE_EXISTS when the name is taken, which the caller uses to try
    // the next name; share mode 0 keeps others from opening the file meanwhile.
    explicit TemporaryFile(const std::string& name) : name_(name) {
        handle_ = CreateFileA(name_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        error_ = handle_ == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    }
    ~TemporaryFile() {
        Close();
        // Only a file this object created is deleted, so a name that already existed is never
        // removed.
        if (Created() && !moved_) DeleteFileA(name_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool Created() const { return error_ == 0; }
    DWORD Error() const { return error_; }
    HANDLE Handle() const { return handle_; }
    const std::string& Name() const { return name_; }
    // Gives the close's error code, or 0.
    DWORD Close() {
        if (handle_ == INVALID_HANDLE_VALUE) return 0;
        const DWORD code = CloseHandle(handle_) ? 0 : GetLastError();
        handle_ = INVALID_HANDLE_VALUE;
        return code;
    }
    void MarkMoved() { moved_ = true; }

  private:
    std::string name_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    DWORD error_ = 0;
    bool moved_ = false;
};

// A name beside the target that no other writer in this process or another one uses.
std::string TemporaryNameFor(const std::filesystem::path& path, unsigned attempt) {
    // The process id tells processes apart, the counter tells this process's calls apart and the
    // attempt number tells retries apart; e.g. "cfg.bin" can become ".cfg.bin.4120.7.0.tmp" in the
    // target's directory.
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path directory = path.parent_path();
    const std::string name = "." + path.filename().string() + "." +
                             std::to_string(GetCurrentProcessId()) + "." +
                             std::to_string(counter++) + "." + std::to_string(attempt) + ".tmp";
    return (directory / name).string();
}

}  // namespace

// Windows has no POSIX mode bits: the new file takes the directory's inherited access rights,
// and `permissions` is not used.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::filesystem::perms /*permissions*/, std::string* error) {
    if (path.filename().empty()) return Fail(error, "no file name");
    // Up to 16 names are tried; only a name that already exists moves on to the next, and any
    // other create error ends the write.
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        TemporaryFile temporary(TemporaryNameFor(path, attempt));
        if (!temporary.Created()) {
            if (temporary.Error() == ERROR_FILE_EXISTS) continue;
            return Fail(error, Reason("create temporary file", temporary.Error()));
        }
        std::size_t written = 0;
        while (written < bytes.size()) {
            const DWORD chunk =
                static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 20));
            DWORD done = 0;
            // A write that reports no bytes done is treated as a failure, so the loop cannot spin
            // without progress.
            if (!WriteFile(temporary.Handle(), bytes.data() + written, chunk, &done, nullptr) ||
                done == 0) {
                return Fail(error, Reason("write", GetLastError()));
            }
            written += done;
        }
        // The data reach the disk before the move, and the handle is closed first because the file
        // was opened with no sharing.
        if (!FlushFileBuffers(temporary.Handle())) {
            return Fail(error, Reason("flush", GetLastError()));
        }
        if (const DWORD code = temporary.Close(); code != 0)
            return Fail(error, Reason("close", code));
        // MOVEFILE_REPLACE_EXISTING lets the move overwrite the target, and MOVEFILE_WRITE_THROUGH
        // makes the call return only once the move is on disk.
        if (!MoveFileExA(temporary.Name().c_str(), path.string().c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return Fail(error, Reason("replace " + path.string(), GetLastError()));
        }
        temporary.MarkMoved();
        return true;
    }
    // Reached only when all 16 names already existed.
    return Fail(error, "create temporary file: every name is taken");
}

#else
#error "no atomic file writer for this platform"
#endif

}  // namespace korvalend
