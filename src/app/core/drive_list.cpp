/*
 * Turns the device's drive records into the drive list's lines and a map from each line back to
 * its record's index. Only writers are kept unless all drives are asked for. The line's format
 * tells Windows drive-letter roots from device paths.
 */
#include "app/core/drive_list.h"

#include <array>
#include <cstdio>

namespace korvalend {

bool IsDriveLetterRoot(std::string_view root) {
    const bool letter =
        !root.empty() && ((root[0] >= 'A' && root[0] <= 'Z') || (root[0] >= 'a' && root[0] <= 'z'));
    // "E:" and "e:\" pass; "E", "E:x" and "E:\x" do not.
    return letter && (root.size() == 2 || (root.size() == 3 && root[2] == '\\')) && root[1] == ':';
}

bool HasDriveLetterRoot(const DriveRecord& record) {
    return IsDriveLetterRoot(record.rootPath.data());
}

std::string DeviceShortName(const DriveRecord& record) {
    // For "E:\" only the first two characters, "E:", are kept.
    if (HasDriveLetterRoot(record)) return std::string(record.rootPath.data(), 2);
    std::string root = record.rootPath.data();
    const auto slash = root.find_last_of('/');
    // "/dev/sr0" gives "sr0"; a root with no slash is returned whole.
    return slash == std::string::npos ? root : root.substr(slash + 1);
}

std::string FormatDriveLine(const DriveRecord& record) {
    // The buffer is zero-filled and snprintf is bounded by its size, so a longer line is cut at
    // 255 characters rather than overrun.
    std::array<char, 256> line{};
    if (HasDriveLetterRoot(record) || (record.viaAspi && record.rootPath[0] == '\0')) {
        // Windows: the drive letter and its colon straight before the identification, nothing
        // for a drive found through the ASPI manager.
        std::snprintf(line.data(), line.size(), "%2d-%d-%d-%d %.2s%24.24s %4.4s", record.adapter,
                      record.pathId, record.target, record.lun, record.rootPath.data(),
                      record.displayName.data(), record.revision.data());
        return line.data();
    }
    std::snprintf(line.data(), line.size(), "%2d-%d-%d-%d %-4s %24.24s %4.4s", record.adapter,
                  record.pathId, record.target, record.lun, DeviceShortName(record).c_str(),
                  record.displayName.data(), record.revision.data());
    return line.data();
}

bool IsListedWriter(const DriveRecord& record) {
    return record.cdrWriter || WritesCdRw(record.driveType);
}

DriveList BuildDriveList(const AtapiDevice& device, bool allDrives) {
    DriveList list;
    list.driveMap.fill(-1);
    std::size_t next = 0;
    for (unsigned j = 0; j < device.DriveCount(); ++j) {
        const DriveRecord* record = device.GetDriveRecord(j);
        if (!record || !(allDrives || IsListedWriter(*record))) continue;
        // Drives beyond the map's kMaxDrives entries are left out of the list.
        if (next >= list.driveMap.size()) break;
        // next grows together with lines, so map entry k belongs to line k.
        list.driveMap[next++] = static_cast<int>(j);
        list.lines.push_back(FormatDriveLine(*record));
    }
    return list;
}

}  // namespace korvalend
