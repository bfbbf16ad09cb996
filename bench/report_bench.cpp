// Prints the figures that tell whether the media check is fast and small:
//  - the report's own processing time against a simulated drive whose commands take the time
//    real drives take (wall time of a report / sum of the drive's command times);
//  - the number of commands a CD and a DVD report send;
//  - time and peak memory of `korvalend-cli report --demo`;
//  - loading a user media file of 100000 records and looking a disc up in it;
//  - reading a value from, and writing one into, a settings file of 1 MiB.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/demo_captures.h"
#include "app/core/media_report.h"
#include "builder/configuration_block.h"
#include "device/atapi_device.h"
#include "device/sim/simulated_platform.h"
#include "mediadb/media_database_search.h"
#include "mediadb/user_media_file.h"
#include "sysinfo/settings_store.h"

namespace {

using namespace korvalend;
using Seconds = std::chrono::duration<double>;

class NullSink final : public ReportSink {
  public:
    void Clear() override {}
    void AddLine(const std::string&) override {}
};

double Now() {
    return Seconds(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The first of a few runs, and the shortest: the machine's other work only ever adds time.
struct Timing {
    double first = 0.0;
    double best = 0.0;
};

template <typename Action>
Timing TimeRuns(int runs, Action&& action) {
    Timing timing;
    for (int i = 0; i < runs; ++i) {
        const double start = Now();
        action();
        const double took = (Now() - start) * 1000.0;
        if (i == 0) timing = {took, took};
        timing.best = std::min(timing.best, took);
    }
    return timing;
}

void ReportOverhead(const char* demo, int rounds) {
    // Real time: every command of the simulated drive really takes its recorded time.
    SimulatedPlatform platform(SystemClock());
    std::vector<DriveCapture> captures = DemoCaptures(demo).value();
    for (DriveCapture& capture : captures) platform.AddDrive(std::move(capture));
    AtapiDevice device(platform, SystemClock());
    device.SelectDrive(0);
    const DriveRecord* record = device.GetDriveRecord(0);
    NullSink sink;
    double worst = 0.0;
    double total = 0.0;
    std::size_t commands = 0;
    for (int i = 0; i < rounds; ++i) {
        SimulatedDrive& drive = platform.Drive(0);
        drive.ClearLog();
        const double busyBefore = drive.BusySeconds();
        const double start = Now();
        RunMediaReport(device, record, nullptr, RunningConfigurationBlock(), sink);
        const double wall = Now() - start;
        const double busy = drive.BusySeconds() - busyBefore;
        const double ratio = wall / busy;
        total += ratio;
        worst = std::max(worst, ratio);
        commands = drive.Log().size();
    }
    std::printf(
        "report %-6s  %3zu commands  wall/drive time: mean %.4f  worst %.4f  (%d reports)\n", demo,
        commands, total / rounds, worst, rounds);
}

void CliRun(const std::string& cli) {
    const double start = Now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(cli.c_str(), cli.c_str(), "report", "--demo", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double wall = Now() - start;
    std::printf("korvalend-cli report --demo: %.1f ms wall, peak memory %ld KiB, exit %d\n",
                wall * 1000.0, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

void UserFile(std::size_t records) {
    const auto path = std::filesystem::temp_directory_path() / "korvalend-bench-media.txt";
    {
        std::ofstream out(path);
        out << "[CD]\n";
        for (std::size_t i = 0; i < records; ++i) {
            char line[64];
            std::snprintf(line, sizeof line, "%06zu_%06zu=Maker number %zu\n", 970000 + i % 30000,
                          790000 + i / 30000, i);
            out << line;
        }
    }
    UserMediaLists lists;
    const Timing loaded = TimeRuns(5, [&] { LoadUserMediaFileFrom(path.string(), lists); });
    // The last record's keys: the whole list is walked.
    const std::size_t last = records - 1;
    const std::uint32_t leadIn = static_cast<std::uint32_t>(970000 + last % 30000);
    const std::uint32_t leadOut = static_cast<std::uint32_t>(790000 + last / 30000);
    const double lookupStart = Now();
    const char* maker =
        FindCdMakerInDatabase(&lists.cdList, RunningConfigurationBlock(), leadIn, leadOut);
    const double looked = Now() - lookupStart;
    std::printf(
        "user file of %zu records: load %.1f ms (first run), %.1f ms (best of 5); worst-case "
        "lookup %.2f ms (%s)\n",
        lists.cdList.size(), loaded.first, loaded.best, looked * 1000.0, maker ? maker : "none");
    std::filesystem::remove(path);
}

// A settings file of 1 MiB as the program writes it: many values under one key, the one read
// last in the file, the one written first (a write keeps the file's size).
void SettingsFile(std::size_t bytes) {
    const auto dir = std::filesystem::temp_directory_path() / "korvalend-bench-settings";
    std::filesystem::create_directories(dir);
    const auto path = dir / "settings";
    std::string text = "; Korvalend settings\n[Korvalend]\n\"Width\"=dword:00000320\n";
    const std::string last = "\"Last\"=\"/home/user/media.txt\"\n";
    for (std::size_t i = 0;; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "\"Value%06zu\"=dword:%08zx\n", i, i);
        if (text.size() + std::strlen(line) + last.size() > bytes) break;
        text += line;
    }
    text += last;
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    SettingsStore store(path);
    char value[kSettingTextArea] = {};
    bool read = true;
    bool written = true;
    const Timing readTime =
        TimeRuns(5, [&] { read = store.ReadString("Korvalend", "Last", value) && read; });
    const Timing writeTime =
        TimeRuns(5, [&] { written = store.WriteDword("Korvalend", "Width", 800) && written; });
    std::printf(
        "settings file of %zu bytes: read a value %.1f ms (first run), %.1f ms (best of 5); "
        "write one %.1f ms (first run), %.1f ms (best of 5)%s\n",
        text.size(), readTime.first, readTime.best, writeTime.first, writeTime.best,
        read && written ? "" : " FAILED");
    std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string cli = argc > 1 ? argv[1] : "build/bin/korvalend-cli";
    ReportOverhead("cd-r", 20);
    ReportOverhead("dvd+r", 20);
    ReportOverhead("dvd-r", 20);
    ReportOverhead("empty", 20);
    CliRun(cli);
    UserFile(100000);
    SettingsFile(std::size_t{1} << 20);
    return 0;
}
