#pragma once

#include <string>

namespace korvalend::test {

// A shell command line that runs the korvalend-cli of this build with `args`.
inline std::string Cli(const std::string& args) {
    return std::string("'") + KORVALEND_CLI_PATH + "' " + args;
}

}  // namespace korvalend::test
