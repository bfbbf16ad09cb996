#pragma once

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string_view>

namespace korvalend::test {

// Something that no reader of files may take, made at a path: what never ends, what is no
// file, what is far too large.
struct BadInput {
    std::string_view name;
    bool (*make)(const std::filesystem::path& path);
    // What a refusal names besides the file; empty for the large file, whose refusal names the
    // reader's own limit instead.
    std::string_view says;
};

inline std::span<const BadInput> BadInputs() {
    namespace fs = std::filesystem;
    static const BadInput inputs[] = {
#ifndef _WIN32
        // A link, so that nothing can ever move the device itself aside.
        {"zero",
         [](const fs::path& p) {
             fs::create_symlink("/dev/zero", p);
             return true;
         },
         "character device"},
        {"fifo", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, "FIFO"},
#endif
        {"folder", [](const fs::path& p) { return fs::create_directory(p); }, "directory"},
        {"huge",
         [](const fs::path& p) {
             std::ofstream(p, std::ios::binary).close();
             fs::resize_file(p, std::uintmax_t{1} << 30);  // sparse: takes no room
             return true;
         },
         ""},
    };
    return inputs;
}

}  // namespace korvalend::test
