#include "toolkit/minibar/kest_bar.h"

#include <algorithm>
#include <cstdio>

#include "board/desk/kest_copyscreen.h"
#include "board/frame/kest_fun_class.h"
#include "raster/formats/image_files.h"
#include "toolkit/hints/kest_hotspot.h"
#include "toolkit/shell/app_services.h"
#include "wbkit/base/app_config.h"
#include "wbkit/base/app_state.h"
#include "wbkit/base/app_system.h"
#include "wbkit/panels/kest_winbody.h"

namespace wb = platform::wb;

namespace {

constexpr int SIMPLE_PANEL_CUT = 330;

kest_bar* g_hint_bar = nullptr;  // the bar that answers the bubble's first row

app_win_node* fun_node() {
    return app_glb().panels ? app_glb().panels->find(KEST_PANEL_FUN) : nullptr;
}

app_win_body* fun_body() {
    app_win_node* node = fun_node();
    return node && node->panel ? node->panel->frame() : nullptr;
}

// 1 for the full panel, 0 for the simple one, as the board has it.
int board_panel_kind() {
    app_win_node* node = fun_node();
    const auto* panel =
        node && node->panel ? dynamic_cast<const board::kest_fun_class*>(node->panel->content()) : nullptr;
    return panel && panel->panel_index() == 0 ? 0 : 1;
}

wb::Rect screen_bounds() {
    wb::System* s = app_system();
    const wb::Rect screen = s ? s->primary_screen() : wb::Rect{};
    return screen.empty() ? wb::Rect{0, 0, app_screen_size().width, app_screen_size().height} : screen;
}

// Where the board's client area starts on the screen: it covers the primary screen.
app_point board_origin() {
    const wb::Rect screen = screen_bounds();
    return app_point{screen.left, screen.top};
}

void set_ui_mode(int mode) {
    app_glb().ui_mode = mode;
    app_set_board_sub_mode(0);
    app_ui().button_down = false;
    app_ui().panel_capture = false;
    app_ui().mini_bar_shown = mode == 1;
    app_show_system_cursor();
}

int bar_hint(int x, int y, int, app_hint* out) {
    return g_hint_bar ? g_hint_bar->hint(x, y, out) : 0;
}

}  // namespace

// The bar seen as a window by its widgets and the hint bubble: drawing goes to the bar, messages to
// the board window, which runs the program.
class kest_bar::window_view final : public wb::Window {
public:
    explicit window_view(kest_bar& bar) : m_bar(bar) {}

    platform::WindowId id() const override { return board() ? board()->id() : platform::NO_WINDOW; }
    void show(wb::Show command) override {
        if (command == wb::Show::Minimize && m_bar.m_window) m_bar.m_window->minimize();
    }
    int show_state() const override {
        return m_bar.m_window && m_bar.m_window->shown() ? wb::SHOW_STATE_NORMAL : wb::SHOW_STATE_HIDDEN;
    }
    void bring_to_top() override {}
    void set_geometry(const wb::Rect&) override {}
    wb::Rect client_rect() const override {
        const raster::packed_dib* v = m_bar.m_view;
        return v ? wb::Rect{0, 0, raster::dib_width(v), raster::dib_height(v)} : wb::Rect{};
    }
    void set_title(const std::string&) override {}
    void set_back_buffer(const wb::PixelRows&) override {}
    void invalidate(const wb::Rect* rect) override {
        if (m_bar.m_window) m_bar.m_window->invalidate(rect);
    }
    void update_now() override {
        if (m_bar.m_window) m_bar.m_window->update_now();
    }
    void destroy() override {}
    bool is_alive() const override { return m_bar.m_window != nullptr; }
    std::intptr_t send(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) override {
        return board() ? board()->send(msg, wparam, lparam) : 0;
    }
    void close_sends() override {}
    bool post(platform::WindowId, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) override {
        return board() && board()->post(msg, wparam, lparam);
    }
    void set_timer(platform::WindowId, std::uint32_t timer, platform::TickMs period_ms) override {
        if (board()) board()->set_timer(timer, period_ms);
    }
    void kill_timer(platform::WindowId, std::uint32_t timer) override {
        if (board()) board()->kill_timer(timer);
    }
    using wb::Window::kill_timer;
    using wb::Window::post;
    using wb::Window::set_timer;

private:
    static wb::Window* board() { return app_cfg().window; }
    kest_bar& m_bar;
};

std::vector<wb::Rect> kest_region_from_mask(const raster::packed_dib* mask) {
    std::vector<wb::Rect> parts;
    if (!mask || raster::dib_bytes_per_pixel(mask) != 1) return parts;
    const int w = raster::dib_width(mask), h = raster::dib_height(mask);
    // Runs of a row rather than one region operation per pixel: the same pixels stay.
    for (int y = 0; y < h; ++y) {
        int x = 0;
        while (x < w) {
            while (x < w && raster::dib_pixel_ptr(mask, x, y)[0] != 255) ++x;
            const int start = x;
            while (x < w && raster::dib_pixel_ptr(mask, x, y)[0] == 255) ++x;
            if (x > start) parts.push_back(wb::Rect{start, y, x, y + 1});
        }
    }
    return parts;
}

std::vector<wb::Rect> kest_region_from_mask_file(const char* path, bool* ok) {
    if (ok) *ok = false;
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return {};
    raster::packed_dib* mask = raster::img_read_bmp(f);
    std::fclose(f);
    if (!mask) return {};
    const bool eight_bit = raster::dib_bytes_per_pixel(mask) == 1;
    std::vector<wb::Rect> parts = kest_region_from_mask(mask);
    raster::dib_free(mask);
    if (ok) *ok = eight_bit;
    return parts;
}

kest_bar::kest_bar() : m_view_window(std::make_unique<window_view>(*this)) {}

kest_bar::~kest_bar() {
    destroy();
}

wb::Window* kest_bar::as_window() {
    return m_view_window.get();
}

int kest_bar::init(wb::BarWindow* window) {
    destroy();
    if (!window) return 0;
    auto buttons = std::make_unique<kest_common_hwnd>();
    auto mode = std::make_unique<kest_common_sys>();
    // No host panel: the widgets sit at their places on the full panel's picture, in bar coordinates.
    if (!buttons->attach(nullptr) || !mode->attach(nullptr, true)) return 0;
    m_hwnd = std::move(buttons);
    m_sys = std::move(mode);
    m_window = window;
    m_live = true;
    g_hint_bar = this;
    app_hotspot().set_provider(0, bar_hint);
    return 1;
}

void kest_bar::destroy() {
    if (g_hint_bar == this) {
        if (app_hotspot().current() == 0) app_hotspot().hide();
        app_hotspot().set_provider(0, nullptr);
        g_hint_bar = nullptr;
    }
    if (m_window) {
        m_window->show(false);
        m_window->set_shape({});
    }
    free_pictures();
    m_hwnd.reset();
    m_sys.reset();
    m_shape.clear();
    m_live = m_shown = m_forward_release = false;
    m_window = nullptr;
}

void kest_bar::free_pictures() {
    if (m_window) m_window->set_picture(wb::PixelRows{});
    raster::dib_free(m_picture);
    raster::dib_free(m_view);
    m_picture = m_view = nullptr;
}

int kest_bar::hint(int x, int y, app_hint* out) const {
    if (!m_live || !m_shown) return 0;
    panel_hint h;
    if (!(m_hwnd && m_hwnd->hint(x, y, h)) && !(m_sys && m_sys->hint(x, y, h))) return 0;
    if (out) {
        *out = h.hint;
        out->frame_id = 0;
        out->style = h.style;
    }
    return 1;
}

int kest_bar::enter() {
    app_win_body* body = fun_body();
    if (!m_live || m_shown || !body || !m_window) return 0;
    m_kind = board_panel_kind();
    app_rect r{body->x(), body->y(), body->x() + body->width(), body->y() + body->height()};
    // What the board shows over the panel now goes into its picture, without a bubble, composed here
    // even when the board window has not been painted yet (desktop mode at start-up).
    app_hotspot().hide();
    app_on_paint(r);
    if (m_kind == 0) r.bottom -= SIMPLE_PANEL_CUT;  // only the full panel has the mode switch today
    if (r.empty()) return 0;
    free_pictures();
    char name[64], path[APP_PATH_CHARS];
    std::snprintf(name, sizeof name, "Rwin\\fun\\zone%d.bmp", m_kind);
    bool ok = false;
    m_shape = app_resolve(path, sizeof path, name, 0) ? kest_region_from_mask_file(path, &ok)
                                                      : std::vector<wb::Rect>{};
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Without a usable zone the bar is the whole rectangle; a zone beyond it is cut to it.
    if (!ok) m_shape.clear();
    std::vector<wb::Rect> inside;
    for (const wb::Rect& p : m_shape)
        if (p.top < h && p.left < w)
            inside.push_back(wb::Rect{p.left, p.top, std::min(p.right, w), p.bottom});
    m_shape = std::move(inside);
    m_picture = raster::dib_create(w, h, true, 0xFFFFFF);
    m_view = raster::dib_create(w, h, true, 0xFFFFFF);
    if (!m_picture || !m_view) {
        free_pictures();
        return 0;
    }
    if (const raster::packed_dib* buffer = app_back_buffer())
        raster::dib_paste(m_picture, buffer, -r.left, -r.top);  // clipped to the buffer
    raster::dib_copy_same(m_view, m_picture);
    m_shown = true;
    // A release the board window took itself leaves nothing to hand on.
    m_forward_release = false;
    if (app_glb().ready) set_ui_mode(1);
    m_sys->refresh();
    const app_point o = board_origin();
    m_window->set_picture(wb::PixelRows{w, h, raster::dib_stride(m_view), raster::dib_bits(m_view)});
    m_window->place(wb::Rect{o.x + r.left, o.y + r.top, o.x + r.right, o.y + r.bottom});
    m_window->set_shape(m_shape);
    m_window->show(true);
    m_window->invalidate(nullptr);
    // The board steps aside while the bar shows, and the program below gets the keys.
    if (app_cfg().window) app_cfg().window->show(wb::Show::Hide);
    m_window->pass_focus_below();
    return 1;
}

int kest_bar::leave(bool show_board) {
    app_win_body* body = fun_body();
    if (!m_live || !m_shown || !body || !m_window) return 0;
    const wb::Rect bar = m_window->screen_rect();
    m_shown = false;
    if (app_glb().ready) set_ui_mode(0);
    m_sys->refresh();
    if (app_hotspot().current() == 0) app_hotspot().hide();
    // The panel comes back where the bar was dragged.
    const app_point o = board_origin();
    body->move_to(bar.left - o.x, bar.top - o.y, nullptr);
    m_window->show(false);
    m_window->set_shape({});
    free_pictures();
    if (wb::Window* board = app_cfg().window) {
        if (show_board) board->show(wb::Show::Show);
        board->invalidate(nullptr);
    }
    return 1;
}

int kest_bar::hit(int x, int y, int panel_kind) {
    auto in = [&](int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; };
    if (in(82, 10, 99, 27) || in(93, 39, 115, 61) || in(14, 33, 49, 67)) return 1;
    return panel_kind == 1 ? in(28, 70, 104, 558) : in(28, 70, 104, 230);
}

int kest_bar::on_button_down(int x, int y) {
    if (!m_live || !m_shown || !m_window) return 0;
    if (m_hwnd->down(as_window(), x, y) || m_sys->down(as_window(), x, y)) return 1;
    if (!hit(x, y, m_kind)) {
        m_window->begin_drag(x, y, screen_bounds());
        return 1;
    }
    m_sys->refresh();
    app_hotspot().hide();
    if (app_win_body* body = fun_body()) body->move_to(body->x(), body->y(), nullptr);
    m_window->invalidate(nullptr);
    m_window->update_now();
    if (!leave(false)) return 1;
    // The board comes back over a fresh picture of the desktop (the capture shows it again).
    board::kest_copyscreen* capture = app_glb().capture;
    if (!capture || !capture->capture_to_page(board::capture_background::Replace, 0))
        if (app_cfg().window) app_cfg().window->show(wb::Show::Show);
    if (app_cfg().window) app_cfg().window->invalidate(nullptr);
    // The press goes to the panel under it now, before its release, at the panel's place (the bar's,
    // unless the panel had to stay inside the board).
    const app_win_body* body = fun_body();
    m_origin = body ? app_point{body->x(), body->y()} : app_point{};
    const std::intptr_t at = wb::make_point_lparam(x + m_origin.x, y + m_origin.y);
    app_main_wndproc(wb::WM_LBUTTONDOWN, 1, at);
    // A release while the bar was hidden reached neither window: the click is completed here.
    if (m_window->button_held())
        m_forward_release = true;
    else
        app_main_wndproc(wb::WM_LBUTTONUP, 0, at);
    return 1;
}

void kest_bar::show_again() {
    if (m_live && m_shown && m_window) m_window->show(true);
}

void kest_bar::on_move(int x, int y) {
    if (m_forward_release) {
        app_main_wndproc(wb::WM_MOUSEMOVE, 1, wb::make_point_lparam(x + m_origin.x, y + m_origin.y));
        return;
    }
    if (m_live && m_shown) app_hotspot().on_move(0, as_window(), x, y);
}

void kest_bar::on_release(int x, int y) {
    if (!m_forward_release) return;
    m_forward_release = false;
    app_main_wndproc(wb::WM_LBUTTONUP, 0, wb::make_point_lparam(x + m_origin.x, y + m_origin.y));
}

void kest_bar::on_paint(const wb::Rect& update) {
    if (!m_live || !m_shown || !m_view || !m_picture) return;
    const app_rect u{update.left, update.top, update.right, update.bottom};
    raster::dib_copy_same(m_view, m_picture);
    m_hwnd->paint(m_view, &u);
    m_sys->paint(m_view, &u, false);
    app_hotspot().paint(m_view, 0, 0, &u);
}

kest_bar& app_mini_bar() {
    static kest_bar bar;
    return bar;
}

void kest_bar_install_services() {
    panel_widget_services& services = panel_widgets();
    services.open_mini_bar = [] { app_mini_bar().enter(); };
    // The mode switch's capture that follows shows the board again.
    services.close_mini_bar = [] { app_mini_bar().leave(panel_widgets().capture_to_page == nullptr); };
    services.hide_hint = [] { app_hotspot().hide(); };
    app_set_mini_bar_show([] { app_mini_bar().show_again(); });
}
