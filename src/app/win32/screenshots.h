#pragma once

#include <windows.h>

#include <string>

#include "builder/configuration_block.h"

namespace korvalend::win32 {

class TfrmMain;

// --screenshot FOLDER, for the documentation: the forms are shown in real windows one after
// the other, and each waits for its photograph. For a form the program writes
// FOLDER/NAME.ready holding the form's place on the screen ("left top width height") and keeps
// painting until a photographer (scripts/screenshots.sh, with ImageMagick's import) has taken
// the picture and removed the file. Nobody answers boxes in this mode: their texts go to
// standard error.
class ScreenshotSession {
  public:
    explicit ScreenshotSession(std::string folder);

    // The media check: the splash, the main window after a query, the about dialog, the
    // builder and a message; then the window closes.
    void Attach(TfrmMain& window, const ConfigurationBlockView& block);
    // A builder copy: the builder as it comes up; then it closes.
    void AttachBuilder();

  private:
    void Photograph(HWND window, const std::string& name);
    void PhotographDialogs(TfrmMain& window, const ConfigurationBlockView& block);

    std::string folder_;
};

}  // namespace korvalend::win32
