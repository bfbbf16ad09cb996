// The drives: a machine of up to 17 drives whose every answer comes from the input, taken
// through discovery, selection, the list, the report (plain, --json, --trace) and capture, by
// the command-line tool's own commands, in virtual time. The report and the capture run see the
// same drives and print the same report; the capture written reads back, and replayed alone it
// gives that report again.
//
// Input: a drive count (0-17), four bytes a drive (built-in drive and path kind; address state,
// bus and open result; two address bytes), an options byte (bit 0 --json, 1 --trace, 2 --all,
// bits 3-4 --drive as none, line number, path of a drive, unknown path) and its value byte, then
// the answers: per command a code byte (bits 0-2 the kind of answer, see fuzz_machine.cpp; bits
// 5-7 the extra time) and what that kind takes.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "app/cli/cli_options.h"
#include "app/cli/commands.h"
#include "device/sim/capture.h"
#include "device/sim/simulated_platform.h"
#include "fuzz_machine.h"
#include "fuzz_support.h"
#include "json_check.h"
#include "mediadb/user_media_file.h"
#include "sysinfo/settings_store.h"

namespace korvalend::fuzz {
namespace {

struct Run {
    int code = 0;
    std::string out;
};

Run RunCommand(const std::function<int()>& command) {
    Run run;
    run.out = CaptureStandardOutput([&] { run.code = command(); });
    return run;
}

// The options a run is given: --json, --trace, --all and --drive from one byte and a value.
cli::Options ReadOptions(ByteReader& reader, const std::vector<FuzzDriveSetup>& drives) {
    const std::uint8_t flags = reader.Byte();
    const std::uint8_t value = reader.Byte();
    cli::Options options;
    options.json = flags & 0x01;
    options.trace = flags & 0x02;
    options.allDrives = flags & 0x04;
    switch ((flags >> 3) & 3) {
        case 1:
            options.drive = std::to_string(value % 20);
            break;
        case 2:
            options.drive = drives.empty() ? "/dev/sr0" : drives[value % drives.size()].root;
            break;
        case 3:
            options.drive = "/dev/sr" + std::to_string(value);
            break;
        default:
            break;
    }
    return options;
}

DriveSourceResult MachineSource(const MachineSetup& setup) {
    auto source = std::make_unique<DriveSource>();
    source->virtualClock = std::make_unique<VirtualClock>();
    source->clock = source->virtualClock.get();
    source->platform = std::make_unique<FuzzMachine>(setup, *source->virtualClock);
    source->simulated = true;
    return {std::move(source), {}, {}};
}

DriveSourceResult ReplaySource(const DriveCapture& capture) {
    auto source = std::make_unique<DriveSource>();
    source->virtualClock = std::make_unique<VirtualClock>();
    source->clock = source->virtualClock.get();
    auto platform = std::make_unique<SimulatedPlatform>(*source->virtualClock);
    platform->AddDrive(capture);
    source->platform = std::move(platform);
    source->simulated = true;
    return {std::move(source), {}, {}};
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace
}  // namespace korvalend::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace korvalend;
    fuzz::IsolateFromUser();
    // A user media file with records of the built-in discs, so reports look the drives' times
    // and identifiers up in it as well.
    const std::filesystem::path media = fuzz::ScratchDirectory() / "media.txt";
    std::ofstream(media) << "[CD]\n972666_795974=User CD-R maker\n972660_795974=Other\n"
                            "[DVD]\n5249434F484A504E52303100=User DVD+R maker\n";
    const auto settings = SettingsStore::DefaultPath();
    fuzz::Require(settings && SettingsStore(*settings).WriteString(
                                  kSettingsKeyName, kUserFileValueName, media.string()),
                  "the user media file is named in the settings");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvalend;
    using namespace korvalend::fuzz;
    ByteReader reader({data, size});
    MachineSetup setup;
    setup.drives = ReadDrives(reader);
    const cli::Options options = ReadOptions(reader, setup.drives);
    setup.answers = reader.Bytes(reader.Remaining());
    const cli::DriveSourceOpener machine = [&](const cli::Options&) {
        return MachineSource(setup);
    };

    // Whatever the drives answer, the output is text a terminal shows, or a JSON document.
    const auto checkOutput = [](const Run& run, bool json) {
        if (json && !run.out.empty()) {
            Require(IsJsonDocument(run.out), "the output is one JSON document", run.out);
        } else {
            Require(IsUtf8(run.out), "the output is UTF-8", run.out);
        }
    };
    checkOutput(RunCommand([&] { return cli::RunList(options, machine); }), options.json);
    cli::Options plain = options;
    plain.json = false;
    const Run report = RunCommand([&] { return cli::RunReport(plain, machine); });
    checkOutput(report, false);
    if (options.json) {
        checkOutput(RunCommand([&] { return cli::RunReport(options, machine); }), true);
    }

    cli::Options capture = plain;
    const std::filesystem::path file = ScratchDirectory() / "drive.cap";
    std::filesystem::remove(file);
    capture.output = file.string();
    const Run captured = RunCommand([&] { return cli::RunCapture(capture, machine); });
    Require(captured.code == report.code, "capture ends like the report");
    // A run the system failed, or whose disc changed, writes its capture all the same.
    if (captured.code != cli::kExitOk && captured.code != cli::kExitSystemFailure &&
        captured.code != cli::kExitDiscChanged) {
        return 0;
    }
    Require(captured.out == report.out, "the capture run prints the report's lines",
            "report:\n" + report.out + "capture:\n" + captured.out);

    const std::string text = ReadFile(file);
    const CaptureParseResult parsed = ParseCapture(text, file.string());
    Require(parsed.capture.has_value(), "a written capture reads back", parsed.error);
    if (setup.drives.size() != 1) return 0;
    const cli::DriveSourceOpener replay = [&](const cli::Options&) {
        return ReplaySource(*parsed.capture);
    };
    const Run replayed = RunCommand([&] { return cli::RunReport(plain, replay); });
    Require(replayed.code == report.code && replayed.out == report.out,
            "the replayed capture gives the same report",
            "report:\n" + report.out + "replay:\n" + replayed.out);
    return 0;
}
