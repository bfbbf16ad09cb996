/*
 * Test helpers shared by the GUI tests. PromptRecorder swaps the program's prompt hooks for
 * lambdas that log each message box and answer open-file dialogs from a queue. SettingsHome points
 * XDG_CONFIG_HOME at a temporary directory while it exists. The remaining functions turn report
 * text into line lists or run a child program with extra environment settings. The recorder and
 * the settings home each undo their change in their destructor, so tests create them in init and
 * destroy them in cleanup.
 */
#include "gui_test_support.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QWidget>

#include "app/gui/qt_text.h"

namespace korvalend::guitest {

PromptRecorder::PromptRecorder() {
    SetPromptHooks(PromptHooks{
        [this](const Message& message) {
            messages.push_back(ShownMessage{gui::ToQString(message.caption),
                                            gui::ToQString(message.text), message.icon});
        },
        [this](std::string_view filter) -> std::optional<std::string> {
            // The filter is recorded even when no answer is queued, so tests can check what the
            // dialog asked for whether or not it was answered.
            filters << QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size()));
            // An empty queue and a queued cancel both give nullopt, which the program sees as a
            // cancelled dialog.
            if (answers_.empty()) return std::nullopt;
            const Answer answer = answers_.front();
            answers_.pop_front();
            if (!answer.picked) return std::nullopt;
            return gui::ToBytes(answer.path);
        }});
}

PromptRecorder::~PromptRecorder() {
    // Empty hooks are installed so that no later prompt calls the lambdas, which capture this
    // recorder.
    SetPromptHooks({});
}

SettingsHome::SettingsHome() {
    // qgetenv returns an empty array both when the variable is unset and when it is set to empty,
    // so the flag is what lets the destructor tell these apart.
    hadPrevious_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    previous_ = qgetenv("XDG_CONFIG_HOME");
    // dir_ is constructed before this body runs and destroyed after the destructor body, so the
    // temporary folder exists for as long as the variable points at it.
    qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
}

SettingsHome::~SettingsHome() {
    if (hadPrevious_) {
        qputenv("XDG_CONFIG_HOME", previous_);
    } else {
        qunsetenv("XDG_CONFIG_HOME");
    }
}

QStringList ReportLines(QWidget& window) {
    auto* memo = window.findChild<QPlainTextEdit*>("memTranslator");
    // A missing or empty report gives an empty list rather than one empty line. A trailing newline
    // in the text, however, would still produce a trailing empty entry.
    if (!memo || memo->toPlainText().isEmpty()) return {};
    return memo->toPlainText().split('\n');
}

QStringList SplitLines(const std::string& text) {
    QStringList lines = QString::fromStdString(text).split('\n');
    // Only one trailing empty entry is dropped. For example, "a\nb\n" splits into "a", "b", "" and
    // becomes "a", "b"; an empty string becomes an empty list.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
    return lines;
}

std::string RunProgram(const QString& program, const QStringList& args, int& exitCode,
                       const QStringList& extraEnvironment) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& setting : extraEnvironment) {
        const qsizetype equals = setting.indexOf('=');
        // The text before the first '=' is the name and the rest is the value, so "DISPLAY=" sets
        // DISPLAY to an empty value instead of removing it.
        environment.insert(setting.left(equals), setting.mid(equals + 1));
    }
    process.setProcessEnvironment(environment);
    process.start(program, args);
    // The limit is 60 seconds. On timeout the process is killed and waited for again so it is
    // reaped, and the caller gets -1 and no output.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        exitCode = -1;
        return {};
    }
    // A crash reports -1 instead of whatever exit code Qt holds for it.
    exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput().toStdString();
}

}  // namespace korvalend::guitest
