#pragma once
// The function panel: the content of the function-panel frame, with a row of tool buttons built from
// its tool table and the current drawing tool made by its factory. Board events reach the panel first
// and, when it does not take them, its tool; the tool asks the panel for width, colour and opacity.

#include <cstdint>
#include <memory>
#include <vector>

#include "board/tools/kest_enum_class.h"
#include "wbkit/panels/app_win.h"
#include "wbkit/widgets/app_widgets.h"

namespace board {

class kest_fun_class;

// One tool button of a panel's table. The concrete panels keep their tables as static data; the page
// fills in the buttons and keeps the looks there when it is destroyed.
struct kest_tool_row {
    char hint_key[512];  // section "hotspot"; also the row's name
    int parameter;       // handed to the tool (brush kind, shape)
    g_common_button_enum* button;
    int loader_option;
    char picture[64];
    char mask[64];  // empty: none
    int x, y;
    int frames_per_look;
    int looks;
    int swatch;  // shows the pen colour when COLOR_SAME is 1
    int remembered_look;
};

constexpr raster::COLORREF TOOL_FRAME_COLOUR =
    0x0C62D2;  // the shell's shared brush, as the widgets frame theirs
constexpr int BUTTON_IDLE = 0, BUTTON_LIGHTING = 1, BUTTON_LIT = 2, BUTTON_FADING = 3, BUTTON_SELECTED = 4,
              BUTTON_DISABLED = 5;

// The multi-look tool button: F frames in L looks of P = F / L; frames 0 .. P - 3 of a look are the
// hover animation, P - 2 the selected frame.
int button_frames_per_look(const g_common_button_enum& b);
void button_set_look(g_common_button_enum& b, int look);
void button_set_offset(g_common_button_enum& b, int offset);
int button_select(g_common_button_enum& b, bool only_if_not_selected);
int button_hover(g_common_button_enum& b, int x, int y);
int button_animate(g_common_button_enum& b);
void button_paint(const g_common_button_enum& b, raster::COLORREF colour, const app_rect& update,
                  raster::packed_dib* target);
app_rect button_swatch_rect(const g_common_button_enum& b);

class kest_fun_page {
public:
    kest_fun_page(kest_fun_class& owner, kest_tool_row* rows, int count);
    ~kest_fun_page();
    kest_fun_page(const kest_fun_page&) = delete;
    kest_fun_page& operator=(const kest_fun_page&) = delete;

    void build(app_win_body* frame);
    void destroy();
    int refresh(tool_window* w);
    int hint(int x, int y, app_hint& out);
    int down(tool_window* w, int x, int y);
    int hover(tool_window* w, int x, int y);
    int dblclk(tool_window* w, int x, int y);
    int animate(tool_window* w);
    void paint(raster::packed_dib* buffer, const app_rect& update);

    int count() const { return m_count; }
    kest_tool_row* row(int i) { return i >= 0 && i < m_count ? &m_rows[i] : nullptr; }
    bool built() const { return m_built; }

private:
    bool interactive() const;

    kest_fun_class& m_owner;
    bool m_built = false;
    int m_count = 0;
    kest_tool_row* m_rows = nullptr;
    std::vector<std::unique_ptr<g_common_button_enum>> m_buttons;
};

class kest_fun_class : public app_win_class {
public:
    explicit kest_fun_class(int panel_index) : m_panel_index(panel_index) {}
    ~kest_fun_class() override;

    // app_win_class
    int has_children() override { return 0; }
    int is_active() override;
    int attach(app_win* panel, app_win_body* frame) override;
    int hint(int x, int y, app_hint& out, app_win* panel) override;
    int down(platform::wb::Window* w, int x, int y, app_win* panel) override;
    int move(platform::wb::Window* w, int x, int y, app_win* panel) override;
    int up(platform::wb::Window* w, int x, int y, app_win* panel) override;
    int dblclk(platform::wb::Window* w, int x, int y, app_win* panel) override;
    int timer(platform::wb::Window* w, std::uint32_t id, app_win* panel) override;
    int extra_rect(app_rect&, app_win*) override { return 0; }
    void paint(raster::packed_dib* buffer, const app_rect& update, raster::packed_dib* window,
               app_win* panel) override;

    // What tools ask of their panel.
    virtual float pen_width(int tool) {
        (void)tool;
        return 0.5f;
    }
    virtual raster::COLORREF pen_color(int tool, int pen) {
        (void)tool, (void)pen;
        return 0;
    }
    virtual float pen_opacity(int tool) {
        (void)tool;
        return 1.0f;
    }
    virtual int button_look(int tool) {
        (void)tool;
        return 0;
    }
    virtual int tool_count() { return 0; }
    virtual kest_tool_row* tool_table() { return nullptr; }
    virtual int build_widgets(int remembered_tool, app_win_body* frame) {
        (void)remembered_tool, (void)frame;
        return 1;
    }
    virtual int refresh_widgets(tool_window* w) {
        (void)w;
        return 0;
    }
    virtual int is_action(int tool) {
        (void)tool;
        return 0;
    }
    virtual std::unique_ptr<kest_enum_class> create_tool(int tool) {
        (void)tool;
        return nullptr;
    }
    virtual int after_pick(tool_window* w, int tool) {
        (void)w, (void)tool;
        return 0;
    }
    virtual int board_hint(int x, int y, app_hint& out) {
        (void)x, (void)y, (void)out;
        return 0;
    }
    virtual int contact(tool_window* w, int slot, int x, int y, int kind, int source) {
        (void)w, (void)slot, (void)x, (void)y, (void)kind, (void)source;
        return 0;
    }
    virtual int board_down(tool_window* w, int x, int y, int flags) {
        (void)w, (void)x, (void)y, (void)flags;
        return 0;
    }
    virtual int board_move(tool_window* w, int x, int y, int flags) {
        (void)w, (void)x, (void)y, (void)flags;
        return 0;
    }
    virtual int board_up(tool_window* w, int x, int y, int flags) {
        (void)w, (void)x, (void)y, (void)flags;
        return 0;
    }
    virtual int board_dblclk(tool_window* w, int x, int y, int flags) {
        (void)w, (void)x, (void)y, (void)flags;
        return 0;
    }
    virtual int key_down(tool_window* w, std::uint32_t key) {
        (void)w, (void)key;
        return 0;
    }
    virtual int key_up(tool_window* w, std::uint32_t key) {
        (void)w, (void)key;
        return 0;
    }
    virtual int board_timer(tool_window* w, std::uint32_t id) {
        (void)w, (void)id;
        return 0;
    }
    virtual int notify(tool_window* w, std::uint32_t key, std::int32_t value) {
        (void)w, (void)key, (void)value;
        return 0;
    }
    virtual void paint_overlay(raster::packed_dib* buffer, const raster::RECT& rect) {
        (void)buffer, (void)rect;
    }
    virtual void paint_window(raster::packed_dib* buffer, raster::packed_dib* window,
                              const raster::RECT& rect) {
        (void)buffer, (void)window, (void)rect;
    }
    virtual int hint_hook(int x, int y, app_hint& out) {
        (void)x, (void)y, (void)out;
        return 0;
    }
    virtual int down_hook(tool_window* w, int x, int y) {
        (void)w, (void)x, (void)y;
        return 0;
    }
    virtual int move_hook(tool_window* w, int x, int y) {
        (void)w, (void)x, (void)y;
        return 0;
    }
    virtual int up_hook(tool_window* w, int x, int y) {
        (void)w, (void)x, (void)y;
        return 0;
    }
    virtual int dblclk_hook(tool_window* w, int x, int y) {
        (void)w, (void)x, (void)y;
        return 0;
    }
    virtual int timer_hook(tool_window* w, std::uint32_t id) {
        (void)w, (void)id;
        return 0;
    }
    virtual void paint_hook(raster::packed_dib* buffer, const app_rect& update) {
        (void)buffer, (void)update;
    }

    // Destroys the current tool and makes the row's tool; picking the current tool again, or a row
    // without a usable button, leaves no tool.
    void pick_tool(int index);
    int drop_tool();
    int refresh_buttons(tool_window* w);
    int tool_unusable(int index);
    // The panel's part of a notification: NOTIFY_BUTTONS, NOTIFY_DROP_TOOL, NOTIFY_RECREATE_TOOL, then
    // slot 37 and the active tool's own notification.
    int run_notify(tool_window* w, std::uint32_t key, std::int32_t value);

    bool ready() const { return m_ready; }
    int panel_index() const { return m_panel_index; }
    int current_tool_index() const { return m_tool_index; }
    kest_enum_class* current_tool() const { return m_tool.get(); }
    kest_fun_page* page() const { return m_page.get(); }

protected:
    // The factory of both panels: the class of the row from the table, made with the row's parameter.
    std::unique_ptr<kest_enum_class> standard_tool(int index);

private:
    void destroy_tool();

    bool m_ready = false;
    int m_panel_index = 0;
    int m_tool_index = -1;
    std::unique_ptr<kest_enum_class> m_tool;
    std::unique_ptr<kest_fun_page> m_page;
};

}  // namespace board
