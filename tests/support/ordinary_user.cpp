/*
 * Runs a test body with the rights of the user "nobody" when tests run as the superuser: it hands
 * chosen paths to that user, forks, drops rights in the child and turns the child's exit status
 * into a result in the parent.
 */
#include "support/ordinary_user.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace korvalend::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobodyFallback = 65534;

// lchown and symlink_status keep links from being followed, so only a link itself changes owner
// and a link to a directory is not descended.
void HandOver(const fs::path& path, uid_t user, gid_t group) {
    EXPECT_EQ(::lchown(path.c_str(), user, group), 0) << path;
    if (!fs::is_directory(fs::symlink_status(path))) return;
    for (const auto& entry : fs::recursive_directory_iterator(path)) {
        EXPECT_EQ(::lchown(entry.path().c_str(), user, group), 0) << entry.path();
    }
}

}  // namespace

void RunAsOrdinaryUser(const std::vector<fs::path>& handedOver, const std::function<void()>& body) {
    if (::geteuid() != 0) {
        body();
        return;
    }
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t user = nobody ? nobody->pw_uid : kNobodyFallback;
    const gid_t group = nobody ? nobody->pw_gid : kNobodyFallback;
    for (const fs::path& path : handedOver) HandOver(path, user, group);

    // Flushed before the fork so buffered output is not written a second time by the child.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The groups must be set before the user id, since after setuid the process can no longer
        // change them; the geteuid check confirms the drop held.
        if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0 ||
            ::geteuid() == 0) {
            std::fprintf(stderr, "cannot give up the superuser's rights\n");
            ::_exit(2);
        }
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the part run as an ordinary user failed (see above); status " << status;
}

}  // namespace korvalend::test
