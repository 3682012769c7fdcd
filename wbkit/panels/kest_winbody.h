#pragma once
// The two panel frames of the whiteboard: the function panel (id 1) and the page list (id 2).

#include <memory>

#include "wbkit/panels/app_win.h"

constexpr int KEST_PANEL_FUN = 1;
constexpr int KEST_PANEL_LAYER = 2;

class kest_winbody_fun : public app_win_body {
public:
    // The older program's frame has one skin, named without a panel number.
    explicit kest_winbody_fun(bool numbered_skin = true);
    // The panel's skin, drag zone and hide button; 0 when a skin part is missing.
    int load_skin() override;

private:
    bool m_numbered = true;
};

class kest_winbody_layer : public app_win_body {
public:
    kest_winbody_layer();
    int load_skin() override;

protected:
    // The page list stays wholly inside the client area.
    app_point clamp_position(int x, int y) override;
};

// A panel with a loaded frame of the kind, or null when its skin cannot be loaded.
std::unique_ptr<app_win> kest_make_fun_panel(bool numbered_skin = true);
std::unique_ptr<app_win> kest_make_layer_panel();
