/*
 * Draws a window's frame itself, in place of the window system's. It paints a title band with a
 * caption and optional title buttons and a one-pixel border, moves the window by the band, resizes
 * it by the edges, and offers double-click maximise and a system menu. The frame is a child widget
 * covering the window, and it filters the window's events to keep the maximise glyph in step with
 * the window state. Drags are offered to the window manager first; when that is refused, or the
 * mouse position is misplaced, the frame moves or resizes the window itself from the geometry
 * saved at the press.
 */
#include "app/gui/skin_frame.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <bit>

#include "app/gui/skin.h"

namespace korvalend::gui {
namespace {

// How far in from the window's edge the mouse resizes it: the border is one pixel, too thin to
// catch.
constexpr int kResizeMargin = 4;

// The order in which the buttons are created; buttons_ is indexed by IndexOf, not by this order.
constexpr std::array<TitleButton, 5> kKinds{TitleButton::SystemMenu, TitleButton::Close,
                                            TitleButton::Maximise, TitleButton::Minimise,
                                            TitleButton::Help};

// The position of the flag's lowest set bit: for a kind whose value is 4 (bit 2), the index is 2.
std::size_t IndexOf(TitleButton kind) {
    return static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(kind)));
}

QPoint GlobalPosition(const QMouseEvent* event) {
    return event->globalPosition().toPoint();
}

}  // namespace

SkinFrame::SkinFrame(QWidget* parent, unsigned buttons, bool titleBand)
    : QWidget(parent), titleBand_(titleBand) {
    setObjectName("suiForm1");
    // paintEvent fills the whole rectangle, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events come with no button held, which lets the cursor change over the edges.
    setMouseTracking(true);
    if (titleBand_) {
        for (TitleButton kind : kKinds) {
            if (!(buttons & static_cast<unsigned>(kind))) continue;
            auto* button = new TitleBarButton(kind, this);
            buttons_[IndexOf(kind)] = button;
            switch (kind) {
                case TitleButton::SystemMenu:
                    connect(button, &QAbstractButton::clicked, this, &SkinFrame::ShowSystemMenu);
                    break;
                case TitleButton::Close:
                    connect(button, &QAbstractButton::clicked, this, [this] { window()->close(); });
                    break;
                case TitleButton::Maximise:
                    connect(button, &QAbstractButton::clicked, this, &SkinFrame::ToggleMaximised);
                    break;
                case TitleButton::Minimise:
                    connect(button, &QAbstractButton::clicked, this,
                            [this] { window()->showMinimized(); });
                    break;
                case TitleButton::Help:
                    connect(button, &QAbstractButton::clicked, this, &SkinFrame::HelpClicked);
                    break;
            }
        }
    }
    // window() is the top-level widget; state changes there update the maximise glyph.
    window()->installEventFilter(this);
    PlaceButtons();
}

// nullptr for any kind that was not created.
TitleBarButton* SkinFrame::Button(TitleButton kind) const {
    return buttons_[IndexOf(kind)];
}

void SkinFrame::SetCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void SkinFrame::PlaceButtons() {
    // Centres the buttons vertically in the band.
    const int top = (kTitleBandHeight - kTitleButtonHeight) / 2;
    if (TitleBarButton* menu = Button(TitleButton::SystemMenu)) {
        menu->move(kTitleButtonMargin, top);
    }
    // Right to left: Close is rightmost, then Maximise, Minimise and Help; a button that is absent
    // leaves no gap.
    int x = width() - kTitleButtonMargin - kTitleButtonWidth;
    for (TitleButton kind :
         {TitleButton::Close, TitleButton::Maximise, TitleButton::Minimise, TitleButton::Help}) {
        if (TitleBarButton* button = Button(kind)) {
            button->move(x, top);
            x -= kTitleButtonWidth + kTitleButtonGap;
        }
    }
}

QRect SkinFrame::CaptionRect() const {
    int left = 10;
    int right = width() - 10;
    // The caption starts 8 pixels right of the menu button and ends 6 pixels left of the leftmost
    // right-hand button, with 10-pixel margins otherwise.
    if (TitleBarButton* menu = Button(TitleButton::SystemMenu)) left = menu->geometry().right() + 8;
    for (const TitleBarButton* button : buttons_) {
        if (button && button->Kind() != TitleButton::SystemMenu) {
            right = std::min(right, button->geometry().left() - 6);
        }
    }
    // The width is clamped at 0 when the buttons leave no room.
    return QRect(left, 0, std::max(0, right - left), kTitleBandHeight);
}

void SkinFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceButtons();
}

void SkinFrame::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect all = rect();
    painter.fillRect(all, FaceColour());
    if (titleBand_) {
        const QRect band(0, 0, width(), kTitleBandHeight);
        // Vertical gradient from the band's top to its bottom.
        QLinearGradient shade(band.topLeft(), band.bottomLeft());
        shade.setColorAt(0.0, QColor(74, 110, 204));
        shade.setColorAt(0.45, QColor(24, 58, 160));
        shade.setColorAt(1.0, QColor(8, 30, 110));
        painter.fillRect(band, shade);
        painter.setPen(QColor(120, 150, 230));
        // A light line on the band's second row and a dark one on its bottom row.
        painter.drawLine(band.left(), band.top() + 1, band.right(), band.top() + 1);
        painter.setPen(QColor(4, 16, 70));
        painter.drawLine(band.left(), band.bottom(), band.right(), band.bottom());
        painter.setFont(TahomaFont(12, true));
        painter.setPen(Qt::white);
        const QRect text = CaptionRect();
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(caption_, Qt::ElideRight, text.width()));
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // Shrunk by one pixel because a one-pixel outline of a QRect reaches one past its right and
    // bottom edges.
    painter.drawRect(all.adjusted(0, 0, -1, -1));
}

bool SkinFrame::Resizable() const {
    const QWidget* w = window();
    // Fixed-size windows such as the splash and the about box, and maximised or full-screen
    // windows, are never resized by the edges.
    return w->minimumSize() != w->maximumSize() &&
           !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

Qt::Edges SkinFrame::EdgesAt(const QPoint& pos) const {
    Qt::Edges edges;
    if (!Resizable()) return edges;
    // Corners set two edges: with a width of 400, x = 396 is on the right edge, and y = 2 adds the
    // top edge.
    if (pos.x() < kResizeMargin) edges |= Qt::LeftEdge;
    if (pos.x() >= width() - kResizeMargin) edges |= Qt::RightEdge;
    if (pos.y() < kResizeMargin) edges |= Qt::TopEdge;
    if (pos.y() >= height() - kResizeMargin) edges |= Qt::BottomEdge;
    return edges;
}

bool SkinFrame::InTitleBand(const QPoint& pos) const {
    return titleBand_ && pos.y() >= 0 && pos.y() < kTitleBandHeight;
}

void SkinFrame::mousePressEvent(QMouseEvent* event) {
    // Only the left button drags; other presses go to the base class.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    // Edges come before the band, so a corner of the band resizes rather than moves.
    if (const Qt::Edges edges = EdgesAt(pos)) {
        // When the window manager takes the resize, no drag state is kept.
        if (WindowManagerTakesOver(*event, edges)) return;
        drag_ = Drag::Resize;
        dragEdges_ = edges;
    } else if (InTitleBand(pos)) {
        // The move starts with the first motion: handed to the window manager at once on a
        // press, it would take the mouse away before a double click is complete.
        drag_ = Drag::Pending;
    } else {
        QWidget::mousePressEvent(event);
        return;
    }
    // Saved for the drags the frame does itself; the deltas of later moves are taken from here.
    dragStart_ = GlobalPosition(event);
    dragStartGeometry_ = QRect(window()->pos(), window()->size());
}

void SkinFrame::mouseMoveEvent(QMouseEvent* event) {
    const QPoint delta = GlobalPosition(event) - dragStart_;
    // A pending move turns into a real one on the first motion, or is handed to the window
    // manager.
    if (drag_ == Drag::Pending) {
        drag_ = Drag::None;
        if (WindowManagerTakesOver(*event, {})) return;
        // A maximised window stays where it is unless the window manager moves it.
        if (!window()->isMaximized()) drag_ = Drag::Move;
    }
    if (drag_ == Drag::Move) {
        window()->move(dragStartGeometry_.topLeft() + delta);
        return;
    }
    if (drag_ == Drag::Resize) {
        QRect g = dragStartGeometry_;
        // At least the band plus the two border lines high, even when the window sets no minimum.
        const QSize least = window()->minimumSize().expandedTo(QSize(0, kTitleBandHeight + 2));
        if (dragEdges_ & Qt::LeftEdge) {
            // Each edge is clamped so the size never drops below the least: with left 100, width
            // 400 and a least width of 200, the left edge stops at 300.
            g.setLeft(std::min(g.left() + delta.x(), g.right() + 1 - least.width()));
        }
        if (dragEdges_ & Qt::RightEdge) {
            g.setRight(std::max(g.right() + delta.x(), g.left() - 1 + least.width()));
        }
        if (dragEdges_ & Qt::TopEdge) {
            g.setTop(std::min(g.top() + delta.y(), g.bottom() + 1 - least.height()));
        }
        if (dragEdges_ & Qt::BottomEdge) {
            g.setBottom(std::max(g.bottom() + delta.y(), g.top() - 1 + least.height()));
        }
        // Moved before resizing, because a drag on the left or top edge changes the position too.
        window()->move(g.topLeft());
        window()->resize(g.size());
        return;
    }
    // Not dragging: show where the edges resize.
    const Qt::Edges edges = EdgesAt(event->position().toPoint());
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top-left and bottom-right corners use the falling diagonal; the other two use the rising
        // one.
        const bool falling =
            edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
        setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    } else if (horizontal) {
        setCursor(Qt::SizeHorCursor);
    } else if (vertical) {
        setCursor(Qt::SizeVerCursor);
    } else {
        unsetCursor();
    }
}

bool SkinFrame::WindowManagerTakesOver(const QMouseEvent& event, Qt::Edges edges) {
    QWindow* handle = window()->windowHandle();
    // With no native window yet, there is nothing to hand the drag to.
    if (!handle) return false;
    // The window manager moves the window from where the program believes the mouse to be.
    // Right after the window was shown that belief can lag behind (Qt on X11 under a
    // reparenting manager), and the window would jump; then the frame does the work itself.
    const QPoint believed = handle->mapToGlobal(mapTo(window(), event.position().toPoint()));
    if (believed != GlobalPosition(&event)) return false;
    // Both calls return false when the platform cannot do it, and the frame then does the work
    // itself.
    return edges ? handle->startSystemResize(edges) : handle->startSystemMove();
}

void SkinFrame::mouseReleaseEvent(QMouseEvent* event) {
    // Any release ends any drag, including a pending move that never began.
    drag_ = Drag::None;
    QWidget::mouseReleaseEvent(event);
}

void SkinFrame::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only when a maximise button exists; the drag is cleared so the double click's press does not
    // start a move.
    if (event->button() == Qt::LeftButton && InTitleBand(event->position().toPoint()) &&
        Button(TitleButton::Maximise)) {
        drag_ = Drag::None;
        ToggleMaximised();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void SkinFrame::ToggleMaximised() {
    QWidget* w = window();
    if (w->isMaximized()) {
        w->showNormal();
    } else {
        w->showMaximized();
    }
}

void SkinFrame::UpdateMaximiseGlyph() {
    if (TitleBarButton* maximise = Button(TitleButton::Maximise)) {
        maximise->SetRestoreGlyph(window()->isMaximized());
    }
}

bool SkinFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window() && event->type() == QEvent::WindowStateChange) UpdateMaximiseGlyph();
    // The event is never consumed, so the window still handles it as usual.
    return QWidget::eventFilter(watched, event);
}

void SkinFrame::ShowSystemMenu() {
    // Created once, on first use, and owned by the frame.
    if (!systemMenu_) {
        systemMenu_ = new QMenu(this);
        systemMenu_->setObjectName("systemMenu");
    }
    // Built afresh each time, so that it fits the window's state.
    systemMenu_->clear();
    QWidget* w = window();
    const bool changed = w->isMaximized() || w->isMinimized();
    QAction* restore = systemMenu_->addAction(QStringLiteral("Restore"), w, &QWidget::showNormal);
    // Restore is enabled only while the window is maximised or minimised.
    restore->setEnabled(changed);
    if (Button(TitleButton::Minimise)) {
        systemMenu_->addAction(QStringLiteral("Minimise"), w, &QWidget::showMinimized);
    }
    if (Button(TitleButton::Maximise)) {
        QAction* maximise =
            systemMenu_->addAction(QStringLiteral("Maximise"), w, &QWidget::showMaximized);
        maximise->setEnabled(!w->isMaximized());
    }
    systemMenu_->addSeparator();
    systemMenu_->addAction(QStringLiteral("Close"), w, &QWidget::close);
    const TitleBarButton* menuButton = Button(TitleButton::SystemMenu);
    // Opens just below the menu button's bottom-left corner.
    systemMenu_->popup(menuButton->mapToGlobal(QPoint(0, menuButton->height())));
}

}  // namespace korvalend::gui
