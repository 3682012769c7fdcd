#pragma once
// A modal dialog built from a small template, the way the installer's framework makes one: the window is
// created, `on_init` runs before it could be seen, and when `on_init` ends the dialog the window is never
// shown. Runs on Qt; when the process has no display it falls back to the offscreen platform, since a
// hidden dialog needs none.

#include <functional>
#include <string>

namespace platform::installer {

struct DialogTemplate {
    int width_du = 0;   // dialog units: a quarter of the font's average character width...
    int height_du = 0;  // ...and an eighth of its height
    std::string caption;
    std::string font_family;
    int font_points = 9;
    std::string placeholder;  // the static text
};

// What `on_init` may do to the dialog.
class DialogWindow {
public:
    virtual ~DialogWindow() = default;
    virtual void set_icons() = 0;        // the program icon, big and small
    virtual void hide_at_bottom() = 0;   // bottom of the z-order and hidden
    virtual void set_tool_window() = 0;  // no taskbar button
    virtual void end(int code) = 0;      // ends the dialog with `code`
    virtual bool is_visible() const = 0;
    virtual bool is_tool_window() const = 0;
    virtual int width_px() const = 0;
    virtual int height_px() const = 0;
    virtual bool has_icon() const = 0;
    // Renders the dialog as it would look if shown into a PNG file (for looking at it).
    virtual bool save_picture(const std::string& png_path) = 0;
};

enum : int { DIALOG_OK = 1, DIALOG_CANCEL = 2 };

// Returns the code passed to `end`, or the button the user pressed.
int run_modal_dialog(const DialogTemplate& tpl, const std::function<void(DialogWindow&)>& on_init);

}  // namespace platform::installer
