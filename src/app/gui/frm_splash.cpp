/*
 * A small frameless splash that stays on top of other windows. It shows a fixed "Querying Device
 * ..." label on a skinned frame without a title band. It tells a close asked for by the program
 * apart from any other close, and only the latter emits ClosedByUser.
 */
#include "app/gui/frm_splash.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "app/gui/skin.h"
#include "app/gui/skin_frame.h"

namespace korvalend::gui {

TfrmSplash::TfrmSplash(QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("frmSplash");
    // Fixed size, so the frame's Resizable is false and the edges never resize it.
    setFixedSize(kSplashFormSize.width, kSplashFormSize.height);
    auto* frame = new SkinFrame(this, 0, false);
    frame->setGeometry(rect());
    label_ = new QLabel(QStringLiteral("Querying Device ..."), frame);
    label_->setObjectName("Label1");
    label_->setFont(VerdanaFont(11, true));
    label_->move(kSplashLabel1.left, kSplashLabel1.top);
    label_->adjustSize();
}

void TfrmSplash::ShowCentred() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    show();
}

void TfrmSplash::CloseByProgram() {
    // Set before close(), because closeEvent runs inside close() and reads this flag.
    closingByProgram_ = true;
    close();
}

void TfrmSplash::closeEvent(QCloseEvent* event) {
    // The close is always accepted; only the signal depends on who asked.
    if (!closingByProgram_) emit ClosedByUser();
    event->accept();
}

}  // namespace korvalend::gui
