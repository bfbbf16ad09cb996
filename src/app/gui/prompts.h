#pragma once

#include <QString>
#include <optional>

#include "app/core/message.h"

class QWidget;

namespace korvalend::gui {

// Every modal message box and open-file dialog of the program goes through here, so that what
// answers them instead of a person (SetPromptHooks: tests, the screenshot mode) can.
class Prompts {
  public:
    // A modal box with one "OK" button.
    static void ShowMessage(QWidget* parent, const Message& message);
    // A modal open-file dialog for an existing file; nothing when it was cancelled.
    static std::optional<QString> OpenFile(QWidget* parent, const QString& filter);
};

// The filter of the open-file dialogs: any file (not only names with a dot, as "*.*" would
// mean here).
inline const char* const kAnyFilesFilter = "Any Files (*)";

}  // namespace korvalend::gui
