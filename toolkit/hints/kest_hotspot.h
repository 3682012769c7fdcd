#pragma once
// The one hint bubble: after the pointer has rested half a second on something with a hint, a small
// bevelled box with its text appears beside it. The bubble knows no buttons; it asks its providers in
// a fixed order (mini bar, floating panels, function panel and tool, drawn dialogs) what lies under
// the pointer, and each painter of the window it belongs to lets it paint over its picture.

#include <cstddef>
#include <cstdint>

#include "platform/clock.h"
#include "platform/whiteboard/wb_platform.h"
#include "raster/dib/packed_dib.h"
#include "wbkit/base/app_geometry.h"
#include "wbkit/panels/app_win.h"

constexpr std::size_t KEST_HINT_CHARS = 512;
constexpr platform::TickMs KEST_HINT_DELAY_MS = 500;
constexpr app_colorref KEST_HINT_BACK = 0xCFF1F6;

// A provider answers (x, y, source) with a hint (key, position, item id, style) or 0.
using kest_hint_provider = int (*)(int x, int y, int source, app_hint* out);

class kest_hotspot {
public:
    static constexpr int PROVIDERS = 4;  // mini bar, panels, function panel and tool, drawn dialogs

    kest_hotspot() = default;
    ~kest_hotspot() { clear_bubble(); }  // the window system may be gone by then
    kest_hotspot(const kest_hotspot&) = delete;
    kest_hotspot& operator=(const kest_hotspot&) = delete;

    void init();
    void destroy();
    // Replaces a row of the provider table (tests; the mini bar when it comes).
    void set_provider(int row, kest_hint_provider provider);

    // The pointer moved over the main window (source 0) or the drawn dialog with that id.
    int on_move(int source, platform::wb::Window* window, int x, int y);
    // Timer 1 of the main window: a pending bubble whose delay has passed shows.
    int on_timer();
    int hide();
    // Copies the bubble into the target when it belongs to this painter (source and item id), is shown,
    // hints are on and it meets the clip rectangle (when given).
    void paint(raster::packed_dib* target, int source, int item, const app_rect* clip) const;
    app_rect rect() const;

    bool ready() const { return m_ready; }
    int current() const { return m_current; }
    bool shown() const { return m_shown; }
    const char* text() const { return m_text; }
    int style() const { return m_style; }
    int source() const { return m_source; }
    int item() const { return m_item; }
    const raster::packed_dib* bubble() const { return m_bubble; }

private:
    int update(int row, platform::wb::Window* window, int source, int x, int y);
    int set_hint(const char* text, platform::wb::Window* window, int source, int item, int x, int y,
                 int style);
    void clear_bubble();
    void invalidate(const app_rect& r) const;
    app_size client_size() const;

    bool m_ready = false;
    int m_current = -1;
    raster::packed_dib* m_bubble = nullptr;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    platform::wb::Window* m_window = nullptr;
    int m_source = 0;
    int m_item = 0;
    char m_text[KEST_HINT_CHARS] = {};
    int m_style = 0;
    platform::TickMs m_change_time = 0;
    bool m_shown = false;
    kest_hint_provider m_providers[PROVIDERS] = {};
};

kest_hotspot& app_hotspot();
