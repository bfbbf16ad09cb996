#include "app/core/drive_filter.h"

#include <filesystem>
#include <system_error>

#include "app/core/drive_list.h"
#include "device/aspi_manager.h"

namespace korvalend {

namespace {

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A drive-letter root ("E:" or "E:\") and a name of it ("E", "e:", "E:\").
bool NamesDriveLetter(const std::string& root, const std::string& wanted) {
    if (!IsDriveLetterRoot(root) || wanted.empty() || wanted.size() > 3) return false;
    if (Upper(wanted[0]) != Upper(root[0])) return false;
    return wanted.size() == 1 || (wanted[1] == ':' && (wanted.size() == 2 || wanted[2] == '\\'));
}

}  // namespace

bool DriveNameMatches(const std::string& root, const std::string& wanted, bool resolvePaths) {
    if (wanted.empty()) return false;
    if (root == wanted || NamesDriveLetter(root, wanted)) return true;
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
    std::vector<std::string> roots = inner_->EnumerateOpticalDrives();
    // With a manager library the bus kinds of all drives decide which transport carries them
    // (and the manager then finds its drives itself), so every drive is looked at.
    if (AspiManager* aspi = inner_->Aspi(); aspi && aspi->Probe()) return roots;
    std::vector<std::string> taken;
    for (std::string& root : roots) {
        if (DriveNameMatches(root, wanted_, resolvePaths_)) taken.push_back(std::move(root));
    }
    return taken;
}

}  // namespace korvalend
