#pragma once
// What the screen curtain and the spotlight share: the screen size, taking the board for themselves
// (sub-mode 1, every panel hidden) and giving it back.

#include "board/tools/kest_enum_class.h"
#include "wbkit/base/app_geometry.h"

namespace board {

struct screen_size {
    int width = 0;
    int height = 0;
};
// The primary screen as the document knows it.
screen_size presentation_screen();

class presentation_tool : public kest_enum_class {
public:
    ~presentation_tool() override;

protected:
    // Sub-mode 1 and the panels hidden.
    void take_board();
    bool m_ready = false;
};

app_rect to_app_rect(const raster::RECT& r);
void invalidate_all(tool_window* w);
void invalidate_rect(tool_window* w, const app_rect& r);
// A hint for an element: anchored at the middle of its bottom edge, 2 pixels below.
void hint_below(const app_rect& r, const char* key, app_hint& out);

}  // namespace board
