/*
 * Runs a MediaCheckApp on the worker's thread and reports back to the GUI only through signals.
 * The constructor wraps the source's platform in StoppableDrives. Start then creates the app,
 * Query streams report lines, and Shutdown ends the thread. RequestStop may come from another
 * thread to cut a running report short.
 */
#include "app/gui/device_worker.h"

#include <QThread>

#include "app/core/stoppable_query.h"
#include "app/gui/qt_text.h"

namespace korvalend::gui {

DeviceWorker::DeviceWorker(std::unique_ptr<DriveSource> source, ConfigurationBlockView block)
    : source_(std::move(source)), block_(block) {
    // Without a source there are no drives: Start then signals NoDevice with no lines, and Query
    // and SelectLine do nothing.
    if (source_) drives_ = std::make_unique<StoppableDrives>(*source_->platform, *source_->clock);
}

DeviceWorker::~DeviceWorker() = default;

void DeviceWorker::RequestStop() {
    if (drives_) drives_->Stop();
}

void DeviceWorker::Start() {
    StartupStatus status = StartupStatus::NoDevice;
    QStringList lines;
    QString userFileError;
    if (drives_) {
        app_ = std::make_unique<MediaCheckApp>(*drives_, drives_->GetClock(), block_);
        status = app_->Start();
        for (const std::string& line : app_->Drives().lines) lines << ToQString(line);
        userFileError = ToQString(app_->LoadUserMediaFile().ErrorText());
    }
    // Emitted whether or not there were drives, so the GUI gets an answer either way.
    emit Started(static_cast<int>(status), lines, userFileError);
}

void DeviceWorker::SelectLine(int line) {
    if (app_) app_->SelectLine(line);
}

void DeviceWorker::Query() {
    if (app_ && drives_) {
        // Each report line goes to the GUI thread as it is made.
        QueryUntilStopped(*app_, *drives_,
                          {[this] { emit ReportCleared(); },
                           [this](const std::string& line) { emit ReportLine(ToQString(line)); }});
    }
    // Emitted also when there was no app or no drives.
    emit QueryFinished();
}

void DeviceWorker::ApplyUserFileChoice(const std::optional<QString>& picked) {
    std::optional<std::string> path;
    if (picked) path = ToBytes(*picked);
    UserMediaLists scratch;
    // Without an app the choice is applied to a throwaway list, so the outcome message still comes
    // back but nothing is kept.
    UserMediaLists& lists = app_ ? app_->UserLists() : scratch;
    const UserFileChoiceOutcome outcome = korvalend::ApplyUserFileChoice(path, lists);
    emit UserFileApplied(ToQString(outcome.message), ToQString(outcome.load.ErrorText()));
}

void DeviceWorker::Shutdown() {
    // The drives and their platform stay until the worker itself goes, so that a late
    // RequestStop() from another thread still finds them.
    app_.reset();
    // Quits the event loop of the thread that runs this slot.
    QThread::currentThread()->quit();
}

}  // namespace korvalend::gui
