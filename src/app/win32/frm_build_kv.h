#pragma once

#include <string>

#include "app/win32/skinned_form.h"

namespace korvalend::win32 {

// The builder: reads a parameter file and writes "Korvalend.Exe", a copy of the prototype (the
// running executable) with the file's texts and media tables, in normal mode.
class TfrmBuildKV final : public SkinnedForm {
  public:
    // prototype: the executable the copy starts from; outputFolder: where "Korvalend.Exe" is
    // written until Browse picks a file (then the picked file's folder, where the system's
    // open-file dialog leaves the current folder).
    TfrmBuildKV(std::string prototype, std::string outputFolder, HWND owner);
    const std::string& OutputFolder() const { return outputFolder_; }
    void SetParameterPath(const std::string& path);

  protected:
    void OnCommand(int id, int code, HWND control) override;
    bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
    int DefaultButtonId() const override;

  private:
    void cmdBrowseClick();
    void cmdBuildClick();
    void cmdCloseClick();

    std::string prototype_;
    std::string outputFolder_;
};

}  // namespace korvalend::win32
