/*
 * Lays out the builder dialog inside a skin frame and forwards its three buttons to the model. The
 * model drives the dialog back through the accessors here: parameter path, Build button state,
 * messages, file picking and closing. Paths cross between QString and the model's bytes through
 * the qt_text conversions.
 */
#include "app/gui/frm_build_kv.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/core/form_layout.h"
#include "app/gui/prompts.h"
#include "app/gui/qt_text.h"
#include "app/gui/skin.h"
#include "app/gui/skin_frame.h"

namespace korvalend::gui {
namespace {

void Place(QWidget* widget, const char* name, const Box& box) {
    widget->setObjectName(name);
    widget->setFont(VerdanaFont());
    // A box sized to its text gives only a position, and adjustSize lets the widget take its
    // content's size; any other box gives the whole rectangle.
    if (box.SizedToText()) {
        widget->move(box.left, box.top);
        widget->adjustSize();
    } else {
        widget->setGeometry(ToQRect(box));
    }
}

}  // namespace

TfrmBuildKV::TfrmBuildKV(const QString& prototype, const QString& outputFolder, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      model_(*this, ToBytes(prototype), ToBytes(outputFolder)) {
    setObjectName("frmBuildKV");
    setWindowTitle(QStringLiteral("Korvalend Builder"));
    setFixedSize(kBuilderFormSize.width, kBuilderFormSize.height);
    setFont(VerdanaFont());

    // The frame covers the whole fixed-size dialog and parents every widget below; it shows only a
    // close title button.
    auto* suiForm1 = new SkinFrame(this, static_cast<unsigned>(TitleButton::Close));
    suiForm1->setGeometry(rect());
    suiForm1->SetCaption(QStringLiteral("Korvalend Builder"));

    Place(new QLabel(QStringLiteral("Please select parameter file :"), suiForm1), "Label1",
          kBuilderLabel1);
    txtFile_ = new QLineEdit(suiForm1);
    Place(txtFile_, "txtFile", kBuilderTxtFile);
    auto* cmdBrowse = new QPushButton(QStringLiteral("Browse"), suiForm1);
    Place(cmdBrowse, "cmdBrowse", kBuilderCmdBrowse);
    cmdBuild_ = new QPushButton(QStringLiteral("Build"), suiForm1);
    Place(cmdBuild_, "cmdBuild", kBuilderCmdBuild);
    auto* cmdClose = new QPushButton(QStringLiteral("Close"), suiForm1);
    Place(cmdClose, "cmdClose", kBuilderCmdClose);

    // Each lambda has the dialog as its context, so the connections end when the dialog is
    // destroyed.
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { model_.cmdBrowseClick(); });
    connect(cmdBuild_, &QPushButton::clicked, this, [this] { model_.cmdBuildClick(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { model_.cmdCloseClick(); });
}

QString TfrmBuildKV::OutputFolder() const {
    return PathToQString(model_.OutputFolder());
}

std::string TfrmBuildKV::ParameterPath() const {
    return ToBytes(txtFile_->text());
}

void TfrmBuildKV::SetParameterPath(const std::string& path) {
    txtFile_->setText(PathToQString(path));
}

void TfrmBuildKV::SetBuildEnabled(bool enabled) {
    cmdBuild_->setEnabled(enabled);
}

void TfrmBuildKV::ShowMessage(const Message& message) {
    Prompts::ShowMessage(this, message);
}

std::optional<std::string> TfrmBuildKV::PickFile() {
    // A cancelled dialog yields nullopt, which is passed on as no path.
    const std::optional<QString> picked = Prompts::OpenFile(this, QString(kAnyFilesFilter));
    if (!picked) return std::nullopt;
    return ToBytes(*picked);
}

void TfrmBuildKV::Close() {
    close();
}

}  // namespace korvalend::gui
