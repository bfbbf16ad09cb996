#include "app/gui/title_bar_button.h"

#include <QPainter>
#include <QPainterPath>
#include <array>

namespace korvalend::gui {
namespace {

struct ButtonText {
    TitleButton kind;
    const char* name;  // the object's name, for tests
    const char* tip;
};

constexpr std::array<ButtonText, 5> kButtonTexts{{
    {TitleButton::SystemMenu, "titleSystemMenu", "Window menu"},
    {TitleButton::Close, "titleClose", "Close"},
    {TitleButton::Maximise, "titleMaximise", "Maximise"},
    {TitleButton::Minimise, "titleMinimise", "Minimise"},
    {TitleButton::Help, "titleHelp", "Help"},
}};

const ButtonText& TextOf(TitleButton kind) {
    for (const ButtonText& text : kButtonTexts) {
        if (text.kind == kind) return text;
    }
    return kButtonTexts[0];
}

}  // namespace

TitleBarButton::TitleBarButton(TitleButton kind, QWidget* parent)
    : QAbstractButton(parent), kind_(kind) {
    setObjectName(TextOf(kind).name);
    setToolTip(QString::fromLatin1(TextOf(kind).tip));
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kTitleButtonWidth, kTitleButtonHeight);
    setCursor(Qt::ArrowCursor);
}

void TitleBarButton::SetRestoreGlyph(bool restore) {
    restoreGlyph_ = restore;
    setToolTip(restore ? QStringLiteral("Restore") : QString::fromLatin1(TextOf(kind_).tip));
    update();
}

void TitleBarButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TitleBarButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TitleBarButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool close = kind_ == TitleButton::Close;
    QLinearGradient shade(face.topLeft(), face.bottomLeft());
    if (isDown()) {
        shade.setColorAt(0.0, close ? QColor(150, 30, 20) : QColor(16, 40, 120));
        shade.setColorAt(1.0, close ? QColor(200, 60, 40) : QColor(50, 90, 190));
    } else if (hovered_) {
        shade.setColorAt(0.0, close ? QColor(240, 120, 100) : QColor(130, 165, 240));
        shade.setColorAt(1.0, close ? QColor(200, 50, 30) : QColor(50, 95, 205));
    } else {
        shade.setColorAt(0.0, close ? QColor(214, 96, 72) : QColor(96, 132, 220));
        shade.setColorAt(1.0, close ? QColor(170, 40, 24) : QColor(30, 68, 176));
    }
    painter.setPen(QPen(QColor(255, 255, 255, 200), 1.0));
    painter.setBrush(shade);
    painter.drawRoundedRect(face, 3.0, 3.0);
    PaintGlyph(painter, face.adjusted(5.5, 4.5, -5.5, -4.5));
}

void TitleBarButton::PaintGlyph(QPainter& painter, const QRectF& box) const {
    painter.setBrush(Qt::NoBrush);
    QPen pen(Qt::white, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(pen);
    const QPointF c = box.center();
    switch (kind_) {
        case TitleButton::Close:
            painter.drawLine(box.topLeft() + QPointF(1, 0), box.bottomRight() - QPointF(1, 0));
            painter.drawLine(box.topRight() - QPointF(1, 0), box.bottomLeft() + QPointF(1, 0));
            break;
        case TitleButton::Maximise:
            if (restoreGlyph_) {
                pen.setWidthF(1.0);
                painter.setPen(pen);
                const QRectF back(box.left() + 3, box.top(), box.width() - 3, box.height() - 3);
                const QRectF front(box.left(), box.top() + 3, box.width() - 3, box.height() - 3);
                painter.drawRect(back);
                painter.fillRect(front, QColor(40, 78, 186));
                painter.drawRect(front);
                painter.drawLine(front.topLeft() + QPointF(0, 1), front.topRight() + QPointF(0, 1));
            } else {
                pen.setWidthF(1.0);
                painter.setPen(pen);
                painter.drawRect(box);
                painter.drawLine(box.topLeft() + QPointF(0, 1), box.topRight() + QPointF(0, 1));
            }
            break;
        case TitleButton::Minimise:
            painter.drawLine(QPointF(box.left() + 1, box.bottom() - 1),
                             QPointF(box.right() - 1, box.bottom() - 1));
            break;
        case TitleButton::Help: {
            QFont font = painter.font();
            font.setBold(true);
            font.setPixelSize(13);
            painter.setFont(font);
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("?"));
            break;
        }
        case TitleButton::SystemMenu: {
            // An arrow pointing down: the window menu drops from here.
            QPainterPath arrow;
            arrow.moveTo(c.x() - 4, c.y() - 1);
            arrow.lineTo(c.x() + 4, c.y() - 1);
            arrow.lineTo(c.x(), c.y() + 3);
            arrow.closeSubpath();
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawPath(arrow);
            break;
        }
    }
}

}  // namespace korvalend::gui
