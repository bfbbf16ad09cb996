// korvalend: the media check as a desktop program.
#include <QApplication>
#include <QStyleFactory>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/core/drive_source.h"
#include "app/core/gui_options.h"
#include "app/core/message.h"
#include "app/gui/frm_main.h"
#include "app/gui/query_button_pictures.h"
#include "app/gui/screenshots.h"
#include "app/gui/skin.h"
#include "builder/configuration_block.h"

namespace {

// Returns the process exit code: 0 for an early answer or a normal end, 2 for bad options and 3
// when no drive source opens.
int Run(int argc, char** argv) {
    using namespace korvalend;
    using namespace korvalend::gui;
    // --help and --version before Qt looks for a display.
    if (const auto answer =
            EarlyAnswer(std::vector<std::string>(argv + 1, argv + argc), DesktopProgram::Qt)) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }
    // Created only after the early answers, since building it needs a display.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvalend"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    application.setStyleSheet(SkinStyleSheet());
    application.setWindowIcon(ProgramIcon());

    std::vector<std::string> args;
    const QStringList arguments = QApplication::arguments();
    // Read after QApplication has taken out the options Qt handles itself; entry 0 is the program
    // and is skipped.
    for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
    const GuiOptionsResult parsed = ParseGuiOptions(args);
    if (!parsed.options) {
        std::fprintf(stderr, "korvalend: %s\n%s", parsed.error.c_str(),
                     GuiUsageText(DesktopProgram::Qt).c_str());
        return 2;
    }
    const GuiOptions& options = *parsed.options;

    const ConfigurationBlockView block = RunningConfigurationBlock();
    std::unique_ptr<DriveSource> drives;
    // A builder copy opens no drive source, and the window gets a null one.
    if (!block.IsBuilderMode()) {
        DriveSourceResult opened = OpenDriveSource(options.demo, options.replayFiles);
        if (!opened.source) {
            std::fprintf(stderr, "korvalend: %s\n", opened.error.c_str());
            return 3;
        }
        // Notes are printed but do not stop the program.
        for (const std::string& note : opened.notes) {
            std::fprintf(stderr, "korvalend: %s\n", note.c_str());
        }
        drives = std::move(opened.source);
    }

    TfrmMain window(block, std::move(drives));
    // Queued: when it is emitted during FormCreate, before exec, the call waits in the queue and
    // ends the loop as soon as exec starts.
    QObject::connect(
        &window, &TfrmMain::TerminateRequested, &application, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    if (options.screenshotDir) {
        // Nobody is there to answer a box: its text goes to standard error instead.
        SetPromptHooks(PromptsToStandardError("korvalend"));
        const QString folder = QString::fromStdString(*options.screenshotDir);
        if (block.IsBuilderMode()) {
            // A builder copy never shows the main window, so only the builder dialog is
            // photographed.
            TakeBuilderScreenshotWhenShown(folder);
        } else {
            TakeScreenshots(window, folder);
        }
    }
    // In builder mode this returns only after the builder has been closed.
    window.FormCreate();
    if (window.Terminating()) return 0;  // builder mode: the builder has closed
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    // Any std::exception escaping Run is reported on standard error and ends the program with code
    // 1.
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvalend: %s\n", e.what());
    }
    return 1;
}
