#pragma once
// A tray (notification-area) icon with a tip, balloons, left-click activation and a popup menu at the
// cursor. Texts are plain: menu texts show '&' as it stands and balloon texts carry no markup. Where no
// tray exists the icon waits for one to appear; that is logged once.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::qt {

struct TrayMenuEntry {
    int id = 0;
    std::u16string text;
    std::string icon_path;  // empty or unreadable: no icon
    bool separator = false;
};

enum class TrayBalloon { Information, Warning };

class SystemTray {
public:
    // `on_left_click` runs on the GUI thread for a left click (activation) on the icon; other clicks do
    // nothing.
    explicit SystemTray(std::function<void()> on_left_click);
    ~SystemTray();

    // Sets the icon (loaded from the file once and kept) and shows it. False only for an unusable icon.
    bool show(const std::string& icon_path);
    void set_tip(const std::u16string& tip);
    void balloon(const std::u16string& text, TrayBalloon kind, int timeout_ms);
    void hide();
    bool visible() const;
    static bool available();

    // Shows the menu at the cursor and returns the chosen entry's id, 0 when none was chosen. `width` is
    // the wanted width in pixels (0 = fit the texts); it is kept between the texts' width and the screen's.
    int popup_menu(const std::vector<TrayMenuEntry>& entries, int width, const std::string& strip_path);

    // For tests: the id of the last menu's entry that `pick` chooses instead of showing it.
    void set_menu_picker(std::function<int(const std::vector<TrayMenuEntry>&)> pick);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// The tip as it goes to Qt. Qt's own tip (the icon embedded in a tray) takes text that looks like markup
// as rich text, so such a tip goes converted to show exactly as written; the session bus gets it as is.
std::u16string tray_tip_text(const std::u16string& tip, bool by_bus);

enum class MessageKind { Information, Critical };
// A modal message box; `caption` and `text` are plain text.
void message_box(const std::u16string& caption, const std::u16string& text, MessageKind kind);

// Opens a document with the desktop's handler for its type.
bool open_document(const std::string& path);

}  // namespace platform::qt
