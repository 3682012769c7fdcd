#pragma once
// How the Qt window shows its back buffer: the part of the bottom-up 24-bit rows inside `area` drawn
// with the painter, what the rows do not cover in black. Shared by the window and its benchmark.

#include <QPainter>
#include <QRect>

#include "platform/whiteboard/wb_platform.h"

class QWidget;

namespace platform::wb {

void present_rows(QPainter& painter, const PixelRows& rows, const QRect& area);

// The widget of a Qt window (its dialogs sit on it); null for any other window.
QWidget* window_widget(Window& window);

}  // namespace platform::wb
