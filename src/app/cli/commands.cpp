/*
 * Carries out the tool's commands: list, report, capture, about, lookup, user-file and build. The
 * drive commands share one path: StartApp opens a DriveSession and runs discovery in a
 * MediaCheckApp held in Started, SelectRequestedDrive makes one drive current, and ReportOn
 * streams the report through StreamSink. Messages go to standard error through Error; results go
 * to standard output as text or, with --json, as one JSON document built with JsonWriter. Each Run
 * function returns one of the kExit codes, and a system failure or disc change met while reporting
 * replaces a plain success.
 */
#include "app/cli/commands.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/drive_session.h"
#include "app/cli/json_writer.h"
#include "app/cli/terminal_status.h"
#include "app/core/about_text.h"
#include "app/core/drive_filter.h"
#include "app/core/drive_list.h"
#include "app/core/media_check_app.h"
#include "app/core/no_drive_help.h"
#include "app/core/offline_lookup.h"
#include "app/core/system_failure.h"
#include "app/core/text_encoding.h"
#include "builder/builder_core.h"
#include "builder/configuration_block.h"
#include "device/aspi_manager.h"
#include "mmc/type_names.h"

namespace korvalend::cli {
namespace {

void PrintLine(std::FILE* out, const std::string& bytes) {
    // DisplayText turns the bytes into what the terminal shows; fwrite with the explicit size
    // keeps every byte of the converted text, even a zero byte.
    const std::string text = DisplayText(bytes);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
}

void Error(const std::string& message) {
    // The message goes through DisplayText too, so every error line is shown the same way as
    // report lines.
    std::fprintf(stderr, "korvalend-cli: %s\n", DisplayText(message).c_str());
}

// The media lines a file lost, named on standard error; a long run of them is cut short.
void NoteDroppedLines(const std::string& file, const std::vector<DroppedLine>& dropped) {
    // With 25 dropped lines, the first 20 are named one by one and a 21st message reads "5 more
    // media lines dropped".
    constexpr std::size_t kShown = 20;
    for (std::size_t i = 0; i < dropped.size() && i < kShown; ++i) {
        Error(DroppedLineNote(file, dropped[i]));
    }
    if (dropped.size() > kShown) {
        Error(file + ": " + std::to_string(dropped.size() - kShown) + " more media lines dropped");
    }
}

// What loading the user-defined media file left out, a conversion error that ended it, and a
// file that could not be read at all.
void NoteUserFileLoad(const UserMediaLoad& load) {
    // A read error is named first; the dropped lines and a conversion error may still follow it.
    if (load.readError) Error(*load.readError);
    NoteDroppedLines(load.path, load.dropped);
    if (load.conversionError) {
        // The message has the form "path:line: message", so the line number shows where reading
        // stopped.
        Error(load.path + ":" + std::to_string(load.conversionLine) + ": " + *load.conversionError +
              " (the file is read up to this line)");
    }
}

// A value of the report or the drive list without the blanks that pad it to its column.
std::string Trimmed(std::string_view text) {
    // Only spaces count as padding; tabs and other blanks stay. A text made only of spaces becomes
    // empty. For example, "  DVDRW  " becomes "DVDRW".
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Report lines go to out as they are made; the waiting line only to a terminal, as a status
// line that is wiped before the report.
class StreamSink final : public ReportSink {
  public:
    StreamSink(std::FILE* out, TerminalStatus* status) : out_(out), status_(status) {}
    // Only the number of calls is kept. The second call marks where the report proper begins.
    void Clear() override { ++clears_; }
    void AddLine(const std::string& line) override {
        lines_.push_back(line);
        // Every line added before the second Clear is shown only as the terminal status line, and
        // is never printed to out. From the second Clear on, each line first wipes the status and
        // is then printed.
        if (clears_ < 2) {
            if (status_) status_->Show(line);
            return;
        }
        // The status is wiped before each printed line so that a report line never lands on top of
        // the waiting line.
        if (status_) status_->Clear();
        if (out_) PrintLine(out_, line);
    }
    void Flush() override { std::fflush(stderr); }
    // Every line is kept, including the ones shown only as status. The first one is dropped here,
    // which assumes that exactly one line came before the report.
    std::vector<std::string> ReportLines() const {
        // The lines after the waiting line.
        return lines_.empty() ? lines_ : std::vector<std::string>(lines_.begin() + 1, lines_.end());
    }

  private:
    // Null when the lines are only collected, as for a JSON report. The lines are then still kept
    // in lines_.
    std::FILE* out_;
    // Null when standard error is not a terminal or a trace is written. The lines before the
    // report are then not shown at all.
    TerminalStatus* status_;
    int clears_ = 0;
    std::vector<std::string> lines_;
};

const char* BusName(std::uint32_t bus) {
    // Any bus code other than the two known ones is named "other".
    return bus == kBusUsb ? "usb" : bus == kBus1394 ? "ieee1394" : "other";
}

void WriteDriveJson(JsonWriter& json, std::string_view key, const DriveRecord& r,
                    std::optional<std::size_t> number = std::nullopt) {
    json.BeginObject(key);
    // Only the drive list passes a number: it is the index --drive takes. A report's drive object
    // has no "number" key.
    if (number) json.Integer("number", static_cast<std::int64_t>(*number));
    json.String("device", r.rootPath.data());
    json.String("name", DeviceShortName(r));
    json.BeginObject("address");
    json.Integer("host", r.adapter);
    json.Integer("channel", r.pathId);
    json.Integer("target", r.target);
    json.Integer("lun", r.lun);
    json.EndObject();
    json.String("bus", BusName(r.busType));
    // These fields are padded to their column, so they are trimmed before they are written.
    json.String("vendor", Trimmed(r.vendor.data()));
    json.String("product", Trimmed(r.product.data()));
    json.String("revision", Trimmed(r.revision.data()));
    json.Integer("driveType", r.driveType);
    // A drive with no type name gets an empty string, not null.
    json.String("driveTypeName", Trimmed(r.driveTypeName ? r.driveTypeName : ""));
    json.Bool("cdrWriter", r.cdrWriter);
    json.Bool("writer", IsListedWriter(r));
    json.String("line", FormatDriveLine(r));
    json.EndObject();
}

void WriteSystemFailureJson(JsonWriter& json, std::string_view key, const SystemFailure& failure) {
    json.BeginObject(key);
    json.String("device", failure.device);
    json.String("name", failure.name);
    json.String("words", failure.words);
    json.Integer("commands", failure.count);
    json.Bool("gone", failure.Gone());
    json.String("message", SystemFailureMessage(failure));
    json.EndObject();
}

// Names each drive the system failed, with its words, on standard error.
void NoteSystemFailures(const std::vector<SystemFailure>& failures) {
    for (const SystemFailure& failure : failures) Error(SystemFailureMessage(failure));
}

// Why no drive is used, as a JSON document: an empty drive list, the reason and what to try.
void WriteNoDriveJson(const std::string& reason, const std::vector<std::string>& details,
                      const std::vector<SystemFailure>* failures = nullptr) {
    // The "drives" key is always present as an empty array, so a reader can treat this document
    // like a drive list.
    JsonWriter json;
    json.BeginObject();
    json.BeginArray("drives");
    json.EndArray();
    json.String("reason", reason);
    json.BeginArray("details");
    for (const std::string& line : details) json.String({}, line);
    json.EndArray();
    if (failures) {
        json.BeginArray("systemErrors");
        // The failures are written only when the caller passes them. RunList does, and NoDrive
        // does not.
        for (const SystemFailure& failure : *failures) WriteSystemFailureJson(json, {}, failure);
        json.EndArray();
    }
    json.EndObject();
    std::fputs(json.Text().c_str(), stdout);
}

// Says that no drive can be used, why, and what to try; on standard error, and as a JSON
// document when asked for one.
int NoDrive(const Options& options, const std::string& reason,
            const std::vector<std::string>& details) {
    Error(reason);
    for (const std::string& line : details) Error(line);
    // The reason and details always go to standard error. With --json, a JSON document is written
    // to standard output as well.
    if (options.json) WriteNoDriveJson(reason, details);
    return kExitFailure;
}

bool IsNumber(const std::string& text) {
    // A number is from one to five decimal digits. "3" picks a line of the list, while "123456",
    // an empty text and a path are all taken as a device name. The length limit also keeps
    // std::stoi in SelectRequestedDrive from overflowing.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos &&
           text.size() < 6;
}

// The device --drive names, when it names one rather than a line of the list.
std::optional<std::string> DriveByDevice(const Options& options) {
    if (options.drive && !IsNumber(*options.drive)) return options.drive;
    return std::nullopt;
}

struct Started {
    // The members are filled in this order by StartApp. The app refers to the session's parts, so
    // the session must outlive it.
    std::unique_ptr<TerminalStatus> status;
    std::unique_ptr<DriveSession> session;
    std::unique_ptr<MediaCheckApp> app;
    // Stays NoDevice until Start runs, so a Started that failed early never looks like a success.
    StartupStatus startup = StartupStatus::NoDevice;
};

// Opens the drives and runs discovery: of every drive, or only of the one --drive names by its
// device. Returns an exit code when that already failed.
std::optional<int> StartApp(const Options& options, bool record,
                            const DriveSourceOpener& openSource, Started& started) {
    // A status line on a terminal, unless the trace is written there line by line.
    if (!options.trace && TerminalStatus::StandardErrorIsTerminal()) {
        started.status = std::make_unique<TerminalStatus>(stderr);
    }
    const std::optional<std::string> onlyDrive = DriveByDevice(options);
    SessionResult opened =
        OpenDriveSession(options, record, onlyDrive, started.status.get(), openSource);
    if (!opened.session) {
        Error(opened.error);
        // A session that cannot be opened ends with exit code 3, the code for a capture file that
        // cannot be used.
        return kExitBadFile;
    }
    for (const std::string& note : opened.notes) Error(note);
    started.session = std::move(opened.session);
    started.app = std::make_unique<MediaCheckApp>(*started.session->top, *started.session->clock,
                                                  RunningConfigurationBlock(),
                                                  options.allDrives || onlyDrive.has_value());
    started.startup = started.app->Start();
    // The status line is wiped before the user media file notes and any startup error, so those
    // messages start on a clean line.
    if (started.status) started.status->Clear();
    // The user media file is loaded after discovery, and its notes are printed even when the
    // command then stops for lack of a drive.
    NoteUserFileLoad(started.app->LoadUserMediaFile());
    if (started.startup == StartupStatus::NoDevice) {
        Error(kNoDeviceMessage);
        return kExitFailure;
    }
    if (started.startup == StartupStatus::NoDrive) {
        return NoDrive(
            options, kNoDriveMessage,
            ExplainNoDrive(*started.session->base, onlyDrive, !started.session->simulated));
    }
    return std::nullopt;
}

void WriteReportJson(const DriveRecord* record, const ReportFacts& facts,
                     const std::vector<std::string>& lines, bool reported = true);

// Makes the drive the options name current. Returns an exit code on failure.
std::optional<int> SelectRequestedDrive(const Options& options, Started& started) {
    MediaCheckApp& app = *started.app;
    int line = 0;
    if (options.drive && IsNumber(*options.drive)) {
        line = std::stoi(*options.drive);
        // Only the upper bound is checked, because IsNumber allows no sign. With three lines in
        // the list, "3" is refused with exit code 2.
        if (line >= static_cast<int>(app.Drives().lines.size())) {
            Error("there is no drive " + *options.drive + " in the list (see korvalend-cli list" +
                  std::string(options.allDrives ? " --all" : "") + ")");
            return kExitUsage;
        }
    } else if (options.drive) {
        // Discovery met only the drives the name matches (all of them where a manager library
        // carries the drives): the first one that matches is the one.
        line = -1;
        for (std::size_t i = 0; i < app.Drives().lines.size() && line < 0; ++i) {
            const DriveRecord* r =
                app.Device()->GetDriveRecord(static_cast<unsigned>(app.Drives().driveMap[i]));
            if (r &&
                DriveNameMatches(r->rootPath.data(), *options.drive, !started.session->simulated)) {
                line = static_cast<int>(i);
            }
        }
        if (line < 0) {
            Error("there is no drive " + *options.drive +
                  " in the list (see korvalend-cli list --all)");
            // An unmatched device name ends with exit code 1. A number that is out of range ends
            // with exit code 2.
            return kExitFailure;
        }
    } else if (started.startup == StartupStatus::NoListedDrive) {
        // This is reached only without --drive, when discovery found drives but none the list
        // shows by default.
        return NoDrive(options, kNoWriterMessage,
                       {"Use --all to see every optical drive, and --drive to choose one."});
    }
    if (!app.SelectLine(line)) {
        const OpenFailure& failure = app.Device()->LastOpenFailure();
        const auto index =
            static_cast<unsigned>(app.Drives().driveMap[static_cast<std::size_t>(line)]);
        // Any other open failure, and a NotFound with no recorded system failure, falls through to
        // the plain error below.
        if (failure.error == OpenError::NotFound) {
            // Found by discovery, gone since: no report of a drive that is not there.
            ReportFacts facts;
            facts.systemFailure = UnopenedDriveFailure(*app.Device(), index);
            if (facts.systemFailure) {
                Error(SystemFailureMessage(*facts.systemFailure));
                // The JSON has reported set to false, so every fact of the disc is null and the
                // lines array is empty.
                if (options.json) WriteReportJson(app.SelectedRecord(), facts, {}, false);
                return kExitSystemFailure;
            }
        }
        // An empty message is replaced by the drive's root, as in "cannot open" followed by the
        // root.
        Error(failure.message.empty() ? "cannot open " + failure.root : failure.message);
        return kExitFailure;
    }
    return std::nullopt;
}

// Discovery, then the drive the options name made current.
std::optional<int> StartOnRequestedDrive(const Options& options, bool record,
                                         const DriveSourceOpener& openSource, Started& started) {
    // Selection runs only when discovery returned no exit code.
    if (auto code = StartApp(options, record, openSource, started)) return code;
    return SelectRequestedDrive(options, started);
}

// The facts of a report that was made.
void WriteReportFactsJson(JsonWriter& json, const ReportFacts& facts) {
    json.Integer("discType", facts.discType);
    json.String("discTypeName", Trimmed(DiscTypeName(facts.discType)));
    // A disc that is neither CD nor DVD gets "none", and its atip, identifier and speeds are null.
    json.String("family", facts.isCd ? "cd" : facts.isDvd ? "dvd" : "none");
    if (facts.isCd) {
        json.BeginObject("atip");
        json.Integer("leadIn", facts.leadIn);
        json.Integer("leadOut", facts.leadOut);
        json.Integer("lba", facts.lba);
        json.Number("megabytes", facts.capacityMb, 2);
        json.EndObject();
    } else {
        json.Null("atip");
    }
    if (facts.isDvd) {
        std::string hex;
        // Each piece is a space, two hex digits and the terminating zero: four bytes. The first
        // byte has no leading space, so 0x52 then 0x49 becomes "52 49".
        char pair[4];
        for (std::uint8_t b : facts.identifier) {
            std::snprintf(pair, sizeof pair, "%s%02X", hex.empty() ? "" : " ", b);
            hex += pair;
        }
        json.String("identifier", hex);
        json.Integer("blocks", facts.blocks);
        json.Number("gigabytes", facts.capacityGb, 2);
    } else {
        json.Null("identifier");
    }
    if (facts.maker) {
        json.String("maker", *facts.maker);
    } else {
        json.Null("maker");
    }
    if (facts.isCd || facts.isDvd) {
        json.BeginObject("speeds");
        json.Number("writeKBps", facts.writeSpeed, 0);
        json.Number("readKBps", facts.readSpeed, 0);
        // CD multiples are written with no decimals, DVD multiples with one.
        json.Number("writeMultiple", facts.writeMultiple, facts.isCd ? 0 : 1);
        json.Number("readMultiple", facts.readMultiple, facts.isCd ? 0 : 1);
        json.EndObject();
    } else {
        json.Null("speeds");
    }
    json.BeginObject("lastSense");
    json.String("code", facts.lastSenseCode);
    json.String("text", facts.lastSenseText);
    json.EndObject();
}

// The report as a JSON document; reported false for a drive that could not be reached at all,
// whose facts are all null.
void WriteReportJson(const DriveRecord* record, const ReportFacts& facts,
                     const std::vector<std::string>& lines, bool reported) {
    JsonWriter json;
    json.BeginObject();
    if (record) {
        WriteDriveJson(json, "drive", *record);
    } else {
        json.Null("drive");
    }
    json.BeginArray("lines");
    for (const std::string& line : lines) json.String({}, line);
    json.EndArray();
    if (reported) {
        WriteReportFactsJson(json, facts);
    } else {
        // With reported false, these eight keys are still written, as nulls, so the document keeps
        // the same keys as a made report.
        for (const char* key : {"discType", "discTypeName", "family", "atip", "identifier", "maker",
                                "speeds", "lastSense"}) {
            json.Null(key);
        }
    }
    if (facts.systemFailure) {
        WriteSystemFailureJson(json, "systemError", *facts.systemFailure);
    } else {
        json.Null("systemError");
    }
    if (facts.discChange) {
        json.BeginObject("discChange");
        json.String("device", facts.discChange->device);
        json.String("name", facts.discChange->name);
        json.String("sense", facts.discChange->sense);
        json.String("message", DiscChangeMessage(*facts.discChange));
        json.EndObject();
    } else {
        json.Null("discChange");
    }
    json.EndObject();
    std::fputs(json.Text().c_str(), stdout);
}

int ReportOn(Started& started, const Options& options, std::FILE* linesOut) {
    // With --json, out is null, so the lines are only collected for the document and nothing is
    // printed as text.
    StreamSink sink(options.json ? nullptr : linesOut, started.status.get());
    const ReportFacts facts = started.app->Query(sink);
    if (facts.systemFailure) Error(SystemFailureMessage(*facts.systemFailure));
    if (facts.discChange) Error(DiscChangeMessage(*facts.discChange));
    // With --json, the report lines after the waiting line become the document's "lines" array.
    if (options.json) WriteReportJson(started.app->SelectedRecord(), facts, sink.ReportLines());
    std::fflush(linesOut);
    // A system failure takes precedence over a disc change: exit code 4, then 5, then 0.
    if (facts.systemFailure) return kExitSystemFailure;
    return facts.discChange ? kExitDiscChanged : kExitOk;
}

}  // namespace

int RunList(const Options& options, const DriveSourceOpener& openSource) {
    Started started;
    if (auto code = StartApp(options, false, openSource, started)) return *code;
    const MediaCheckApp& app = *started.app;
    // Drives that went away or stopped answering through the system while they were found.
    const std::vector<SystemFailure> failures = started.app->SystemFailures();
    NoteSystemFailures(failures);
    const bool none = app.Drives().lines.empty();
    const std::string noWriter = std::string(kNoWriterMessage);
    const std::string useAll = "Use --all to see every optical drive.";
    if (options.json && none) {
        WriteNoDriveJson(noWriter, {useAll}, &failures);
    } else if (options.json) {
        JsonWriter json;
        json.BeginObject();
        json.BeginArray("drives");
        for (std::size_t i = 0; i < app.Drives().lines.size(); ++i) {
            const DriveRecord* r = started.app->Device()->GetDriveRecord(
                static_cast<unsigned>(app.Drives().driveMap[i]));
            // A line with no drive record is left out, but the next drive keeps its own index i,
            // so numbers can skip.
            if (r) WriteDriveJson(json, {}, *r, i);
        }
        json.EndArray();
        json.BeginArray("systemErrors");
        for (const SystemFailure& failure : failures) WriteSystemFailureJson(json, {}, failure);
        json.EndArray();
        json.EndObject();
        std::fputs(json.Text().c_str(), stdout);
    } else {
        // The number --drive takes, in front of each line of the shared list.
        for (std::size_t i = 0; i < app.Drives().lines.size(); ++i) {
            // For example " 3: " before the fourth line, the number that --drive 3 selects.
            std::printf("%2zu: ", i);
            PrintLine(stdout, app.Drives().lines[i]);
        }
    }
    // The no-writer message goes to standard error in both text and JSON modes.
    if (none) Error(noWriter + " " + useAll);
    // The listing itself may have succeeded: any drive that failed through the system still makes
    // the exit code 4.
    return failures.empty() ? kExitOk : kExitSystemFailure;
}

int RunReport(const Options& options, const DriveSourceOpener& openSource) {
    Started started;
    // record is false, so the session records nothing.
    if (auto code = StartOnRequestedDrive(options, false, openSource, started)) return *code;
    return ReportOn(started, options, stdout);
}

int RunCapture(const Options& options, const DriveSourceOpener& openSource) {
    Started started;
    int code = kExitOk;
    // record is true, so the session's recorder keeps the commands sent to each drive.
    if (auto failed = StartOnRequestedDrive(options, true, openSource, started)) {
        // A drive gone since discovery is captured all the same: the capture replays to the
        // same end.
        if (*failed != kExitSystemFailure) return *failed;
        code = *failed;
    } else {
        // With the capture on standard output, the report goes to standard error.
        Options reportOptions = options;
        // A capture never writes a JSON report, even with --json, because standard output may hold
        // the capture.
        reportOptions.json = false;
        code = ReportOn(started, reportOptions, options.output ? stdout : stderr);
    }

    // After a failed selection this may be null, and the command ends with "nothing was recorded".
    const DriveRecord* record = started.app->SelectedRecord();
    // A drive found through the ASPI manager has no device path; its commands are recorded
    // under its manager name.
    const std::string root =
        !record ? std::string()
        : record->rootPath[0]
            ? std::string(record->rootPath.data())
            : AspiDriveName({record->adapter, record->pathId, record->target, record->lun});
    // The capture is looked up under the same root the commands were recorded under. With no
    // record, there is nothing to look up.
    const DriveCapture* capture = record ? started.session->recorder->CaptureOf(root) : nullptr;
    if (!capture) {
        Error("nothing was recorded");
        return kExitFailure;
    }
    const std::string text = FormatCapture(*capture);
    if (!options.output) {
        std::fputs(text.c_str(), stdout);
        // The exit code of the report is kept, so a disc change or system failure still shows when
        // the capture itself succeeded.
        return code;
    }
    // The file is written in binary mode and truncated, so the capture text is saved byte for byte
    // and replaces any older file.
    std::ofstream out(*options.output, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // The stream is checked after close, so a failure while flushing the last bytes is caught too.
    if (!out) {
        Error("cannot write the capture to " + *options.output);
        return kExitFailure;
    }
    std::fprintf(stderr, "korvalend-cli: capture of %s written to %s\n", root.c_str(),
                 options.output->c_str());
    return code;
}

int RunAbout(const Options& options) {
    const ConfigurationBlockView block = RunningConfigurationBlock();
    if (options.json) {
        namespace f = block_field;
        JsonWriter json;
        json.BeginObject();
        json.String("caption", WindowCaption(block));
        json.String("name", block.Text(f::kName));
        json.String("date", block.Text(f::kDate));
        // The three version fields are joined with dots: fields 1, 4 and 0 give "1.4.0".
        json.String("version", std::string(block.Text(f::kMajor)) + "." +
                                   std::string(block.Text(f::kMinor)) + "." +
                                   std::string(block.Text(f::kRev)));
        json.String("models", block.Text(f::kModel));
        json.String("remark", block.Text(f::kRemark));
        json.String("copyright", block.Text(f::kCopyright));
        json.EndObject();
        std::fputs(json.Text().c_str(), stdout);
        return kExitOk;
    }
    PrintLine(stdout, WindowCaption(block));
    // The about text is shown through DisplayText, like every other printed line.
    std::fputs(DisplayText(AboutText(block)).c_str(), stdout);
    return kExitOk;
}

int RunLookup(const Options& options) {
    const auto& args = options.arguments;
    const ConfigurationBlockView block = RunningConfigurationBlock();
    UserMediaLists user;
    // The user media lists are loaded first and passed to both lookups, so the user's own records
    // take part.
    NoteUserFileLoad(LoadUserMediaFile(user));
    const char* maker = nullptr;
    // The cd form takes exactly two times after "cd"; any other count falls through to the usage
    // error.
    if (args.size() == 3 && args[0] == "cd") {
        const auto leadIn = ParseAtipTime(args[1]);
        const auto leadOut = ParseAtipTime(args[2]);
        if (!leadIn || !leadOut) {
            Error(
                "ATIP times are written 972666 or 97:26:66, with seconds below 60 and frames "
                "below 75");
            return kExitUsage;
        }
        maker = LookupCdMakerOffline(&user, block, *leadIn, *leadOut);
    } else if (args.size() >= 2 && (args[0] == "dvd+" || args[0] == "dvd-")) {
        std::string hex;
        // The hex arguments are joined with no separator, so "52 49 43" given as three arguments
        // is read as "524943".
        for (std::size_t i = 1; i < args.size(); ++i) hex += args[i];
        const auto bytes = ParseIdentifierHex(hex);
        if (!bytes) {
            Error(
                "a DVD identifier is up to 12 bytes in hexadecimal, such as "
                "5249434F484A504E523031");
            return kExitUsage;
        }
        // The parsed bytes are only viewed through the span, not copied, so bytes must stay alive
        // while the lookup runs.
        const std::span<const std::uint8_t> id(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                               bytes->size());
        maker = LookupDvdMakerOffline(&user, block, args[0] == "dvd+", id);
    } else {
        Error("lookup takes 'cd LEADIN LEADOUT', 'dvd+ HEX' or 'dvd- HEX'");
        return kExitUsage;
    }
    const std::string line = OfflineMakerLine(maker);
    if (options.json) {
        JsonWriter json;
        json.BeginObject();
        if (maker) {
            json.String("maker", maker);
        } else {
            json.Null("maker");
        }
        json.String("line", line);
        json.EndObject();
        std::fputs(json.Text().c_str(), stdout);
    } else {
        PrintLine(stdout, line);
    }
    // The same rule for CD and DVD: no maker known for the disc is exit code 1.
    return maker ? kExitOk : kExitFailure;
}

int RunUserFile(const Options& options) {
    const auto& args = options.arguments;
    std::optional<std::string> picked;
    if (args.size() == 2 && args[0] == "add") {
        // Like the file dialog: only an existing file can be chosen, by its full path.
        std::error_code ec;
        // The error code form of exists is used, so a path that cannot be checked counts as
        // missing instead of throwing.
        if (!std::filesystem::exists(args[1], ec)) {
            Error("File not exists ! (" + args[1] + ")");
            return kExitBadFile;
        }
        // picked stays empty for "remove", which ApplyUserFileChoice takes as removing the user
        // file.
        picked = std::filesystem::absolute(args[1], ec).string();
    } else if (!(args.size() == 1 && args[0] == "remove")) {
        Error("user-file takes 'add FILE' or 'remove'");
        return kExitUsage;
    }
    UserMediaLists lists;
    const UserFileChoiceOutcome outcome = ApplyUserFileChoice(picked, lists);
    // A file that cannot be read ends with exit code 3 before the outcome message is printed.
    if (outcome.load.readError) {
        Error(*outcome.load.readError);
        return kExitBadFile;
    }
    PrintLine(stdout, outcome.message);
    NoteUserFileLoad(outcome.load);
    // A conversion error still leaves the message and its notes printed, but the command ends with
    // exit code 3.
    if (outcome.load.conversionError) return kExitBadFile;
    if (picked) {
        // The counts are printed only for "add", and count what the loaded lists now hold.
        std::printf("%zu CD and %zu DVD records loaded\n", lists.cdList.size(),
                    lists.dvdList.size());
    }
    // Loading may succeed while the setting is not stored; that ends with exit code 1.
    return outcome.settingStored ? kExitOk : kExitFailure;
}

int RunBuild(const Options& options, const char* argv0) {
    if (options.arguments.size() != 1) {
        Error("build takes one parameter file");
        return kExitUsage;
    }
    std::string prototype;
    if (options.prototype) {
        prototype = *options.prototype;
    } else {
        // When the running executable's path cannot be found, argv0 is used as the prototype.
        const auto self = RunningExecutablePath();
        prototype = self.empty() ? std::string(argv0) : self.string();
    }
    // Without --output, the build writes "Korvalend.Exe" in the current directory.
    const std::string output = options.output.value_or("Korvalend.Exe");
    const BuildOutcome outcome = BuildFromParameterFile(options.arguments[0], prototype, output);
    // Dropped lines are named whatever the build's status, even when it succeeded.
    NoteDroppedLines(options.arguments[0], outcome.dropped);
    const std::string caption(CaptionText(outcome.caption));
    if (outcome.status == BuildStatus::Created) {
        std::printf("%s: %s\n", caption.c_str(), DisplayText(outcome.message).c_str());
        return kExitOk;
    }
    std::string message = outcome.message;
    if (outcome.status == BuildStatus::ConversionError) {
        // With detail "params.txt:12" and message "bad value", the line reads "params.txt:12: bad
        // value". Other statuses put the detail in parentheses after the message.
        message = outcome.detail + ": " + message;  // file and line first, like a compiler
    } else if (!outcome.detail.empty()) {
        message += " (" + outcome.detail + ")";
    }
    std::fprintf(stderr, "korvalend-cli: %s: %s\n", caption.c_str(), DisplayText(message).c_str());
    switch (outcome.status) {
        case BuildStatus::NoFileSelected:
        case BuildStatus::FileNotFound:
        case BuildStatus::ParameterFileUnreadable:
        case BuildStatus::ConversionError:
            return kExitBadFile;
        default:
            // Every other status that is not Created ends with exit code 1.
            return kExitFailure;
    }
}

}  // namespace korvalend::cli
