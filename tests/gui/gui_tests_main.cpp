// The desktop program's tests, run under Qt's offscreen platform (no display needed).
#include <QApplication>

#include "app/gui/skin.h"

int RunMainWindowTests(int argc, char** argv);
int RunDialogTests(int argc, char** argv);
int RunSkinFrameTests(int argc, char** argv);

int main(int argc, char** argv) {
    // Must come before the QApplication is built, since the platform is chosen then; an explicitly
    // set platform is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    application.setStyleSheet(korvalend::gui::SkinStyleSheet());
    // Every suite runs even after an earlier one fails; any nonzero total ends with exit code 1.
    int failures = 0;
    failures += RunMainWindowTests(argc, argv);
    failures += RunDialogTests(argc, argv);
    failures += RunSkinFrameTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
