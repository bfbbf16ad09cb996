#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvalend {

enum class MessageIcon { Stop, Information };

// How a message is shown: in the system's own message box with an OK button (the two fatal
// start-up errors), or in the program's skinned message dialog.
enum class MessageStyle { System, Skinned };

// A modal message to the user, with one "OK" button. Texts are bytes as the core has them.
struct Message {
    std::string caption;
    std::string text;
    MessageIcon icon = MessageIcon::Information;
    MessageStyle style = MessageStyle::Skinned;
    bool operator==(const Message&) const = default;
};

// What answers the programs' message boxes and open-file dialogs instead of a person: tests, and
// the screenshot modes, where nobody is at the screen. Empty functions leave the real dialogs.
struct PromptHooks {
    std::function<void(const Message&)> message;
    // filter: the toolkit's own filter text, as the real dialog would be given it.
    std::function<std::optional<std::string>(std::string_view filter)> openFile;
};
void SetPromptHooks(PromptHooks hooks);

// The hooks of a program with nobody at the screen (the screenshot modes): each message's
// caption and text go to standard error after the program's name, as UTF-8; every open-file
// dialog is cancelled.
PromptHooks PromptsToStandardError(std::string program);

// A message taken by the hook: true when there is one, and the real box is not to be shown.
bool HookTakesMessage(const Message& message);
// The hook's answer to an open-file dialog (a path, or nothing for a cancelled one); nothing
// at all when there is no hook.
std::optional<std::optional<std::string>> HookedOpenFile(std::string_view filter);

}  // namespace korvalend
