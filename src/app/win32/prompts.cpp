/*
 * Routes the program's message boxes and its open-file dialog through one place. Each call first
 * offers the request to a prompt hook, and shows a real window only when the hook does not take
 * it. ShowSystemMessage uses the plain system box, ShowMessage the skinned dialog, and OpenFile
 * the common open dialog.
 */
#include "app/win32/prompts.h"

#include <commdlg.h>

#include <vector>

#include "app/win32/frm_message.h"

namespace korvalend::win32 {

void Prompts::ShowSystemMessage(HWND owner, const Message& message) {
    if (HookTakesMessage(message)) return;
    // Without an owner the box must still come up above the splash, which stays on top.
    MessageBoxA(owner, message.text.c_str(), message.caption.c_str(),
                MB_OK | MB_ICONSTOP | (owner ? 0 : MB_TOPMOST));
}

void Prompts::ShowMessage(HWND owner, const Message& message) {
    if (HookTakesMessage(message)) return;
    TsuiMessageDialog dialog(owner, message);
    dialog.ShowModal();
}

std::optional<std::string> Prompts::OpenFile(HWND owner) {
    // The hook gets the filter in its "|" form; the dialog below needs the same filter written as
    // NUL-separated pairs, and the literal's own terminator ends that list.
    if (auto hooked = HookedOpenFile("Any Files(*.*)|*.*")) return *hooked;
    // The buffer is zero-filled so the dialog opens with no preset name; nMaxFile tells the dialog
    // its 32768-character size.
    std::vector<char> name(32768, '\0');
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = "Any Files(*.*)\0*.*\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    // A successful return with an empty name also counts as no choice.
    if (!GetOpenFileNameA(&dialog) || name[0] == '\0') return std::nullopt;
    return std::string(name.data());
}

}  // namespace korvalend::win32
