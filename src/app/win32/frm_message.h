#pragma once

#include "app/win32/prompts.h"
#include "app/win32/skinned_form.h"

namespace korvalend::win32 {

// The skinned message dialog: the caption in the title band, an icon, the text and one "OK"
// button; centred on the screen. Enter, Escape, "OK" and the title-bar close button end it.
class TsuiMessageDialog final : public SkinnedForm {
  public:
    TsuiMessageDialog(HWND owner, const Message& message);

  protected:
    void OnCommand(int id, int code, HWND control) override;
    bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
    int DefaultButtonId() const override;
};

}  // namespace korvalend::win32
