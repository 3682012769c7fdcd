#include "board/curtain/presentation_tool.h"

#include <cstdio>

#include "board/board_services.h"
#include "board/document/kest_file.h"

namespace board {

screen_size presentation_screen() {
    const kest_file* doc = board_app().document;
    return doc ? screen_size{doc->screen_width(), doc->screen_height()} : screen_size{};
}

presentation_tool::~presentation_tool() {
    if (!m_ready) return;
    board_services& app = board_app();
    if (app.panels) app.panels->set_panels_visible(true);
    if (app.shell) app.shell->set_board_sub_mode(0);
}

void presentation_tool::take_board() {
    board_services& app = board_app();
    if (app.shell) app.shell->set_board_sub_mode(1);
    if (app.panels) app.panels->set_panels_visible(false);
}

app_rect to_app_rect(const raster::RECT& r) {
    return app_rect{r.left, r.top, r.right, r.bottom};
}

void invalidate_all(tool_window* w) {
    if (w) w->invalidate(nullptr);
}

void invalidate_rect(tool_window* w, const app_rect& r) {
    if (!w || r.right <= r.left || r.bottom <= r.top) return;
    const platform::wb::Rect rect{r.left, r.top, r.right, r.bottom};
    w->invalidate(&rect);
}

void hint_below(const app_rect& r, const char* key, app_hint& out) {
    out.x = (r.left + r.right) / 2;
    out.y = r.bottom + 2;
    std::snprintf(out.text, sizeof out.text, "%s", key);
}

}  // namespace board
