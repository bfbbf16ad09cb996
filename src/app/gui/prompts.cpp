#include "app/gui/prompts.h"

#include <QFileDialog>
#include <QMessageBox>

#include "app/gui/qt_text.h"
#include "app/gui/skin.h"

namespace korvalend::gui {

void Prompts::ShowMessage(QWidget* parent, const Message& message) {
    if (HookTakesMessage(message)) return;
    // A box for a window not yet shown (the start-up errors come while the splash stands) would
    // be placed over that window's unset position, in a corner of the screen: it is centred on
    // the screen instead, and kept above the splash, which stays on top.
    const bool ownerShown = parent && parent->isVisible();
    QMessageBox box(
        message.icon == MessageIcon::Stop ? QMessageBox::Critical : QMessageBox::Information,
        ToQString(message.caption), ToQString(message.text), QMessageBox::Ok,
        ownerShown ? parent : nullptr);
    if (!ownerShown) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setFont(VerdanaFont());
    box.exec();
}

std::optional<QString> Prompts::OpenFile(QWidget* parent, const QString& filter) {
    if (const auto hooked = HookedOpenFile(ToBytes(filter))) {
        if (!*hooked) return std::nullopt;
        return PathToQString(**hooked);
    }
    const QString picked = QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    if (picked.isEmpty()) return std::nullopt;
    return picked;
}

}  // namespace korvalend::gui
