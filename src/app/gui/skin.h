#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include "app/core/form_layout.h"

namespace korvalend::gui {

// The look of the forms: a deep blue title band with a white bold caption over a light grey
// face with a black one-pixel border, painted by the forms themselves (see SkinFrame) and
// styled with a style sheet. The band is kTitleBandHeight high.
QColor FaceColour();
QColor NavyColour();

// The fonts the forms name, falling back to close installed ones. Sizes are in pixels, as at
// 96 dots per inch, so the forms keep their designed geometry.
QFont VerdanaFont(int pixelSize = 11, bool bold = false);
QFont TahomaFont(int pixelSize = 12, bool bold = true);
// Fixed-pitch; stays fixed-pitch whatever stands in for Courier New.
QFont CourierNewFont(int pixelSize = 12);

// The style sheet of all forms and message boxes.
QString SkinStyleSheet();

// A place of the forms' table (app/core/form_layout.h).
inline QRect ToQRect(const Box& box) {
    return QRect(box.left, box.top, box.width, box.height);
}

}  // namespace korvalend::gui
