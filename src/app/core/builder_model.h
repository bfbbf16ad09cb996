#pragma once

#include <optional>
#include <string>

#include "app/core/message.h"
#include "builder/builder_core.h"

namespace korvalend {

// What a builder dialog of a toolkit does when the model tells it.
class BuilderView {
  public:
    virtual ~BuilderView() = default;
    // The text of the path box, and a new one.
    virtual std::string ParameterPath() const = 0;
    virtual void SetParameterPath(const std::string& path) = 0;
    virtual void SetBuildEnabled(bool enabled) = 0;
    virtual void ShowMessage(const Message& message) = 0;  // modal
    // The open-file dialog for an existing file; nothing when cancelled.
    virtual std::optional<std::string> PickFile() = 0;
    virtual void Close() = 0;
};

// The message a build ends with: its caption, its text (and the detail, such as where a bad
// line stands, on a line of its own) and its icon.
Message BuildMessage(const BuildOutcome& outcome);

// What the builder dialog decides: where the copy goes, the build itself with its button off
// meanwhile, and the message it ends with.
class BuilderModel {
  public:
    // prototype: the executable the copy starts from; outputFolder: where "Korvalend.Exe" is
    // written until Browse picks a file (then the picked file's folder, as on the system this
    // program comes from, where the open-file dialog moves the current folder there).
    BuilderModel(BuilderView& view, std::string prototype, std::string outputFolder);

    void cmdBrowseClick();
    void cmdBuildClick();
    void cmdCloseClick();

    const std::string& OutputFolder() const { return outputFolder_; }

  private:
    BuilderView& view_;
    std::string prototype_;
    std::string outputFolder_;
};

}  // namespace korvalend
