#include "toolkit/cursor/app_cursor.h"

#include <memory>

#include "board/board_services.h"
#include "board/desk/kest_cursor.h"
#include "toolkit/shell/app_services.h"
#include "wbkit/base/app_system.h"

namespace wb = platform::wb;

namespace {

// What the cursors ask of the application: the main window, the page and the panels.
class shell_cursor_host final : public board::cursor_host {
public:
    void invalidate(const raster::RECT& r) override {
        if (wb::Window* w = app_cfg().window) {
            const wb::Rect wr{r.left, r.top, r.right, r.bottom};
            w->invalidate(&wr);
        }
    }
    bool point_on_page(int x, int y) const override { return app_point_on_page(x, y, 0) != 0; }
    bool panel_at(int x, int y) const override {
        return app_glb().panels && app_glb().panels->hit_panel(x, y) != 0;
    }
    bool panel_meets(const raster::RECT& r) const override {
        return app_glb().panels &&
               app_glb().panels->intersects(app_rect{r.left, r.top, r.right, r.bottom}) != 0;
    }
    // The shell's flag keeps the system's show count balanced: one hide, one show.
    void show_system_cursor(bool shown) override {
        if (shown) {
            app_show_system_cursor();
            return;
        }
        wb::System* system = app_system();
        if (!app_cfg().cursor_shown || !system) return;
        system->show_cursor(false);
        app_cfg().cursor_shown = false;
    }
};

struct cursor_objects {
    board::kest_cursor cursor;
    shell_cursor_host host;
};
std::unique_ptr<cursor_objects> g_cursor;

bool rects_meet(const raster::RECT& a, const app_rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

int app_cursor_create() {
    app_cursor_destroy();
    g_cursor = std::make_unique<cursor_objects>();
    g_cursor->cursor.init();
    board::board_services& shared = board::board_app();
    shared.cursor = &g_cursor->cursor;
    shared.cursors = &g_cursor->host;
    return 1;
}

void app_cursor_destroy() {
    if (!g_cursor) return;
    g_cursor->cursor.hide_all(g_cursor->host, false);
    board::board_services& shared = board::board_app();
    if (shared.cursor == &g_cursor->cursor) shared.cursor = nullptr;
    if (shared.cursors == &g_cursor->host) shared.cursors = nullptr;
    g_cursor.reset();
}

void app_cursor_move(int x, int y) {
    if (!g_cursor) return;
    board::kest_cursor& c = g_cursor->cursor;
    if (c.kind() == board::cursor_kind::Board) c.board().move(g_cursor->host, x, y);
    if (c.kind() == board::cursor_kind::Tool) c.tool().move(g_cursor->host, x, y);
}

void app_cursor_button() {
    if (g_cursor) g_cursor->cursor.invalidate_current(g_cursor->host);
}

void app_cursor_key(std::uint32_t virtual_key, bool down) {
    if (!g_cursor || g_cursor->cursor.kind() != board::cursor_kind::Tool || virtual_key != wb::vk::CONTROL)
        return;
    if (down)
        g_cursor->cursor.tool().key_down(g_cursor->host, true);
    else
        g_cursor->cursor.tool().key_up(g_cursor->host, false);
}

void app_cursor_paint(raster::packed_dib* buffer, const app_rect& update, bool over_panels) {
    if (!g_cursor || !buffer) return;
    const board::kest_cursor& c = g_cursor->cursor;
    const raster::RECT r = c.rect();
    if (r.right <= r.left || !rects_meet(r, update)) return;
    if (c.visible(g_cursor->host) == over_panels) return;
    const raster::RECT u{update.left, update.top, update.right, update.bottom};
    c.paint(buffer, &u);
}
