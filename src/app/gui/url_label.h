#pragma once

#include <QLabel>
#include <QString>

namespace korvalend::gui {

// A text that looks like a link: underlined, blue, red while the mouse is over it, with a hand
// cursor. What a click opens is its owner's to decide.
class UrlLabel final : public QLabel {
    Q_OBJECT
  public:
    explicit UrlLabel(QWidget* parent);

  signals:
    void clicked();

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void SetColour(const QColor& colour);
};

}  // namespace korvalend::gui
