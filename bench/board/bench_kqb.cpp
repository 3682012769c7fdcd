// Saving and opening a ten-page 1920 x 1080 document, beside raw zlib packing and unpacking the same
// layers (one-shot, default level, as the document's records do). Rates are in MB of layer pixels.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "board/page/kqb_file.h"

namespace {

constexpr int W = 1920, H = 1080;

class Owner : public board::page_list_owner {
public:
    bool active() const override { return true; }
    void set_modified(bool) override {}
    void drop_page_history(std::int32_t) override {}
    void view_reset() override {}
    void view_set_page_size(int, int) override {}
    int screen_width() const override { return W; }
    int screen_height() const override { return H; }
    board::app_notify* notify() override { return nullptr; }
};

// Ten pages of handwriting-like ink: a few hundred soft strokes each.
struct Lesson {
    Lesson() : list(&owner, W, H) {
        list.new_document();
        for (int i = 1; i < board::MAX_PAGES; ++i) list.add_page(board::page_position::AtEnd);
        for (int i = 0; i < list.count(); ++i) {
            board::draw_layer& ink = *list.page(i)->draw;
            for (int s = 0; s < 300; ++s) {
                const double x0 = 100 + (s * 37 + i * 101) % 1700, y0 = 80 + (s * 53) % 900;
                for (int t = 0; t < 120; ++t) {
                    const int x = int(x0 + t * 1.5), y = int(y0 + 20 * std::sin(t * 0.1 + s));
                    for (int d = -1; d <= 1; ++d)
                        board::draw_layer_blend_pixel(ink, x, y + d, raster::rgb(20, 40, 200),
                                                      d ? 0.4f : 1.0f);
                }
            }
        }
        for (int i = 0; i < list.count(); ++i) {
            const board::draw_layer& ink = *list.page(i)->draw;
            layer_bytes += double(raster::dib_total_size(ink.colour) + raster::dib_total_size(ink.alpha));
        }
    }
    Owner owner;
    board::kest_file_data list;
    double layer_bytes = 0;
};

Lesson& lesson() {
    static Lesson l;
    return l;
}

const std::string PATH = (std::filesystem::temp_directory_path() / "bench_board_lesson.kqb").string();

void Kqb_Save(benchmark::State& state) {
    Lesson& l = lesson();
    for (auto _ : state) benchmark::DoNotOptimize(l.list.write_kqb(PATH.c_str()));
    state.counters["MB/s"] =
        benchmark::Counter(l.layer_bytes * state.iterations() / 1e6, benchmark::Counter::kIsRate);
    state.counters["file_MB"] = double(std::filesystem::file_size(PATH)) / 1e6;
}
BENCHMARK(Kqb_Save)->Unit(benchmark::kMillisecond)->UseRealTime();

void Kqb_Open(benchmark::State& state) {
    Lesson& l = lesson();
    if (!l.list.write_kqb(PATH.c_str())) state.SkipWithError("cannot write the document");
    Owner owner;
    board::kest_file_data target(&owner, W, H);
    for (auto _ : state) benchmark::DoNotOptimize(target.read_kqb(PATH.c_str()));
    state.counters["MB/s"] =
        benchmark::Counter(l.layer_bytes * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(Kqb_Open)->Unit(benchmark::kMillisecond)->UseRealTime();

void Zlib_Pack(benchmark::State& state) {
    Lesson& l = lesson();
    std::vector<Bytef> out;
    for (auto _ : state) {
        for (int i = 0; i < l.list.count(); ++i) {
            const board::draw_layer& ink = *l.list.page(i)->draw;
            for (const raster::packed_dib* dib : {ink.colour, ink.alpha}) {
                const uLong size = uLong(raster::dib_total_size(dib));
                uLongf packed = compressBound(size);
                out.resize(packed);
                compress2(out.data(), &packed, reinterpret_cast<const Bytef*>(dib), size,
                          Z_DEFAULT_COMPRESSION);
                benchmark::DoNotOptimize(out.data());
            }
        }
    }
    state.counters["MB/s"] =
        benchmark::Counter(l.layer_bytes * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(Zlib_Pack)->Unit(benchmark::kMillisecond)->UseRealTime();

void Zlib_Unpack(benchmark::State& state) {
    Lesson& l = lesson();
    std::vector<std::vector<Bytef>> packed;
    std::vector<uLong> sizes;
    for (int i = 0; i < l.list.count(); ++i) {
        const board::draw_layer& ink = *l.list.page(i)->draw;
        for (const raster::packed_dib* dib : {ink.colour, ink.alpha}) {
            const uLong size = uLong(raster::dib_total_size(dib));
            uLongf n = compressBound(size);
            std::vector<Bytef> buf(n);
            compress2(buf.data(), &n, reinterpret_cast<const Bytef*>(dib), size, Z_DEFAULT_COMPRESSION);
            buf.resize(n);
            packed.push_back(std::move(buf));
            sizes.push_back(size);
        }
    }
    std::vector<Bytef> out;
    for (auto _ : state) {
        for (std::size_t k = 0; k < packed.size(); ++k) {
            out.resize(sizes[k]);
            uLongf n = sizes[k];
            uncompress(out.data(), &n, packed[k].data(), uLong(packed[k].size()));
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["MB/s"] =
        benchmark::Counter(l.layer_bytes * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(Zlib_Unpack)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
