/*
 * Supplies the shared plumbing of the fuzz targets: a byte reader that serves the input from the
 * front, a failure reporter, standard-output capture and per-process isolation of settings.
 * IsolateFromUser must run first, because it sets both the descriptor that Require writes to and
 * the scratch folder that ScratchDirectory returns. Both live in function-local statics. Require
 * writes with raw write calls and then aborts, so a finding is still reported while
 * CaptureStandardOutput has descriptor 1 redirected.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace korvalend::fuzz {
namespace {

// Stays standard error (descriptor 2) unless IsolateFromUser manages to duplicate it.
int& ReportDescriptor() {
    static int descriptor = 2;
    return descriptor;
}

std::filesystem::path& Scratch() {
    static std::filesystem::path path;
    return path;
}

// Loops because write may take only part of the text. It stops quietly on an error or a zero-byte
// write, since there is nowhere else to report.
void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

std::span<const std::uint8_t> ByteReader::Bytes(std::size_t count) {
    const std::size_t n = std::min(count, Remaining());
    // Past the end, n is zero and the subspan starts at the input's end, so an empty span comes
    // back instead of a start that is out of range.
    const auto out = bytes_.subspan(Exhausted() ? bytes_.size() : next_, n);
    next_ += n;
    return out;
}

std::string_view ByteReader::Text(std::size_t count) {
    const auto bytes = Bytes(count);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void Require(bool holds, std::string_view what, std::string_view detail) {
    if (holds) return;
    std::string message = "\nfuzz property failed: ";
    message += what;
    message += '\n';
    if (!detail.empty()) {
        message += detail;
        message += '\n';
    }
    WriteAll(ReportDescriptor(), message);
    std::abort();
}

std::string CaptureStandardOutput(const std::function<void()>& run) {
    // Made once per process and reused. Each call truncates it and rewinds to zero, so one capture
    // never shows text from the last.
    static const int sink = memfd_create("korvalend-fuzz-stdout", 0);
    Require(sink >= 0, "memfd_create for the standard output");
    std::fflush(stdout);
    Require(ftruncate(sink, 0) == 0 && lseek(sink, 0, SEEK_SET) == 0, "reset the output buffer");
    const int saved = dup(1);
    dup2(sink, 1);
    run();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    // The offset was reset to zero before run, so it now equals the number of bytes written; pread
    // reads them from offset 0.
    const off_t size = lseek(sink, 0, SEEK_CUR);
    std::string text(static_cast<std::size_t>(size), '\0');
    const ssize_t got = pread(sink, text.data(), text.size(), 0);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

void IsolateFromUser() {
    // libFuzzer may close standard error for the program later on; findings still need a voice.
    ReportDescriptor() = fcntl(2, F_DUPFD_CLOEXEC, 10);
    if (ReportDescriptor() < 0) ReportDescriptor() = 2;
    // Memory-backed when the machine has it: the settings store syncs every file it writes.
    std::error_code error;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = base / "korvalend-fuzz-XXXXXX";
    // mkdtemp fills in the six X's in place, which is why the pattern is a mutable string.
    Require(mkdtemp(pattern.data()) != nullptr, "mkdtemp for the scratch folder");
    Scratch() = pattern;
    setenv("XDG_CONFIG_HOME", (Scratch() / "config").c_str(), 1);
    setenv("HOME", Scratch().c_str(), 1);
    // The folder goes when the process ends normally; a finding leaves it for a look.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(Scratch(), ignored);
    });
}

const std::filesystem::path& ScratchDirectory() {
    return Scratch();
}

}  // namespace korvalend::fuzz
