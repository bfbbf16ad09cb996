#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "app/core/drive_source.h"
#include "app/core/main_window_model.h"
#include "builder/configuration_block.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace korvalend::gui {

class ImageButton;
class SkinFrame;
class TfrmSplash;
class UrlLabel;

// The main window, frameless under its skinned frame: the three steps, the drive list, the query
// button, the report area, the about button, the user-file button and the copyright link. It
// draws what its model (MainWindowModel) decides and hands the model its events.
class TfrmMain final : public QWidget {
    Q_OBJECT
  public:
    // drives: where the drives come from (none in builder mode, where none are used).
    TfrmMain(ConfigurationBlockView block, std::unique_ptr<DriveSource> drives,
             QWidget* parent = nullptr);
    // Saves the window size and ends the drive work (waiting for the command in flight).
    ~TfrmMain() override;

    // Start-up: see MainWindowModel::FormCreate.
    void FormCreate() { model_.FormCreate(); }

    const MainWindowModel& Model() const { return model_; }
    bool StartupDone() const { return model_.StartupDone(); }
    bool QueryRunning() const { return model_.QueryRunning(); }
    bool Terminating() const { return model_.Terminating(); }

  signals:
    // Start-up is over: the window is shown, or the program is to end (then Terminating()).
    void StartupFinished();
    void QueryFinished();
    void UserFileDone();
    // The program is to end (a fatal start-up error, or the builder closed).
    void TerminateRequested();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void BuildComponents();
    void PlaceComponents();
    QWidget* Control(MainControl control) const {
        return controls_[static_cast<std::size_t>(control)];
    }

    // The window as its model sees it (frm_main.cpp).
    class View;

    ConfigurationBlockView block_;
    std::unique_ptr<View> view_;
    MainWindowModel model_;
    TfrmSplash* splash_ = nullptr;

    SkinFrame* suiForm1_;
    std::array<QWidget*, kMainControlCount> controls_{};
    QLabel* lblStep1_;
    QLabel* lblStep2_;
    QLabel* lblStep3_;
    QComboBox* cboDrives_;
    ImageButton* cmdRefresh_;
    QPlainTextEdit* memTranslator_;
    QPushButton* cmdAddUserFile_;
    UrlLabel* lblCopyright_;
};

}  // namespace korvalend::gui
