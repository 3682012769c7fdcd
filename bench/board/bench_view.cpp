// Rendering the page into the back buffer: a dirty 256 x 256 rectangle and a full 1920 x 1080 frame at
// zooms 1, 2 and -2, each beside QPainter scaling the same page (nearest sampling) in the same run.
// QPainter may hand parts of the work to Qt's thread pool, so both sides are timed in real time, and
// the reference is run a second time with the pool cut to one thread.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include "board/view/kest_file_canvas.h"

namespace {

constexpr int W = 1920, H = 1080;
constexpr platform::WindowId WINDOW = 1;

struct Scene {
    explicit Scene(int zoom) : view(&desktop, nullptr) {
        desktop.init();
        desktop.attach(WINDOW, W, H);
        view.set_page_size(W, H);
        view.attach(WINDOW);
        raster::packed_dib* page = view.page_image();
        std::uint8_t* rows = raster::dib_bits(page);
        for (std::size_t i = 0; i < std::size_t(raster::dib_stride(page)) * H; ++i)
            rows[i] = std::uint8_t(i * 31 + (i >> 11));
        // Centred on the page at every zoom, as a zoom at the window's centre leaves it.
        view.set_view(zoom,
                      zoom >= 2    ? -(W / 2 - W / (2 * zoom))
                      : zoom <= -2 ? (W * -zoom - W) / (-2 * zoom)
                                   : 0,
                      zoom >= 2    ? -(H / 2 - H / (2 * zoom))
                      : zoom <= -2 ? (H * -zoom - H) / (-2 * zoom)
                                   : 0);
    }
    board::kest_desktop desktop;
    board::kest_file_canvas view;
};

const raster::RECT DIRTY{700, 400, 956, 656};

void View_Render(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    const bool full = state.range(1) != 0;
    for (auto _ : state) {
        scene.view.render_rect(full ? nullptr : &DIRTY);
        benchmark::DoNotOptimize(raster::dib_bits(scene.desktop.dib()));
    }
    const double pixels = full ? double(W) * H : 256.0 * 256.0;
    state.counters["Mpx/s"] =
        benchmark::Counter(pixels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void QPainter_Render(benchmark::State& state) {
    const int zoom = static_cast<int>(state.range(0));
    const bool full = state.range(1) != 0;
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    if (state.range(2) != 0) pool->setMaxThreadCount(1);
    QImage page(W, H, QImage::Format_RGB888);
    for (int y = 0; y < H; ++y) {
        uchar* line = page.scanLine(y);
        for (qsizetype i = 0; i < page.bytesPerLine(); ++i) line[i] = uchar(i * 31 + y);
    }
    QImage target(W, H, QImage::Format_RGB888);
    target.fill(Qt::white);
    // The page rectangle shown in the window, centred as in the view.
    const double scale = zoom >= 1 ? zoom : 1.0 / -zoom;
    const QRectF shown((W - W / scale) / 2, (H - H / scale) / 2, W / scale, H / scale);
    for (auto _ : state) {
        QPainter p(&target);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (!full) p.setClipRect(QRect(DIRTY.left, DIRTY.top, 256, 256));
        if (zoom >= 1) {
            p.drawImage(QRectF(0, 0, W, H), page, shown);
        } else {
            p.fillRect(QRect(0, 0, W, H), Qt::white);
            p.drawImage(QRectF((W - W * scale) / 2, (H - H * scale) / 2, W * scale, H * scale), page,
                        QRectF(0, 0, W, H));
        }
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    pool->setMaxThreadCount(threads);
    const double pixels = full ? double(W) * H : 256.0 * 256.0;
    state.counters["Mpx/s"] =
        benchmark::Counter(pixels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void cases(benchmark::internal::Benchmark* b) {
    for (int full : {0, 1})
        for (int zoom : {1, 2, -2}) b->Args({zoom, full});
    b->ArgNames({"zoom", "full"})->Unit(benchmark::kMicrosecond)->UseRealTime();
}

// The reference with Qt's thread pool as it comes, then with one thread.
void reference_cases(benchmark::internal::Benchmark* b) {
    for (int one_thread : {0, 1})
        for (int full : {0, 1})
            for (int zoom : {1, 2, -2}) b->Args({zoom, full, one_thread});
    b->ArgNames({"zoom", "full", "one_thread"})->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK(View_Render)->Apply(cases);
BENCHMARK(QPainter_Render)->Apply(reference_cases);

}  // namespace
