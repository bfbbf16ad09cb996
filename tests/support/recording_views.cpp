/*
 * Records what the models show instead of drawing it, and plays the window thread's part for drive
 * work: the worker calls WakeFromWorker, which counts wake-ups under a mutex and signals a
 * condition variable, and RunUntil takes the worker's events on the test thread and waits for the
 * next wake-up until a condition holds or 20 seconds pass.
 */
#include "support/recording_views.h"

#include <chrono>

namespace korvalend::test {
namespace {

// Puts a line feed between lines and none after, so {"a", "b"} gives "a\nb".
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

// An empty queue and a queued nothing both read as a cancelled dialog.
std::optional<std::string> NextAnswer(std::deque<std::optional<std::string>>& answers) {
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace

void RecordingMainWindow::ShowDrives(const std::vector<std::string>& lines, int selected,
                                     const std::string& emptyText) {
    driveLines = lines;
    selectedLine = selected;
    placeholder = emptyText;
}

void RecordingMainWindow::ShowReport(const std::vector<std::string>& lines) {
    report = lines;
    NoteReport();
}

void RecordingMainWindow::AppendReportLine(const std::string& line) {
    report.push_back(line);
    NoteReport();
}

void RecordingMainWindow::NoteReport() {
    reportTexts.push_back(Joined(report));
}

void RecordingMainWindow::ShowMessage(const Message& message) {
    messages.push_back(message);
    if (whileMessageShown) whileMessageShown(message);
}

std::optional<std::string> RecordingMainWindow::PickFile() {
    return NextAnswer(openFileAnswers);
}

void RecordingMainWindow::WakeFromWorker() {
    {
        std::lock_guard lock(mutex_);
        ++wakes_;
    }
    woken_.notify_all();
}

int RecordingMainWindow::Wakes() {
    std::lock_guard lock(mutex_);
    return wakes_;
}

bool RecordingMainWindow::WaitForWake(int seen, int milliseconds) {
    std::unique_lock lock(mutex_);
    return woken_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [&] { return wakes_ != seen; });
}

bool RecordingMainWindow::RunUntil(MainWindowModel& model, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        // The count is read before the events are taken, so a wake-up that comes while they are
        // handled makes the next wait return at once instead of being lost.
        const int seen = Wakes();
        model.TakeWorkerEvents();
        if (done()) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        WaitForWake(seen, static_cast<int>(left.count()));
    }
}

void RecordingBuilder::ShowMessage(const Message& message) {
    messages.push_back(message);
    // Before any SetBuildEnabled call the button counts as on.
    buildEnabledAtMessage.push_back(buildEnabled.empty() || buildEnabled.back());
}

std::optional<std::string> RecordingBuilder::PickFile() {
    return NextAnswer(openFileAnswers);
}

}  // namespace korvalend::test
