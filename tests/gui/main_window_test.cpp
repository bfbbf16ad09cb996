// The Qt main window follows its model (tests/main_window_model_test.cpp holds what the window
// decides): the start-up's texts and widgets, a report, the drive list, the messages, the size,
// the about box and the builder in their modal loops; and the program itself without a display.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <array>
#include <memory>

#include "app/core/about_text.h"
#include "app/gui/frm_build_kv.h"
#include "app/gui/frm_korvalend_msg_box.h"
#include "app/gui/frm_main.h"
#include "app/gui/image_button.h"
#include "app/gui/skin.h"
#include "app/gui/skin_frame.h"
#include "builder/configuration_block.h"
#include "gui_test_support.h"
#include "support/example_reports.h"
#include "support/failing_drives.h"
#include "sysinfo/os_info.h"

using namespace korvalend;
using namespace korvalend::gui;
using namespace korvalend::guitest;

namespace {

// Built once from the shared example lines, so tests can compare the window's report with the
// known CD-R report directly.
const QStringList kCdRReport = [] {
    QStringList lines;
    for (const std::string& line : korvalend::test::kCdRExampleLines) {
        lines << QString::fromStdString(line);
    }
    return lines;
}();

// A main window on the given drives, started; null when start-up did not finish.
std::unique_ptr<TfrmMain> StartWindow(std::unique_ptr<DriveSource> source,
                                      ConfigurationBlockView block = RunningConfigurationBlock()) {
    auto window = std::make_unique<TfrmMain>(block, std::move(source));
    // The spy is created before FormCreate, so a StartupFinished emitted while FormCreate is still
    // running is counted.
    QSignalSpy finished(window.get(), &TfrmMain::StartupFinished);
    window->FormCreate();
    // When start-up already finished inside FormCreate there is no wait. Otherwise it waits up to
    // 10 s, and a timeout gives null, which each caller checks with QVERIFY(window).
    if (!window->StartupDone() && !finished.wait(10000)) return nullptr;
    return window;
}

QComboBox* Drives(QWidget& w) {
    return w.findChild<QComboBox*>("cboDrives");
}
QWidget* QueryButton(QWidget& w) {
    return w.findChild<QWidget*>("cmdRefresh");
}

bool Query(TfrmMain& window) {
    QSignalSpy finished(&window, &TfrmMain::QueryFinished);
    QTest::mouseClick(QueryButton(window), Qt::LeftButton);
    // A count above zero covers a query that finished during the click itself; otherwise it waits
    // up to 10 s, and false means it never finished.
    return finished.count() > 0 || finished.wait(10000);
}

void Choose(TfrmMain& window, int line) {
    QComboBox* combo = Drives(window);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // signal is emitted by hand to make the window react as to a pick.
    combo->setCurrentIndex(line);
    emit combo->activated(line);
}

// Returns nullopt when the value cannot be read, so a missing setting never compares equal to a
// stored number.
std::optional<std::uint32_t> StoredDword(const char* name) {
    std::uint32_t value = 0;
    if (!OSInfo::ReadRegDword("Korvalend", name, value)) return std::nullopt;
    return value;
}

}  // namespace

class MainWindowTest final : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        // Each test gets its own settings home, so sizes saved by one test cannot be restored by
        // the next.
        settings_ = std::make_unique<SettingsHome>();
        prompts_ = std::make_unique<PromptRecorder>();
    }
    void cleanup() {
        // The order is the reverse of init: the hooks are removed before the settings home
        // restores the environment.
        prompts_.reset();
        settings_.reset();
    }

    void captionStepsAndComponents() {
        auto window = StartWindow(SimulatedSource({DemoDriveAt("cd-r", 0)}));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QString("Korvalend Media Check v3.1.4"));
        QCOMPARE(window->findChild<SkinFrame*>("suiForm1")->Caption(), window->windowTitle());
        QCOMPARE(window->findChild<QLabel*>("Label1")->text(), QString("Step1 :"));
        QCOMPARE(window->findChild<QLabel*>("Label3")->text(), QString("Step2 :"));
        QCOMPARE(window->findChild<QLabel*>("Label5")->text(), QString("Step3 :"));
        const auto block = RunningConfigurationBlock();
        QCOMPARE(window->findChild<QLabel*>("lblStep1")->text(),
                 QString::fromStdString(std::string(block.Text(block_field::kStep1))));
        QCOMPARE(window->findChild<QLabel*>("lblCopyright")->text(),
                 QString::fromStdString(std::string(block.Text(block_field::kCopyright))));
        QCOMPARE(window->findChild<QPushButton*>("cmdShowKV")->text(), QString("Korvalend"));
        auto* userFile = window->findChild<QPushButton*>("cmdAddUserFile");
        QVERIFY(userFile->isVisible());
        QCOMPARE(userFile->size(), QSize(13, 13));
        QCOMPARE(userFile->toolTip(),
                 QString("You can click this button to add/remove a user-defined media  database"));
        // The window starts at the design size because this test's settings home holds no saved
        // size.
        QCOMPARE(window->size(), QSize(kMainFormDesign.width, kMainFormDesign.height));
        QCOMPARE(window->minimumWidth(), kMainFormMinimumWidth);
        QVERIFY(QFontInfo(Drives(*window)->font()).fixedPitch());
        QVERIFY(
            QFontInfo(window->findChild<QPlainTextEdit*>("memTranslator")->font()).fixedPitch());
        QVERIFY(window->findChild<QPlainTextEdit*>("memTranslator")->isReadOnly());
        QVERIFY(window->isVisible());
        // A normal start-up shows no message box at all.
        QVERIFY(prompts_->messages.empty());
    }

    void noDriveEndsWithItsMessage() {
        // No StartWindow here: with no drive, start-up ends by asking to terminate, so the test
        // waits for TerminateRequested instead of StartupFinished.
        auto window = std::make_unique<TfrmMain>(RunningConfigurationBlock(), SimulatedSource({}));
        QSignalSpy terminate(window.get(), &TfrmMain::TerminateRequested);
        window->FormCreate();
        QVERIFY(terminate.wait(10000));
        QVERIFY(window->Terminating());
        QVERIFY(!window->isVisible());
        QCOMPARE(prompts_->messages.size(), std::size_t{1});
        QCOMPARE(prompts_->messages[0].caption, QString("Error ..."));
        QCOMPARE(prompts_->messages[0].text, QString("No drive detected !"));
        QVERIFY(prompts_->messages[0].icon == MessageIcon::Stop);
    }

    void onlyReadersSayNoWriterAndOfferNothing() {
        auto window = StartWindow(SimulatedSource({ReaderCapture()}));
        QVERIFY(window);
        QVERIFY(!window->Terminating());
        QComboBox* combo = Drives(*window);
        QCOMPARE(combo->count(), 0);
        QCOMPARE(combo->currentIndex(), -1);
        QVERIFY(!combo->isEnabled());
        QCOMPARE(combo->placeholderText(), QString("No CD or DVD writer found."));
        QCOMPARE(ReportLines(*window), QStringList{"No CD or DVD writer found."});
        QVERIFY(!QueryButton(*window)->isEnabled());
        // Clicking the disabled button must not start a query.
        QTest::mouseClick(QueryButton(*window), Qt::LeftButton);
        QVERIFY(!window->QueryRunning());
        QVERIFY(prompts_->messages.empty());
    }

    void choosingAnotherDriveClearsTheReport() {
        auto window =
            StartWindow(SimulatedSource({DemoDriveAt("cd-r", 0), DemoDriveAt("dvd+r", 1)}));
        QVERIFY(window);
        QCOMPARE(Drives(*window)->count(), 2);
        QVERIFY(Query(*window));
        QCOMPARE(ReportLines(*window), kCdRReport);
        Choose(*window, 1);
        QVERIFY(ReportLines(*window).isEmpty());
        QVERIFY(Query(*window));
        // QStringList::value returns an empty string for an index past the end, so a short report
        // fails the comparison instead of reading out of range.
        QCOMPARE(ReportLines(*window).value(1),
                 QString("         Disc Type = DVD+R                "));
        QCOMPARE(ReportLines(*window).value(4),
                 QString("Manufacturer Maybe = Ricoh Company Limited"));
        Choose(*window, 0);
        QVERIFY(ReportLines(*window).isEmpty());
        QVERIFY(Query(*window));
        QCOMPARE(ReportLines(*window), kCdRReport);
    }

    // A drive pulled out during a report: its lines, then the model's line below them, and the
    // window stays usable.
    void aDriveThatStopsAnsweringIsToldBelowTheReport() {
        // FailingSource is handed this pointer; the test then uses it to arm failures after
        // start-up has finished normally.
        korvalend::test::FailingPlatform* failing = nullptr;
        auto window =
            StartWindow(korvalend::test::FailingSource({DemoDriveAt("cd-r", 0)}, failing));
        QVERIFY(window);
        // Failures are armed only now, so start-up succeeded and the report breaks off partway
        // through.
        failing->FailAfter(6);
        QVERIFY(Query(*window));
        const QStringList lines = ReportLines(*window);
        QVERIFY(lines.size() > 1);
        QCOMPARE(lines.last(), QString("The drive /dev/sr0 (VARNOLD DVD+RW DRU-510A) stopped "
                                       "answering: SG_IO failed: No such device"));
        QStringList modelLines;
        for (const std::string& line : window->Model().ReportLines()) {
            modelLines << QString::fromStdString(line);
        }
        // The window shows exactly the model's lines, including the closing line about the drive.
        QCOMPARE(lines, modelLines);
        QVERIFY(QueryButton(*window)->isEnabled());
        QVERIFY(Drives(*window)->isEnabled());
        QVERIFY(prompts_->messages.empty());
        // Every command of a second report fails at once; it ends the same way.
        QVERIFY(Query(*window));
        QCOMPARE(ReportLines(*window).last(), lines.last());
    }

    void aboutButtonShowsTheAboutTextModally() {
        auto window = StartWindow(SimulatedSource({DemoDriveAt("cd-r", 0)}));
        QVERIFY(window);
        QString shown;
        bool wasModal = false;
        // A zero-delay timer runs only once an event loop turns. The About click opens the modal
        // dialog, and the dialog's own loop runs this lambda, which reads the text and closes it
        // so the click returns. If no modal dialog is active, wasModal stays false and the test
        // fails.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<TfrmKorvalendMsgBox*>(QApplication::activeModalWidget());
            if (!dialog) return;
            wasModal = true;
            shown = dialog->Text();
            QTest::mouseClick(dialog->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
        });
        QTest::mouseClick(window->findChild<QPushButton*>("cmdShowKV"), Qt::LeftButton);
        QVERIFY(wasModal);
        QCOMPARE(shown, QString::fromStdString(AboutText(RunningConfigurationBlock())));
        QVERIFY(shown.startsWith("Release Date : 2003/09/28\n     Version : 3.1.4\n"));
    }

    void userFileButtonAddsAndReloads() {
        QTemporaryDir dir;
        const QString path = dir.filePath("media.txt");
        // Writes one [CD] entry with CRLF line ends, replacing any earlier content.
        auto writeFile = [&](const QByteArray& maker) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("[CD]\r\n972666_795974=" + maker + "\r\n");
        };
        writeFile("My Own Maker");
        auto window = StartWindow(SimulatedSource({DemoDriveAt("cd-r", 0)}));
        QVERIFY(window);
        auto* button = window->findChild<QPushButton*>("cmdAddUserFile");
        auto click = [&] {
            QSignalSpy done(window.get(), &TfrmMain::UserFileDone);
            QTest::mouseClick(button, Qt::LeftButton);
            // Same pattern as Query: it covers completion during the click or waits up to 10 s.
            return done.count() > 0 || done.wait(10000);
        };

        // The answer must be queued before the click, because the hook takes answers first in,
        // first out.
        prompts_->AnswerNextOpenFile(path);
        QVERIFY(click());
        QCOMPARE(prompts_->filters.value(0), QString("Any Files (*)"));
        QCOMPARE(prompts_->messages.size(), std::size_t{1});
        QCOMPARE(prompts_->messages[0].caption, QString("Information"));
        QCOMPARE(prompts_->messages[0].text, QString("User-defined file added !"));
        QVERIFY(prompts_->messages[0].icon == MessageIcon::Information);
        QVERIFY(Query(*window));
        // The seventh report line names the maker taken from the user file.
        QCOMPARE(ReportLines(*window).value(6), QString("Manufacturer Maybe = My Own Maker"));

        // Picking the file again reloads it; a Windows-1252 text shows its accents.
        writeFile("Soci\xE9t\xE9 G\xE9n\xE9rale du Disque");
        prompts_->AnswerNextOpenFile(path);
        QVERIFY(click());
        QVERIFY(Query(*window));
        QCOMPARE(ReportLines(*window).value(6),
                 QString::fromUtf8("Manufacturer Maybe = Soci\u00e9t\u00e9 G\u00e9n\u00e9rale du "
                                   "Disque"));
    }

    void sizeIsRestoredAndSavedAtExit() {
        // Pre-stored values that the window must restore at start-up instead of using the design
        // size.
        QVERIFY(OSInfo::WriteRegDword("Korvalend", "Width", 600));
        QVERIFY(OSInfo::WriteRegDword("Korvalend", "Height", 450));
        {
            auto window = StartWindow(SimulatedSource({DemoDriveAt("cd-r", 0)}));
            QVERIFY(window);
            QCOMPARE(window->size(), QSize(600, 450));
            window->resize(520, 410);
        }
        QCOMPARE(StoredDword("Width"), std::optional<std::uint32_t>(520));
        QCOMPARE(StoredDword("Height"), std::optional<std::uint32_t>(410));
    }

    void builderModeShowsOnlyTheBuilder() {
        // A copy of the running block, so changing the mode character affects only this test's
        // view.
        std::vector<std::uint8_t> bytes(RunningConfigurationBlock().Bytes().begin(),
                                        RunningConfigurationBlock().Bytes().end());
        bytes[kModeCharacterOffset] = '1';
        const ConfigurationBlockView block(
            std::span<const std::uint8_t, kConfigurationBlockSize>(bytes.data(), bytes.size()));
        {
            // No drive source is needed, since builder mode shows only the builder.
            TfrmMain window(block, nullptr);
            QString shownTitle;
            // Same zero-delay trick as the about test: the builder's modal loop runs this lambda,
            // which records the title and closes the builder so FormCreate can return.
            QTimer::singleShot(0, this, [&] {
                auto* builder = qobject_cast<TfrmBuildKV*>(QApplication::activeModalWidget());
                if (!builder) return;
                shownTitle = builder->windowTitle();
                QTest::mouseClick(builder->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
            });
            QSignalSpy terminate(&window, &TfrmMain::TerminateRequested);
            window.FormCreate();
            QCOMPARE(shownTitle, QString("Korvalend Builder"));
            // Closing the builder ends the program exactly once, without ever showing the main
            // window or a splash.
            QCOMPARE(terminate.count(), 1);
            QVERIFY(!window.isVisible());
            QVERIFY(window.findChildren<QWidget*>("frmSplash").isEmpty());
        }
        // Even in builder mode the design size is what ends up stored.
        QCOMPARE(StoredDword("Width"), std::optional<std::uint32_t>(kMainFormDesign.width));
        QCOMPARE(StoredDword("Height"), std::optional<std::uint32_t>(kMainFormDesign.height));
    }

    void helpAndVersionNeedNoDisplay() {
        // The X11 platform with no display to reach: Qt would end the program at start.
        const QStringList noDisplay{"QT_QPA_PLATFORM=xcb", "DISPLAY=", "WAYLAND_DISPLAY="};
        // Both the program and its builder copy must answer these options before Qt needs a
        // display.
        for (const char* program : {KORVALEND_GUI_PATH, KORVALEND_BUILDER_COPY}) {
            int exitCode = -1;
            const std::string version = RunProgram(program, {"--version"}, exitCode, noDisplay);
            QCOMPARE(exitCode, 0);
            QCOMPARE(QString::fromStdString(version),
                     QString::fromStdString(VersionText(RunningConfigurationBlock()) + "\n"));
            const std::string help =
                RunProgram(program, {"-platform", "xcb", "--help"}, exitCode, noDisplay);
            QCOMPARE(exitCode, 0);
            QVERIFY(QString::fromStdString(help).startsWith("Usage: korvalend"));
        }
    }

    void builderCopyStartsAsTheBuilder() {
        QTemporaryDir shots;
        int exitCode = -1;
        // The child is pointed at this test's settings home, so StoredDword below reads what the
        // child saved.
        RunProgram(KORVALEND_BUILDER_COPY, {"--screenshot", shots.path()}, exitCode,
                   {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + settings_->Path()});
        QCOMPARE(exitCode, 0);
        QCOMPARE(QDir(shots.path()).entryList(QDir::Files), QStringList{"builder.png"});
        // The builder copy saves the design width, as builder mode does in process.
        QCOMPARE(StoredDword("Width"), std::optional<std::uint32_t>(kMainFormDesign.width));

        // The program itself, from the same build, starts as the media check.
        QTemporaryDir mainShots;
        RunProgram(KORVALEND_GUI_PATH, {"--demo", "--screenshot", mainShots.path()}, exitCode,
                   {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + settings_->Path()});
        QCOMPARE(exitCode, 0);
        // The extra parentheses keep the braces' comma from splitting the macro's arguments.
        QCOMPARE(QDir(mainShots.path()).entryList(QDir::Files),
                 (QStringList{"about.png", "builder.png", "main-window.png"}));
    }

  private:
    std::unique_ptr<SettingsHome> settings_;
    std::unique_ptr<PromptRecorder> prompts_;
};

// Runs this suite under the QApplication built in main; a nonzero result counts as a failure
// there.
int RunMainWindowTests(int argc, char** argv) {
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
