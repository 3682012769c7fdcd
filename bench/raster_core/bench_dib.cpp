// Fill, copy and bilinear scaling of a 1920x1080 24-bit DIB, each beside QImage doing the same work.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QThreadPool>

#include "raster/dib/packed_dib.h"

namespace {

using namespace raster;

constexpr int W = 1920, H = 1080;

packed_dib* patterned() {
    packed_dib* d = dib_create(W, H, true, 0);
    std::uint8_t* rows = dib_bits(d);
    for (std::size_t i = 0; i < std::size_t(dib_stride(d)) * H; ++i)
        rows[i] = std::uint8_t(i * 31 + (i >> 9));
    return d;
}

QImage patterned_image(QImage::Format format) {
    QImage img(W, H, format);
    for (int y = 0; y < H; ++y) {
        uchar* line = img.scanLine(y);
        for (qsizetype i = 0; i < img.bytesPerLine(); ++i) line[i] = uchar(i * 31 + y);
    }
    return img;
}

void Dib_FillMixed(benchmark::State& state) {
    packed_dib* d = dib_create(W, H, true, 0);
    for (auto _ : state) {
        dib_fill(d, rgb(10, 200, 30));
        benchmark::DoNotOptimize(dib_bits(d));
    }
    dib_free(d);
}
BENCHMARK(Dib_FillMixed);

void QImage_FillRgb888(benchmark::State& state) {
    QImage img(W, H, QImage::Format_BGR888);
    for (auto _ : state) {
        img.fill(QColor(10, 200, 30));
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(QImage_FillRgb888);

void QImage_FillRgb32(benchmark::State& state) {
    QImage img(W, H, QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(QColor(10, 200, 30));
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(QImage_FillRgb32);

void Dib_Clone(benchmark::State& state) {
    packed_dib* d = patterned();
    for (auto _ : state) {
        packed_dib* c = dib_clone(d);
        benchmark::DoNotOptimize(c);
        dib_free(c);
    }
    dib_free(d);
}
BENCHMARK(Dib_Clone);

void QImage_Copy(benchmark::State& state) {
    const QImage img = patterned_image(QImage::Format_BGR888);
    for (auto _ : state) {
        QImage c = img.copy();
        benchmark::DoNotOptimize(c.constBits());
    }
}
BENCHMARK(QImage_Copy);

void Dib_PasteInto(benchmark::State& state) {
    packed_dib* s = patterned();
    packed_dib* d = dib_create(W, H, true, 0);
    for (auto _ : state) {
        dib_paste(d, s, 0, 0);
        benchmark::DoNotOptimize(dib_bits(d));
    }
    dib_free(s);
    dib_free(d);
}
BENCHMARK(Dib_PasteInto);

void Dib_BilinearScale(benchmark::State& state) {
    const int dw = int(state.range(0)), dh = int(state.range(1));
    packed_dib* s = patterned();
    packed_dib* d = dib_create(dw, dh, true, 0);
    for (auto _ : state) {
        dib_stretch_blit(d, 0, 0, dw, dh, s, 0, 0, W, H, Sampling::Bilinear);
        benchmark::DoNotOptimize(dib_bits(d));
    }
    dib_free(s);
    dib_free(d);
}
BENCHMARK(Dib_BilinearScale)->Args({1280, 720})->Args({2560, 1440});

void QImage_SmoothScale(benchmark::State& state) {
    const int dw = int(state.range(0)), dh = int(state.range(1));
    const QImage img = patterned_image(QImage::Format_BGR888);
    for (auto _ : state) {
        QImage c = img.scaled(dw, dh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(c.constBits());
    }
}
BENCHMARK(QImage_SmoothScale)->Args({1280, 720})->Args({2560, 1440})->UseRealTime();

// Qt spreads smooth scaling over its thread pool; this variant holds it to one thread, as the DIB
// scaler runs, so that both ratios can be read.
void QImage_SmoothScaleOneThread(benchmark::State& state) {
    const int dw = int(state.range(0)), dh = int(state.range(1));
    const QImage img = patterned_image(QImage::Format_BGR888);
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    for (auto _ : state) {
        QImage c = img.scaled(dw, dh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(c.constBits());
    }
    pool->setMaxThreadCount(threads);
}
BENCHMARK(QImage_SmoothScaleOneThread)->Args({1280, 720})->Args({2560, 1440})->UseRealTime();

void Dib_NearestScale(benchmark::State& state) {
    packed_dib* s = patterned();
    packed_dib* d = dib_create(1280, 720, true, 0);
    for (auto _ : state) {
        dib_resize_into(d, s, Sampling::Nearest);
        benchmark::DoNotOptimize(dib_bits(d));
    }
    dib_free(s);
    dib_free(d);
}
BENCHMARK(Dib_NearestScale);

void QImage_FastScale(benchmark::State& state) {
    const QImage img = patterned_image(QImage::Format_BGR888);
    for (auto _ : state) {
        QImage c = img.scaled(1280, 720, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        benchmark::DoNotOptimize(c.constBits());
    }
}
BENCHMARK(QImage_FastScale)->UseRealTime();

}  // namespace
