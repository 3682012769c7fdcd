#pragma once
// A page list with a recording owner, for the page, document file and undo tests.

#include <cstdint>
#include <vector>

#include "board/page/kest_file_data.h"
#include "board/tests/notify_recorder.h"

namespace board::testing {

class FakeOwner : public page_list_owner {
public:
    bool active() const override { return is_active; }
    void set_modified(bool m) override { modified = m; }
    void drop_page_history(std::int32_t id) override { dropped.push_back(id); }
    void view_reset() override { ++view_resets; }
    void view_set_page_size(int w, int h) override {
        view_width = w;
        view_height = h;
    }
    int screen_width() const override { return screen_w; }
    int screen_height() const override { return screen_h; }
    app_notify* notify() override { return &recorder; }

    bool is_active = true;
    bool modified = false;
    std::vector<std::int32_t> dropped;
    int view_resets = 0;
    int view_width = 0, view_height = 0;
    int screen_w = 160, screen_h = 120;
    NotifyRecorder recorder;
};

inline raster::COLORREF pixel(const raster::packed_dib* dib, int x, int y) {
    return raster::dib_get_pixel(dib, x, y);
}

}  // namespace board::testing
