#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace korvalend::win32 {

enum class MessageIcon { Stop, Information };

struct Message {
    std::string caption;
    std::string text;
    MessageIcon icon = MessageIcon::Information;
};

// Every message box and open-file dialog of the program goes through here, so that a mode
// with nobody at the screen can answer them instead.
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

    // What answers instead of a person. Empty functions restore the real dialogs.
    struct Hooks {
        std::function<void(const Message&)> message;
        std::function<std::optional<std::string>()> openFile;
    };
    static void SetHooks(Hooks hooks);
};

}  // namespace korvalend::win32
