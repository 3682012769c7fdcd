// Saving and opening a ten-page 1920 x 1080 document, blank or inked, beside raw zlib packing and unpacking
// the same layers (one-shot, default level, as the document's records do). Rates are in MB of layer pixels.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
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

// Ten pages, blank or with handwriting-like ink: a few hundred soft strokes each.
struct Lesson {
    explicit Lesson(bool inked) : list(&owner, W, H) {
        list.new_document();
        for (int i = 1; i < board::MAX_PAGES; ++i) list.add_page(board::page_position::AtEnd);
        for (int i = 0; inked && i < list.count(); ++i) {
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

Lesson& lesson(bool inked) {
    static Lesson blank(false), ink(true);
    return inked ? ink : blank;
}

std::string path_for(bool inked) {
    const char* name = inked ? "bench_board_lesson.kqb" : "bench_board_blank.kqb";
    return (std::filesystem::temp_directory_path() / name).string();
}

void ink_args(benchmark::internal::Benchmark* b) {
    b->Arg(0)->Arg(1)->ArgName("inked")->Unit(benchmark::kMillisecond)->UseRealTime();
}

void Kqb_Save(benchmark::State& state) {
    Lesson& l = lesson(state.range(0) != 0);
    const std::string path = path_for(state.range(0) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(l.list.write_kqb(path.c_str()));
    state.counters["MB/s"] =
        benchmark::Counter(l.layer_bytes * state.iterations() / 1e6, benchmark::Counter::kIsRate);
    state.counters["file_MB"] = double(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(Kqb_Save)->Apply(ink_args);

void Kqb_Open(benchmark::State& state) {
    Lesson& l = lesson(state.range(0) != 0);
    const std::string path = path_for(state.range(0) != 0);
    if (!l.list.write_kqb(path.c_str())) state.SkipWithError("cannot write the document");
    Owner owner;
    board::kest_file_data target(&owner, W, H);
    for (auto _ : state) benchmark::DoNotOptimize(target.read_kqb(path.c_str()));
    state.counters["MB/s"] =
        benchmark::Counter(l.layer_bytes * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(Kqb_Open)->Apply(ink_args);

void Zlib_Pack(benchmark::State& state) {
    Lesson& l = lesson(state.range(0) != 0);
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
BENCHMARK(Zlib_Pack)->Apply(ink_args);

// Each layer unpacks into a block of its own, as a reader that keeps the pages must; the previous set is
// let go only once the next is complete, as an open keeps the old document until the new one is read.
void Zlib_Unpack(benchmark::State& state) {
    Lesson& l = lesson(state.range(0) != 0);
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
    std::vector<std::unique_ptr<Bytef[]>> kept;
    for (auto _ : state) {
        std::vector<std::unique_ptr<Bytef[]>> layers;
        for (std::size_t k = 0; k < packed.size(); ++k) {
            layers.emplace_back(new Bytef[sizes[k]]);
            uLongf n = sizes[k];
            uncompress(layers.back().get(), &n, packed[k].data(), uLong(packed[k].size()));
            benchmark::DoNotOptimize(layers.back().get());
        }
        kept = std::move(layers);
    }
    state.counters["MB/s"] =
        benchmark::Counter(l.layer_bytes * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(Zlib_Unpack)->Apply(ink_args);

}  // namespace
