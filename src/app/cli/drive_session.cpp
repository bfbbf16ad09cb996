/*
 * Builds a drive session by opening a drive source and stacking wrapper platforms over its
 * platform. The source is the caller's opener when one is given; otherwise it is the demo or the
 * replay files the options name, with manager messages sent to standard error. Each wrapper wraps
 * the current top and becomes the new top, in the order filter, recorder, tracer, watcher. So the
 * watcher sees calls first and the filter sits nearest the source, while base keeps the unwrapped
 * platform.
 */
#include "app/cli/drive_session.h"

#include <cstdio>

namespace korvalend::cli {

namespace {

// A terminal program shows no boxes: the manager's messages go to standard error, each on one
// line as "CAPTION TEXT".
void PrintManagerMessage(const std::string& text, const std::string& caption) {
    // Newlines become spaces so each message stays on one line; e.g. caption "Error" and text "No
    // disc\nRetry" print as "korvalend-cli: Error No disc Retry".
    std::string line = caption + " " + text;
    for (char& c : line) {
        if (c == '\n') c = ' ';
    }
    std::fprintf(stderr, "korvalend-cli: %s\n", line.c_str());
}

}  // namespace

SessionResult OpenDriveSession(const Options& options, bool record,
                               const std::optional<std::string>& onlyDrive, TerminalStatus* status,
                               const DriveSourceOpener& openSource) {
    DriveSourceResult opened =
        openSource ? openSource(options)
                   : OpenDriveSource(options.demo, options.replayFiles, PrintManagerMessage);
    // A source that failed to open yields no session; its error goes back to the caller and its
    // notes are dropped.
    if (!opened.source) return {nullptr, opened.error, {}};
    auto session = std::make_unique<DriveSession>();
    session->source = std::move(opened.source);
    session->clock = session->source->clock;
    session->base = session->source->platform.get();
    session->simulated = session->source->simulated;
    session->top = session->base;
    if (onlyDrive) {
        session->filter =
            std::make_unique<SingleDrivePlatform>(*session->top, *onlyDrive, !session->simulated);
        session->top = session->filter.get();
    }
    if (record) {
        session->recorder = std::make_unique<RecordingPlatform>(*session->top, *session->clock);
        session->top = session->recorder.get();
    }
    if (options.trace) {
        session->tracer = std::make_unique<TracePlatform>(*session->top, *session->clock, stderr);
        session->top = session->tracer.get();
    }
    if (status) {
        session->watcher = std::make_unique<WaitWatchingPlatform>(
            *session->top, *session->clock,
            [status](const std::string& text) { status->Show(text); });
        session->top = session->watcher.get();
    }
    return {std::move(session), {}, std::move(opened.notes)};
}

}  // namespace korvalend::cli
