#pragma once

#include "app/win32/skinned_form.h"

namespace korvalend::win32 {

// "Querying Device ...": on the screen while the drives are discovered; no title band, on top
// of other windows, centred, without a taskbar button.
class TfrmSplash final : public SkinnedForm {
  public:
    explicit TfrmSplash(HWND owner);
    void ShowCentred();

  protected:
    void OnClose() override {}  // only the program closes it
};

}  // namespace korvalend::win32
