#pragma once
// The small widgets of the function panels and the mini bar: pen colour slots with a palette, the
// window buttons, the pen-size buttons and slider, the mode, page and keyboard buttons, and undo and
// redo. Each is owned by one panel content, which hands it its input and paint; places are relative to
// the owner's frame (0, 0 without one). Every operation does nothing until the widget is attached.

#include <cstdint>
#include <memory>

#include "platform/whiteboard/wb_platform.h"
#include "raster/dib/packed_dib.h"
#include "toolkit/shell/app_services.h"
#include "wbkit/panels/app_win.h"
#include "wbkit/widgets/app_widgets.h"

using panel_window = platform::wb::Window;

// What the widgets reach through other parts of the program that may not be there (a test, or a part
// not built in); a null entry does nothing.
struct panel_widget_services {
    // The colour dialog on a copy of a record; true (and the record changed) when confirmed.
    bool (*edit_colour)(app_color_record& record) = nullptr;
    void (*open_mini_bar)() = nullptr;
    void (*close_mini_bar)() = nullptr;
    // The page key for the program below while the board is not covering it.
    void (*send_key)(std::uint32_t virtual_key) = nullptr;
    // Screen capture into the current page with the board hidden, with a key first (0: none).
    void (*capture_to_page)(std::uint32_t virtual_key) = nullptr;
    void (*hide_hint)() = nullptr;
    // Moves the system pointer to a client point.
    void (*warp_pointer)(int client_x, int client_y) = nullptr;
    void (*toggle_keyboard)() = nullptr;
};
panel_widget_services& panel_widgets();

constexpr std::uint32_t VK_PRIOR = 33;
constexpr std::uint32_t VK_NEXT = 34;
constexpr int HINT_STYLE_TEXT = 10;  // the hint is a ready text, not a key

// What a widget's hint gives besides the place and the text.
struct panel_hint {
    app_hint hint;
    int style = 0;
};

class kest_common_widget {
public:
    virtual ~kest_common_widget() = default;
    kest_common_widget() = default;
    kest_common_widget(const kest_common_widget&) = delete;
    kest_common_widget& operator=(const kest_common_widget&) = delete;
    bool ready() const { return m_ready; }
    app_win_body* owner() const { return m_owner; }

protected:
    void invalidate_owner() const;
    static void invalidate_window(panel_window* w, const app_rect* rect = nullptr);
    bool m_ready = false;
    app_win_body* m_owner = nullptr;
};

// Fills and frames drawn into a DIB; shared with the view buttons.
void panel_frame_rect(raster::packed_dib* dib, const app_rect& r, raster::COLORREF colour);
void panel_fill_rect(raster::packed_dib* dib, const app_rect& r, raster::COLORREF colour,
                     const app_rect* clip);
bool panel_rects_meet(const app_rect& a, const app_rect* clip);

class kest_common_clr : public kest_common_widget {
public:
    ~kest_common_clr() override;
    int attach(app_win_body* owner);
    int hint(int x, int y, panel_hint& out) const;
    int down(panel_window* w, int x, int y);
    int dblclk(panel_window* w, int x, int y);
    void paint(raster::packed_dib* target, const app_rect* clip) const;

    int slot_count() const { return m_slots; }
    int current_slot() const { return m_current; }
    app_rect slot_rect(int i) const;
    app_rect cell_rect(int i) const;
    const app_color_record& pen(int i) const { return m_pens[i & 1]; }
    const app_color_record& cell(int i) const { return m_palette[i & 15]; }

private:
    int cell_at(int x, int y) const;
    int slot_at(int x, int y) const;
    void select_slot(int i);
    void store_pen(int slot);
    bool edit_slot();

    int m_slots = 1;
    int m_current = 0;
    int m_slot_w = 0, m_slot_h = 0;
    app_point m_slot_pos[2];
    app_color_record m_pens[2];
    int m_cell_w = 14, m_cell_h = 14;
    app_point m_cell_pos[16];
    app_color_record m_palette[16];
};

class kest_common_hwnd : public kest_common_widget {
public:
    int attach(app_win_body* owner);
    int hint(int x, int y, panel_hint& out) const;
    int down(panel_window* w, int x, int y);
    void paint(raster::packed_dib* target, const app_rect* clip) const;
    const app_common_button& button(int i) const { return m_buttons[i & 1]; }

private:
    app_common_button m_buttons[2];
};

class kest_common_size0 : public kest_common_widget {
public:
    static constexpr int FRAMES = 7;
    ~kest_common_size0() override;
    int attach(app_win_body* owner);
    int down(panel_window* w, int x, int y);
    float value() const;
    void paint(raster::packed_dib* target, const app_rect* clip) const;
    int selected() const { return m_selected; }
    bool changed() const { return m_changed; }
    const app_common_button& button(int i) const { return m_buttons[i % 3]; }

private:
    float value_of(int i) const;
    app_common_button_flag m_buttons[3];
    int m_selected = 0;
    bool m_changed = false;
};

class kest_common_size1 : public kest_common_widget {
public:
    ~kest_common_size1() override;
    int attach(app_win_body* owner);
    int hint(int x, int y, panel_hint& out) const;
    int down(panel_window* w, int x, int y);
    int move(panel_window* w, int x, int y);
    int up(panel_window* w, int x, int y);
    float value() const;
    void paint(raster::packed_dib* target, const app_rect* clip) const;
    const app_common_roll* roll() const { return m_roll.get(); }

private:
    int after(panel_window* w, int old_position, int taken);
    std::unique_ptr<app_common_roll> m_roll;
};

class kest_common_sys : public kest_common_widget {
public:
    // owner null: the mini bar's; `full_panel` tells where the page and keyboard buttons go.
    int attach(app_win_body* owner, bool full_panel);
    void refresh();
    int hint(int x, int y, panel_hint& out) const;
    int down(panel_window* w, int x, int y);
    // `on_full_panel`: the owner is the full panel and the board shows it.
    void paint(raster::packed_dib* target, const app_rect* clip, bool on_full_panel) const;
    const app_common_button& button(int i) const { return m_buttons[i & 3]; }

private:
    void repaint_now(panel_window* w, int i);
    app_common_button m_buttons[4];  // mode switch, page up, page down, keyboard
};

class kest_common_undo : public kest_common_widget {
public:
    int attach(app_win_body* owner);
    void update_states();
    int hint(int x, int y, panel_hint& out) const;
    int down(panel_window* w, int x, int y);
    int up(panel_window* w, int x, int y);
    int notify(panel_window* w, std::uint32_t key);
    void paint(raster::packed_dib* target, const app_rect* clip) const;
    const app_common_button& button(int i) const { return m_buttons[i & 1]; }

private:
    app_common_button m_buttons[2];
};

// "enable": state 0, frame 0; "disable": state 2 and frame 2 (or the last of a shorter strip).
void panel_button_enable(app_common_button& b, bool enabled);
