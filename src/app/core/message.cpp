#include "app/core/message.h"

namespace korvalend {
namespace {

PromptHooks& CurrentHooks() {
    static PromptHooks hooks;
    return hooks;
}

}  // namespace

void SetPromptHooks(PromptHooks hooks) {
    CurrentHooks() = std::move(hooks);
}

bool HookTakesMessage(const Message& message) {
    if (!CurrentHooks().message) return false;
    CurrentHooks().message(message);
    return true;
}

std::optional<std::optional<std::string>> HookedOpenFile(std::string_view filter) {
    if (!CurrentHooks().openFile) return std::nullopt;
    return CurrentHooks().openFile(filter);
}

}  // namespace korvalend
