/*
 * Builds the main window and the View through which its model drives it. Members are built in
 * declaration order: the View first, then the model over that View, and only then the widgets, in
 * the constructor body. The model reaches the widgets only through View, which writes texts, drive
 * lines, report lines and enabled states, and opens the splash, the builder, the about box,
 * message boxes and the file picker. BuildComponents wires each widget's signals to a model
 * handler and fills controls_. PlaceComponents sets every control's geometry from the layout table
 * for the current size, and runs again on each resize and each change of texts.
 */
#include "app/gui/frm_main.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include "app/gui/frm_build_kv.h"
#include "app/gui/frm_korvalend_msg_box.h"
#include "app/gui/frm_splash.h"
#include "app/gui/image_button.h"
#include "app/gui/prompts.h"
#include "app/gui/qt_text.h"
#include "app/gui/query_button_pictures.h"
#include "app/gui/skin.h"
#include "app/gui/skin_frame.h"
#include "app/gui/url_label.h"

namespace korvalend::gui {
namespace {

// Bold, navy, 11-pixel heading for the "StepN :" captions; the parent widget owns the label, as
// usual in Qt.
QLabel* StepHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(VerdanaFont(11, true));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, NavyColour());
    label->setPalette(palette);
    return label;
}

// Black plain-text label whose text the model sets later through ShowTexts; plain text keeps drive
// and block texts from being read as markup.
QLabel* StepText(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(VerdanaFont());
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

}  // namespace

// Applies what the model says to the widgets, and shows the dialogs it asks for.
class TfrmMain::View final : public MainWindowView {
  public:
    // Holds only a reference: TfrmMain owns the View through view_, so the window always outlives
    // it.
    explicit View(TfrmMain& window) : w_(window) {}

    void ShowUserFileButton() override { w_.cmdAddUserFile_->setVisible(true); }
    void HideWindow() override { w_.hide(); }
    void ShowBuilder(const std::string& prototype, const std::string& outputFolder) override {
        // Run modally on the stack: ShowBuilder returns only once the builder dialog has been
        // closed and destroyed.
        TfrmBuildKV builder(PathToQString(prototype), PathToQString(outputFolder), &w_);
        // Centred on the screen: its owner, the main window, is never shown in this mode.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            builder.move(screen->availableGeometry().center() - builder.rect().center());
        }
        builder.exec();
    }
    void ShowSplash() override {
        // Parented to the window, so Qt deletes the splash with the window even if CloseSplash
        // never runs.
        w_.splash_ = new TfrmSplash(&w_);
        QObject::connect(w_.splash_, &TfrmSplash::ClosedByUser, &w_,
                         [this] { w_.model_.SplashClosedByUser(); });
        w_.splash_->ShowCentred();
        // One pass of the event queue so the splash is mapped and painted before control goes back
        // to the model without a return to the event loop.
        QCoreApplication::processEvents();
    }
    void CloseSplash() override {
        // A second call, or a call with no splash shown, does nothing.
        if (!w_.splash_) return;
        // CloseByProgram marks the close as the program's, so the splash does not report
        // ClosedByUser back to the model.
        w_.splash_->CloseByProgram();
        // Deleted from the event loop, not at once, and the pointer is cleared so that a later
        // ShowSplash starts afresh.
        w_.splash_->deleteLater();
        w_.splash_ = nullptr;
    }
    void ShowTexts(const MainWindowTexts& texts) override {
        w_.lblStep1_->setText(ToQString(texts.step1));
        w_.lblStep2_->setText(ToQString(texts.step2));
        w_.lblStep3_->setText(ToQString(texts.step3));
        w_.lblCopyright_->setText(ToQString(texts.copyright));
        w_.setWindowTitle(ToQString(texts.caption));
        // The frame paints its own caption, so it is copied from the window title to keep the two
        // the same.
        w_.suiForm1_->SetCaption(w_.windowTitle());
        // Labels sized to their text change size with new texts, so the layout is placed again.
        w_.PlaceComponents();
    }
    void ShowCentred() override {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            w_.move(screen->availableGeometry().center() - w_.rect().center());
        }
        w_.show();
    }
    // main connects this signal with a queued connection to QCoreApplication::exit(0).
    void Quit() override { emit w_.TerminateRequested(); }

    void ShowDrives(const std::vector<std::string>& lines, int selected,
                    const std::string& placeholder) override {
        w_.cboDrives_->clear();
        for (const std::string& line : lines) w_.cboDrives_->addItem(ToQString(line));
        w_.cboDrives_->setPlaceholderText(ToQString(placeholder));
        // With an index of -1, Qt selects no line and shows the placeholder text instead.
        w_.cboDrives_->setCurrentIndex(selected);
    }
    void ShowReport(const std::vector<std::string>& lines) override {
        w_.memTranslator_->clear();
        // Each line goes through AppendReportLine, so a full report and a streamed one look the
        // same.
        for (const std::string& line : lines) AppendReportLine(line);
    }
    void AppendReportLine(const std::string& line) override {
        w_.memTranslator_->appendPlainText(ToQString(line));
    }
    void SetEnabled(const ControlStates& states) override {
        w_.cboDrives_->setEnabled(states.drives);
        // The query button follows the model's query flag.
        w_.cmdRefresh_->setEnabled(states.query);
        w_.cmdAddUserFile_->setEnabled(states.userFile);
    }

    FormSize CurrentSize() const override { return FormSize{w_.width(), w_.height()}; }
    std::optional<FormSize> WorkArea() const override {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // With no primary screen there is no work area to fit the window to.
        if (!screen) return std::nullopt;
        const QSize area = screen->availableGeometry().size();
        return FormSize{area.width(), area.height()};
    }
    void Resize(FormSize size) override { w_.resize(size.width, size.height); }

    void ShowMessage(const Message& message) override { Prompts::ShowMessage(&w_, message); }
    std::optional<std::string> PickFile() override {
        const std::optional<QString> picked = Prompts::OpenFile(&w_, QString(kAnyFilesFilter));
        // An empty or cancelled pick becomes nullopt in Prompts::OpenFile, so the model never sees
        // an empty path.
        if (!picked) return std::nullopt;
        return ToBytes(*picked);
    }
    void ShowAbout() override {
        // Modal on the stack; block_ is kept by the window for this dialog.
        TfrmKorvalendMsgBox dialog(w_.block_, &w_);
        dialog.exec();
    }
    void OpenAddress(const std::string& address) override {
        QDesktopServices::openUrl(QUrl(PathToQString(address)));
    }

    // On the drive work's thread: the events are taken on the window's own.
    void WakeFromWorker() override {
        // Queued, with the window as context, so TakeWorkerEvents runs later on the window's
        // thread and not on the worker that calls this.
        QMetaObject::invokeMethod(
            &w_, [this] { w_.model_.TakeWorkerEvents(); }, Qt::QueuedConnection);
    }
    // main and the screenshot code connect to these signals to learn when each piece of work is
    // over.
    void OnStartupFinished() override { emit w_.StartupFinished(); }
    void OnQueryFinished() override { emit w_.QueryFinished(); }
    void OnUserFileDone() override { emit w_.UserFileDone(); }

  private:
    TfrmMain& w_;
};

// block_, view_ and model_ are built in this order; the model gets *view_, so view_ must be
// declared before model_.
TfrmMain::TfrmMain(ConfigurationBlockView block, std::unique_ptr<DriveSource> drives,
                   QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      block_(block),
      view_(std::make_unique<View>(*this)),
      model_(*view_, block, std::move(drives)) {
    setObjectName("frmMain");
    setMinimumWidth(kMainFormMinimumWidth);
    resize(kMainFormDesign.width, kMainFormDesign.height);
    // The widget pointers are set only here, after model_ is built.
    BuildComponents();
}

TfrmMain::~TfrmMain() {
    // Runs in the body, before the members are torn down, while view_ and the widgets still exist.
    model_.FormDestroy();
}

void TfrmMain::BuildComponents() {
    // Bitmask of the title buttons to create; the Help button's click is passed on to the model.
    suiForm1_ = new SkinFrame(this, static_cast<unsigned>(TitleButton::SystemMenu) |
                                        static_cast<unsigned>(TitleButton::Close) |
                                        static_cast<unsigned>(TitleButton::Maximise) |
                                        static_cast<unsigned>(TitleButton::Minimise) |
                                        static_cast<unsigned>(TitleButton::Help));
    connect(suiForm1_, &SkinFrame::HelpClicked, this,
            [this] { model_.suiForm1TitleBarHelpBtnClick(); });

    lblStep1_ = StepText(suiForm1_);
    lblStep2_ = StepText(suiForm1_);
    // Only step 2's text wraps and is top-aligned; the other two stay on one line.
    lblStep2_->setWordWrap(true);
    lblStep2_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblStep3_ = StepText(suiForm1_);

    cboDrives_ = new QComboBox(suiForm1_);
    cboDrives_->setEditable(false);
    cboDrives_->setFont(CourierNewFont(12));
    // activated is emitted only on a user's choice, not on setCurrentIndex, so ShowDrives does not
    // call back into the model.
    connect(cboDrives_, &QComboBox::activated, this,
            [this](int line) { model_.cboDrivesChange(line); });

    cmdRefresh_ = new ImageButton(DrawQueryPicture(QueryPicture::Normal),
                                  DrawQueryPicture(QueryPicture::MouseOver),
                                  DrawQueryPicture(QueryPicture::Pressed), suiForm1_);
    connect(cmdRefresh_, &ImageButton::clicked, this, [this] { model_.cmdRefreshClick(); });

    memTranslator_ = new QPlainTextEdit(suiForm1_);
    memTranslator_->setReadOnly(true);
    memTranslator_->setFont(CourierNewFont(12));
    memTranslator_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // No undo history, so appended report lines are not kept twice.
    memTranslator_->setUndoRedoEnabled(false);

    auto* cmdShowKV = new QPushButton(QStringLiteral("Korvalend"), suiForm1_);
    cmdShowKV->setFont(VerdanaFont(11, true));
    connect(cmdShowKV, &QPushButton::clicked, this, [this] { model_.cmdShowKVClick(); });

    cmdAddUserFile_ = new QPushButton(suiForm1_);
    cmdAddUserFile_->setToolTip(QString::fromLatin1(kUserFileButtonHint));
    // Hidden until the model calls ShowUserFileButton.
    cmdAddUserFile_->setVisible(false);
    connect(cmdAddUserFile_, &QPushButton::clicked, this, [this] { model_.cmdAddUserFileClick(); });

    lblCopyright_ = new UrlLabel(suiForm1_);
    connect(lblCopyright_, &UrlLabel::clicked, this, [this] { model_.lblCopyrightClick(); });

    // Control indexes this array by the MainControl value, so the order here must follow that
    // enum.
    controls_ = {StepHeading(QStringLiteral("Step1 :"), suiForm1_),
                 lblStep1_,
                 cboDrives_,
                 StepHeading(QStringLiteral("Step2 :"), suiForm1_),
                 lblStep2_,
                 cmdRefresh_,
                 StepHeading(QStringLiteral("Step3 :"), suiForm1_),
                 lblStep3_,
                 memTranslator_,
                 cmdShowKV,
                 cmdAddUserFile_,
                 lblCopyright_};
    for (const MainControlPlace& place : kMainControls) {
        // Object names come from the table; the style sheet and findChild in the screenshot code
        // look widgets up by these names.
        Control(place.control)->setObjectName(place.name);
    }
    PlaceComponents();
}

void TfrmMain::PlaceComponents() {
    // The skinned frame always covers the whole window, whatever its size.
    suiForm1_->setGeometry(rect());
    for (const MainControlPlace& place : kMainControls) {
        const Box box = PlaceMainControl(place.control, FormSize{width(), height()});
        QWidget* control = Control(place.control);
        // A box sized to its text keeps only its position, and adjustSize takes width and height
        // from the content; any other box gives the full geometry.
        if (box.SizedToText()) {
            control->move(box.left, box.top);
            control->adjustSize();
        } else {
            control->setGeometry(ToQRect(box));
        }
    }
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    // The base handler runs first, so width() and height() already hold the new size when the
    // controls are placed.
    QWidget::resizeEvent(event);
    PlaceComponents();
}

}  // namespace korvalend::gui
