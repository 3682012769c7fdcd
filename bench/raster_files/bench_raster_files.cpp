// Picture decoding through our readers against plain library calls into a fresh buffer per picture (as
// any reader that hands its picture on must make), and bitmap records of a full-screen drawing layer
// against plain zlib one-shot calls, side by side.
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "raster/formats/image_files.h"
#include "raster/records/dib_record.h"
#include "raster/records/lzari.h"
#include "raster/tests/lzari_test_encoder.h"

using namespace raster;

namespace {

constexpr int W = 1920, H = 1080;

// A drawing layer: white paper with a few thick strokes in pen colours and a soft edge band.
packed_dib* drawing_layer() {
    packed_dib* d = dib_create(W, H, true, rgb(255, 255, 255));
    const COLORREF pens[] = {rgb(0, 0, 0), rgb(255, 0, 0), rgb(0, 0, 255), rgb(20, 160, 40)};
    for (int s = 0; s < 12; ++s) {
        const COLORREF c = pens[s % 4];
        for (int t = 0; t < 1500; ++t) {
            const int x = 100 + (s * 137 + t) % 1700, y = 80 + (s * 71 + t * (s + 1) / 3) % 900;
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) dib_set_pixel(d, x + dx, y + dy, c, 1, false);
            dib_set_pixel(d, x + 4, y, c, 0.5f, false);  // anti-aliased rim
        }
    }
    return d;
}

// A photo-like picture for the codecs: smooth gradients with some texture.
std::vector<std::uint8_t> photo_rgb() {
    std::vector<std::uint8_t> px(std::size_t(W) * H * 3);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            std::uint8_t* p = &px[(std::size_t(y) * W + x) * 3];
            p[0] = std::uint8_t(x * 255 / W);
            p[1] = std::uint8_t(y * 255 / H);
            p[2] = std::uint8_t(((x ^ y) & 63) + 96);
        }
    return px;
}

std::string scratch(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

const std::string& png_file() {
    static const std::string path = [] {
        const std::string p = scratch("bench_raster_files.png");
        const std::vector<std::uint8_t> px = photo_rgb();
        std::FILE* f = std::fopen(p.c_str(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_set_IHDR(png, info, W, H, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < H; ++y) png_write_row(png, &px[std::size_t(y) * W * 3]);
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return p;
    }();
    return path;
}

const std::string& jpeg_file() {
    static const std::string path = [] {
        const std::string p = scratch("bench_raster_files.jpg");
        const std::vector<std::uint8_t> px = photo_rgb();
        std::FILE* f = std::fopen(p.c_str(), "wb");
        jpeg_compress_struct c;
        jpeg_error_mgr err;
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        jpeg_stdio_dest(&c, f);
        c.image_width = W;
        c.image_height = H;
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 90, TRUE);
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < c.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(&px[std::size_t(c.next_scanline) * W * 3]);
            jpeg_write_scanlines(&c, &row, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        std::fclose(f);
        return p;
    }();
    return path;
}

void BM_ReadPng_Ours(benchmark::State& state) {
    for (auto _ : state) {
        packed_dib* d = img_read_png(png_file().c_str(), nullptr);
        benchmark::DoNotOptimize(d);
        dib_free(d);
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}

void BM_ReadPng_PlainLibpng(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[std::size_t(W) * H * 3]);
        std::FILE* f = std::fopen(png_file().c_str(), "rb");
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_read_info(png, info);
        for (int y = 0; y < H; ++y) png_read_row(png, &buffer[std::size_t(y) * W * 3], nullptr);
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        benchmark::DoNotOptimize(buffer.get());
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}

void BM_ReadJpeg_Ours(benchmark::State& state) {
    for (auto _ : state) {
        packed_dib* d = img_load_file(jpeg_file().c_str());
        benchmark::DoNotOptimize(d);
        dib_free(d);
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}

void BM_ReadJpeg_PlainLibjpeg(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[std::size_t(W) * H * 3]);
        std::FILE* f = std::fopen(jpeg_file().c_str(), "rb");
        jpeg_decompress_struct c;
        jpeg_error_mgr err;
        c.err = jpeg_std_error(&err);
        jpeg_create_decompress(&c);
        jpeg_stdio_src(&c, f);
        jpeg_read_header(&c, TRUE);
        jpeg_start_decompress(&c);
        while (c.output_scanline < c.output_height) {
            JSAMPROW row = &buffer[std::size_t(c.output_scanline) * W * 3];
            jpeg_read_scanlines(&c, &row, 1);
        }
        jpeg_finish_decompress(&c);
        jpeg_destroy_decompress(&c);
        std::fclose(f);
        benchmark::DoNotOptimize(buffer.get());
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}

// ---- Records ----

packed_dib* layer() {
    static packed_dib* d = drawing_layer();
    return d;
}

// A layer whose runs do not pay (a scanned photo pasted on the page): the writer stores it raw.
packed_dib* photo_layer() {
    static packed_dib* d = [] {
        packed_dib* p = dib_create(W, H, true, 0);
        const std::vector<std::uint8_t> px = photo_rgb();
        for (int y = 0; y < H; ++y) {
            std::uint8_t* row = dib_pixel_ptr(p, 0, y);
            for (int x = 0; x < W; ++x) {
                const std::uint8_t* s = &px[(std::size_t(y) * W + x) * 3];
                row[3 * x] = s[2], row[3 * x + 1] = s[1], row[3 * x + 2] = std::uint8_t(s[0] ^ (x & 1));
            }
        }
        return p;
    }();
    return d;
}

std::string record_bytes(bool zlib) {
    std::FILE* f = std::tmpfile();
    if (zlib)
        (void)pack_write_dib_record_zlib(f, layer());
    else
        (void)pack_write_dib_record(f, layer());
    std::string out;
    std::fseek(f, 0, SEEK_END);
    out.resize(std::size_t(std::ftell(f)));
    std::rewind(f);
    if (std::fread(out.data(), 1, out.size(), f) != out.size()) out.clear();
    std::fclose(f);
    return out;
}

void BM_PackRecord(benchmark::State& state) {
    const int kind = int(state.range(0));  // 0 runs, 1 zlib, 2 raw (a picture whose runs do not pay)
    const packed_dib* dib = kind == 2 ? photo_layer() : layer();
    std::vector<char> sink(dib_total_size(dib) + 4096);
    std::size_t size = 0;
    for (auto _ : state) {
        std::FILE* f = fmemopen(sink.data(), sink.size(), "wb");
        if (kind == 1)
            benchmark::DoNotOptimize(pack_write_dib_record_zlib(f, dib));
        else
            benchmark::DoNotOptimize(pack_write_dib_record(f, dib));
        size = std::size_t(std::ftell(f));
        std::fclose(f);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(dib_total_size(dib)));
    state.counters["record_bytes"] = double(size);
    const char* labels[] = {"run record", "zlib record", "raw record"};
    state.SetLabel(labels[kind]);
}

void BM_UnpackRecord(benchmark::State& state) {
    const int kind = int(state.range(0));  // 0 runs, 1 zlib, 2 raw, 3 LZARI
    std::string rec;
    if (kind == 0) rec = record_bytes(false);
    if (kind == 1) rec = record_bytes(true);
    const std::size_t total = dib_total_size(layer());
    auto le32 = [](std::uint32_t v) {
        std::string s;
        for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
        return s;
    };
    if (kind == 2)
        rec = std::string("\xfe\xff", 2) + le32(std::uint32_t(total)) +
              std::string(reinterpret_cast<const char*>(layer()), total);
    if (kind == 3) {
        LzariTestEncoder enc;
        const auto* b = reinterpret_cast<const std::uint8_t*>(layer());
        const auto stream = enc.encode(std::vector<std::uint8_t>(b, b + total));
        rec = std::string("\xfd\xff", 2) + le32(std::uint32_t(stream.size())) +
              std::string(stream.begin(), stream.end());
    }
    for (auto _ : state) {
        std::FILE* f = fmemopen(rec.data(), rec.size(), "rb");
        packed_dib* d = pack_read_dib_record(f);
        benchmark::DoNotOptimize(d);
        dib_free(d);
        std::fclose(f);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(total));
    state.counters["record_bytes"] = double(rec.size());
    const char* labels[] = {"run record", "zlib record", "raw record", "LZARI record"};
    state.SetLabel(labels[kind]);
}

void BM_PlainZlib_Compress(benchmark::State& state) {
    const std::size_t total = dib_total_size(layer());
    std::vector<Bytef> out(compressBound(uLong(total)));
    uLongf n = 0;
    for (auto _ : state) {
        n = uLongf(out.size());
        compress2(out.data(), &n, reinterpret_cast<const Bytef*>(layer()), uLong(total),
                  Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(total));
    state.counters["record_bytes"] = double(n);
}

void BM_PlainZlib_Uncompress(benchmark::State& state) {
    const std::size_t total = dib_total_size(layer());
    std::vector<Bytef> packed(compressBound(uLong(total)));
    uLongf n = uLongf(packed.size());
    compress2(packed.data(), &n, reinterpret_cast<const Bytef*>(layer()), uLong(total),
              Z_DEFAULT_COMPRESSION);
    std::vector<Bytef> out(total);
    for (auto _ : state) {
        uLongf m = uLongf(total);
        uncompress(out.data(), &m, packed.data(), n);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(total));
}

}  // namespace

BENCHMARK(BM_ReadPng_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPng_PlainLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadJpeg_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadJpeg_PlainLibjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackRecord)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainZlib_Compress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackRecord)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainZlib_Uncompress)->Unit(benchmark::kMillisecond);
