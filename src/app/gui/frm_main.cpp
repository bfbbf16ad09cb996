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

QLabel* StepHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(VerdanaFont(11, true));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, NavyColour());
    label->setPalette(palette);
    return label;
}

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

TfrmMain::TfrmMain(ConfigurationBlockView block, std::unique_ptr<DriveSource> drives,
                   QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      block_(block),
      model_(*this, block, std::move(drives)) {
    setObjectName("frmMain");
    setMinimumWidth(kMainFormMinimumWidth);
    resize(kMainFormDesign.width, kMainFormDesign.height);
    BuildComponents();
}

TfrmMain::~TfrmMain() {
    model_.FormDestroy();
}

void TfrmMain::BuildComponents() {
    suiForm1_ = new SkinFrame(this, static_cast<unsigned>(TitleButton::SystemMenu) |
                                        static_cast<unsigned>(TitleButton::Close) |
                                        static_cast<unsigned>(TitleButton::Maximise) |
                                        static_cast<unsigned>(TitleButton::Minimise) |
                                        static_cast<unsigned>(TitleButton::Help));
    connect(suiForm1_, &SkinFrame::HelpClicked, this,
            [this] { model_.suiForm1TitleBarHelpBtnClick(); });

    lblStep1_ = StepText(suiForm1_);
    lblStep2_ = StepText(suiForm1_);
    lblStep2_->setWordWrap(true);
    lblStep2_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblStep3_ = StepText(suiForm1_);

    cboDrives_ = new QComboBox(suiForm1_);
    cboDrives_->setEditable(false);
    cboDrives_->setFont(CourierNewFont(12));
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
    memTranslator_->setUndoRedoEnabled(false);

    auto* cmdShowKV = new QPushButton(QStringLiteral("Korvalend"), suiForm1_);
    cmdShowKV->setFont(VerdanaFont(11, true));
    connect(cmdShowKV, &QPushButton::clicked, this, [this] { model_.cmdShowKVClick(); });

    cmdAddUserFile_ = new QPushButton(suiForm1_);
    cmdAddUserFile_->setToolTip(QString::fromLatin1(kUserFileButtonHint));
    cmdAddUserFile_->setVisible(false);
    connect(cmdAddUserFile_, &QPushButton::clicked, this, [this] { model_.cmdAddUserFileClick(); });

    lblCopyright_ = new UrlLabel(suiForm1_);
    connect(lblCopyright_, &UrlLabel::clicked, this, [this] { model_.lblCopyrightClick(); });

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
        Control(place.control)->setObjectName(place.name);
    }
    PlaceComponents();
}

void TfrmMain::PlaceComponents() {
    suiForm1_->setGeometry(rect());
    for (const MainControlPlace& place : kMainControls) {
        const Box box = PlaceMainControl(place.control, FormSize{width(), height()});
        QWidget* control = Control(place.control);
        if (box.SizedToText()) {
            control->move(box.left, box.top);
            control->adjustSize();
        } else {
            control->setGeometry(ToQRect(box));
        }
    }
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceComponents();
}

void TfrmMain::ShowUserFileButton() {
    cmdAddUserFile_->setVisible(true);
}

void TfrmMain::HideWindow() {
    hide();
}

void TfrmMain::ShowBuilder(const std::string& prototype, const std::string& outputFolder) {
    TfrmBuildKV builder(PathToQString(prototype), PathToQString(outputFolder), this);
    // Centred on the screen: its owner, the main window, is never shown in this mode.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        builder.move(screen->availableGeometry().center() - builder.rect().center());
    }
    builder.exec();
}

void TfrmMain::ShowSplash() {
    splash_ = new TfrmSplash(this);
    connect(splash_, &TfrmSplash::ClosedByUser, this, [this] { model_.SplashClosedByUser(); });
    splash_->ShowCentred();
    QCoreApplication::processEvents();
}

void TfrmMain::CloseSplash() {
    if (!splash_) return;
    splash_->CloseByProgram();
    splash_->deleteLater();
    splash_ = nullptr;
}

void TfrmMain::ShowTexts(const MainWindowTexts& texts) {
    lblStep1_->setText(ToQString(texts.step1));
    lblStep2_->setText(ToQString(texts.step2));
    lblStep3_->setText(ToQString(texts.step3));
    lblCopyright_->setText(ToQString(texts.copyright));
    setWindowTitle(ToQString(texts.caption));
    suiForm1_->SetCaption(windowTitle());
    PlaceComponents();
}

void TfrmMain::ShowCentred() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    show();
}

void TfrmMain::Quit() {
    emit TerminateRequested();
}

void TfrmMain::ShowDrives(const std::vector<std::string>& lines, int selected,
                          const std::string& placeholder) {
    cboDrives_->clear();
    for (const std::string& line : lines) cboDrives_->addItem(ToQString(line));
    cboDrives_->setPlaceholderText(ToQString(placeholder));
    cboDrives_->setCurrentIndex(selected);
}

void TfrmMain::ShowReport(const std::vector<std::string>& lines) {
    memTranslator_->clear();
    for (const std::string& line : lines) memTranslator_->appendPlainText(ToQString(line));
}

void TfrmMain::AppendReportLine(const std::string& line) {
    memTranslator_->appendPlainText(ToQString(line));
}

void TfrmMain::SetEnabled(const ControlStates& states) {
    cboDrives_->setEnabled(states.drives);
    cmdRefresh_->setEnabled(states.query);
    cmdAddUserFile_->setEnabled(states.userFile);
}

FormSize TfrmMain::CurrentSize() const {
    return FormSize{width(), height()};
}

std::optional<FormSize> TfrmMain::WorkArea() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    const QSize area = screen->availableGeometry().size();
    return FormSize{area.width(), area.height()};
}

void TfrmMain::Resize(FormSize size) {
    resize(size.width, size.height);
}

void TfrmMain::ShowMessage(const Message& message) {
    Prompts::ShowMessage(this, message);
}

std::optional<std::string> TfrmMain::PickFile() {
    const std::optional<QString> picked = Prompts::OpenFile(this, QString(kAnyFilesFilter));
    if (!picked) return std::nullopt;
    return ToBytes(*picked);
}

void TfrmMain::ShowAbout() {
    TfrmKorvalendMsgBox dialog(block_, this);
    dialog.exec();
}

void TfrmMain::OpenAddress(const std::string& address) {
    QDesktopServices::openUrl(QUrl(PathToQString(address)));
}

void TfrmMain::WakeFromWorker() {
    // On the drive work's thread: the events are taken on the window's own.
    QMetaObject::invokeMethod(
        this, [this] { model_.TakeWorkerEvents(); }, Qt::QueuedConnection);
}

}  // namespace korvalend::gui
