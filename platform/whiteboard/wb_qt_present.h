#pragma once
// How the Qt windows show their back buffers: the part of the bottom-up 24-bit rows inside `area` drawn
// with the painter, what the rows do not cover in black. Shared by the windows and their benchmark.

#include <QImage>
#include <QPainter>
#include <QRect>

#include "platform/whiteboard/wb_platform.h"

class QWidget;

namespace platform::wb {

// One per window. It keeps a 32-bit picture of the rows in the format Qt blits as it is; each present
// widens only the rows' part inside the area into it, so a frame reads the back buffer once and Qt
// does no conversion of its own.
class RowsPresenter {
public:
    void present(QPainter& painter, const PixelRows& rows, const QRect& area);

private:
    QImage m_picture;
};

// The widget of a Qt window (its dialogs sit on it); null for any other window.
QWidget* window_widget(Window& window);

}  // namespace platform::wb
