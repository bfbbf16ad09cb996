// The names the test run lists are what ctest names the tests by: they must not depend on the
// build (raw bytes of a parameter) and must stay short enough to read in a log.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace korvalend {
namespace {

TEST(TestNames, ParametersArePrintedAndNamesStayShort) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "'" + self + "' --gtest_list_tests";
    std::unique_ptr<FILE, int (*)(FILE*)> list(::popen(command.c_str(), "r"), ::pclose);
    ASSERT_TRUE(list);
    char buffer[4096];
    int lines = 0;
    while (std::fgets(buffer, sizeof buffer, list.get())) {
        const std::string line(buffer);
        ++lines;
        EXPECT_EQ(line.find("-byte object"), std::string::npos) << line;
        EXPECT_LE(line.size(), 120u) << line;
    }
    EXPECT_GT(lines, 100);
}

}  // namespace
}  // namespace korvalend
