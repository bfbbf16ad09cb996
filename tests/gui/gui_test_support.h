#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/drive_source.h"
#include "app/core/message.h"
#include "device/sim/capture.h"
#include "device/sim/simulated_platform.h"
#include "support/sim_machine.h"
#include "support/slow_drives.h"

class QComboBox;
class QPlainTextEdit;
class QWidget;

namespace korvalend::guitest {

using test::DemoDriveAt;
using test::ReaderCapture;
using test::SimulatedSource;
using test::SlowSource;

// A message as the box showed it.
struct ShownMessage {
    QString caption;
    QString text;
    MessageIcon icon = MessageIcon::Information;
};

// Answers the program's message boxes and open-file dialogs instead of a person, and keeps
// what the boxes said.
class PromptRecorder {
  public:
    PromptRecorder();
    ~PromptRecorder();
    PromptRecorder(const PromptRecorder&) = delete;
    PromptRecorder& operator=(const PromptRecorder&) = delete;

    // The next open-file dialog picks this file, or is cancelled (nothing).
    void AnswerNextOpenFile(const std::optional<QString>& answer) {
        answers_.push_back(Answer{answer.has_value(), answer.value_or(QString())});
    }

    std::vector<ShownMessage> messages;
    QStringList filters;

  private:
    struct Answer {
        bool picked = false;
        QString path;
    };
    std::deque<Answer> answers_;
};

// A settings home of its own (XDG_CONFIG_HOME) for the lifetime of the object.
class SettingsHome {
  public:
    SettingsHome();
    ~SettingsHome();
    SettingsHome(const SettingsHome&) = delete;
    SettingsHome& operator=(const SettingsHome&) = delete;
    QString Path() const { return dir_.path(); }

  private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool hadPrevious_ = false;
};

// The lines of the report area.
QStringList ReportLines(QWidget& window);
QStringList SplitLines(const std::string& text);

// Runs a program and gives its standard output; exit code in `exitCode`.
std::string RunProgram(const QString& program, const QStringList& args, int& exitCode,
                       const QStringList& extraEnvironment = {});

}  // namespace korvalend::guitest
