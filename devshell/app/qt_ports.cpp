#include "devshell/app/qt_ports.h"

#include <system_error>

#include "devshell/shell_messages.h"

namespace devshell {

QtTrayPort::QtTrayPort(platform::MessageLoop& loop, platform::WindowId window)
    : m_tray([&loop, window] { loop.post(window, WM_TRAY_CALLBACK, 0, WM_LBUTTONDOWN); }) {}

bool QtTrayPort::apply(const TrayUpdate& update) {
    if (!m_tray.show(update.icon.string())) return false;
    if (update.flags & TRAY_TIP) m_tray.set_tip(update.tip);
    if (update.flags & TRAY_BALLOON) {
        m_tray.balloon(update.balloon,
                       update.balloon_kind == BalloonKind::Warning ? platform::qt::TrayBalloon::Warning
                                                                   : platform::qt::TrayBalloon::Information,
                       5000);
    }
    return true;
}

int QtTrayPort::show_menu(const TrayMenu& menu) {
    std::vector<platform::qt::TrayMenuEntry> entries;
    for (const TrayMenuItem& item : menu.items)
        entries.push_back({item.id, item.text, item.icon.string(), item.separator});
    return m_tray.popup_menu(entries, menu.width, menu.strip.string());
}

bool QtProcessPort::start_whiteboard(const std::filesystem::path& program) {
    std::error_code ec;
    m_started = std::filesystem::is_regular_file(program, ec) && m_whiteboard.start(program.string(), {});
    return m_started;
}

}  // namespace devshell
