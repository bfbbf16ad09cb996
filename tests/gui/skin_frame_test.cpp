// The skinned frame: frameless windows whose painted title band carries the caption and the
// title-band buttons, moves the window when dragged and resizes it at the edges. Under the
// offscreen platform no window manager takes a move over, so the frame's own moving is what
// runs here; tests/x11 checks the same under a real window manager.

#include "app/gui/skin_frame.h"

#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "app/gui/frm_build_kv.h"
#include "app/gui/frm_korvalend_msg_box.h"
#include "app/gui/frm_main.h"
#include "app/gui/frm_splash.h"
#include "app/gui/skin.h"
#include "builder/configuration_block.h"
#include "gui_test_support.h"

using namespace korvalend;
using namespace korvalend::gui;
using namespace korvalend::guitest;

namespace {

constexpr unsigned kAllButtons = 0x1F;

SkinFrame* FrameOf(QWidget& window) {
    return window.findChild<SkinFrame*>("suiForm1");
}

// The kinds of the band's buttons, ordered by their place from left to right.
std::vector<TitleButton> ButtonOrder(const SkinFrame& frame) {
    std::vector<const TitleBarButton*> buttons;
    for (const auto* b : frame.findChildren<TitleBarButton*>()) buttons.push_back(b);
    std::sort(buttons.begin(), buttons.end(),
              [](const auto* a, const auto* b) { return a->x() < b->x(); });
    std::vector<TitleButton> kinds;
    for (const auto* b : buttons) kinds.push_back(b->Kind());
    return kinds;
}

// A plain window under a frame with every button, as the main window has them.
struct FramedWindow {
    FramedWindow() : window(nullptr, Qt::Window | Qt::FramelessWindowHint) {
        window.resize(485, 393);
        frame = new SkinFrame(&window, kAllButtons);
        frame->setGeometry(window.rect());
        frame->SetCaption("Caption");
        window.move(100, 100);
        window.show();
    }
    QWidget window;
    SkinFrame* frame;
};

// A drag as a hand makes it: the mouse goes where it goes on the screen, whatever the window
// does meanwhile (QTest takes positions in the widget, so each is worked out afresh).
void Drag(QWidget* on, QPoint from, QPoint by) {
    const QPoint start = on->mapToGlobal(from);
    QTest::mousePress(on, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(on, on->mapFromGlobal(start + by * step / 4));
    }
    QTest::mouseRelease(on, Qt::LeftButton, Qt::NoModifier, on->mapFromGlobal(start + by));
}

}  // namespace

class SkinFrameTest final : public QObject {
    Q_OBJECT
  private slots:
    void init() { prompts_ = std::make_unique<PromptRecorder>(); }
    void cleanup() { prompts_.reset(); }

    void everyFormIsFramelessWithItsButtons() {
        TfrmMain main(RunningConfigurationBlock(), nullptr);
        TfrmKorvalendMsgBox about(RunningConfigurationBlock(), nullptr);
        TfrmBuildKV builder(QString(), QDir::tempPath(), nullptr);
        TfrmSplash splash(nullptr);
        for (QWidget* w : std::initializer_list<QWidget*>{&main, &about, &builder, &splash}) {
            QVERIFY2(w->windowFlags() & Qt::FramelessWindowHint, qPrintable(w->objectName()));
            // The frame is the window's edge: it covers the whole window.
            QCOMPARE(FrameOf(*w)->geometry(), w->rect());
        }
        // Main window: system menu at the left, then help, minimise, maximise, close.
        QCOMPARE(ButtonOrder(*FrameOf(main)),
                 (std::vector<TitleButton>{TitleButton::SystemMenu, TitleButton::Help,
                                           TitleButton::Minimise, TitleButton::Maximise,
                                           TitleButton::Close}));
        for (QWidget* w : std::initializer_list<QWidget*>{&about, &builder}) {
            QCOMPARE(ButtonOrder(*FrameOf(*w)), std::vector<TitleButton>{TitleButton::Close});
        }
        QVERIFY(ButtonOrder(*FrameOf(splash)).empty());
        // All in the band, the close button at its right end.
        main.show();
        const QRect close = FrameOf(main)->Button(TitleButton::Close)->geometry();
        QCOMPARE(close.right(), main.width() - 1 - kTitleButtonMargin);
        QVERIFY(close.top() > 0 && close.bottom() < kTitleBandHeight);
    }

    void borderAndBandArePainted() {
        FramedWindow w;
        const QImage image = w.window.grab().toImage();
        for (const QPoint p : {QPoint(0, 200), QPoint(484, 200), QPoint(240, 392), QPoint(0, 0)}) {
            QCOMPARE(image.pixelColor(p), QColor(Qt::black));
        }
        const QColor band = image.pixelColor(150, 20);
        QVERIFY(band.blue() > 90 && band.red() < 60);  // deep blue
        QCOMPARE(image.pixelColor(150, 200), FaceColour());
    }

    void closeMaximiseMinimiseAndHelp() {
        FramedWindow w;
        SkinFrame& frame = *w.frame;
        QSignalSpy help(&frame, &SkinFrame::HelpClicked);
        const QRect before = w.window.geometry();
        QTest::mouseClick(frame.Button(TitleButton::Help), Qt::LeftButton);
        QCOMPARE(help.count(), 1);
        QCOMPARE(w.window.geometry(), before);
        QVERIFY(w.window.isVisible());

        QTest::mouseClick(frame.Button(TitleButton::Maximise), Qt::LeftButton);
        QVERIFY(w.window.isMaximized());
        QCOMPARE(frame.Button(TitleButton::Maximise)->toolTip(), QString("Restore"));
        QTest::mouseClick(frame.Button(TitleButton::Maximise), Qt::LeftButton);
        QVERIFY(!w.window.isMaximized());
        QCOMPARE(frame.Button(TitleButton::Maximise)->toolTip(), QString("Maximise"));

        // A double click on the band does the same as the maximise button.
        QTest::mouseDClick(&frame, Qt::LeftButton, Qt::NoModifier, QPoint(200, 12));
        QVERIFY(w.window.isMaximized());
        QTest::mouseDClick(&frame, Qt::LeftButton, Qt::NoModifier, QPoint(200, 12));
        QVERIFY(!w.window.isMaximized());

        QTest::mouseClick(frame.Button(TitleButton::Minimise), Qt::LeftButton);
        QVERIFY(w.window.isMinimized());
        w.window.showNormal();

        QTest::mouseClick(frame.Button(TitleButton::Close), Qt::LeftButton);
        QVERIFY(!w.window.isVisible());
    }

    void systemMenuFitsTheWindowsState() {
        FramedWindow w;
        QTest::mouseClick(w.frame->Button(TitleButton::SystemMenu), Qt::LeftButton);
        QMenu* menu = w.frame->SystemMenu();
        QVERIFY(menu && menu->isVisible());
        QStringList texts;
        for (const QAction* a : menu->actions()) texts << (a->isSeparator() ? "-" : a->text());
        QCOMPARE(texts, (QStringList{"Restore", "Minimise", "Maximise", "-", "Close"}));
        QVERIFY(!menu->actions()[0]->isEnabled());  // nothing to restore yet
        menu->actions()[2]->trigger();
        QVERIFY(w.window.isMaximized());
        menu->close();

        QTest::mouseClick(w.frame->Button(TitleButton::SystemMenu), Qt::LeftButton);
        QVERIFY(menu->actions()[0]->isEnabled());
        QVERIFY(!menu->actions()[2]->isEnabled());  // maximised already
        menu->actions()[4]->trigger();
        QVERIFY(!w.window.isVisible());
    }

    void draggingTheBandMovesAndTheEdgesResize() {
        FramedWindow w;
        const QPoint start = w.window.pos();
        Drag(w.frame, QPoint(200, 12), QPoint(80, 50));
        QCOMPARE(w.window.pos(), start + QPoint(80, 50));
        QCOMPARE(w.window.size(), QSize(485, 393));

        Drag(w.frame, QPoint(484, 392), QPoint(40, 30));  // the lower right corner
        QCOMPARE(w.window.size(), QSize(525, 423));
        QCOMPARE(w.window.pos(), start + QPoint(80, 50));
        // Dragging the left edge far to the right stops at the narrowest width allowed.
        w.window.setMinimumWidth(130);
        Drag(w.frame, QPoint(1, 200), QPoint(600, 0));
        QCOMPARE(w.window.width(), 130);
        // A drag below the band moves nothing.
        const QRect now = w.window.geometry();
        Drag(w.frame, QPoint(200, 100), QPoint(50, 50));
        QCOMPARE(w.window.geometry(), now);
    }

    void dialogsOfFixedSizeDoNotResize() {
        TfrmKorvalendMsgBox about(RunningConfigurationBlock(), nullptr);
        about.show();
        Drag(FrameOf(about), QPoint(485, 419), QPoint(40, 30));
        QCOMPARE(about.size(), QSize(486, 420));
        const QPoint start = about.pos();
        Drag(FrameOf(about), QPoint(100, 12), QPoint(-30, 20));
        QCOMPARE(about.pos(), start + QPoint(-30, 20));
        // Its title close button closes it as "Close" does.
        QTest::mouseClick(FrameOf(about)->Button(TitleButton::Close), Qt::LeftButton);
        QVERIFY(!about.isVisible());
    }

  private:
    std::unique_ptr<PromptRecorder> prompts_;
};

int RunSkinFrameTests(int argc, char** argv) {
    SkinFrameTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "skin_frame_test.moc"
