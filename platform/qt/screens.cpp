#include "platform/qt/screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform::qt {

std::vector<ScreenRect> screens() {
    std::vector<ScreenRect> out;
    if (!qGuiApp) return out;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        out.push_back({g.left(), g.top(), g.left() + g.width(), g.top() + g.height(), s == primary});
    }
    return out;
}

}  // namespace platform::qt
