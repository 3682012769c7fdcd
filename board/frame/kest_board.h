#pragma once
// The board: holds the current function panel (the content of the function-panel frame, id 1) and
// passes it the input the floating panels did not take. Panels are swapped through the notification
// queue (NOTIFY_SWITCH_PANEL), never from inside their own handlers.

#include <cstdint>
#include <memory>

#include "board/frame/kest_fun_class.h"

namespace board {

constexpr int FUN_FRAME_ID = 1;
// The older program's one panel: it wears the frame skin without a number and remembers no tool.
constexpr int SINGLE_PANEL_INDEX = 2;

// Makes the panel of an index (0 simple, 1 full); installed by the code that builds the panels.
using panel_maker = std::unique_ptr<kest_fun_class> (*)(int index);
void set_panel_maker(panel_maker maker);

class kest_board {
public:
    kest_board() = default;
    ~kest_board();
    kest_board(const kest_board&) = delete;
    kest_board& operator=(const kest_board&) = delete;

    void set_active(bool active) { m_active = active; }
    bool active() const { return m_active; }
    int panel_index() const { return m_panel_index; }
    kest_fun_class* panel() const { return m_panel; }

    // Installs the panel in the function-panel frame (null: removes the frame's content). The outgoing
    // panel's tool is remembered for its index; tools 0 to 3 carry over to the other panel.
    void set_panel(std::unique_ptr<kest_fun_class> panel);
    // Asking for the open panel closes it; 0 and 1 make that panel (the maker decides which class),
    // anything else leaves none.
    void switch_panel(int index);

    int contact(tool_window* w, int slot, int x, int y, int kind, int source);
    int down(tool_window* w, int x, int y);
    int move(tool_window* w, int x, int y);
    int up(tool_window* w, int x, int y);
    int dblclk(tool_window* w, int x, int y);
    // The hint over the board: the panel's, else its tool's (the spotlight's and curtain's buttons).
    int hint(int x, int y, app_hint& out);
    int key_down(tool_window* w, std::uint32_t key);
    int key_up(tool_window* w, std::uint32_t key);
    int timer(tool_window* w, std::uint32_t id);
    // Overlay paint into the back buffer for a client rectangle.
    void paint_overlay(const raster::RECT& client_rect, raster::packed_dib* buffer);
    void paint_window(raster::packed_dib* buffer, raster::packed_dib* window, const raster::RECT& rect);
    // The panel's part of a notification.
    int notify(tool_window* w, std::uint32_t key, std::int32_t value);
    // One entry of the notification queue as the shell runs it: with a panel, a NOTIFY_SWITCH_PANEL key
    // switches panels first (invalidating the window); then the (new) panel's notification.
    int run_entry(tool_window* w, std::uint32_t key, std::int32_t value);

private:
    // Active, with a ready panel, the objects made and the sub-mode 0 to 2.
    kest_fun_class* input_panel() const;
    void remember_outgoing();

    bool m_active = false;
    int m_panel_index = -1;
    kest_fun_class* m_panel = nullptr;  // owned by the frame's panel
};

}  // namespace board
