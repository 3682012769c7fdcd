// Hint texts of any language file: each key of its "hotspot" section (and a few keys it lacks) shown
// as the bubble at places on and off the screen, then painted into the board's picture. The bubble is
// as large as its text and stays inside the client area when it fits.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/whiteboard/wb_fake.h"
#include "raster/dib/packed_dib.h"
#include "toolkit/hints/kest_hotspot.h"
#include "toolkit/shell/app_shell.h"
#include "wbkit/base/app_geometry.h"
#include "wbkit/base/app_state.h"
#include "wbkit/base/app_system.h"
#include "wbkit/base/app_xml.h"

namespace wb = platform::wb;

namespace {

struct Scripted {
    std::string key;
    int x = 0, y = 0, style = 0, item = 0;
};
Scripted g_hint;

int scripted(int, int, int, app_hint* out) {
    if (out) {
        out->x = g_hint.x;
        out->y = g_hint.y;
        out->style = g_hint.style;
        out->frame_id = g_hint.item;
        std::snprintf(out->text, sizeof out->text, "%s", g_hint.key.c_str());
    }
    return 1;
}

constexpr int PLACES[] = {0, 1, 639, 1023, 1024, 5000, -1, -300, 1 << 20, -(1 << 20)};
constexpr int PLACE_COUNT = sizeof PLACES / sizeof PLACES[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static platform::ManualClock clock;
    static wb::FakeSystem system{clock};
    app_set_system(&system);
    app_set_screen_size(app_size{1024, 768});
    app_xmlobj texts;
    texts.load_bytes(reinterpret_cast<const char*>(data), size);
    app_cfg().texts = &texts;
    app_set().hints = 1;
    app_ui() = app_ui_state{};

    std::vector<std::string> keys = {"", "layer_but0", "no such key"};
    for (const app_xmlroot& root : texts.roots())
        for (const app_xmlsection& s : root.sections)
            for (const app_xmlkey& k : s.keys)
                if (keys.size() < 40) keys.push_back(k.name);

    kest_hotspot& bubble = app_hotspot();
    bubble.init();
    for (int row = 0; row < kest_hotspot::PROVIDERS; ++row) bubble.set_provider(row, nullptr);
    bubble.set_provider(1, scripted);
    static raster::packed_dib* board = raster::dib_create(1024, 768, true, 0);  // painted over, never read
    int n = 0;
    for (const std::string& key : keys) {
        g_hint.key = key;
        g_hint.x = PLACES[n % PLACE_COUNT];
        g_hint.y = PLACES[(n * 7 + 3) % PLACE_COUNT];
        g_hint.style = n % 12;  // 10 and 11: the key is the text itself
        g_hint.item = n % 3;
        ++n;
        bubble.on_move(0, nullptr, g_hint.x, g_hint.y);
        clock.advance(KEST_HINT_DELAY_MS);
        bubble.on_timer();
        if (const raster::packed_dib* b = bubble.bubble()) {
            const app_rect r = bubble.rect();
            if (r.right - r.left != raster::dib_width(b) || r.bottom - r.top != raster::dib_height(b))
                __builtin_trap();
            // Inside the client area whenever it fits there.
            if (r.left < 0 || r.top < 0) __builtin_trap();
            if (raster::dib_width(b) <= 1024 && r.right > 1024) __builtin_trap();
            if (raster::dib_height(b) <= 768 && r.bottom > 768) __builtin_trap();
        }
        const app_rect clip{0, 0, 1024, 768};
        bubble.paint(board, 0, bubble.item(), (n & 1) ? &clip : nullptr);
    }
    bubble.hide();
    bubble.destroy();
    app_cfg().texts = nullptr;
    return 0;
}
