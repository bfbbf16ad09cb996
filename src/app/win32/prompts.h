#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "app/core/message.h"

namespace korvalend::win32 {

// Every message box and open-file dialog of the program goes through here, so that what
// answers them instead of a person (SetPromptHooks: the screenshot mode) can.
class Prompts {
  public:
    // The system's own message box with the stop icon and an OK button (style 16): the two
    // fatal start-up errors and the manager library's load failures. May be called from any
    // thread.
    static void ShowSystemMessage(HWND owner, const Message& message);
    // The skinned message dialog with one "OK" button, centred on the screen.
    static void ShowMessage(HWND owner, const Message& message);
    // The open-file dialog for an existing file, filter "Any Files(*.*)|*.*"; the full path of
    // the picked file, nothing when the dialog was cancelled.
    static std::optional<std::string> OpenFile(HWND owner);
};

}  // namespace korvalend::win32
