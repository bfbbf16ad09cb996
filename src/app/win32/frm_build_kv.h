#pragma once

#include <string>

#include "app/core/builder_model.h"
#include "app/win32/skinned_form.h"

namespace korvalend::win32 {

// The builder: reads a parameter file and writes "Korvalend.Exe", a copy of the prototype (the
// running executable) with the file's texts and media tables, in normal mode. It draws what its
// model (BuilderModel) decides and hands the model its clicks.
class TfrmBuildKV final : public SkinnedForm, private BuilderView {
  public:
    // prototype: the executable the copy starts from; outputFolder: where "Korvalend.Exe" is
    // written until Browse picks a file (see BuilderModel).
    TfrmBuildKV(std::string prototype, std::string outputFolder, HWND owner);
    const std::string& OutputFolder() const { return model_.OutputFolder(); }
    void SetParameterPath(const std::string& path) override;

  protected:
    void OnCommand(int id, int code, HWND control) override;
    bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
    int DefaultButtonId() const override;

  private:
    // BuilderView
    std::string ParameterPath() const override;
    void SetBuildEnabled(bool enabled) override;
    void ShowMessage(const Message& message) override;
    std::optional<std::string> PickFile() override;
    void Close() override;

    BuilderModel model_;
    bool buildHadFocus_ = false;
};

}  // namespace korvalend::win32
