#include "app/gui/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "app/gui/frm_build_kv.h"
#include "app/gui/frm_korvalend_msg_box.h"
#include "app/gui/frm_main.h"
#include "builder/configuration_block.h"

namespace korvalend::gui {
namespace {

constexpr const char* kSampleParameterFile = "/home/user/korvalend/params.txt";

// The wait before each picture, so that the window system has mapped, placed and painted what
// was just shown.
constexpr int kSettleMilliseconds = 700;

// On a real display, what the screen shows where the window is, as a user would photograph it;
// under the offscreen platform, the window's own rendering.
QPixmap Photograph(QWidget& widget) {
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        // By the window's own id: the window system knows where it stands, even when the
        // program's idea of that still lags behind.
        if (QScreen* screen = widget.screen()) {
            QPixmap shot = screen->grabWindow(widget.winId());
            if (shot.size() == widget.size()) return shot;
            std::fprintf(stderr, "korvalend: the screen gave no picture of %s\n",
                         qPrintable(widget.objectName()));
        }
    }
    return widget.grab();
}

void Save(QWidget& widget, const QString& folder, const char* name) {
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    if (!Photograph(widget).save(path)) {
        std::fprintf(stderr, "korvalend: cannot write %s\n", path.toLocal8Bit().constData());
    }
}

}  // namespace

void TakeScreenshots(TfrmMain& window, const QString& folder) {
    // Each step shows a window, and the next one photographs it after a pause spent in the
    // program's own event loop, where the window system's events are handled as usual.
    auto* about = new TfrmKorvalendMsgBox(RunningConfigurationBlock(), &window);
    auto* builder = new TfrmBuildKV(QString(), QDir::currentPath(), &window);
    auto later = [&window](auto step) { QTimer::singleShot(kSettleMilliseconds, &window, step); };
    auto shoot = [&window, folder, about, builder, later] {
        later([&window, folder, about, builder, later] {
            Save(window, folder, "main-window.png");
            about->show();
            later([&window, folder, about, builder, later] {
                Save(*about, folder, "about.png");
                about->close();
                builder->show();
                if (auto* path = builder->findChild<QLineEdit*>("txtFile")) {
                    path->setText(QString::fromLatin1(kSampleParameterFile));
                }
                later([&window, folder, builder] {
                    Save(*builder, folder, "builder.png");
                    builder->close();
                    window.close();
                });
            });
        });
    };
    QObject::connect(&window, &TfrmMain::StartupFinished, &window, [&window, shoot] {
        if (window.Terminating()) return;
        auto* query = window.findChild<QWidget*>("cmdRefresh");
        if (query && query->isEnabled()) {
            QMetaObject::invokeMethod(query, "click", Qt::QueuedConnection);
        } else {
            shoot();  // nothing to query: the window as it is
        }
    });
    QObject::connect(&window, &TfrmMain::QueryFinished, &window, shoot);
}

void TakeBuilderScreenshotWhenShown(const QString& folder) {
    QTimer::singleShot(0, [folder] {
        auto* builder = qobject_cast<TfrmBuildKV*>(QApplication::activeModalWidget());
        if (!builder) {
            TakeBuilderScreenshotWhenShown(folder);
            return;
        }
        if (auto* path = builder->findChild<QLineEdit*>("txtFile")) {
            path->setText(QString::fromLatin1(kSampleParameterFile));
        }
        QTimer::singleShot(kSettleMilliseconds, builder, [builder, folder] {
            Save(*builder, folder, "builder.png");
            builder->close();
        });
    });
}

}  // namespace korvalend::gui
