/*
 * Runs the main window of both desktop programs without widgets. FormCreate shows the splash and
 * texts and starts a DeviceWorker, whose events TakeWorkerEvents drains in order on the window's
 * thread and hands to the On* handlers. The flags those handlers share (queryRunning_,
 * userFileRunning_, startupDone_, hasDrives_) decide which controls Enabled switches on and which
 * clicks are ignored. Start-up ends in OnStarted, which restores the stored size, closes the
 * splash and either shows the window or ends the program. FormDestroy stops the worker, saves the
 * size and then releases the worker.
 */
#include "app/core/main_window_model.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/core/about_text.h"
#include "app/core/main_form_size.h"
#include "app/core/media_check_app.h"
#include "builder/builder_core.h"

namespace korvalend {
namespace {

// Strips spaces, tabs, CR and LF at both ends, e.g. "  x \n" gives "x"; all-blank text gives an
// empty string.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

MainWindowModel::MainWindowModel(MainWindowView& view, ConfigurationBlockView block,
                                 std::unique_ptr<DriveSource> drives)
    : view_(view), block_(block), drives_(std::move(drives)) {}

// Only stops and releases the worker; the size is saved and the splash closed only by FormDestroy.
MainWindowModel::~MainWindowModel() {
    // The view is going: the drive work ends without telling it anything more.
    if (worker_) worker_->RequestStop();
    worker_.reset();
}

void MainWindowModel::FormCreate() {
    view_.ShowUserFileButton();
    // ShowBuilder returns when the modal dialog closes, so Terminate then ends the program; no
    // worker is made and drives_ is left unused.
    if (block_.IsBuilderMode()) {
        // The main window stays hidden: the builder is the whole program.
        view_.HideWindow();
        ShowBuilder();
        Terminate();
        return;
    }

    view_.ShowSplash();
    splashShown_ = true;
    namespace f = block_field;
    view_.ShowTexts(MainWindowTexts{WindowCaption(block_), std::string(block_.Text(f::kStep1)),
                                    std::string(block_.Text(f::kStep2)),
                                    std::string(block_.Text(f::kStep3)),
                                    std::string(block_.Text(f::kCopyright))});

    // The device object is made, and the drives discovered, on the worker's thread.
    worker_ = std::make_unique<DeviceWorker>(std::move(drives_), block_,
                                             [this] { view_.WakeFromWorker(); });
    // startupDone_ is still false, so every control is switched off until OnStarted.
    UpdateEnabled();
    worker_->Start();
}

void MainWindowModel::FormDestroy() {
    // destroyed_ makes a second call do nothing.
    if (destroyed_) return;
    destroyed_ = true;
    // Drive work stops first, so that no command starts while the size is being saved.
    if (worker_) worker_->RequestStop();
    SaveSize();
    worker_.reset();  // waits for the command in flight
    if (splashShown_) {
        splashShown_ = false;
        view_.CloseSplash();
    }
}

void MainWindowModel::SaveSize() {
    const FormSize size = view_.CurrentSize();
    SaveMainFormSize(size.width, size.height);
}

// Events are handled strictly in order, also when a message box shown for one of them runs a
// message loop that delivers the next wake-up.
void MainWindowModel::TakeWorkerEvents() {
    if (!worker_) return;
    for (WorkerEvent& event : worker_->TakeEvents()) pendingEvents_.push_back(std::move(event));
    // If a handler further up the stack is still running (a message box's loop delivered this
    // wake-up), that loop handles the queued events, which keeps them in order.
    if (handlingEvents_) return;
    handlingEvents_ = true;
    // The loop also stops once worker_ has been reset, e.g. by FormDestroy during a nested message
    // loop; the remaining events are then not handled.
    while (!pendingEvents_.empty() && worker_) {
        const WorkerEvent event = std::move(pendingEvents_.front());
        pendingEvents_.pop_front();
        switch (event.kind) {
            case WorkerEvent::Kind::Started:
                OnStarted(event);
                break;
            case WorkerEvent::Kind::ReportCleared:
                OnReportCleared();
                break;
            case WorkerEvent::Kind::ReportLine:
                OnReportLine(event.text);
                break;
            case WorkerEvent::Kind::QueryFinished:
                OnQueryFinished();
                break;
            case WorkerEvent::Kind::UserFileApplied:
                OnUserFileApplied(event);
                break;
        }
    }
    handlingEvents_ = false;
}

void MainWindowModel::OnStarted(const WorkerEvent& event) {
    // After Terminate, a late start-up result changes nothing.
    if (terminating_) return;
    bool fatal = false;
    switch (event.status) {
        case StartupStatus::NoDevice:
            view_.ShowMessage(
                Message{"Error ...", kNoDeviceMessage, MessageIcon::Stop, MessageStyle::System});
            fatal = true;
            break;
        case StartupStatus::NoDrive:
            view_.ShowMessage(
                Message{"Error ...", kNoDriveMessage, MessageIcon::Stop, MessageStyle::System});
            fatal = true;
            break;
        // hasDrives_ stays false, so the drive list and query stay off and only the user-file
        // button can be used.
        case StartupStatus::NoListedDrive:
            // Drives exist, but none can write: say so, and offer nothing to select.
            driveLines_.clear();
            selectedLine_ = -1;
            view_.ShowDrives(driveLines_, selectedLine_, kNoWriterMessage);
            SetReport({kNoWriterMessage});
            break;
        case StartupStatus::Ready:
            driveLines_ = event.lines;
            selectedLine_ = 0;  // the core made line 0 current
            view_.ShowDrives(driveLines_, selectedLine_, {});
            SetReport({});
            hasDrives_ = true;
            break;
    }

    // The size is restored even when start-up failed, before the splash closes.
    RestoreSize();
    if (splashShown_) {
        splashShown_ = false;
        view_.CloseSplash();
    }
    // On a fatal status the window is never shown.
    if (fatal) {
        Terminate();
        return;
    }
    startupDone_ = true;
    UpdateEnabled();
    view_.ShowCentred();
    // A start-up error is reported only after the window is shown.
    if (!event.error.empty()) {
        view_.ShowMessage(Message{"Korvalend", event.error, MessageIcon::Stop});
    }
    view_.OnStartupFinished();
}

void MainWindowModel::Terminate() {
    terminating_ = true;
    // startupDone_ is set so that a later SplashClosedByUser does nothing, and watchers still get
    // OnStartupFinished.
    startupDone_ = true;
    view_.OnStartupFinished();
    view_.Quit();
}

// Example: current 600x400, stored width 5000 and no height, work area 1920x1040: width 1920,
// height 400; then the width is raised to at least kMainFormMinimumWidth, which wins over the work
// area; the height has no minimum.
void MainWindowModel::RestoreSize() {
    FormSize size = view_.CurrentSize();
    const StoredFormSize stored = LoadMainFormSize();
    size.width = stored.width.value_or(size.width);
    size.height = stored.height.value_or(size.height);
    // A damaged setting must not make a window larger than the screen.
    if (const std::optional<FormSize> work = view_.WorkArea()) {
        size.width = std::min(size.width, work->width);
        size.height = std::min(size.height, work->height);
    }
    size.width = std::max(size.width, kMainFormMinimumWidth);
    view_.Resize(size);
}

ControlStates MainWindowModel::Enabled() const {
    // Idle means no query, no user-file work and start-up done; the drive list and query also need
    // listed drives, so after NoListedDrive the states are {false, false, true}.
    const bool idle = !queryRunning_ && !userFileRunning_ && startupDone_;
    return ControlStates{idle && hasDrives_, idle && hasDrives_, idle};
}

void MainWindowModel::UpdateEnabled() {
    view_.SetEnabled(Enabled());
}

void MainWindowModel::SetReport(std::vector<std::string> lines) {
    // report_ and the view are always replaced together.
    report_ = std::move(lines);
    view_.ShowReport(report_);
}

void MainWindowModel::cboDrivesChange(int line) {
    // Ignored during a query so that the selection cannot change under a running report; the old
    // report is cleared.
    if (!worker_ || queryRunning_) return;
    selectedLine_ = line;
    worker_->SelectLine(line);
    SetReport({});
}

void MainWindowModel::cmdRefreshClick() {
    if (!worker_ || queryRunning_ || !hasDrives_) return;
    // queryRunning_ is set before Query so a second click is ignored; OnQueryFinished clears it.
    queryRunning_ = true;
    UpdateEnabled();
    worker_->Query();
}

void MainWindowModel::OnReportCleared() {
    SetReport({});
}

void MainWindowModel::OnReportLine(const std::string& line) {
    // Keeps report_ in step with the view without resending all lines.
    report_.push_back(line);
    view_.AppendReportLine(line);
}

void MainWindowModel::OnQueryFinished() {
    queryRunning_ = false;
    UpdateEnabled();
    view_.OnQueryFinished();
}

void MainWindowModel::cmdShowKVClick() {
    view_.ShowAbout();
}

void MainWindowModel::cmdAddUserFileClick() {
    if (!worker_ || userFileRunning_) return;
    // A cancelled dialog gives nullopt, which is still handed to the worker; the flag is set only
    // after the dialog closes.
    std::optional<std::string> picked = view_.PickFile();
    userFileRunning_ = true;
    UpdateEnabled();
    worker_->ApplyUserFileChoice(std::move(picked));
}

void MainWindowModel::OnUserFileApplied(const WorkerEvent& event) {
    // Both messages are shown before userFileRunning_ is cleared, so the controls stay off while
    // they are open.
    if (!event.text.empty()) {  // empty: the picked file was refused, as the error says
        view_.ShowMessage(Message{"Information", event.text, MessageIcon::Information});
    }
    if (!event.error.empty()) {
        view_.ShowMessage(Message{"Korvalend", event.error, MessageIcon::Stop});
    }
    userFileRunning_ = false;
    UpdateEnabled();
    view_.OnUserFileDone();
}

void MainWindowModel::lblCopyrightClick() {
    // The address is trimmed; a blank one, as kCopyrightAddress is, opens nothing.
    const std::string address = Trimmed(copyrightAddress_);
    if (!address.empty()) view_.OpenAddress(address);
}

void MainWindowModel::suiForm1TitleBarHelpBtnClick() {
    // The help button of the title band has nothing to show.
}

void MainWindowModel::SplashClosedByUser() {
    // Closing the splash ends the program only while start-up is unfinished.
    if (!startupDone_) Terminate();
}

void MainWindowModel::ShowBuilder() {
    std::error_code error;
    // The error_code form keeps a failure from throwing; the builder then gets an empty output
    // folder.
    const std::filesystem::path here = std::filesystem::current_path(error);
    view_.ShowBuilder(RunningExecutablePath().string(), error ? std::string() : here.string());
}

}  // namespace korvalend
