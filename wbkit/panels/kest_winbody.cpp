/*
 * Describes the two kinds of panel frame and builds ready panels from them. A constructor fills in
 * only id, flags, state and anchors; the load_skin override loads the pictures later, when the
 * factory calls it before wrapping the frame in an app_win. If that load fails, the frame is
 * destroyed and the caller gets null.
 */
#include "wbkit/panels/kest_winbody.h"

#include <algorithm>

kest_winbody_fun::kest_winbody_fun(bool numbered_skin) : m_numbered(numbered_skin) {
    id = KEST_PANEL_FUN;
    flags = APP_WIN_CAN_HIDE | APP_WIN_DRAG_BY_ZONE;
    state = APP_WIN_SHOWN;
    anchors[0] = {app_anchor_kind::offset, 5};
    anchors[1] = {app_anchor_kind::from_centre, -290};
    // With a client height of 600 the shown y is 300 - 290 = 10; the hidden y below is 600 - 30 =
    // 570.
    anchors[2] = {app_anchor_kind::offset, 5};
    anchors[3] = {app_anchor_kind::from_end, -30};
}

int kest_winbody_fun::load_skin() {
    const bool loaded =
        m_numbered
            ? app_win_body::load_skin("Rwin\\fun\\back0.jpg", "Rwin\\fun\\mask0.bmp", "Rwin\\fun\\zone0.bmp")
            : app_win_body::load_skin("Rwin\\fun\\back.jpg", "Rwin\\fun\\mask.bmp", "Rwin\\fun\\zone.bmp");
    if (!loaded) return 0;
    make_hide_button("Rwin\\fun\\hide.jpg", 82, 10);  // a panel without one still works
    return 1;
}

kest_winbody_layer::kest_winbody_layer() {
    id = KEST_PANEL_LAYER;
    flags = APP_WIN_CAN_HIDE | APP_WIN_DRAG_BY_ZONE;
    state = APP_WIN_SHOWN;
    anchors[0] = {app_anchor_kind::from_end, -194};
    anchors[1] = {app_anchor_kind::from_centre, -266};
    anchors[2] = {app_anchor_kind::from_end, -194};
    anchors[3] = {app_anchor_kind::from_end, -30};
}

int kest_winbody_layer::load_skin() {
    if (!app_win_body::load_skin("Rwin\\layer\\back.jpg", "Rwin\\layer\\mask.bmp", "Rwin\\layer\\zone.bmp"))
        return 0;
    make_hide_button("Rwin\\layer\\hide.jpg", 119, 10);
    return 1;
}

app_point kest_winbody_layer::clamp_position(int x, int y) {
    const app_size client = client_size();
    // std::clamp needs a lower bound no greater than the upper: a panel 400 wide in a client 300
    // wide gets the range 0..0, so x = 0.
    return {std::clamp(x, 0, std::max(0, client.width - m_width)),
            std::clamp(y, 0, std::max(0, client.height - m_height))};
}

namespace {
std::unique_ptr<app_win> make_panel(std::unique_ptr<app_win_body> frame) {
    if (!frame->load_skin()) return nullptr;
    return std::make_unique<app_win>(std::move(frame));
}
}  // namespace

std::unique_ptr<app_win> kest_make_fun_panel(bool numbered_skin) {
    return make_panel(std::make_unique<kest_winbody_fun>(numbered_skin));
}
std::unique_ptr<app_win> kest_make_layer_panel() {
    return make_panel(std::make_unique<kest_winbody_layer>());
}
