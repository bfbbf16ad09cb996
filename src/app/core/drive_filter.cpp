#include "app/core/drive_filter.h"

#include <filesystem>
#include <system_error>

namespace korvalend {

bool DriveNameMatches(const std::string& root, const std::string& wanted, bool resolvePaths) {
    if (wanted.empty()) return false;
    if (root == wanted) return true;
    const auto slash = root.find_last_of('/');
    if (slash != std::string::npos && root.compare(slash + 1, std::string::npos, wanted) == 0) {
        return true;
    }
    if (!resolvePaths) return false;
    std::error_code error;
    const auto wantedFile = std::filesystem::canonical(wanted, error);
    if (error) return false;
    const auto rootFile = std::filesystem::canonical(root, error);
    return !error && wantedFile == rootFile;
}

std::vector<std::string> SingleDrivePlatform::EnumerateOpticalDrives() {
    std::vector<std::string> taken;
    for (std::string& root : inner_->EnumerateOpticalDrives()) {
        if (DriveNameMatches(root, wanted_, resolvePaths_)) taken.push_back(std::move(root));
    }
    return taken;
}

}  // namespace korvalend
