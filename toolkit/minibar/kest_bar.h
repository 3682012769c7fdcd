#pragma once
// The mini bar of desktop mode: the board window steps aside and a small window the shape of the
// function panel stays above every other program, showing the picture of the panel taken just
// before, with the live window buttons and mode widget over it. A press on one of the panel's active
// areas brings the board back over a fresh capture of the desktop and hands the press to the panel;
// a press anywhere else drags the bar. The bar's window never takes the keyboard focus, so the
// program below keeps it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/whiteboard/wb_bar.h"
#include "platform/whiteboard/wb_platform.h"
#include "raster/dib/packed_dib.h"
#include "toolkit/panelwidgets/panel_widgets.h"
#include "wbkit/base/app_geometry.h"

// The pixels of an 8-bit mask whose value is 255, as rectangles of runs of a row (rows from the top);
// a mask of another depth gives none.
std::vector<platform::wb::Rect> kest_region_from_mask(const raster::packed_dib* mask);
// The same from a BMP file; `ok` false when it cannot be read or is not 8-bit.
std::vector<platform::wb::Rect> kest_region_from_mask_file(const char* path, bool* ok);

class kest_bar : public platform::wb::BarProc {
public:
    kest_bar();
    ~kest_bar() override;
    kest_bar(const kest_bar&) = delete;
    kest_bar& operator=(const kest_bar&) = delete;

    // The bar's window (kept by the caller); makes the window buttons and the mode widget without a
    // host panel and becomes the hint bubble's first provider. 0 when a widget cannot be made.
    int init(platform::wb::BarWindow* window);
    void destroy();

    // Board mode -> desktop mode and back; both need the function panel. `show_board` false leaves
    // the board hidden for a capture that shows it again.
    int enter();
    int leave(bool show_board = true);
    // The panel's active areas in bar coordinates, for the full (1) or simple (0) panel.
    static int hit(int x, int y, int panel_kind);
    int on_button_down(int x, int y);
    // A second start of the program while the bar shows: the bar comes back into sight (from
    // minimised too).
    void show_again();

    bool live() const { return m_live; }
    bool shown() const { return m_shown; }
    int panel_kind() const { return m_kind; }
    const raster::packed_dib* picture() const { return m_picture; }
    const std::vector<platform::wb::Rect>& shape() const { return m_shape; }
    kest_common_hwnd* window_buttons() { return m_hwnd.get(); }
    kest_common_sys* mode_widget() { return m_sys.get(); }
    // The bar as a window, for its widgets and the hint bubble.
    platform::wb::Window* as_window();
    int hint(int x, int y, app_hint* out) const;

    // platform::wb::BarProc
    void on_press(int x, int y) override { on_button_down(x, y); }
    void on_move(int x, int y) override;
    void on_release(int x, int y) override;
    void on_paint(const platform::wb::Rect& update) override;

private:
    class window_view;
    void free_pictures();

    bool m_live = false;
    bool m_shown = false;
    int m_kind = 1;
    platform::wb::BarWindow* m_window = nullptr;
    std::unique_ptr<window_view> m_view_window;
    std::unique_ptr<kest_common_hwnd> m_hwnd;
    std::unique_ptr<kest_common_sys> m_sys;
    std::vector<platform::wb::Rect> m_shape;
    raster::packed_dib* m_picture = nullptr;  // the panel as it was
    raster::packed_dib* m_view = nullptr;     // what the window shows: the picture, widgets, bubble
    bool m_forward_release = false;
    app_point m_origin;  // the bar's place in board coordinates at the hand-over
};

// The program's bar; the shell's desktop-mode entries reach it.
kest_bar& app_mini_bar();
// Wires the mode widget's entries to the program's bar.
void kest_bar_install_services();
