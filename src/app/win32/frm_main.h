#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "app/core/drive_source.h"
#include "app/win32/device_worker.h"
#include "app/win32/skinned_form.h"
#include "builder/configuration_block.h"

namespace korvalend::win32 {

class ImageButton;
class TfrmSplash;

// The main window: the three steps, the drive list, the query button, the report area, the
// about button, the user-file button and the copyright link. Drive work runs on a worker
// thread, so the window stays responsive while a drive spins up.
class TfrmMain final : public SkinnedForm {
  public:
    // drives: where the drives come from (none in builder mode, where none are used).
    TfrmMain(ConfigurationBlockView block, std::unique_ptr<DriveSource> drives);
    // Saves the window size and ends the drive work (waiting for the command in flight).
    ~TfrmMain() override;

    // Start-up. In builder mode shows the builder modally and returns when it closes; else
    // shows the splash and starts the discovery, and the rest follows when it is done.
    void FormCreate();

    bool StartupDone() const { return startupDone_; }
    bool QueryRunning() const { return queryRunning_; }
    bool Terminating() const { return terminating_; }

    // Points where the screenshot mode joins in.
    struct Observers {
        std::function<void(HWND splash)> splashShown;
        std::function<void()> startupFinished;  // the window is shown, or the program ends
        std::function<void()> queryFinished;
    };
    void SetObservers(Observers observers) { observers_ = std::move(observers); }

  protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnCommand(int id, int code, HWND control) override;
    void OnCancel() override {}  // Escape does not close the main window
    void OnClose() override;
    void OnSize(int width, int height) override;
    bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
    HBRUSH OnControlColour(UINT message, HDC dc, HWND control) override;
    int DefaultButtonId() const override;

  private:
    void BuildComponents();
    void PlaceComponents(int width, int height);
    void ShowBuilder();
    void TakeWorkerEvents();
    void OnStarted(const WorkerEvent& event);
    void OnQueryFinished();
    void OnUserFileApplied(const WorkerEvent& event);
    void AppendReportLine(const std::string& line);
    void RestoreSize();
    void SaveSize();
    void ShowCentred();
    void UpdateEnabled();
    void Terminate();
    void FormDestroy();
    void CloseSplash();

    void cboDrivesChange();
    void cmdRefreshClick();
    void cmdShowKVClick();
    void cmdAddUserFileClick();
    void lblCopyrightClick();

    HWND Item(int id) const { return GetDlgItem(hwnd_, id); }

    ConfigurationBlockView block_;
    std::unique_ptr<DriveSource> drives_;
    std::unique_ptr<DeviceWorker> worker_;
    std::unique_ptr<TfrmSplash> splash_;
    std::unique_ptr<ImageButton> queryPictures_;
    HWND tooltip_ = nullptr;
    std::string copyrightAddress_;  // none is given: the link opens nothing
    Observers observers_;
    std::deque<WorkerEvent> pendingEvents_;
    bool handlingEvents_ = false;
    int reportLines_ = 0;
    HWND focusWhileBusy_ = nullptr;
    bool hasDrives_ = false;
    bool startupDone_ = false;
    bool queryRunning_ = false;
    bool userFileRunning_ = false;
    bool terminating_ = false;
    bool destroyed_ = false;
};

// The window's designed size, and the narrowest it may become.
inline constexpr int kDesignWidth = 485;
inline constexpr int kDesignHeight = 393;
inline constexpr int kMinimumWidth = 130;

}  // namespace korvalend::win32
