#pragma once
// The Qt side of touch input: the window's widget hands its touch events here, and they come back as
// the window's WM_TOUCH (while it is registered) followed by the primary contact's mouse messages.

#include <functional>

#include "platform/touch/touch_input.h"

class QMouseEvent;
class QTouchEvent;
class QWidget;

namespace platform::touch {

using Deliver = std::function<void(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam)>;

// The widget that shows a window, from its creation to its destruction.
void qt_touch_attach(WindowId window, QWidget* widget);
void qt_touch_detach(WindowId window);
// A touch event of the window's widget (TouchBegin, TouchUpdate, TouchEnd, TouchCancel); the event is
// accepted, so the window system makes no mouse events of its own from it.
void qt_touch_event(WindowId window, QTouchEvent* event, const Deliver& deliver);
// A mouse event the window system made from a touch: the window has it already from the touch.
bool qt_mouse_from_touch(const QMouseEvent* event);
// The services on Qt, libudev and X11; one per process.
InputApi& qt_input_api();

}  // namespace platform::touch
