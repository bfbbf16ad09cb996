#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>

#include "app/gui/title_bar_button.h"

class QMenu;

namespace korvalend::gui {

// The skinned frame of a form, which is its only frame: the form's window is frameless, and
// this widget, covering all of it, draws the face, the black one-pixel border and the title
// band with the caption and the title-band buttons. Dragging the band moves the window,
// double-clicking it maximises or restores (when there is a maximise button), and dragging the
// edges resizes a window that is not of fixed size. The window manager does the moving and
// resizing where it can (so it keeps to its screen edges and work area); elsewhere the frame
// moves the window itself.
//
// Buttons, from the band's edges inward: the system menu at the left, in place of an icon;
// close at the right, then maximise, minimise and help to its left.
class SkinFrame final : public QWidget {
    Q_OBJECT
  public:
    // buttons: a combination of TitleButton values. titleBand false: face and border only.
    SkinFrame(QWidget* parent, unsigned buttons, bool titleBand = true);

    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }
    // The button of that kind, when the band carries one.
    TitleBarButton* Button(TitleButton kind) const;
    // The window menu, once the system-menu button has opened it.
    QMenu* SystemMenu() const { return systemMenu_; }

  signals:
    void HelpClicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void PlaceButtons();
    // Hands moving (no edges) or resizing to the window manager; false when the frame is to do
    // it itself.
    bool WindowManagerTakesOver(const QMouseEvent& event, Qt::Edges edges);
    void ShowSystemMenu();
    void ToggleMaximised();
    void UpdateMaximiseGlyph();
    bool Resizable() const;
    Qt::Edges EdgesAt(const QPoint& pos) const;
    bool InTitleBand(const QPoint& pos) const;
    QRect CaptionRect() const;

    QString caption_;
    bool titleBand_;
    std::array<TitleBarButton*, 5> buttons_{};  // by bit number of TitleButton; null if absent
    QMenu* systemMenu_ = nullptr;

    // Moving or resizing done by the frame itself, when the window manager does not.
    enum class Drag { None, Pending, Move, Resize };
    Drag drag_ = Drag::None;
    Qt::Edges dragEdges_;
    QPoint dragStart_;         // global position of the press
    QRect dragStartGeometry_;  // the window's geometry then
};

}  // namespace korvalend::gui
