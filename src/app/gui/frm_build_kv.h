#pragma once

#include <QDialog>
#include <QString>

#include "app/core/builder_model.h"

class QLineEdit;
class QPushButton;

namespace korvalend::gui {

// The builder: reads a parameter file and writes "Korvalend.Exe", a copy of the prototype (the
// running executable) with the file's texts and media tables, in normal mode. It draws what its
// model (BuilderModel) decides and hands the model its clicks.
class TfrmBuildKV final : public QDialog, private BuilderView {
    Q_OBJECT
  public:
    // prototype: the executable the copy starts from; outputFolder: where "Korvalend.Exe" is
    // written until Browse picks a file (see BuilderModel).
    TfrmBuildKV(const QString& prototype, const QString& outputFolder, QWidget* owner);
    QString OutputFolder() const;

  private:
    // BuilderView
    std::string ParameterPath() const override;
    void SetParameterPath(const std::string& path) override;
    void SetBuildEnabled(bool enabled) override;
    void ShowMessage(const Message& message) override;
    std::optional<std::string> PickFile() override;
    void Close() override;

    BuilderModel model_;
    QLineEdit* txtFile_;
    QPushButton* cmdBuild_;
};

}  // namespace korvalend::gui
