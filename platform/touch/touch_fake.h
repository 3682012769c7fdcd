#pragma once
// An input system for tests: a touch screen of a given kind, registration and cursor moves recorded,
// device arrival and removal posted on request.

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/touch/touch_input.h"

namespace platform::touch {

class FakeInputApi final : public InputApi {
public:
    TouchCaps caps{NID_READY | NID_MULTI_INPUT | NID_INTEGRATED_TOUCH, 4};
    std::vector<WindowId> registered;
    int register_calls = 0;
    int unregister_calls = 0;
    bool notifications_work = true;
    MessageLoop* loop = nullptr;
    WindowId window = NO_WINDOW;
    std::vector<std::pair<int, int>> cursor_moves;
    int origin_x = 0, origin_y = 0;

    TouchCaps touch_caps() const override { return caps; }
    bool register_touch_window(WindowId w) override {
        ++register_calls;
        if (std::find(registered.begin(), registered.end(), w) == registered.end()) registered.push_back(w);
        return true;
    }
    bool unregister_touch_window(WindowId w) override {
        ++unregister_calls;
        const auto it = std::find(registered.begin(), registered.end(), w);
        if (it == registered.end()) return false;
        registered.erase(it);
        return true;
    }
    void client_origin(WindowId, int* x, int* y) const override {
        *x = origin_x;
        *y = origin_y;
    }
    bool register_device_notification(MessageLoop& l, WindowId w) override {
        if (!notifications_work) return false;
        loop = &l;
        window = w;
        return true;
    }
    void unregister_device_notification() override {
        loop = nullptr;
        window = NO_WINDOW;
    }
    void set_cursor_pos(int x, int y) override { cursor_moves.emplace_back(x, y); }

    void device_arrived() {
        if (loop) loop->post(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
    }
    void device_removed() {
        if (loop) loop->post(window, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
    }
};

}  // namespace platform::touch
