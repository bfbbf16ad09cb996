#pragma once

#include <filesystem>
#include <functional>
#include <vector>

namespace korvalend::test {

// Runs `body` as an ordinary user. When the tests run as the superuser (as they do in CI), the
// body runs in a child process that has given up the superuser's rights for the user "nobody",
// so that file modes bind it as they bind anybody else; the files and directories under
// `handedOver` are given to that user first so that it owns them as the test's own files. A
// failure inside the body shows in the output and fails the calling test. Otherwise the body
// simply runs here.
void RunAsOrdinaryUser(const std::vector<std::filesystem::path>& handedOver,
                       const std::function<void()>& body);

}  // namespace korvalend::test
