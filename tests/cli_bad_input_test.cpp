// The command-line program given files that never end, cannot be read as files or are far too
// large, as each kind of input it reads: it must answer at once with a clear error, write
// nothing, and never block on a FIFO.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "support/bad_inputs.h"
#include "support/example_reports.h"
#include "support/run_program.h"

namespace korvalend {
namespace {

namespace fs = std::filesystem;
using test::BadInput;
using test::RunProgram;

const std::string kCli = KORVALEND_CLI_PATH;

// A program that blocks or reads without end is stopped (exit 124) rather than hanging the run.
std::string Cli(const std::string& args) {
    return "timeout 60 '" + kCli + "' " + args;
}

class CliBadInput : public ::testing::Test {
  protected:
    CliBadInput() : dir_(test::MakeTempDir()) {
        test::WriteFile(dir_ + "/params.txt", "[PROPERTY]\nNAME=x\n");
        fs::create_directories(dir_ + "/config/korvalend");
    }
    ~CliBadInput() override { fs::remove_all(dir_); }

    std::string Env() const { return "XDG_CONFIG_HOME='" + dir_ + "/config' "; }
    std::string Settings() const { return dir_ + "/config/korvalend/settings"; }
    std::string Output() const { return dir_ + "/out.exe"; }

    std::string dir_;
};

// Each reader, given each bad input: the exit code, what stderr must hold (the input's own
// text or, for the large file, the reader's limit), and nothing written.
TEST_F(CliBadInput, EveryReaderRefusesAtOnceAndWritesNothing) {
    struct Reader {
        const char* name;
        std::function<std::string(const std::string& input)> args;
        int exitCode;
        std::string_view says;
        std::string_view limit;
        std::string_view folderSays = {};  // when not what the folder input says
    };
    const std::string params = dir_ + "/params.txt";
    const std::string out = " --output '" + Output() + "'";
    const Reader readers[] = {
        {"capture", [](const std::string& in) { return "report --replay '" + in + "'"; }, 3,
         "capture file", "16 MiB"},
        {"parameter file", [&](const std::string& in) { return "build '" + in + "'" + out; }, 3, "",
         "4 MiB", "File not exists !"},
        {"prototype",
         [&](const std::string& in) {
             return "build '" + params + "' --prototype '" + in + "'" + out;
         },
         1, "Load prototype failed !", "256 MiB"},
        {"user file added", [](const std::string& in) { return "user-file add '" + in + "'"; }, 3,
         "user-defined media file", "64 MiB"},
    };
    for (const Reader& reader : readers) {
        for (const BadInput& input : test::BadInputs()) {
            SCOPED_TRACE(std::string(reader.name) + " given " + std::string(input.name));
            const std::string path = dir_ + "/" + std::string(input.name);
            ASSERT_TRUE(input.make(path));
            const auto result = RunProgram(Env() + Cli(reader.args(path)));
            EXPECT_EQ(result.exitCode, reader.exitCode) << result.err;
            EXPECT_NE(result.err.find(path), std::string::npos) << result.err;
            EXPECT_NE(result.err.find(reader.says), std::string::npos) << result.err;
            std::string_view says = input.says.empty() ? reader.limit : input.says;
            if (input.name == "folder" && !reader.folderSays.empty()) says = reader.folderSays;
            EXPECT_NE(result.err.find(says), std::string::npos) << result.err;
            EXPECT_EQ(result.out.find("File created successfully !"), std::string::npos);
            EXPECT_FALSE(fs::exists(Output()));
            EXPECT_FALSE(fs::exists(Settings())) << "the user file setting was stored";
            fs::remove_all(path);
        }
    }
}

// A user file the settings name that cannot be read is left out with a note; the report runs.
TEST_F(CliBadInput, UserFileNamedInTheSettingsNeverBlocksTheReport) {
    for (const BadInput& input : test::BadInputs()) {
        SCOPED_TRACE(input.name);
        const std::string path = dir_ + "/" + std::string(input.name);
        ASSERT_TRUE(input.make(path));
        test::WriteFile(Settings(), "[Korvalend]\n\"UserDefinedFule\"=\"" + path + "\"\n");
        const auto result = RunProgram(Env() + Cli("report --demo"));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, test::AsOutput(test::kCdRExampleLines));
        EXPECT_NE(result.err.find(path), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(input.says.empty() ? "64 MiB" : input.says), std::string::npos)
            << result.err;
        fs::remove_all(path);
    }
}

// A settings file that is no file, or is far too large, counts as damaged: it is moved aside
// and the program starts as on a first run.
TEST_F(CliBadInput, SettingsFileThatCannotBeReadIsMovedAside) {
    for (const BadInput& input : test::BadInputs()) {
        SCOPED_TRACE(input.name);
        ASSERT_TRUE(input.make(Settings()));
        const auto result = RunProgram(Env() + Cli("report --demo"));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, test::AsOutput(test::kCdRExampleLines));
        EXPECT_FALSE(fs::exists(fs::symlink_status(Settings())));
        EXPECT_TRUE(fs::exists(fs::symlink_status(Settings() + ".damaged")));
        fs::remove_all(Settings() + ".damaged");
    }
}

}  // namespace
}  // namespace korvalend
