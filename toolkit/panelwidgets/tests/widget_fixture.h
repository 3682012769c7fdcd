#pragma once
// The whiteboard shell started on the in-memory window system over a copy of the generated install
// tree, so that widgets load their real skins and work on the real document and view.

#include <cstdint>

#include "toolkit/tests/shell_fixture.h"
#include "wbkit/panels/kest_winbody.h"

class WidgetFixture : public ShellFixture {
protected:
    static constexpr platform::wb::Rect SCREEN{0, 0, 1280, 800};

    WidgetFixture()
        : ShellFixture(ShellFixtureSetup("toolkit_panelwidgets",
                                         "INI=QuillBoxPanelTest\nWHITE=1\nPPT_HIDE=0\nCOLOR_SAME=1\n")
                           .on_screen(SCREEN, 0x00336699)) {}
    bool start() { return ShellFixture::start() == 1 && app_cfg().window; }
    app_win_body* frame() { return app_glb().panels->find(KEST_PANEL_FUN)->panel->frame(); }
    void drain_queue() { app_queue_state() = app_notify_queue{}; }
    bool queued(std::int32_t key) {
        const app_notify_queue& q = app_queue_state();
        for (int i = 0; i < q.count; ++i)
            if (q.keys[i] == key) return true;
        return false;
    }
};
