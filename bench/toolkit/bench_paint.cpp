// One full frame of the whiteboard's paint pipeline at 1920x1080: the page and the panels composed into
// the back buffer and presented to a QImage the way the window presents it, beside a plain
// QPainter::drawImage of a ready image of the same size. Qt may convert the image on its thread pool,
// so both are timed in real time, and each is run a second time with the pool cut to one thread.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include "platform/clock.h"
#include "platform/gfx/fake_gfx.h"
#include "platform/registry.h"
#include "platform/whiteboard/wb_fake.h"
#include "platform/whiteboard/wb_qt_present.h"
#include "toolkit/shell/app_shell.h"
#include "wbkit/base/app_config.h"

namespace wb = platform::wb;

namespace {

constexpr int W = 1920, H = 1080;

// The shell started once on the generated install tree, with an in-memory window and registry.
struct Board {
    Board() {
        m_graphics.set_screen(std::make_unique<platform::gfx::FakeSurface>(W, H, 0));
        app_set_registry(&m_registry);
        app_set_program_folder(QB_STAGE_DIR "/");
        started = app_start(m_system, "") == 1 && app_back_buffer() != nullptr;
    }
    ~Board() {
        app_finish();
        app_set_registry(nullptr);
    }
    bool started = false;
    platform::ManualClock m_clock;
    wb::FakeSystem m_system{m_clock, wb::Rect{0, 0, W, H}};
    platform::MemoryRegistry m_registry;
    platform::gfx::FakeBackend m_graphics;
    platform::gfx::ScopedBackend m_installed{&m_graphics};
};

Board& board() {
    static Board b;
    return b;
}

// Qt's thread pool cut to one thread for the benchmark's run when its argument asks for it.
class PoolLimit {
public:
    explicit PoolLimit(bool one_thread) : m_threads(QThreadPool::globalInstance()->maxThreadCount()) {
        if (one_thread) QThreadPool::globalInstance()->setMaxThreadCount(1);
    }
    ~PoolLimit() { QThreadPool::globalInstance()->setMaxThreadCount(m_threads); }

private:
    int m_threads;
};

void BM_PaintPipelineFullFrame(benchmark::State& state) {
    Board& b = board();
    if (!b.started) {
        state.SkipWithError("the board did not start");
        return;
    }
    const PoolLimit pool(state.range(0) != 0);
    QImage target(W, H, QImage::Format_RGB32);
    wb::RowsPresenter presenter;
    auto frame = [&] {
        app_on_paint(app_rect{0, 0, W, H});
        raster::packed_dib* dib = app_back_buffer();
        const wb::PixelRows rows{raster::dib_width(dib), raster::dib_height(dib), raster::dib_stride(dib),
                                 raster::dib_bits(dib)};
        QPainter painter(&target);
        presenter.present(painter, rows, QRect(0, 0, W, H));
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    };
    // A window presents frame after frame into pictures it keeps; the first frame, which also maps
    // their fresh memory in, is left out on both sides so that a short run measures the same.
    frame();
    for (auto _ : state) frame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReferenceDrawImage(benchmark::State& state) {
    QImage source(W, H, QImage::Format_BGR888);
    source.fill(Qt::white);
    const PoolLimit pool(state.range(0) != 0);
    QImage target(W, H, QImage::Format_RGB32);
    auto frame = [&] {
        QPainter painter(&target);
        painter.drawImage(0, 0, source);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    };
    frame();
    for (auto _ : state) frame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PaintPipelineFullFrame)
    ->ArgName("one_thread")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ReferenceDrawImage)
    ->ArgName("one_thread")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
