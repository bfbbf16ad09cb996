/*
 * Builds the about dialog, a frameless window of fixed size whose only frame is a skinned frame
 * with just a close button. Inside it are a sunken bevel, a word-wrapped black label and a Close
 * button, all placed from the about-form geometry table. The constructor lays the widgets out
 * first and then calls FormCreate, which fills the label from the configuration block through
 * AboutText. Text reads the label back, and both the Close button and the frame's close button
 * close the dialog.
 */
#include "app/gui/frm_korvalend_msg_box.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "app/core/about_text.h"
#include "app/gui/qt_text.h"
#include "app/gui/skin.h"
#include "app/gui/skin_frame.h"

namespace korvalend::gui {

TfrmKorvalendMsgBox::TfrmKorvalendMsgBox(const ConfigurationBlockView& block, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("frmKorvalendMsgBox");
    setWindowTitle(QStringLiteral("Korvalend"));
    setFixedSize(kAboutFormSize.width, kAboutFormSize.height);

    // The skinned frame is the dialog's only frame, so it covers the whole window.
    suiForm1_ = new SkinFrame(this, static_cast<unsigned>(TitleButton::Close));
    suiForm1_->setGeometry(rect());
    suiForm1_->SetCaption(QStringLiteral("Korvalend"));

    auto* bevel = new QFrame(suiForm1_);
    bevel->setObjectName("Bevel1");
    bevel->setFrameShape(QFrame::Box);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(ToQRect(kAboutBevel1));

    lblKorvalend_ = new QLabel(suiForm1_);
    lblKorvalend_->setObjectName("lblKorvalend");
    lblKorvalend_->setGeometry(ToQRect(kAboutLblKorvalend));
    lblKorvalend_->setFont(CourierNewFont(12));
    // Plain text, so that characters from the block such as '<' show as they are and are not read
    // as markup.
    lblKorvalend_->setTextFormat(Qt::PlainText);
    lblKorvalend_->setWordWrap(true);
    lblKorvalend_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = lblKorvalend_->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    lblKorvalend_->setPalette(palette);

    cmdClose_ = new QPushButton(QStringLiteral("Close"), suiForm1_);
    cmdClose_->setObjectName("cmdClose");
    cmdClose_->setFont(VerdanaFont(11, true));
    cmdClose_->setGeometry(ToQRect(kAboutCmdClose));
    connect(cmdClose_, &QPushButton::clicked, this, &TfrmKorvalendMsgBox::cmdCloseClick);

    // Must come after lblKorvalend_ is created, because FormCreate writes into it.
    FormCreate(block);
}

void TfrmKorvalendMsgBox::FormCreate(const ConfigurationBlockView& block) {
    lblKorvalend_->setText(ToQString(AboutText(block)));
}

QString TfrmKorvalendMsgBox::Text() const {
    return lblKorvalend_->text();
}

// Both this button and the frame's title close button end in close() on the dialog.
void TfrmKorvalendMsgBox::cmdCloseClick() {
    close();
}

}  // namespace korvalend::gui
