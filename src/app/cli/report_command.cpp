/*
 * Runs the report on the drive already started and selected, streaming its lines through a sink,
 * then turns the reported facts into messages and an exit code. The sink counts Clear calls: until
 * the second one, each line only updates the terminal status. After it, each line clears the
 * status and prints to the output. ReportLines drops the first collected line, the waiting line,
 * for the JSON document.
 */
#include "app/cli/report_command.h"

#include <cstdio>

#include "app/cli/cli_output.h"
#include "app/cli/commands.h"
#include "app/cli/drive_json.h"
#include "app/cli/drive_start.h"

namespace korvalend::cli {
namespace {

// Report lines go to out as they are made; the waiting line only to a terminal, as a status
// line that is wiped before the report.
class StreamSink final : public ReportSink {
  public:
    StreamSink(std::FILE* out, TerminalStatus* status) : out_(out), status_(status) {}
    void Clear() override { ++clears_; }
    void AddLine(const std::string& line) override {
        lines_.push_back(line);
        if (clears_ < 2) {
            if (status_) status_->Show(line);
            return;
        }
        if (status_) status_->Clear();
        if (out_) PrintLine(out_, line);
    }
    void Flush() override { std::fflush(stderr); }
    std::vector<std::string> ReportLines() const {
        // The lines after the waiting line.
        return lines_.empty() ? lines_ : std::vector<std::string>(lines_.begin() + 1, lines_.end());
    }

  private:
    std::FILE* out_;
    TerminalStatus* status_;
    int clears_ = 0;
    std::vector<std::string> lines_;
};

}  // namespace

int ReportOn(Started& started, const Options& options, std::FILE* linesOut) {
    // In JSON mode lines are only collected, not printed, so standard output holds just the
    // document.
    StreamSink sink(options.json ? nullptr : linesOut, started.status.get());
    const ReportFacts facts = started.app->Query(sink);
    if (facts.systemFailure) Error(SystemFailureMessage(*facts.systemFailure));
    if (facts.discChange) Error(DiscChangeMessage(*facts.discChange));
    if (options.json) WriteReportJson(started.app->SelectedRecord(), facts, sink.ReportLines());
    std::fflush(linesOut);
    // A system failure outranks a disc change in the exit code when both are set.
    if (facts.systemFailure) return kExitSystemFailure;
    return facts.discChange ? kExitDiscChanged : kExitOk;
}

int RunReport(const Options& options, const DriveSourceOpener& openSource) {
    Started started;
    if (auto code = StartOnRequestedDrive(options, false, openSource, started)) return *code;
    return ReportOn(started, options, stdout);
}

}  // namespace korvalend::cli
