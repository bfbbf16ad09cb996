/*
 * Defines the skin's colours, fonts and style sheet. Each font helper lists a preferred family and
 * then fallbacks in order, adds a style hint for when none of them is installed, and sets the size
 * in pixels rather than points. The style sheet styles widgets by class, and two buttons by object
 * name, so those names must match the ones set on the widgets.
 */
#include "app/gui/skin.h"

namespace korvalend::gui {

QColor FaceColour() {
    // Fills every SkinFrame's face; the QDialog and QMessageBox background in the style sheet uses
    // the same grey.
    return QColor(232, 232, 232);
}

QColor NavyColour() {
    // The colour of the main window's step headings.
    return QColor(0, 0, 128);
}

QFont VerdanaFont(int pixelSize, bool bold) {
    QFont font;
    // Families are tried in this order; the first one installed is used.
    font.setFamilies({"Verdana", "DejaVu Sans", "Bitstream Vera Sans", "Liberation Sans"});
    // Used only when no listed family is found.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont TahomaFont(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({"Tahoma", "DejaVu Sans", "Liberation Sans"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont CourierNewFont(int pixelSize) {
    QFont font;
    font.setFamilies({"Courier New", "DejaVu Sans Mono", "Liberation Mono", "Nimbus Mono PS",
                      "FreeMono", "Monospace"});
    font.setStyleHint(QFont::TypeWriter);
    // Asks for a fixed-pitch match as well as the family, so a proportional font is not chosen in
    // its place.
    font.setFixedPitch(true);
    font.setPixelSize(pixelSize);
    return font;
}

QString SkinStyleSheet() {
    // Raw string literal; the two #name rules apply only to widgets with exactly those object
    // names.
    return QStringLiteral(R"(
QPushButton {
    color: black;
    border: 1px solid #1b3c8c;
    border-radius: 2px;
    padding: 0px 4px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:0.5 #e9eef9, stop:1 #c9d4ee);
}
QPushButton:hover {
    border-color: #2f5cd0;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #dbe5fb);
}
QPushButton:pressed {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #c9d4ee, stop:1 #ffffff);
}
QPushButton:disabled { color: #8c8c8c; border-color: #9aa6c2; }
QPushButton#cmdShowKV { color: #ff0000; }
QPushButton#cmdAddUserFile {
    padding: 0px;
    border: 1px solid #5a6b3a;
    border-radius: 1px;
    background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #fdfdf2, stop:1 #b7c79a);
}
QPushButton#cmdAddUserFile:hover { background: #eef6d8; }
QComboBox {
    color: black;
    background: white;
    border: 1px solid #1b3c8c;
    padding: 1px 2px;
}
QComboBox:disabled { color: #6c6c6c; background: #f2f2f2; }
QComboBox QAbstractItemView {
    background: white;
    selection-background-color: #1b3c8c;
    selection-color: white;
}
QPlainTextEdit, QLineEdit {
    color: black;
    background: white;
    border: 1px solid #7f9db9;
}
QMessageBox, QDialog { background: rgb(232, 232, 232); }
QMessageBox QPushButton { min-width: 70px; min-height: 21px; }
)");
}

}  // namespace korvalend::gui
