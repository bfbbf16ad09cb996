#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/core/drive_source.h"
#include "app/core/main_window_model.h"
#include "app/win32/skinned_form.h"
#include "builder/configuration_block.h"

namespace korvalend::win32 {

class ImageButton;
class TfrmSplash;

// The main window: the three steps, the drive list, the query button, the report area, the
// about button, the user-file button and the copyright link. It draws what its model
// (MainWindowModel) decides and hands the model its events.
class TfrmMain final : public SkinnedForm {
  public:
    // drives: where the drives come from (none in builder mode, where none are used).
    TfrmMain(ConfigurationBlockView block, std::unique_ptr<DriveSource> drives);
    // Saves the window size and ends the drive work (waiting for the command in flight).
    ~TfrmMain() override;

    // Start-up: see MainWindowModel::FormCreate.
    void FormCreate() { model_.FormCreate(); }

    bool StartupDone() const { return model_.StartupDone(); }
    bool QueryRunning() const { return model_.QueryRunning(); }
    bool Terminating() const { return model_.Terminating(); }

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
    void OnHelpButton() override { model_.suiForm1TitleBarHelpBtnClick(); }
    bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
    HBRUSH OnControlColour(UINT message, HDC dc, HWND control) override;
    int DefaultButtonId() const override;

  private:
    void BuildComponents();
    void PlaceComponents(int width, int height);
    HWND Item(MainControl control) const;

    // The window as its model sees it (frm_main.cpp).
    class View;

    ConfigurationBlockView block_;
    std::unique_ptr<View> view_;
    MainWindowModel model_;
    std::unique_ptr<TfrmSplash> splash_;
    std::unique_ptr<ImageButton> queryPictures_;
    HWND tooltip_ = nullptr;
    Observers observers_;
};

}  // namespace korvalend::win32
