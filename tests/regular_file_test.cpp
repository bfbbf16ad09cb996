// Reading files from outside: only regular files, each kind within its own limit, and every
// reader of the program refusing what is no file or too large before reading it.
#include "sysinfo/regular_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "builder/builder_core.h"
#include "builder/parameter_file.h"
#include "device/sim/capture.h"
#include "mediadb/user_media_file.h"
#include "support/bad_inputs.h"
#include "support/scratch_directory.h"
#include "sysinfo/settings_store.h"

namespace korvalend {
namespace {

namespace fs = std::filesystem;
using testing::WriteBytes;

// A 10-byte limit lets each case sit under, at, or one byte over it.
constexpr FileKind kTenBytes{"test file", 10};

TEST(ReadRegularFile, TakesUpToTheLimitAndNoMore) {
    testing::ScratchDirectory dir;
    struct Case {
        std::string content;
        FileReadStatus status;
    };
    // Empty, exactly 10 bytes, 4 bytes with a zero, a high byte and line ends, and 11 bytes, which
    // is refused.
    const Case cases[] = {
        {"", FileReadStatus::Read},
        {"0123456789", FileReadStatus::Read},
        {std::string("\0\xFF\r\n", 4), FileReadStatus::Read},
        {"0123456789A", FileReadStatus::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        WriteBytes(dir / "f", c.content);
        // The output starts non-empty, so a successful read must replace it and a refused one must
        // leave it empty.
        std::string text = "left over";
        const FileReadResult read = ReadRegularFile(dir / "f", kTenBytes, text);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(text, read.Ok() ? c.content : "");
        // The byte-vector overload must agree with the string overload on both status and content.
        std::vector<std::uint8_t> bytes{1, 2};
        EXPECT_EQ(ReadRegularFile(dir / "f", kTenBytes, bytes).status, c.status);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), read.Ok() ? c.content : "");
    }
}

TEST(ReadRegularFile, MessagesNameTheFileAndWhatIsWrong) {
    testing::ScratchDirectory dir;
    WriteBytes(dir / "long", "0123456789A");
    fs::create_directory(dir / "folder");
#ifndef _WIN32
    // A symlink to /dev/null resolves to a character device and a dangling symlink reads as
    // missing. A FIFO is refused by its type.
    fs::create_symlink("/dev/null", dir / "null");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
#endif
    struct Case {
        const char* name;
        FileReadStatus status;
        std::string message;
    };
    const Case cases[] = {
        {"long", FileReadStatus::TooLarge, "the test file is larger than its limit of 10 bytes"},
        {"folder", FileReadStatus::NotRegular, "cannot read a directory as the test file"},
#ifndef _WIN32
        {"null", FileReadStatus::NotRegular, "cannot read a character device as the test file"},
        {"fifo", FileReadStatus::NotRegular, "cannot read a FIFO as the test file"},
#endif
        {"missing", FileReadStatus::Missing,
         "cannot open the test file (No such file or directory)"},
#ifndef _WIN32
        {"dangling", FileReadStatus::Missing,
         "cannot open the test file (No such file or directory)"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        const FileReadResult read = ReadRegularFile(dir / c.name, kTenBytes, text);
        EXPECT_EQ(read.status, c.status);
        // Every message starts with the path and a colon, then names the FileKind's name.
        EXPECT_EQ(read.message, (dir / c.name).string() + ": " + c.message);
    }
}

TEST(ReadRegularFile, LimitsReadAsUsersWriteThem) {
    // 16 << 20 prints as 16 MiB and 4096 as 4 KiB. 1000, being below 1024, stays in bytes, and 1
    // takes the singular.
    EXPECT_EQ(ByteCountText(std::uintmax_t{16} << 20), "16 MiB");
    EXPECT_EQ(ByteCountText(4096), "4 KiB");
    EXPECT_EQ(ByteCountText(1000), "1000 bytes");
    EXPECT_EQ(ByteCountText(1), "1 byte");
}

// ---- Every reader of the program, given what no reader may take ----

// One reader: reads the file and gives its error text (empty when it read the file).
struct Reader {
    const char* name;
    FileKind kind;
    std::function<std::string(const fs::path&)> read;
};

// A successful ReadValue maps to an empty error. A refused file is recognised by its having moved
// to path.damaged with nothing left at path.
std::string SettingsReadError(const fs::path& path) {
    SettingsStore store(path);
    if (store.ReadValue("Korvalend", "Width")) return {};
    // The settings have no error to show: an unusable file is moved aside, as a damaged one.
    const fs::path aside = fs::path(path.string() + ".damaged");
    return fs::exists(fs::symlink_status(aside)) && !fs::exists(fs::symlink_status(path))
               ? "moved aside"
               : "";
}

const Reader kReaders[] = {
    {"capture", kCaptureFile, [](const fs::path& p) { return LoadCaptureFile(p.string()).error; }},
    {"parameter file", kParameterFile,
     [](const fs::path& p) {
         // Each loader starts with leftover content, so a refusal must also clear its output.
         // Content still present counts as accepted and yields no error.
         std::vector<std::string> lines{"left over"};
         std::string error;
         if (LoadParameterFile(p.string(), lines, &error) || !lines.empty()) return std::string();
         return error;
     }},
    {"prototype", kPrototypeFile,
     [](const fs::path& p) {
         PrototypeImage prototype;
         std::string error;
         if (LoadPrototype(p, prototype, &error) || !prototype.bytes.empty()) return std::string();
         return error;
     }},
    {"user media file", kUserMediaFile,
     [](const fs::path& p) {
         UserMediaLists lists;
         // One placeholder entry that a refused load must remove.
         lists.cdList.resize(1);
         const UserMediaLoad load = LoadUserMediaFileFrom(p.string(), lists);
         if (!lists.cdList.empty()) return std::string();
         return load.readError.value_or("");
     }},
    {"settings", kSettingsFile, SettingsReadError},
};

TEST(EveryReader, RefusesWhatIsNoFileOrTooLargeBeforeReadingIt) {
    for (const Reader& reader : kReaders) {
        for (const test::BadInput& input : test::BadInputs()) {
            SCOPED_TRACE(std::string(reader.name) + " given " + std::string(input.name));
            testing::ScratchDirectory dir;
            const fs::path path = dir / input.name;
            // Each bad input is made fresh in its own scratch directory.
            ASSERT_TRUE(input.make(path));
            const std::string error = reader.read(path);
            ASSERT_FALSE(error.empty());
            // Settings give only their moved-aside marker, so the message checks below do not
            // apply to them.
            if (std::string(reader.name) == "settings") continue;
            EXPECT_EQ(error.rfind(path.string() + ": ", 0), 0u) << error;
            // When the input names no text of its own, the message must quote the reader's own
            // limit as ByteCountText writes it.
            const std::string says = input.says.empty()
                                         ? "limit of " + ByteCountText(reader.kind.maxBytes)
                                         : std::string(input.says);
            EXPECT_NE(error.find(says), std::string::npos) << error;
            EXPECT_NE(error.find(reader.kind.name), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace korvalend
