#pragma once

#include <QAbstractButton>

namespace korvalend::gui {

// The buttons a skinned title band can carry.
enum class TitleButton : unsigned {
    SystemMenu = 1u << 0,
    Close = 1u << 1,
    Maximise = 1u << 2,
    Minimise = 1u << 3,
    Help = 1u << 4,
};

// Size of a title-band button, and the room between two of them and the band's edges.
inline constexpr int kTitleButtonWidth = 21;
inline constexpr int kTitleButtonHeight = 19;
inline constexpr int kTitleButtonGap = 2;
inline constexpr int kTitleButtonMargin = 4;

// One button of the title band: a rounded face that lights up under the mouse (the close
// button in red) with a white glyph. The maximise button shows "restore" while the window is
// maximised.
class TitleBarButton final : public QAbstractButton {
    Q_OBJECT
  public:
    TitleBarButton(TitleButton kind, QWidget* parent);
    TitleButton Kind() const { return kind_; }
    void SetRestoreGlyph(bool restore);
    QSize sizeHint() const override { return {kTitleButtonWidth, kTitleButtonHeight}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void PaintGlyph(class QPainter& painter, const QRectF& box) const;

    TitleButton kind_;
    bool hovered_ = false;
    bool restoreGlyph_ = false;
};

}  // namespace korvalend::gui
