// The about dialog and the builder dialog on their own.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "app/core/about_text.h"
#include "app/gui/frm_build_kv.h"
#include "app/gui/frm_korvalend_msg_box.h"
#include "app/gui/image_button.h"
#include "app/gui/query_button_pictures.h"
#include "builder/configuration_block.h"
#include "gui_test_support.h"
#include "support/block_image.h"

using namespace korvalend;
using namespace korvalend::gui;
using namespace korvalend::guitest;

namespace {

// Passed as the first argument of testing::ImageWithBlock below; what the number means is decided
// there.
constexpr std::size_t kBefore = 1000;

// Opening with Truncate replaces any earlier content. When the file cannot be opened, nothing is
// written and nothing is reported, so a later check in the test is what fails.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

}  // namespace

class DialogTest final : public QObject {
    Q_OBJECT
  private slots:
    // Each test gets a fresh recorder, so its message boxes are answered by the hooks instead of
    // blocking, and its messages and filters start empty. cleanup removes the hooks again before
    // the next test.
    void init() { prompts_ = std::make_unique<PromptRecorder>(); }
    void cleanup() { prompts_.reset(); }

    void aboutDialogLayoutAndText() {
        // With a null parent the dialog is a top-level window, so its own size and title are what
        // the comparisons see.
        TfrmKorvalendMsgBox dialog(RunningConfigurationBlock(), nullptr);
        QCOMPARE(dialog.size(), QSize(486, 420));
        QCOMPARE(dialog.windowTitle(), QString("Korvalend"));
        auto* label = dialog.findChild<QLabel*>("lblKorvalend");
        QVERIFY(label);
        QCOMPARE(label->geometry(), QRect(20, 40, 445, 341));
        QVERIFY(label->wordWrap());
        QVERIFY(QFontInfo(label->font()).fixedPitch());
        QCOMPARE(label->text(), QString::fromStdString(AboutText(RunningConfigurationBlock())));
        // The about text reaches the label without any carriage return, so only '\n' separates its
        // lines.
        QVERIFY(!label->text().contains('\r'));
        auto* close = dialog.findChild<QPushButton*>("cmdClose");
        QCOMPARE(close->text(), QString("Close"));
        QCOMPARE(close->geometry(), QRect(208, 392, 81, 21));
        dialog.show();
        QVERIFY(dialog.isVisible());
        // A click on Close must hide the dialog; the visibility check before it shows that show()
        // took effect under the offscreen platform.
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    }

    void queryButtonPictures() {
        const QPixmap normal = DrawQueryPicture(QueryPicture::Normal);
        const QPixmap over = DrawQueryPicture(QueryPicture::MouseOver);
        const QPixmap pressed = DrawQueryPicture(QueryPicture::Pressed);
        // All three pictures must share one size, so the button does not change its geometry
        // between states.
        for (const QPixmap* p : {&normal, &over, &pressed}) {
            QCOMPARE(p->size(), QSize(70, 45));
        }
        QVERIFY(normal.toImage() != over.toImage());
        QVERIFY(over.toImage() != pressed.toImage());
        // Blue at rest, red under the mouse.
        auto tint = [](const QPixmap& picture) {
            long red = 0, blue = 0;
            const QImage image = picture.toImage();
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < 30; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.alpha() < 200) continue;
                    red += c.red() > c.blue() + 80 ? 1 : 0;
                    blue += c.blue() > c.red() + 80 ? 1 : 0;
                }
            }
            return std::pair{red, blue};
        };
        // The resting picture needs more than 50 blue pixels and no red one, and the mouse-over
        // picture needs the reverse. The pressed picture is checked only for differing from the
        // mouse-over one.
        QVERIFY(tint(normal).second > 50 && tint(normal).first == 0);
        QVERIFY(tint(over).first > 50 && tint(over).second == 0);
    }

    void builderLayout() {
        // An empty parameter path and the system temp folder are enough for the layout checks,
        // which build nothing.
        TfrmBuildKV builder(QString(), QDir::tempPath(), nullptr);
        QCOMPARE(builder.size(), QSize(454, 123));
        QCOMPARE(builder.windowTitle(), QString("Korvalend Builder"));
        QCOMPARE(builder.findChild<QLabel*>("Label1")->text(),
                 QString("Please select parameter file :"));
        QCOMPARE(builder.findChild<QPushButton*>("cmdBrowse")->text(), QString("Browse"));
        QCOMPARE(builder.findChild<QPushButton*>("cmdBuild")->text(), QString("Build"));
        QCOMPARE(builder.findChild<QPushButton*>("cmdClose")->text(), QString("Close"));
    }

    void builderWidgetsFollowTheirModel() {
        // What the builder decides is tested in tests/builder_model_test.cpp; here the path
        // box, the buttons and the boxes carry it.
        QTemporaryDir dir;
        // The prototype image written next to the parameters is what Build copies from.
        const auto image = testing::ImageWithBlock(kBefore, 4000);
        const QString prototypePath = dir.filePath("prototype.bin");
        WriteAll(prototypePath, QByteArray(reinterpret_cast<const char*>(image.data()),
                                           static_cast<qsizetype>(image.size())));
        // The output folder handed to the builder; Browse later replaces it with the chosen file's
        // folder.
        QDir(dir.path()).mkdir("out");

        TfrmBuildKV builder(prototypePath, dir.filePath("out"), nullptr);
        auto* path = builder.findChild<QLineEdit*>("txtFile");
        auto* build = builder.findChild<QPushButton*>("cmdBuild");
        // A path of only spaces counts as no file, so Build must refuse with a Stop box and write
        // nothing.
        path->setText("   ");
        QTest::mouseClick(build, Qt::LeftButton);
        QCOMPARE(prompts_->messages.size(), std::size_t{1});
        QCOMPARE(prompts_->messages[0].caption, QString("Error"));
        QCOMPARE(prompts_->messages[0].text, QString("No file selected !"));
        QVERIFY(prompts_->messages[0].icon == MessageIcon::Stop);
        // The Build button stays usable after the error, so the user can retry.
        QVERIFY(build->isEnabled());

        // Browse picks the file; Build writes the copy next to it.
        const QString parameters = dir.filePath("p.txt");
        WriteAll(parameters, "[PROPERTY]\nNAME=Built\n");
        // The answer must be queued before the click, because the open-file hook takes answers
        // first in, first out and returns nothing when the queue is empty.
        prompts_->AnswerNextOpenFile(parameters);
        QTest::mouseClick(builder.findChild<QPushButton*>("cmdBrowse"), Qt::LeftButton);
        QCOMPARE(prompts_->filters.value(0), QString("Any Files (*)"));
        QCOMPARE(path->text(), parameters);
        // After Browse, the output folder is the folder holding the chosen parameter file, not the
        // "out" folder given to the constructor.
        QCOMPARE(builder.OutputFolder(), dir.path());
        // Clearing the earlier error box makes the next size check count only what Build showed.
        prompts_->messages.clear();
        QTest::mouseClick(build, Qt::LeftButton);
        QCOMPARE(prompts_->messages.size(), std::size_t{1});
        QCOMPARE(prompts_->messages[0].caption, QString("Information"));
        QCOMPARE(prompts_->messages[0].text, QString("File created successfully !"));
        QVERIFY(prompts_->messages[0].icon == MessageIcon::Information);
        QVERIFY(build->isEnabled());
        // The built copy is named Korvalend.Exe and lands in that output folder.
        QVERIFY(QFile::exists(dir.filePath("Korvalend.Exe")));

        builder.show();
        QTest::mouseClick(builder.findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
        QVERIFY(!builder.isVisible());
    }

  private:
    std::unique_ptr<PromptRecorder> prompts_;
};

// Called from main, so the QApplication and style sheet created there are already in place; the
// result is qExec's failure indicator, where 0 means every test passed.
int RunDialogTests(int argc, char** argv) {
    DialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "dialogs_test.moc"
