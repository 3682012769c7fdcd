#pragma once
// The page list: the content of the floating panel with id 2. Five thumbnails of the document's pages
// at a time with their numbers and a scroll bar, the current page framed in its own colour, a click on
// another thumbnail makes it current, and eight buttons: add, delete, clone, up, down, load, save and new.
// The older program's list has a ninth, clear, and does without saving before a load or a new document.

#include <memory>

#include "wbkit/panels/app_win.h"
#include "wbkit/widgets/app_skin.h"
#include "wbkit/widgets/app_widgets.h"

constexpr int KEST_LAYER_BUTTONS = 8;
constexpr int KEST_LAYER_MAX_BUTTONS = 9;
constexpr int KEST_LAYER_SLOTS = 5;
constexpr int KEST_LAYER_THUMB_W = 80;
constexpr int KEST_LAYER_THUMB_H = 60;
constexpr app_colorref KEST_LAYER_CURRENT = 0x0C62D2;
constexpr app_colorref KEST_LAYER_OTHER = 0x404040;

enum kest_layer_button : int {
    KEST_LAYER_ADD = 0,
    KEST_LAYER_DELETE,
    KEST_LAYER_CLONE,
    KEST_LAYER_UP,
    KEST_LAYER_DOWN,
    KEST_LAYER_LOAD,
    KEST_LAYER_SAVE,
    KEST_LAYER_NEW,
    KEST_LAYER_CLEAR  // the older program's
};

class kest_layer : public app_win_class {
public:
    kest_layer() = default;
    ~kest_layer() override;

    int has_children() override { return 0; }
    int is_active() override;
    int attach(app_win* panel, app_win_body* frame) override;
    int hint(int x, int y, app_hint& out, app_win* panel) override;
    int down(platform::wb::Window* w, int x, int y, app_win* panel) override;
    int move(platform::wb::Window* w, int x, int y, app_win* panel) override;
    int up(platform::wb::Window* w, int x, int y, app_win* panel) override;
    void paint(raster::packed_dib* buffer, const app_rect& update, raster::packed_dib* window,
               app_win* panel) override;

    int notify(platform::wb::Window* w, int key, int value);
    // Runs a command (kest_layer_button).
    void run_command(platform::wb::Window* w, int command);
    // Enables or disables each button by the page list; with `refresh` the scroll bar follows the page
    // count and shows the current page. With `keep_press` an enabled button being pressed stays so.
    void update_buttons(bool refresh, bool keep_press = false);

    bool ready() const { return m_ready; }
    app_common_roll* roll() const { return m_roll.get(); }
    // The button of a command, null when the list has none.
    app_common_button_simple* button(int command) const;
    // The buttons in their order, which also numbers their hints.
    int button_count() const { return m_count; }
    app_common_button_simple* button_at(int i) const {
        return i >= 0 && i < m_count ? m_buttons[i].get() : nullptr;
    }
    int command_at(int i) const { return i >= 0 && i < m_count ? m_commands[i] : -1; }
    // The page a slot shows, or -1; and the slot's thumbnail rectangle on the window.
    int slot_page(int slot) const;
    app_rect slot_rect(int slot) const;
    app_rect eye_rect(int slot) const;

private:
    app_point offset() const;
    void invalidate_panel();

    bool m_ready = false;
    app_win_body* m_frame = nullptr;
    std::unique_ptr<app_common_roll> m_roll;
    int m_count = 0;
    std::unique_ptr<app_common_button_simple> m_buttons[KEST_LAYER_MAX_BUTTONS];
    int m_commands[KEST_LAYER_MAX_BUTTONS] = {};
    std::unique_ptr<app_common_moveobj> m_eye;
    app_mask* m_eye_mask = nullptr;  // for the eye's hint, through the same mask
    int m_eye_w = 0, m_eye_h = 0;
    app_point m_eye_offset{-50, 20};
    app_point m_slots[KEST_LAYER_SLOTS];
};

// Attaches a page list to the panel; 0 when its scroll bar or eye picture is missing (and, in the older
// program's list, a button strip).
int kest_attach_layer(app_win* panel);
// The page list of the panels, when attached.
kest_layer* kest_layer_of(app_win_manager* panels);
