#pragma once

#include "app/win32/skinned_form.h"
#include "builder/configuration_block.h"

namespace korvalend::win32 {

// The about dialog: release date, version, drive models and remark of the configuration block,
// in one block of fixed-pitch text; centred over its owner.
class TfrmKorvalendMsgBox final : public SkinnedForm {
  public:
    TfrmKorvalendMsgBox(const ConfigurationBlockView& block, HWND owner);

  protected:
    void OnCommand(int id, int code, HWND control) override;
    bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
    int DefaultButtonId() const override;

  private:
    void FormCreate(const ConfigurationBlockView& block);
};

}  // namespace korvalend::win32
