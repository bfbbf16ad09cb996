#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/device_worker.h"
#include "app/core/drive_source.h"
#include "app/core/form_layout.h"
#include "app/core/message.h"
#include "builder/configuration_block.h"

namespace korvalend {

// The texts start-up puts on the main window.
struct MainWindowTexts {
    std::string caption;  // "NAME vMAJOR.MINOR.REV", on the title band and the window
    std::string step1;
    std::string step2;
    std::string step3;
    std::string copyright;
};

// Which of the controls that can be switched off are on.
struct ControlStates {
    bool drives = false;    // cboDrives
    bool query = false;     // cmdRefresh
    bool userFile = false;  // cmdAddUserFile
    bool operator==(const ControlStates&) const = default;
};

// The hint of the small button that adds or removes the user-defined media file.
inline constexpr const char* kUserFileButtonHint =
    "You can click this button to add/remove a user-defined media  database";

// The web address the copyright link opens in both desktop programs; blank: the link opens
// nothing. No address is known for the product, so none is given.
inline constexpr const char* kCopyrightAddress = "";

// What a main window of a toolkit does when the model tells it: it draws, shows dialogs and
// reports its size. Every call comes on the window's own thread, except WakeFromWorker.
class MainWindowView {
  public:
    virtual ~MainWindowView() = default;

    // Start-up.
    virtual void ShowUserFileButton() = 0;
    virtual void HideWindow() = 0;
    // The builder dialog, modally: the copy starts from `prototype` and is written into
    // `outputFolder` until the user browses to a parameter file elsewhere.
    virtual void ShowBuilder(const std::string& prototype, const std::string& outputFolder) = 0;
    virtual void ShowSplash() = 0;
    virtual void CloseSplash() = 0;
    virtual void ShowTexts(const MainWindowTexts& texts) = 0;
    virtual void ShowCentred() = 0;
    // The program is to end.
    virtual void Quit() = 0;

    // The drive list: its lines and the selected one (-1: none); `placeholder` is what an empty
    // list says where the toolkit can show it.
    virtual void ShowDrives(const std::vector<std::string>& lines, int selected,
                            const std::string& placeholder) = 0;
    // The report area: all its lines anew, or one more line.
    virtual void ShowReport(const std::vector<std::string>& lines) = 0;
    virtual void AppendReportLine(const std::string& line) = 0;
    virtual void SetEnabled(const ControlStates& states) = 0;

    // The window's outer size, the screen's work area (when known) and a new size.
    virtual FormSize CurrentSize() const = 0;
    virtual std::optional<FormSize> WorkArea() const = 0;
    virtual void Resize(FormSize size) = 0;

    // Modal dialogs.
    virtual void ShowMessage(const Message& message) = 0;
    // The open-file dialog for an existing file: its full path, nothing when cancelled.
    virtual std::optional<std::string> PickFile() = 0;
    virtual void ShowAbout() = 0;
    // Opens a web address the system's way.
    virtual void OpenAddress(const std::string& address) = 0;

    // Called on the drive work's thread: the window's thread is to call TakeWorkerEvents.
    virtual void WakeFromWorker() = 0;

    // What happened, for those who watch the window (the screenshot modes, tests).
    virtual void OnStartupFinished() {}  // the window is shown, or the program is to end
    virtual void OnQueryFinished() {}
    virtual void OnUserFileDone() {}
};

// What the main window decides, for both desktop programs: the start-up and its outcome, the
// drive list and its selected line, the report, the enabled state of the controls, the
// messages, the user-defined media file, the window's stored size. The drive work runs on a
// DeviceWorker; its results come back through TakeWorkerEvents on the window's thread. The
// handlers are named after the controls and events they serve.
class MainWindowModel {
  public:
    // drives: where the drives come from (none in builder mode, where none are used).
    MainWindowModel(MainWindowView& view, ConfigurationBlockView block,
                    std::unique_ptr<DriveSource> drives);
    // FormDestroy, unless the view called it already.
    ~MainWindowModel();
    MainWindowModel(const MainWindowModel&) = delete;
    MainWindowModel& operator=(const MainWindowModel&) = delete;

    // Start-up. In builder mode shows the builder and ends the program when it closes; else
    // shows the splash and starts the discovery, and the rest follows when it is done.
    void FormCreate();
    // Saves the window size and ends the drive work (waiting for the command in flight). The
    // view calls it while it still stands.
    void FormDestroy();
    // Saves the window size (also when the session ends without the window being destroyed).
    void SaveSize();

    void cboDrivesChange(int line);
    void cmdRefreshClick();
    void cmdShowKVClick();
    void cmdAddUserFileClick();
    void lblCopyrightClick();
    void suiForm1TitleBarHelpBtnClick();
    // The address behind the copyright link (kCopyrightAddress unless set).
    void SetCopyrightAddress(std::string address) { copyrightAddress_ = std::move(address); }
    // The user closed the splash while the drives were still being looked for.
    void SplashClosedByUser();

    // Handles what the drive work reported, in order.
    void TakeWorkerEvents();

    bool StartupDone() const { return startupDone_; }
    bool QueryRunning() const { return queryRunning_; }
    bool UserFileRunning() const { return userFileRunning_; }
    bool Terminating() const { return terminating_; }
    const std::vector<std::string>& DriveLines() const { return driveLines_; }
    int SelectedLine() const { return selectedLine_; }
    const std::vector<std::string>& ReportLines() const { return report_; }
    ControlStates Enabled() const;

  private:
    void OnStarted(const WorkerEvent& event);
    void OnReportCleared();
    void OnReportLine(const std::string& line);
    void OnQueryFinished();
    void OnUserFileApplied(const WorkerEvent& event);
    void ShowBuilder();
    void RestoreSize();
    void UpdateEnabled();
    void SetReport(std::vector<std::string> lines);
    void Terminate();

    MainWindowView& view_;
    ConfigurationBlockView block_;
    std::string copyrightAddress_ = kCopyrightAddress;
    std::unique_ptr<DriveSource> drives_;
    std::unique_ptr<DeviceWorker> worker_;
    std::deque<WorkerEvent> pendingEvents_;
    bool handlingEvents_ = false;
    std::vector<std::string> driveLines_;
    int selectedLine_ = -1;
    std::vector<std::string> report_;
    bool splashShown_ = false;
    bool hasDrives_ = false;
    bool startupDone_ = false;
    bool queryRunning_ = false;
    bool userFileRunning_ = false;
    bool terminating_ = false;
    bool destroyed_ = false;
};

}  // namespace korvalend
