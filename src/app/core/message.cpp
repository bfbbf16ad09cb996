/*
 * Keeps one process-wide set of prompt hooks in a function-local static and sends messages and
 * open-file requests through it when a hook is set. SetPromptHooks replaces the whole set at once,
 * and each Hook function tells its caller whether a hook answered, so that the caller can fall
 * back to the real dialog otherwise.
 */
#include "app/core/message.h"

#include <cstdio>

#include "app/core/text_encoding.h"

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

PromptHooks PromptsToStandardError(std::string program) {
    return PromptHooks{[program](const Message& message) {
                           std::fprintf(stderr, "%s: %s: %s\n", program.c_str(),
                                        DisplayText(message.caption).c_str(),
                                        DisplayText(message.text).c_str());
                           std::fflush(stderr);
                       },
                       [](std::string_view) -> std::optional<std::string> { return std::nullopt; }};
}

bool HookTakesMessage(const Message& message) {
    if (!CurrentHooks().message) return false;
    CurrentHooks().message(message);
    return true;
}

// An outer nullopt means there is no hook. An inner nullopt is the hook's cancel, which is what
// PromptsToStandardError's openFile gives for every call.
std::optional<std::optional<std::string>> HookedOpenFile(std::string_view filter) {
    if (!CurrentHooks().openFile) return std::nullopt;
    return CurrentHooks().openFile(filter);
}

}  // namespace korvalend
