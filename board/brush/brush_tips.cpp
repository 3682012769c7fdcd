#include "board/brush/brush_tips.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/clock.h"
#include "platform/cpu.h"
#include "raster/formats/image_files.h"
#include "raster/records/skin_package.h"

namespace board {
namespace {

constexpr double PI = 3.1415925;
constexpr double HALF_PI = 1.5707963;

std::optional<std::uint32_t> g_fixed_seed;

std::uint8_t byte_of(double v) {
    if (!(v > 0)) return 0;
    return v >= 255 ? 255 : std::uint8_t(v);
}

int even_at_least_two(int n) {
    n &= ~1;
    return n < 2 ? 2 : n;
}

std::size_t tip_bytes(int side) {
    return std::size_t(side) * std::size_t(side);
}

void tone_b_ramp(std::uint8_t* b, double t) {
    for (int k = 0; k < 256; ++k) b[k] = byte_of(std::min(std::trunc(k * t), 255.0));
}

void tone_threshold(int row, std::uint8_t* a) {
    const int n = 255 - row / 2;
    for (int k = 0; k < 256; ++k) a[k] = k < n ? 0 : byte_of(std::trunc(double(k - n) * 256 / (256 - n)));
}

void tone_comb(int row, std::uint8_t* a) {
    const int n = 255 - row / 2;
    std::memset(a, 0, 256);
    for (double x = n; x < 256; x += 1.5)
        a[std::min(int(x), 255)] = byte_of(std::trunc((x - n) * 256 / (256 - n)));
}

void tone_stripes(int kind, int row, brush_random& random, std::uint8_t* a) {
    std::memset(a, 0, 256);
    int count = 0;
    double offset = 0;
    if (kind == 4) {
        if (random.next() % 6 < 3)
            count = random.next() % 3 + row / 9 + 2;
        else
            count = random.next() % 4 + row / 7 + 3;
        offset = random.next() % 199 < 100 ? 0.49 : 0.35;
    } else {
        if (random.next() % 19 < 9)
            count = random.next() % 21 + 7 * row / 20 + 4;
        else
            count = random.next() % 17 + 4 * row / 11 + 3;
        offset = random.next() % 399 < 200 ? 0.89 : 1.53;
    }
    const double step = 255.0 / count;
    for (double x = step + offset; x < 256; x += step) {
        const int i = int(x);
        if (i < 255) a[i] = 255;
    }
}

void tone_curve(const brush_kind_params& p, int row, std::uint8_t* a) {
    const double t = row / 511.0;
    const double v = (t - p.tone_a) / p.tone_b;
    double table[256];
    double x = 0, y = 1;
    if (v >= 0) {
        const double w = v == 0 ? 1.0 / 511 : v;
        for (int i = 0; i < 256; ++i) {
            table[i] = x / y;
            x += y * w;
            y += x * w;
        }
        for (int i = 0; i < 256; ++i) a[i] = byte_of(std::trunc(p.tone_scale * table[i] / table[255]));
    } else {
        const double w = -v;
        for (int i = 255; i >= 0; --i) {
            table[i] = x / y;
            x += 0.2 * w * y;
            y += x * w;
        }
        for (int i = 0; i < 256; ++i) a[i] = byte_of(std::trunc(p.tone_scale * (1 - table[i] / table[0])));
    }
}

// One tip of a sub-pixel set: the stamp centre shifted by (m/10, n/10).
void make_subpixel_tip(const brush_kind_params& p, int kind, int side, int m, int n, brush_random& random,
                       std::uint8_t* tip) {
    const double r = side / 2.0;
    const double c = (side - 1) / 2.0;
    const double cx = std::floor(r) + m / 10.0, cy = std::floor(r) + n / 10.0;
    const double left = std::floor(std::floor(cx) - c), top = std::floor(std::floor(cy) - c);
    const double reach = p.radius_factor * r;
    const double phase_scale = PI / (2 * p.falloff_scale * r);
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            double v = 0;
            if (kind == 9 && random.next() % 17 <= 4) {
                tip[i * side + j] = 0;
                continue;
            }
            if (kind == 4) {
                if (random.next() % 11 <= 2) {
                    tip[i * side + j] = 0;
                    continue;
                }
                const double dx = left + j + 0.05 - cx, dy = top + i + 0.05 - cy;
                const double d = std::sqrt(dx * dx + dy * dy);
                v = d <= r ? (1 - p.radius_factor * d / r) * 255 : 0;
            } else {
                for (int b = 0; b < 10; ++b) {
                    const double dy = top + i + 0.05 + b / 10.0 - cy;
                    for (int a = 0; a < 10; ++a) {
                        const double dx = left + j + 0.05 + a / 10.0 - cx;
                        const double d = std::sqrt(dx * dx + dy * dy);
                        if (d > reach) continue;
                        const double phi = HALF_PI + d * phase_scale;
                        double add = phi <= PI ? 2.55 * std::sin(phi) : -2.55 * (std::sin(phi) + 1);
                        if (kind == 2 && d == reach) add /= 4;
                        v += add;
                    }
                }
            }
            v = std::min(v, 255.0);
            if (v < p.min_coverage) v = 0;
            tip[i * side + j] = byte_of(std::trunc(v * p.intensity));
        }
    }
}

void make_disc_tip(const brush_kind_params& p, int side, std::uint8_t* tip) {
    int b = side & ~1;
    if (b < 4) b = 2;
    b = std::min(b, side);
    const int e = b / 2;
    const int offset = (side - b) / 2;
    const double reach = e * p.radius_factor;
    for (int i = 0; i < b; ++i)
        for (int j = 0; j < b; ++j) {
            const double d = std::sqrt(double(j - e) * (j - e) + double(i - e) * (i - e));
            double v = d <= reach ? std::min((1 - d / reach) * 255, 255.0) : 0;
            if (v < p.min_coverage) v = 0;
            tip[(i + offset) * side + j + offset] = byte_of(std::trunc(p.intensity * v));
        }
}

void make_relief_tip(int side, std::uint8_t* tip) {
    const int a = std::max((side - 2) / 2, 2);
    const int w = std::max((2 * a - 2) / 5, 1);
    const double outer = a - 1;
    const double inner = outer - w;
    for (int k = 0; k < side; ++k)
        for (int l = 0; l < side; ++l) {
            const double dx = l - a - 0.9, dy = k - a - 0.9;
            const double d = std::sqrt(dx * dx + dy * dy);
            std::uint8_t v = 0;
            if (d <= inner)
                v = 255;
            else if (d < outer)
                v = byte_of(std::trunc((outer - d) * (outer - d) * 255 / (double(w) * w)));
            tip[k * side + l] = v;
        }
}

bool package_has_packed(const std::string& base, const std::string& name) {
    std::FILE* f = std::fopen((base + ".zzi").c_str(), "rb");
    if (!f) return false;
    std::vector<std::uint8_t> index(raster::SKIN_PACKAGE_INDEX_BYTES);
    const std::size_t got = std::fread(index.data(), 1, index.size(), f);
    std::fclose(f);
    std::vector<raster::SkinPackageEntry> entries;
    if (!raster::skin_package_parse_index(index.data(), got, entries)) return false;
    std::string wanted = name;
    for (char& ch : wanted) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    for (const raster::SkinPackageEntry& e : entries)
        if (e.name == wanted) return e.packed && e.size > 0;
    return false;
}

struct dib_deleter {
    void operator()(raster::packed_dib* d) const { raster::dib_free(d); }
};
using dib_ptr = std::unique_ptr<raster::packed_dib, dib_deleter>;

}  // namespace

counted_bytes counted_bytes_alloc(std::size_t size) {
    return counted_bytes(static_cast<std::uint8_t*>(raster::dib_mem_alloc(size)));
}

void brush_set_fixed_seed(std::optional<std::uint32_t> seed) {
    g_fixed_seed = seed;
}

std::uint32_t brush_next_seed() {
    return g_fixed_seed ? *g_fixed_seed : platform::SteadyClock::instance().now_ms();
}

int brush_alloc_tips(brush_tip_store& store, brush_tip_mode mode, int side) {
    brush_free_tips(store);
    if (side < 1 || side > 4096) return 0;
    int count = 1;
    if (mode == brush_tip_mode::SubPixel) count = BRUSH_MAX_TIPS;
    if (mode == brush_tip_mode::Ladder) count = std::min(side, BRUSH_MAX_TIPS);
    store.mode = mode;
    store.side = side;
    for (int i = 0; i < count; ++i) {
        store.tips[std::size_t(i)] = counted_bytes_alloc(tip_bytes(side));
        if (!store.tips[std::size_t(i)]) {
            brush_free_tips(store);
            return 0;
        }
    }
    store.count = count;
    store.work = counted_bytes_alloc(tip_bytes(side) + BRUSH_WORK_PADDING);
    store.tones = counted_bytes_alloc(std::size_t(BRUSH_TONE_ROWS) * BRUSH_TONE_ROW_BYTES);
    if (!store.work || !store.tones) {
        brush_free_tips(store);
        return 0;
    }
    std::memset(store.work.get() + tip_bytes(side), 0, BRUSH_WORK_PADDING);
    return 1;
}

void brush_free_tips(brush_tip_store& store) {
    for (counted_bytes& t : store.tips) t.reset();
    store.work.reset();
    store.tones.reset();
    store.count = 0;
    store.side = 0;
    store.mode = brush_tip_mode::SubPixel;
}

int brush_copy_tips(brush_tip_store& target, const brush_tip_store& source) {
    if (&target == &source) return 1;
    if (!source.work || !brush_alloc_tips(target, source.mode, source.side)) return 0;
    const std::size_t bytes = tip_bytes(source.side);
    std::memcpy(target.work.get(), source.work.get(), bytes);
    std::memcpy(target.tones.get(), source.tones.get(), std::size_t(BRUSH_TONE_ROWS) * BRUSH_TONE_ROW_BYTES);
    for (int i = 0; i < source.count; ++i) std::memcpy(target.tip(i), source.tip(i), bytes);
    target.random = source.random;
    return 1;
}

void brush_make_tone_row(int kind, int row, brush_random& random, std::uint8_t* out) {
    const brush_kind_params* p = brush_kind_info(kind);
    std::uint8_t* a = out;
    std::uint8_t* b = out + 256;
    std::memset(out, 0, BRUSH_TONE_ROW_BYTES);
    if (!p) return;
    const double t = row / 511.0;
    switch (p->tone) {
        case brush_tone::Threshold:
            tone_threshold(row, a);
            tone_b_ramp(b, t);
            break;
        case brush_tone::Comb:
            tone_comb(row, a);
            tone_b_ramp(b, t + 0.2);
            break;
        case brush_tone::Stripes:
            tone_stripes(kind, row, random, a);
            tone_b_ramp(b, t);
            break;
        case brush_tone::Curve:
            tone_curve(*p, row, a);
            tone_b_ramp(b, t);
            break;
        case brush_tone::None:
            break;
    }
}

void brush_make_computed_tips(brush_tip_store& store, int kind) {
    const brush_kind_params* p = brush_kind_info(kind);
    if (!p || !store.work) return;
    const int side = store.side;
    switch (store.mode) {
        case brush_tip_mode::SubPixel:
            for (int n = 0; n < 10; ++n)
                for (int m = 0; m < 10; ++m)
                    make_subpixel_tip(*p, kind, side, m, n, store.random, store.tip(m + 10 * n));
            break;
        case brush_tip_mode::Single:
            if (kind == 3)
                make_disc_tip(*p, side, store.tip(0));
            else if (kind == 10)
                make_relief_tip(side, store.tip(0));
            else
                std::memset(store.tip(0), 255, tip_bytes(side));
            break;
        case brush_tip_mode::Ladder:
            break;  // ladders exist only as data
    }
}

std::uint8_t brush_image_coverage(const raster::packed_dib* image, int x, int y) {
    if (x < 0 || y < 0 || x >= raster::dib_width(image) || y >= raster::dib_height(image)) return 0;
    if (image->biBitCount >= 8) {
        const std::uint8_t* p = raster::dib_pixel_ptr(image, x, y);
        return p ? p[0] : 0;
    }
    return raster::blue_of(raster::dib_get_pixel(image, x, y));
}

int brush_tones_from_image(brush_tip_store& store, const raster::packed_dib* image) {
    if (!store.tones || raster::dib_width(image) <= 0 || raster::dib_height(image) <= 0) return 0;
    const int rows = std::min(raster::dib_height(image), BRUSH_TONE_ROWS);
    const int cols = std::min(raster::dib_width(image), BRUSH_TONE_ROW_BYTES);
    for (int r = 0; r < rows; ++r) {
        std::uint8_t* row = store.tone_row(r);
        for (int k = 0; k < cols; ++k) row[k] = brush_image_coverage(image, k, r);
    }
    return 1;
}

int brush_tips_from_sheet(brush_tip_store& store, const raster::packed_dib* image) {
    const int side = store.side;
    if (store.count != BRUSH_MAX_TIPS || side <= 0) return 0;
    if (raster::dib_width(image) < 10 * side || raster::dib_height(image) < 10 * side) return 0;
    for (int n = 0; n < 10; ++n)
        for (int m = 0; m < 10; ++m) {
            std::uint8_t* tip = store.tip(m + 10 * n);
            for (int i = 0; i < side; ++i)
                for (int j = 0; j < side; ++j)
                    tip[i * side + j] = brush_image_coverage(image, m * side + j, n * side + i);
        }
    return 1;
}

void brush_tip_from_image(brush_tip_store& store, int t, const raster::packed_dib* image) {
    if (t < 0 || t >= store.count) return;
    const int side = store.side;
    const int w = raster::dib_width(image), h = raster::dib_height(image);
    if (w <= 0 || h <= 0) return;
    const int offset = (side - w) / 2;
    std::uint8_t* tip = store.tip(t);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const int x = j - offset, y = i - offset;
            if (x >= 0 && y >= 0 && x < w && y < h) tip[i * side + j] = brush_image_coverage(image, x, y);
        }
}

raster::packed_dib* brush_load_image(const std::string& folder, const char* code, const std::string& name) {
    if (folder.empty() || !code || !*code) return nullptr;
    std::string root = folder;
    if (root.back() != '/') root += '/';
    const std::string base = root + code;
    if (package_has_packed(base, name)) {
        void* block = raster::pack_load_package_image(name.c_str(), base);
        auto* dib = static_cast<raster::packed_dib*>(block);
        if (dib && dib->biSize == raster::DIB_HEADER_SIZE) return dib;
        raster::dib_mem_free(block);
    }
    std::FILE* f = std::fopen((root + "bmp/" + name).c_str(), "rb");
    if (!f) return nullptr;
    raster::packed_dib* dib = raster::img_read_bmp(f);
    std::fclose(f);
    return dib;
}

int brush_make_tips(brush_tip_store& store, const std::string& folder, int side, int kind) {
    const brush_kind_params* p = brush_kind_info(kind);
    if (!p || !brush_alloc_tips(store, p->tip_mode, side)) return 0;
    const char* code = brush_kind_code(kind);
    store.random.seed(brush_next_seed());

    if (dib_ptr tone{brush_load_image(folder, code, std::string(code) + "$pre.bmp")})
        brush_tones_from_image(store, tone.get());
    else if (store.mode == brush_tip_mode::SubPixel)
        for (int r = 0; r < BRUSH_TONE_ROWS; ++r)
            brush_make_tone_row(kind, r, store.random, store.tone_row(r));

    if (store.mode == brush_tip_mode::SubPixel && (kind == 13 || side >= 12)) {
        dib_ptr sheet{
            brush_load_image(folder, code, std::string(code) + "$" + std::to_string(side) + ".bmp")};
        if (sheet && brush_tips_from_sheet(store, sheet.get())) return 1;
    }
    if (store.mode == brush_tip_mode::Ladder) {
        int loaded_size = -1;
        dib_ptr image;
        for (int t = 0; t < store.count; ++t) {
            const int n = even_at_least_two(side - t);
            if (n != loaded_size) {
                image.reset(brush_load_image(folder, code, std::string(code) + std::to_string(n) + ".bmp"));
                loaded_size = n;
            }
            if (image) brush_tip_from_image(store, t, image.get());
        }
        return 1;
    }
    brush_make_computed_tips(store, kind);
    return 1;
}

namespace {

void plain_map_bytes(const std::uint8_t* table, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = table[in[i]];
}

#if defined(__x86_64__) || defined(__i386__)
#define QB_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))
// The compiler's own 512-bit intrinsics start from undefined registers, which it then warns about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Sixty-four bytes looked up in a 256-byte table held in four registers: each half of the table is one
// two-register byte permute, the byte's top bit picks the half.
QB_VBMI inline __m512i vbmi_look_up(const __m512i (&table)[4], __m512i index) {
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index),
                                  _mm512_permutex2var_epi8(table[0], index, table[1]),
                                  _mm512_permutex2var_epi8(table[2], index, table[3]));
}

QB_VBMI void vbmi_map_through(const __m512i (&table)[4], const std::uint8_t* in, std::uint8_t* out,
                              std::size_t n) {
    for (std::size_t i = 0; i < n; i += 64) {
        const std::size_t m = std::min<std::size_t>(64, n - i);
        const __mmask64 lanes = m == 64 ? ~__mmask64(0) : (__mmask64(1) << m) - 1;
        _mm512_mask_storeu_epi8(out + i, lanes, vbmi_look_up(table, _mm512_maskz_loadu_epi8(lanes, in + i)));
    }
}

QB_VBMI void vbmi_map_bytes(const std::uint8_t* table, const std::uint8_t* in, std::uint8_t* out,
                            std::size_t n) {
    __m512i t[4];
    for (int i = 0; i < 4; ++i) t[i] = _mm512_loadu_si512(table + 64 * i);
    vbmi_map_through(t, in, out, n);
}

// The joined table is made in registers, so nothing is stored and read straight back, which would stall
// the loads behind the stores.
QB_VBMI void vbmi_map_bytes_twice(const std::uint8_t* first, const std::uint8_t* second,
                                  const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
    __m512i s[4], t[4];
    for (int i = 0; i < 4; ++i) s[i] = _mm512_loadu_si512(second + 64 * i);
    for (int i = 0; i < 4; ++i) t[i] = vbmi_look_up(s, _mm512_loadu_si512(first + 64 * i));
    vbmi_map_through(t, in, out, n);
}
#pragma GCC diagnostic pop
#endif

// Whether tips of n bytes go through the byte permutes: loading a table into registers costs more than
// a few bytes looked up one by one.
bool permute_bytes(std::size_t n) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool vbmi = platform::cpu().avx512_vbmi;
    return n >= 64 && vbmi;
#else
    (void)n;
    return false;
#endif
}

// out[i] = table[in[i]] for n bytes.
void map_bytes(const std::uint8_t* table, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
#if defined(__x86_64__) || defined(__i386__)
    if (permute_bytes(n)) return vbmi_map_bytes(table, in, out, n);
#endif
    plain_map_bytes(table, in, out, n);
}

// out[i] = second[first[in[i]]] for n bytes.
void map_bytes_twice(const std::uint8_t* first, const std::uint8_t* second, const std::uint8_t* in,
                     std::uint8_t* out, std::size_t n) {
#if defined(__x86_64__) || defined(__i386__)
    if (permute_bytes(n)) return vbmi_map_bytes_twice(first, second, in, out, n);
#endif
    if (n > 256) {
        std::uint8_t joined[256];
        for (int k = 0; k < 256; ++k) joined[k] = second[first[k]];
        return plain_map_bytes(joined, in, out, n);
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = second[first[in[i]]];
}

// work = byte(factor x tip), through a table of the 256 products once the tip is larger than it.
void scale_tip(const std::uint8_t* tip, std::uint8_t* work, std::size_t bytes, double factor) {
    if (bytes <= 256) {
        for (std::size_t i = 0; i < bytes; ++i) work[i] = std::uint8_t(factor * tip[i]);
        return;
    }
    std::uint8_t scaled[256];
    for (int k = 0; k < 256; ++k) scaled[k] = std::uint8_t(factor * k);
    map_bytes(scaled, tip, work, bytes);
}

}  // namespace

brush_tip_choice brush_choose_tip(double x, double y, double flow, const brush_tip_store& store) {
    brush_tip_choice choice;
    if (!store.work || store.count <= 0) return choice;
    if (!(flow >= 0)) flow = 0;
    choice.flow = flow;
    switch (store.mode) {
        case brush_tip_mode::SubPixel: {
            const int m = std::clamp(int((x - std::floor(x)) / 0.1), 0, 9);
            const int n = std::clamp(int((y - std::floor(y)) / 0.1), 0, 9);
            choice.tip = store.tip(m + 10 * n);
            choice.tones = store.tone_row(std::clamp(int(flow * 511), 0, 511));
            break;
        }
        case brush_tip_mode::Single:
            choice.tip = store.tip(0);
            break;
        case brush_tip_mode::Ladder: {
            const int k = std::min(int(store.side), BRUSH_MAX_TIPS);
            const int index = std::clamp(int(std::floor((1 - flow) * k)), 0, std::min(k, store.count) - 1);
            choice.tip = store.tip(index);
            break;
        }
    }
    return choice;
}

int brush_make_work_tip(int kind, const brush_tip_choice& choice, brush_tip_store& store) {
    if (!choice.tip || !store.work) return 0;
    const std::size_t bytes = tip_bytes(store.side);
    std::uint8_t* work = store.work.get();
    const std::uint8_t* tip = choice.tip;
    const double flow = choice.flow;
    switch (store.mode) {
        case brush_tip_mode::SubPixel: {
            const std::uint8_t* a = choice.tones;
            const std::uint8_t* b = a + 256;
            if (kind == 1) {
                map_bytes(a, tip, work, bytes);
            } else if (kind == 4 || kind == 9) {
                const int modulus = kind == 4 ? 11 : 13;
                for (std::size_t i = 0; i < bytes; ++i)
                    work[i] = store.random.next() % modulus <= 1 ? 0 : a[tip[i]];
                for (std::size_t i = 0; i < bytes; ++i) work[i] = b[work[i]];
            } else {
                map_bytes_twice(a, b, tip, work, bytes);
            }
            break;
        }
        case brush_tip_mode::Single:
            if (std::fabs(flow - 1) <= 0.01) {
                std::memcpy(work, tip, bytes);
            } else {
                scale_tip(tip, work, bytes, flow);
            }
            break;
        case brush_tip_mode::Ladder:
            if ((kind == 5 || kind == 11) && std::fabs(flow - 1) > 0.01) {
                scale_tip(tip, work, bytes, std::min(flow, 1.0));
            } else {
                std::memcpy(work, tip, bytes);
            }
            break;
    }
    return 1;
}

int brush_select_tip(int kind, double x, double y, double flow, brush_tip_store& store) {
    return brush_make_work_tip(kind, brush_choose_tip(x, y, flow, store), store);
}

}  // namespace board
