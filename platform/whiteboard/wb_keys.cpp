#include "platform/whiteboard/wb_keys.h"

#include <Qt>

#include "platform/whiteboard/wb_platform.h"

namespace platform::wb {

std::uint32_t vk_from_qt_key(int qt_key) {
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z)
        return static_cast<std::uint32_t>('A' + (qt_key - Qt::Key_A));
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9)
        return static_cast<std::uint32_t>('0' + (qt_key - Qt::Key_0));
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24)
        return vk::F1 + static_cast<std::uint32_t>(qt_key - Qt::Key_F1);
    switch (qt_key) {
        case Qt::Key_Backspace:
            return vk::BACK;
        case Qt::Key_Tab:
            return vk::TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return vk::RETURN;
        case Qt::Key_Shift:
            return vk::SHIFT;
        case Qt::Key_Control:
            return vk::CONTROL;
        case Qt::Key_Alt:
            return vk::MENU;
        case Qt::Key_Pause:
            return vk::PAUSE;
        case Qt::Key_CapsLock:
            return vk::CAPITAL;
        case Qt::Key_Escape:
            return vk::ESCAPE;
        case Qt::Key_Space:
            return vk::SPACE;
        case Qt::Key_PageUp:
            return vk::PRIOR;
        case Qt::Key_PageDown:
            return vk::NEXT;
        case Qt::Key_End:
            return vk::END;
        case Qt::Key_Home:
            return vk::HOME;
        case Qt::Key_Left:
            return vk::LEFT;
        case Qt::Key_Up:
            return vk::UP;
        case Qt::Key_Right:
            return vk::RIGHT;
        case Qt::Key_Down:
            return vk::DOWN;
        case Qt::Key_Insert:
            return vk::INSERT;
        case Qt::Key_Delete:
            return vk::DELETE_KEY;
        case Qt::Key_Plus:
            return vk::ADD;
        case Qt::Key_Minus:
            return vk::SUBTRACT;
        default:
            return 0;
    }
}

}  // namespace platform::wb
