// From a pen move event to the ink in the back buffer: the pen tool continues its stroke by one 10-px
// segment, and the changed rectangle is composed into the page image and rendered into the 1920 x 1080
// back buffer, as the next paint would. Every 100 moves the pen lifts and comes down again; the time per
// iteration includes those, and the pen-down (which sets up the stroke and its undo step) is reported on
// its own. Counters p50_us and p99_us give the move latency, down_p50_us and down_max_us the pen-down's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <vector>

#include "board/desk/kest_desktop.h"
#include "board/document/kest_file.h"
#include "board/tools/pen_tools.h"
#include "board/view/kest_file_canvas.h"
#include "tools/brushdata/brush_data.h"

namespace {

constexpr int W = 1920, H = 1080;
constexpr platform::WindowId WINDOW = 1;

class null_notify : public board::app_notify {
public:
    void post(std::uint32_t, std::int32_t) override {}
    bool ready() const override { return true; }
};

class bench_host : public board::pen_tool_host {
public:
    bench_host() : doc(setup()) {
        desktop.init();
        desktop.attach(WINDOW, W, H);
        doc.init();
        doc.attach_window(WINDOW);
    }
    board::document_setup setup() {
        board::document_setup s;
        s.make_view = [this] { return board::make_file_canvas(&desktop, &notify); };
        s.notify = &notify;
        s.screen_width = W;
        s.screen_height = H;
        return s;
    }
    bool started() const override { return true; }
    board::kest_file* document() const override { return const_cast<board::kest_file*>(&doc); }
    bool on_page(int x, int y) const override {
        const auto* view = dynamic_cast<const board::kest_file_canvas*>(doc.view());
        return view && view->hit_page(x, y);
    }
    bool on_panel(int, int) const override { return false; }
    float pen_width() const override { return width; }
    raster::COLORREF pen_color(int) const override { return raster::rgb(20, 40, 200); }
    float pen_opacity() const override { return 1.0f; }
    board::pen_resources resources() const override {
        static const board::pen_resources generated = [] {
            const std::string root =
                (std::filesystem::temp_directory_path() / "bench_pen_input_data/").string();
            brushdata::write_all(root);
            return board::pen_resources{root + "GLIB/penpat/", root + "GLIB/tex/file/"};
        }();
        return generated;
    }
    void invalidate_client(const raster::RECT* rect) override {
        if (rect) doc.repaint_rect(rect);  // the paint that follows the invalidation
    }

    board::kest_desktop desktop;
    null_notify notify;
    board::kest_file doc;
    float width = 0.5f;
};

void Pen_MoveToBackBuffer(benchmark::State& state) {
    bench_host host;
    host.width = float(state.range(1)) / 100.0f;
    board::pentouch_core pen(host, int(state.range(0)));
    pen.activate();
    std::vector<double> moves, downs;
    moves.reserve(1 << 16);
    downs.reserve(1 << 10);
    auto timed = [](std::vector<double>& samples, auto&& call) {
        const auto t0 = std::chrono::steady_clock::now();
        call();
        const auto t1 = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    };
    int step = 0;
    double heading = 0;
    int x = 400, y = 540;
    timed(downs, [&] { pen.on_button_down(x, y); });
    for (auto _ : state) {
        if (++step % 100 == 0) {
            pen.on_button_up(x, y);
            x = 400;
            y = 300 + (step / 100) % 5 * 100;
            timed(downs, [&] { pen.on_button_down(x, y); });
        }
        heading += 0.03;
        x += int(std::lround(10 * std::cos(std::sin(heading))));
        y += int(std::lround(10 * std::sin(std::sin(heading))));
        timed(moves, [&] { pen.on_move(x, y); });
    }
    pen.on_button_up(x, y);
    std::sort(moves.begin(), moves.end());
    std::sort(downs.begin(), downs.end());
    if (!moves.empty()) {
        state.counters["p50_us"] = moves[moves.size() / 2];
        state.counters["p99_us"] = moves[std::min(moves.size() - 1, moves.size() * 99 / 100)];
    }
    state.counters["down_p50_us"] = downs[downs.size() / 2];
    state.counters["down_max_us"] = downs.back();
}

// Brush kinds of the pen buttons; width factor in percent.
BENCHMARK(Pen_MoveToBackBuffer)
    ->Args({1, 50})
    ->Args({2, 50})
    ->Args({5, 50})
    ->Args({1, 100})
    ->Args({5, 100})
    ->ArgNames({"kind", "width"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
