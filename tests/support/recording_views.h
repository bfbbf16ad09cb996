#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/core/builder_model.h"
#include "app/core/main_window_model.h"

namespace korvalend::test {

// A main window without a toolkit: it keeps what the model told it, answers the open-file
// dialog from a queue (cancelled when empty), and stands in for the window's thread while the
// drive work runs (RunUntil).
class RecordingMainWindow final : public MainWindowView {
  public:
    // What the model showed.
    bool userFileButtonShown = false;
    bool hidden = false;
    int splashesShown = 0;
    int splashesClosed = 0;
    std::optional<MainWindowTexts> texts;
    bool shown = false;
    bool quit = false;
    std::vector<std::string> driveLines;
    int selectedLine = -1;
    std::string placeholder;
    std::vector<std::string> report;
    // The report area's whole text after each change, lines joined by line feeds.
    std::vector<std::string> reportTexts;
    ControlStates enabled;
    FormSize size = kMainFormDesign;
    std::optional<FormSize> workArea;
    std::vector<Message> messages;
    int abouts = 0;
    std::vector<std::string> openedAddresses;
    struct Builder {
        std::string prototype;
        std::string outputFolder;
    };
    std::vector<Builder> builders;
    int startupsFinished = 0;
    int queriesFinished = 0;
    int userFilesDone = 0;

    // The next open-file dialog picks this file, or is cancelled (nothing).
    std::deque<std::optional<std::string>> openFileAnswers;
    // Runs while a message is shown (a message box runs a loop of its own meanwhile).
    std::function<void(const Message&)> whileMessageShown;

    // Hands the model what the drive work reported, as the window's thread does when woken,
    // until `done` holds; false when it did not within 20 seconds.
    bool RunUntil(MainWindowModel& model, const std::function<bool()>& done);
    // The drive work has reported something since `seen` wake-ups.
    bool WaitForWake(int seen, int milliseconds);
    int Wakes();

    void ShowUserFileButton() override { userFileButtonShown = true; }
    void HideWindow() override { hidden = true; }
    void ShowBuilder(const std::string& prototype, const std::string& outputFolder) override {
        builders.push_back({prototype, outputFolder});
    }
    void ShowSplash() override { ++splashesShown; }
    void CloseSplash() override { ++splashesClosed; }
    void ShowTexts(const MainWindowTexts& shownTexts) override { texts = shownTexts; }
    void ShowCentred() override { shown = true; }
    void Quit() override { quit = true; }
    void ShowDrives(const std::vector<std::string>& lines, int selected,
                    const std::string& emptyText) override;
    void ShowReport(const std::vector<std::string>& lines) override;
    void AppendReportLine(const std::string& line) override;
    void SetEnabled(const ControlStates& states) override { enabled = states; }
    FormSize CurrentSize() const override { return size; }
    std::optional<FormSize> WorkArea() const override { return workArea; }
    void Resize(FormSize newSize) override { size = newSize; }
    void ShowMessage(const Message& message) override;
    std::optional<std::string> PickFile() override;
    void ShowAbout() override { ++abouts; }
    void OpenAddress(const std::string& address) override { openedAddresses.push_back(address); }
    void WakeFromWorker() override;
    void OnStartupFinished() override { ++startupsFinished; }
    void OnQueryFinished() override { ++queriesFinished; }
    void OnUserFileDone() override { ++userFilesDone; }

  private:
    void NoteReport();

    std::mutex mutex_;
    std::condition_variable woken_;
    int wakes_ = 0;
};

// A builder dialog without a toolkit.
class RecordingBuilder final : public BuilderView {
  public:
    std::string path;
    std::vector<bool> buildEnabled;  // each change, in order
    std::vector<Message> messages;
    // Whether the Build button was on while each message was shown.
    std::vector<bool> buildEnabledAtMessage;
    std::deque<std::optional<std::string>> openFileAnswers;
    bool closed = false;

    std::string ParameterPath() const override { return path; }
    void SetParameterPath(const std::string& newPath) override { path = newPath; }
    void SetBuildEnabled(bool enabled) override { buildEnabled.push_back(enabled); }
    void ShowMessage(const Message& message) override;
    std::optional<std::string> PickFile() override;
    void Close() override { closed = true; }
};

}  // namespace korvalend::test
