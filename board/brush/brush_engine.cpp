#include "board/brush/brush_engine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "platform/cpu.h"
#include "raster/composite/layer_blend.h"
#include "raster/region/region.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace board {
namespace {

// Sides beyond this would make tip sets of hundreds of megabytes; no tool asks for them.
constexpr int MAX_TIP_SIDE = 256;
constexpr double MIN_MOVE_PX = 0.2;
// Longer moves come from no pointer; refusing them keeps the stamp indices in range.
constexpr double MAX_MOVE_PX = 1e9;
constexpr double SQRT3 = 1.7320508075688772;

double clamp01(double v) {
    if (!(v > 0)) return 0;
    return v > 1 ? 1 : v;
}

double clamp_range(double v, double lo, double hi) {
    if (v < lo) return lo;
    if (v >= hi) return hi;
    return v;
}

raster::RECT unite(const raster::RECT& a, const raster::RECT& b) {
    if (a.right <= a.left || a.bottom <= a.top) return b;
    if (b.right <= b.left || b.bottom <= b.top) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Reads the first byte of paper pixels with the geometry looked up once.
class paper_sampler {
public:
    explicit paper_sampler(const raster::packed_dib* paper) {
        m_width = raster::dib_width(paper);
        m_height = raster::dib_height(paper);
        if (m_width <= 0 || m_height <= 0) return;
        m_paper = paper;
        m_bytes = paper->biBitCount >= 8 ? raster::dib_bytes_per_pixel(paper) : 0;
        if (m_bytes > 0) {
            m_bits = raster::dib_bits(paper);
            m_stride = raster::dib_stride(paper);
        }
    }
    bool present() const { return m_paper != nullptr; }
    // The tile's column of a layer column.
    int column(int x) const { return int(magnitude(x) % unsigned(m_width)); }
    int width() const { return m_width; }
    // The tile's row of a layer row: its first bytes when they can be read directly, else null.
    const std::uint8_t* row(int y) const {
        if (!m_bits) return nullptr;
        const int ty = int(magnitude(y) % unsigned(m_height));
        return m_bits + std::ptrdiff_t(m_height - 1 - ty) * m_stride;
    }
    int bytes() const { return m_bytes; }
    // column() and row() of count columns from x and count rows from y, stepped rather than divided.
    void columns(int x, int count, int* out) const {
        for (int k = 0, tx = -1; k < count; ++k) {
            // Divided up to the first column that is not negative: those before are mirrored.
            if (x + k < 0 || tx < 0) {
                out[k] = column(x + k);
                tx = x + k < 0 ? -1 : out[k];
                continue;
            }
            if (++tx == m_width) tx = 0;
            out[k] = tx;
        }
    }
    void rows(int y, int count, const std::uint8_t** out) const {
        for (int k = 0, ty = -1; k < count; ++k) {
            if (!m_bits) {
                out[k] = nullptr;
                continue;
            }
            if (y + k < 0 || ty < 0) {
                ty = int(magnitude(y + k) % unsigned(m_height));
            } else if (++ty == m_height) {
                ty = 0;
            }
            out[k] = m_bits + std::ptrdiff_t(m_height - 1 - ty) * m_stride;
            if (y + k < 0) ty = -1;
        }
    }
    // The coverage byte of tile pixel (tx, ty) of a paper under 8 bits.
    std::uint8_t packed_byte(int tx, int y) const {
        const int ty = int(magnitude(y) % unsigned(m_height));
        return raster::blue_of(raster::dib_get_pixel(m_paper, tx, ty));
    }
    // The coverage byte of tile column tx under layer row y, whose row() is tile_row.
    std::uint8_t texel(const std::uint8_t* tile_row, int tx, int y) const {
        return tile_row ? tile_row[std::ptrdiff_t(tx) * m_bytes] : packed_byte(tx, y);
    }
    double factor(int x, int y) const {
        if (!m_paper) return 1;
        return texel(row(y), column(x), y) / 255.0;
    }

private:
    // |v| without overflow, also for the lowest int; 32-bit division is much quicker than 64-bit.
    static unsigned magnitude(int v) { return v < 0 ? 0u - unsigned(v) : unsigned(v); }

    const raster::packed_dib* m_paper = nullptr;
    const std::uint8_t* m_bits = nullptr;
    int m_width = 0, m_height = 0, m_stride = 0, m_bytes = 0;
};

// Byte / 255, as the paper factor.
const std::array<double, 256>& byte_fractions() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) t[std::size_t(i)] = i / 255.0;
        return t;
    }();
    return table;
}

// A stamp pixel's opacity before the paper, cover (raised to the minimum) / 255 x stroke opacity, for
// every coverage byte of one stroke opacity; kept while the opacity stays.
struct cover_opacities {
    double opacity = -1;
    int min_coverage = -1;
    std::array<double, 256> alpha{};
    std::array<float, 256> narrow{};  // alpha as float, the opacity without paper
    // The same with 0 for an uncovered pixel, whatever the minimum.
    std::array<double, 256> covered_alpha{};
    std::array<float, 256> covered_narrow{};
    // covered_narrow split by byte: byte b of entry c at 256 b + c, for byte permutes.
    alignas(64) std::array<std::uint8_t, 1024> covered_narrow_bytes{};
};

const cover_opacities& cover_opacities_for(double opacity, int min_coverage) {
    thread_local cover_opacities t;
    if (t.opacity != opacity || t.min_coverage != min_coverage) {
        t.opacity = opacity;
        t.min_coverage = min_coverage;
        for (int cover = 0; cover < 256; ++cover) {
            const int raised = std::max(cover, min_coverage);
            t.alpha[std::size_t(cover)] = raised / 255.0 * opacity;
            t.narrow[std::size_t(cover)] = float(t.alpha[std::size_t(cover)]);
        }
        t.covered_alpha = t.alpha;
        t.covered_narrow = t.narrow;
        t.covered_alpha[0] = 0;
        t.covered_narrow[0] = 0;
        for (int cover = 0; cover < 256; ++cover) {
            const auto bits = std::bit_cast<std::uint32_t>(t.covered_narrow[std::size_t(cover)]);
            for (int b = 0; b < 4; ++b)
                t.covered_narrow_bytes[std::size_t(256 * b + cover)] = std::uint8_t(bits >> (8 * b));
        }
    }
    return t;
}

void plain_look_up_opacities(const float* table, const std::uint8_t* cover, float* out, int count) {
    for (int k = 0; k < count; ++k) out[k] = table[cover[k]];
}

#if defined(__x86_64__) || defined(__i386__)
// The compiler's own 512-bit intrinsics start from undefined registers, which it then warns about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Sixteen at a time from the table held in registers: eight two-register permutes cover 32 entries each,
// bits 5 to 7 of the byte then pick among them. Scalar look-ups here are bound by their stores.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void permute_look_up_opacities(const float* table,
                                                                                    const std::uint8_t* cover,
                                                                                    float* out, int count) {
    __m512 t[16];
    for (int i = 0; i < 16; ++i) t[i] = _mm512_loadu_ps(table + 16 * i);
    const __m512i bit5 = _mm512_set1_epi32(32), bit6 = _mm512_set1_epi32(64), bit7 = _mm512_set1_epi32(128);
    for (int k = 0; k < count; k += 16) {
        const __mmask16 lanes = __mmask16(count - k >= 16 ? 0xFFFF : (1u << (count - k)) - 1);
        const __m512i index = _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(lanes, cover + k));
        __m512 p[8];
        for (int i = 0; i < 8; ++i) p[i] = _mm512_permutex2var_ps(t[2 * i], index, t[2 * i + 1]);
        const __mmask16 m5 = _mm512_test_epi32_mask(index, bit5), m6 = _mm512_test_epi32_mask(index, bit6),
                        m7 = _mm512_test_epi32_mask(index, bit7);
        __m512 q[4];
        for (int i = 0; i < 4; ++i) q[i] = _mm512_mask_blend_ps(m5, p[2 * i], p[2 * i + 1]);
        const __m512 r0 = _mm512_mask_blend_ps(m6, q[0], q[1]), r1 = _mm512_mask_blend_ps(m6, q[2], q[3]);
        _mm512_mask_storeu_ps(out + k, lanes, _mm512_mask_blend_ps(m7, r0, r1));
    }
}

// Byte permute indices that put four looked-up byte planes back together as floats: the pairs interleave
// planes 0 and 1 (and 2 and 3) for 32 floats each, the quads then interleave those pairs 16 floats at a time.
struct float_join_indices {
    alignas(64) std::uint8_t low_pairs[64], high_pairs[64];
    alignas(64) std::uint16_t first_quads[32], second_quads[32];
};

constexpr float_join_indices make_float_join() {
    float_join_indices j{};
    for (int m = 0; m < 32; ++m) {
        j.low_pairs[2 * m] = std::uint8_t(m);
        j.low_pairs[2 * m + 1] = std::uint8_t(64 + m);
        j.high_pairs[2 * m] = std::uint8_t(32 + m);
        j.high_pairs[2 * m + 1] = std::uint8_t(96 + m);
    }
    for (int n = 0; n < 16; ++n) {
        j.first_quads[2 * n] = std::uint16_t(n);
        j.first_quads[2 * n + 1] = std::uint16_t(32 + n);
        j.second_quads[2 * n] = std::uint16_t(16 + n);
        j.second_quads[2 * n + 1] = std::uint16_t(48 + n);
    }
    return j;
}
constexpr float_join_indices k_float_join = make_float_join();

// Sixty-four at a time: each byte of the floats is a 256-entry byte look-up (two two-register byte
// permutes and the index's top bit), and two rounds of permutes put the bytes back together.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void vbmi_look_up_opacities(const std::uint8_t* planes,
                                                                                   const std::uint8_t* cover,
                                                                                   float* out, int count) {
    __m512i t[16];
    for (int i = 0; i < 16; ++i) t[i] = _mm512_load_si512(planes + 64 * i);
    const __m512i low_pairs = _mm512_load_si512(k_float_join.low_pairs);
    const __m512i high_pairs = _mm512_load_si512(k_float_join.high_pairs);
    const __m512i first_quads = _mm512_load_si512(k_float_join.first_quads);
    const __m512i second_quads = _mm512_load_si512(k_float_join.second_quads);
    for (int k = 0; k < count; k += 64) {
        const int n = std::min(64, count - k);
        const __mmask64 lanes = n == 64 ? ~__mmask64(0) : (__mmask64(1) << n) - 1;
        const __m512i index = _mm512_maskz_loadu_epi8(lanes, cover + k);
        const __mmask64 top = _mm512_movepi8_mask(index);
        __m512i b[4];
        for (int p = 0; p < 4; ++p)
            b[p] = _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(t[4 * p], index, t[4 * p + 1]),
                                          _mm512_permutex2var_epi8(t[4 * p + 2], index, t[4 * p + 3]));
        const __m512i w01[2] = {_mm512_permutex2var_epi8(b[0], low_pairs, b[1]),
                                _mm512_permutex2var_epi8(b[0], high_pairs, b[1])};
        const __m512i w23[2] = {_mm512_permutex2var_epi8(b[2], low_pairs, b[3]),
                                _mm512_permutex2var_epi8(b[2], high_pairs, b[3])};
        for (int j = 0; j < 4; ++j) {
            const int left = n - 16 * j;
            if (left <= 0) break;
            const __mmask16 store = __mmask16(left >= 16 ? 0xFFFF : (1u << left) - 1);
            const __m512i floats =
                _mm512_permutex2var_epi16(w01[j / 2], j % 2 ? second_quads : first_quads, w23[j / 2]);
            _mm512_mask_storeu_epi32(out + k + 16 * j, store, floats);
        }
    }
}

#pragma GCC diagnostic pop
#endif

// The most vectorised paths this machine can take: 0 the plain loops, 1 the 16-wide ones, 2 also byte
// permutes; and the level taken, which tests may lower. Read on every row, so kept ready.
const int g_machine_level = platform::cpu().avx512_vbmi ? 2 : platform::cpu().avx512 ? 1 : 0;
int g_vector_level = g_machine_level;

int vector_level() {
    return g_vector_level;
}

// out[k] = covered_narrow[cover[k]].
void look_up_opacities(const cover_opacities& table, const std::uint8_t* cover, float* out, int count) {
#if defined(__x86_64__) || defined(__i386__)
    // Loading the table into registers costs more than a few entries looked up one by one.
    if (count >= 64) {
        const int level = vector_level();
        if (level == 2) return vbmi_look_up_opacities(table.covered_narrow_bytes.data(), cover, out, count);
        if (level == 1) return permute_look_up_opacities(table.covered_narrow.data(), cover, out, count);
    }
#endif
    plain_look_up_opacities(table.covered_narrow.data(), cover, out, count);
}

// The opacity of coverage byte cover over paper byte texel: in double, narrowed.
float paper_opacity(const cover_opacities& table, const std::array<double, 256>& fractions, int cover,
                    int texel) {
    return float(table.covered_alpha[std::size_t(cover)] * fractions[std::size_t(texel)]);
}

void plain_paper_opacities(const cover_opacities& table, const std::uint8_t* cover, const std::uint8_t* texel,
                           float* out, int count) {
    const std::array<double, 256>& fractions = byte_fractions();
    for (int k = 0; k < count; ++k) out[k] = paper_opacity(table, fractions, cover[k], texel[k]);
}

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Eight at a time, with both quotients divided out as the tables were made: the same doubles, without
// the look-ups the vector unit cannot do quickly.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void divide_paper_opacities(const cover_opacities& table,
                                                                                 const std::uint8_t* cover,
                                                                                 const std::uint8_t* texel,
                                                                                 float* out, int count) {
    const __m256i minimum = _mm256_set1_epi32(table.min_coverage);
    const __m512d byte_max = _mm512_set1_pd(255.0), opacity = _mm512_set1_pd(table.opacity);
    for (int k = 0; k < count; k += 8) {
        const __mmask8 lanes = __mmask8(count - k >= 8 ? 0xFF : (1u << (count - k)) - 1);
        const __m256i c = _mm256_cvtepu8_epi32(_mm_maskz_loadu_epi8(lanes, cover + k));
        const __m256i t = _mm256_cvtepu8_epi32(_mm_maskz_loadu_epi8(lanes, texel + k));
        const __mmask8 covered = _mm256_test_epi32_mask(c, c);
        const __m512d raised = _mm512_cvtepi32_pd(_mm256_max_epi32(c, minimum));
        const __m512d alpha = _mm512_maskz_mul_pd(covered, _mm512_div_pd(raised, byte_max), opacity);
        const __m512d fraction = _mm512_div_pd(_mm512_cvtepi32_pd(t), byte_max);
        _mm256_mask_storeu_ps(out + k, lanes, _mm512_cvtpd_ps(_mm512_mul_pd(alpha, fraction)));
    }
}

// The same at stroke opacity 1, sixteen at a time in float: (raised / 255) x (texel / 255) in double,
// narrowed, is then the product of two bytes over 65025 rounded once to float (for every pair of bytes,
// as the pixel tests check), which one float division gives.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void unit_paper_opacities(const cover_opacities& table,
                                                                               const std::uint8_t* cover,
                                                                               const std::uint8_t* texel,
                                                                               float* out, int count) {
    const __m512i minimum = _mm512_set1_epi32(table.min_coverage);
    const __m512 whole = _mm512_set1_ps(65025.0f);
    for (int k = 0; k < count; k += 16) {
        const __mmask16 lanes = __mmask16(count - k >= 16 ? 0xFFFF : (1u << (count - k)) - 1);
        const __m512i c = _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(lanes, cover + k));
        const __m512i t = _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(lanes, texel + k));
        const __mmask16 covered = _mm512_test_epi32_mask(c, c);
        const __m512i product = _mm512_maskz_mullo_epi32(covered, _mm512_max_epi32(c, minimum), t);
        _mm512_mask_storeu_ps(out + k, lanes, _mm512_div_ps(_mm512_cvtepi32_ps(product), whole));
    }
}
#pragma GCC diagnostic pop
#endif

// out[k] = covered alpha of cover[k] x texel[k] / 255, multiplied in double and narrowed.
void paper_opacities(const cover_opacities& table, const std::uint8_t* cover, const std::uint8_t* texel,
                     float* out, int count) {
#if defined(__x86_64__) || defined(__i386__)
    // Short rows cost less through the tables.
    if (count >= 16 && vector_level() >= 1) {
        if (table.opacity == 1.0) return unit_paper_opacities(table, cover, texel, out, count);
        return divide_paper_opacities(table, cover, texel, out, count);
    }
#endif
    plain_paper_opacities(table, cover, texel, out, count);
}

// The first column in lo..hi - 1 whose byte is not 0, or hi; eight bytes at a time, as the edges of a
// round tip hold long stretches of zeros.
static_assert(std::endian::native == std::endian::little, "the first byte of a word is its lowest");
int first_covered(const std::uint8_t* row, int lo, int hi) {
    for (; lo + 8 <= hi; lo += 8) {
        std::uint64_t word;
        std::memcpy(&word, row + lo, 8);
        if (word != 0) return lo + __builtin_ctzll(word) / 8;
    }
    while (lo < hi && row[lo] == 0) ++lo;
    return lo;
}

// The last column in lo..hi - 1 whose byte is not 0, given that column lo's is not.
int last_covered(const std::uint8_t* row, int lo, int hi) {
    for (; hi - 8 >= lo; hi -= 8) {
        std::uint64_t word;
        std::memcpy(&word, row + hi - 8, 8);
        if (word != 0) return hi - 8 + (63 - __builtin_clzll(word)) / 8;
    }
    while (hi > lo + 1 && row[hi - 1] == 0) --hi;
    return hi - 1;
}

// The columns lo..lo + count - 1 of a tip row from its first to its last covered pixel.
struct covered_span {
    int lo, count;
};

// Each row's covered span within columns j_lo..j_hi - 1 (count 0 for none), for rows of side bytes.
void plain_covered_spans(const std::uint8_t* rows, int side, int count, int j_lo, int j_hi,
                         covered_span* out) {
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* row = rows + std::size_t(i) * std::size_t(side);
        const int lo = first_covered(row, j_lo, j_hi);
        out[i] = lo < j_hi ? covered_span{lo, last_covered(row, lo, j_hi) + 1 - lo} : covered_span{0, 0};
    }
}

#if defined(__x86_64__) || defined(__i386__)
// The same with one mask per 64 columns: a round tip's rows start and end at every column, which the
// byte loops paid for in mispredicted branches.
__attribute__((target("avx512f,avx512bw"))) void vector_covered_spans(const std::uint8_t* rows, int side,
                                                                      int count, int j_lo, int j_hi,
                                                                      covered_span* out) {
    const int width = j_hi - j_lo;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* row = rows + std::size_t(i) * std::size_t(side) + std::size_t(j_lo);
        int first = -1, last = -1;
        for (int k = 0; k < width; k += 64) {
            const int n = std::min(64, width - k);
            const __mmask64 lanes = n == 64 ? ~__mmask64(0) : (__mmask64(1) << n) - 1;
            const __m512i bytes = _mm512_maskz_loadu_epi8(lanes, row + k);
            const std::uint64_t covered = _mm512_test_epi8_mask(bytes, bytes);
            if (covered == 0) continue;
            if (first < 0) first = k + __builtin_ctzll(covered);
            last = k + 63 - __builtin_clzll(covered);
        }
        out[i] = first < 0 ? covered_span{0, 0} : covered_span{j_lo + first, last - first + 1};
    }
}
#endif

void covered_spans(const std::uint8_t* rows, int side, int count, int j_lo, int j_hi, covered_span* out) {
#if defined(__x86_64__) || defined(__i386__)
    // Rows of a word or two cost less through the byte loops.
    if (j_hi - j_lo >= 16 && vector_level() >= 1)
        return vector_covered_spans(rows, side, count, j_lo, j_hi, out);
#endif
    plain_covered_spans(rows, side, count, j_lo, j_hi, out);
}

bool outside_clip(const raster::rgn_region* clip, int x, int y) {
    if (!clip) return false;
    raster::rgn_cell_word word = raster::RGN_OUTSIDE;
    return !raster::rgn_cell_at(clip, x, y, &word) || word == raster::RGN_OUTSIDE;
}

void clear_stroke_state(brush_context& c) {
    c.last_x = c.last_y = c.new_x = c.new_y = 0;
    c.last_pressure = c.new_pressure = 0;
    c.started = 0;
    c.pressure_flag = 0;
    c.carried = 0;
    c.phase = 1;
    c.first_stamp = 1;
}

void free_stroke_maps(brush_context& c) {
    c.single_coat.reset();
    c.stroke_layer = nullptr;
}

void set_defaults(brush_context& c) {
    c.spacing = 0;
    c.min_flow = 0;
    c.tone_a = 0;
    c.tone_b = 1;
    c.flow_factor = 1;
    c.radius_factor = 1;
    c.falloff_scale = 1;
    c.intensity = 1;
    c.min_coverage = 0;
    c.relief_radius = 1;
}

brush_paint paint_mode(const brush_context& c) {
    if (c.eraser) return brush_paint::Erase;
    const brush_kind_params* p = brush_kind_info(int(c.kind));
    return p ? p->paint : brush_paint::Blend;
}

void fill_relief(brush_context& c, double x, double y, int left, int top) {
    const int side = c.tips.side;
    raster::COLORREF colour = c.colour;
    std::uint8_t r = raster::red_of(colour), g = raster::green_of(colour), b = raster::blue_of(colour);
    if (r < 10) r = 0;
    if (g < 10) g = 0;
    if (b < 10) b = 0;
    const hsl_colour hsl = rgb_to_hsl(raster::rgb(r, g, b));
    const double radius = c.relief_radius;
    const int half = side / 2;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const double e = std::sqrt(double(j - half) * (j - half) + double(i - half) * (i - half));
            const double ox = left + j - x, oy = top + i - y;
            double nx, ny, nz = 0;
            if (e >= radius) {
                nx = ox / e;
                ny = oy / e;
            } else {
                nx = ox / radius;
                ny = oy / radius;
                nz = std::sqrt(std::fabs(1 - nx * nx - ny * ny));
            }
            const double shade = clamp01(-0.5 * nx - 0.5 * ny + nz / SQRT3);
            const std::size_t k = std::size_t(i) * 2 * std::size_t(side) + std::size_t(j);
            if (k < c.relief.size()) c.relief[k] = hsl_to_rgb(hsl.h, shade, hsl.s);
        }
}

// The single-coat tile's copy of layer pixel (x, y) as the stroke found it: blue, green, red, alpha.
void save_under(const draw_layer& layer, int x, int y, std::uint8_t* saved) {
    const std::uint8_t* bgr = layer.colour_at(x, y);
    const std::uint8_t* a = layer.alpha_at(x, y);
    saved[0] = bgr[0];
    saved[1] = bgr[1];
    saved[2] = bgr[2];
    saved[3] = a ? *a : 255;
}

// Over paper, the opacities of row i's covered span (not empty) into row_out from the span's first
// column on; without paper the caller looks them up for the whole band at once.
void covered_run_opacities(const brush_context& c, const cover_opacities& table, const paper_sampler& paper,
                           int i, int left, int top, covered_span span, float* row_out) {
    const int py = top + i;
    const std::uint8_t* cover_row = c.tips.work.get() + std::size_t(i) * std::size_t(c.tips.side);
    const int j_lo = span.lo, count = span.count;
    const std::uint8_t* cover = cover_row + j_lo;
    float* run = row_out + j_lo;
    if (paper.present()) {
        // The paper bytes under the run first, in stretches between the tile's wraps.
        std::uint8_t texel[MAX_TIP_SIDE];
        const std::uint8_t* paper_row = paper.row(py);
        const int paper_bytes = paper.bytes();
        int tx = paper.column(left + j_lo);
        // An 8-bit paper row that does not wrap under the run is read where it lies.
        if (paper_row && paper_bytes == 1 && count <= paper.width() - tx) {
            paper_opacities(table, cover, paper_row + tx, run, count);
            return;
        }
        for (int k = 0; k < count;) {
            const int n = std::min(count - k, paper.width() - tx);
            if (paper_row && paper_bytes == 1)
                std::memcpy(texel + k, paper_row + tx, std::size_t(n));
            else if (paper_row)
                for (int m = 0; m < n; ++m) texel[k + m] = paper_row[std::ptrdiff_t(tx + m) * paper_bytes];
            else
                for (int m = 0; m < n; ++m) texel[k + m] = paper.packed_byte(tx + m, py);
            k += n;
            tx = 0;
        }
        paper_opacities(table, cover, texel, run, count);
    }
}

// Blend and erase rows without a clip: the row from its first to its last covered pixel goes in one run,
// the uncovered pixels between at opacity 0 (which leaves them as they are), so that a tip with holes
// costs no more calls than a solid one. The opacities of a band of rows are all worked out before any is
// painted, so that the painting reads them back from the cache rather than from stores still in flight.
void paint_covered_rows(brush_context& c, brush_paint mode, const paper_sampler& paper, int i_lo, int i_hi,
                        int left, int top, int j_lo, int j_hi) {
    constexpr int BAND_FLOATS = 4096;
    static_assert(BAND_FLOATS >= MAX_TIP_SIDE, "a band holds at least one row");
    const cover_opacities& table = cover_opacities_for(c.opacity, c.min_coverage);
    const int side = c.tips.side;
    const int band = std::clamp(BAND_FLOATS / std::max(side, 1), 1, MAX_TIP_SIDE);
    float opacities[BAND_FLOATS];
    covered_span spans[MAX_TIP_SIDE];
    draw_layer_run runs[MAX_TIP_SIDE];
    for (int first = i_lo; first < i_hi; first += band) {
        const int last = std::min(i_hi, first + band);
        covered_spans(c.tips.work.get() + std::size_t(first) * std::size_t(side), side, last - first, j_lo,
                      j_hi, spans);
        if (paper.present()) {
            for (int i = first; i < last; ++i)
                if (spans[i - first].count > 0)
                    covered_run_opacities(c, table, paper, i, left, top, spans[i - first],
                                          opacities + std::size_t(i - first) * std::size_t(side));
        } else {
            look_up_opacities(table, c.tips.work.get() + std::size_t(first) * std::size_t(side), opacities,
                              (last - first) * side);
        }
        int run_count = 0;
        for (int i = first; i < last; ++i) {
            const covered_span span = spans[i - first];
            if (span.count == 0) continue;
            const float* run = opacities + std::size_t(i - first) * std::size_t(side) + std::size_t(span.lo);
            const std::uint8_t* cover =
                c.tips.work.get() + std::size_t(i) * std::size_t(side) + std::size_t(span.lo);
            if (mode == brush_paint::Erase)
                draw_layer_erase_run(*c.layer, left + span.lo, top + i, run, span.count, cover);
            else
                runs[run_count++] = {left + span.lo, top + i, span.count, run, cover};
        }
        if (run_count > 0) draw_layer_blend_runs(*c.layer, c.colour, runs, run_count);
    }
}

// The single-coat pixels of a segment's stamps without a clip, mixed together later: a stroke reaches
// only a pixel or two of each row for the first time, far too few for a run of their own. A pixel is
// reached for the first time once, and a pixel put back first has everything waiting mixed, so no pixel
// waits twice and mixing later gives the same bytes; the thumbnail sees the same updates in the same
// order, the put-back pixels' with the values they had then.
class single_coat_batch {
public:
    explicit single_coat_batch(brush_context& c) : m_layer(*c.layer), m_colour(c.colour) {}
    ~single_coat_batch() { flush(); }
    single_coat_batch(const single_coat_batch&) = delete;
    single_coat_batch& operator=(const single_coat_batch&) = delete;

    // Layer pixel (x, y), inside the layer, takes the stroke colour at this opacity.
    void add(int x, int y, float opacity) {
        if (m_count == CAPACITY) flush();
        const int n = m_count++;
        m_store.x[n] = x;
        m_store.y[n] = y;
        m_store.opacity[n] = opacity;
        if (draw_layer_on_thumb_grid(m_layer, x, y)) m_store.events[m_event_count++] = {x, y, false, {}};
        m_painted = unite(m_painted, {x, y, x + 1, y + 1});
    }
    // Puts back the pixel as the stroke found it, before a rim is laid over it.
    void restore(int x, int y, const std::uint8_t* saved) {
        flush();
        std::uint8_t change[4] = {};
        raster::blend_set_pixel_alpha(m_layer.colour_at(x, y), change, saved[2], saved[1], saved[0],
                                      m_layer.alpha_at(x, y), m_layer.alpha_bits ? saved[3] / 255.0f : 1.0f);
        if (draw_layer_on_thumb_grid(m_layer, x, y))
            m_store.events[m_event_count++] = {x, y, true, {change[0], change[1], change[2], change[3]}};
        m_painted = unite(m_painted, {x, y, x + 1, y + 1});
    }
    void flush() {
        const bool alpha = m_layer.alpha_bits != nullptr;
        for (int n = 0; n < m_count; ++n) {
            const std::uint8_t* p = m_layer.colour_at(m_store.x[n], m_store.y[n]);
            std::memcpy(m_store.bgr + 3 * n, p, 3);
            if (alpha) m_store.alpha[n] = *m_layer.alpha_at(m_store.x[n], m_store.y[n]);
        }
        if (m_count > 0)
            raster::blend_color_alpha_run(raster::red_of(m_colour), raster::green_of(m_colour),
                                          raster::blue_of(m_colour), m_store.bgr,
                                          alpha ? m_store.alpha : nullptr, m_store.opacity, m_count);
        for (int n = 0; n < m_count; ++n) {
            std::memcpy(m_layer.colour_at(m_store.x[n], m_store.y[n]), m_store.bgr + 3 * n, 3);
            if (alpha) *m_layer.alpha_at(m_store.x[n], m_store.y[n]) = m_store.alpha[n];
        }
        for (int e = 0; e < m_event_count; ++e) {
            const thumb_event& ev = m_store.events[e];
            if (ev.put_back) {
                draw_layer_thumb_update(m_layer, ev.x, ev.y, ev.rgba[0], ev.rgba[1], ev.rgba[2], ev.rgba[3]);
            } else {
                const std::uint8_t* p = m_layer.colour_at(ev.x, ev.y);
                const std::uint8_t* a = m_layer.alpha_at(ev.x, ev.y);
                draw_layer_thumb_update(m_layer, ev.x, ev.y, p[2], p[1], p[0], a ? *a : 255);
            }
        }
        if (m_painted.right > m_painted.left) draw_layer_grow_bounds_rect(m_layer, m_painted);
        m_count = m_event_count = 0;
        m_painted = {};
    }

private:
    static constexpr int CAPACITY = 512;
    // An added pixel gives at most one event, and a put-back one, which first empties the batch, one
    // more: room to spare.
    static constexpr int EVENT_CAPACITY = 2 * CAPACITY + 2;
    struct thumb_event {
        int x, y;
        bool put_back;
        std::uint8_t rgba[4];
    };
    // Too large for every stamp's stack frame; one per thread, as strokes run on one thread.
    struct store {
        int x[CAPACITY], y[CAPACITY];
        float opacity[CAPACITY];
        std::uint8_t bgr[3 * CAPACITY], alpha[CAPACITY];
        thumb_event events[EVENT_CAPACITY];
    };
    static store& thread_store() {
        thread_local store s;
        return s;
    }

    draw_layer& m_layer;
    raster::COLORREF m_colour;
    int m_count = 0, m_event_count = 0;
    raster::RECT m_painted{};
    store& m_store = thread_store();
};

// Columns j..end - 1 of a single-coat row without a clip, all in one tile of the map. The pixels that need
// anything (reached for the first time, or a rim over thicker ink) are marked first; the others are
// passed over. The marked pixels go to the batch; the paper is read only under them, as most stretches
// have none. Inlined, as the call cost about as much as the marking of a short stretch.
[[gnu::always_inline]] inline void paint_single_coat_stretch(brush_context& c, const cover_opacities& table,
                                                             single_coat_map::tile& t,
                                                             const paper_sampler& paper,
                                                             const std::uint8_t* cover_row, int j, int end,
                                                             int left, int py, single_coat_batch& batch) {
    static_assert(single_coat_map::TILE <= 64, "one bit per column of a tile");
    draw_layer& layer = *c.layer;
    const int rim = c.min_coverage;
    const int n = end - j;
    // Both within the layer, so never negative.
    const int k0 = int(unsigned(py) % single_coat_map::TILE * single_coat_map::TILE +
                       unsigned(left + j) % single_coat_map::TILE);
    const std::uint8_t* cover = cover_row + j;
    std::uint8_t* reached = t.coverage + k0;
    std::uint64_t fresh = 0, rims = 0;
    int col = 0;
#ifdef __SSE2__
    // Spread from an int: a byte spilled and read back as a word would stall on every stretch.
    const __m128i zero = _mm_setzero_si128(), rim16 = _mm_set1_epi32(int(unsigned(rim) * 0x01010101u));
    // The last block may read past the stretch: the work tip is padded, and past the end of a tile's last
    // coverage row lie its saved pixels; the bits beyond the stretch are dropped below.
    for (; col < n; col += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cover + col));
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(reached + col));
        const __m128i covered = _mm_xor_si128(_mm_cmpeq_epi8(v, zero), _mm_set1_epi8(-1));
        const __m128i at_most_rim = _mm_cmpeq_epi8(_mm_min_epu8(v, rim16), v);
        const __m128i q_above_rim =
            _mm_xor_si128(_mm_cmpeq_epi8(_mm_min_epu8(q, rim16), q), _mm_set1_epi8(-1));
        const auto bits = [](__m128i mask) { return std::uint64_t(unsigned(_mm_movemask_epi8(mask))); };
        fresh |= bits(_mm_and_si128(covered, _mm_cmpeq_epi8(q, zero))) << col;
        rims |= bits(_mm_and_si128(_mm_and_si128(covered, at_most_rim), q_above_rim)) << col;
    }
    if (n < 64) {
        fresh &= (std::uint64_t(1) << n) - 1;
        rims &= (std::uint64_t(1) << n) - 1;
    }
#else
    for (; col < n; ++col) {
        const int v = cover[col], q = reached[col];
        fresh |= std::uint64_t(v != 0 && q == 0) << col;
        rims |= std::uint64_t(v != 0 && v <= rim && q > rim) << col;
    }
#endif
    const std::uint64_t marked = fresh | rims;
    if (marked == 0) return;
    const std::array<double, 256>& fractions = byte_fractions();
    const std::uint8_t* paper_row = paper.present() ? paper.row(py) : nullptr;
    // Pixels within the layer, so the paper column is never mirrored.
    auto paper_factor = [&](int m) {
        if (!paper.present()) return 1.0;
        return fractions[paper.texel(paper_row, paper.column(left + j + m), py)];
    };
    for (std::uint64_t work = marked; work != 0; work &= work - 1) {
        const int m = __builtin_ctzll(work);
        const int px = left + j + m, k = k0 + m;
        std::uint8_t& q = reached[m];
        std::uint8_t* saved = t.saved + 4 * k;
        if (fresh >> m & 1) {
            save_under(layer, px, py, saved);
            batch.add(px, py, float(table.alpha[cover[m]] * paper_factor(m)));
            q = std::uint8_t(std::max({int(cover[m]), rim, 1}));
        } else {
            batch.restore(px, py, saved);
            batch.add(px, py, float(rim / 255.0 * c.opacity * paper_factor(m)));
            q = std::uint8_t(rim);
        }
    }
}

// The end of the stretch of a row from column j (layer column left + j) that lies in one tile of the map.
int tile_stretch_end(int left, int j, int j_hi) {
    return std::min(j_hi, j + single_coat_map::TILE - int(unsigned(left + j) % single_coat_map::TILE));
}

// A single-coat row: pixels the stroke reaches for the first time are saved and take the stroke colour
// in runs; a rim passing over ink the stroke laid more thickly puts back the saved pixel and lays the rim
// over it. The map's tile is looked up once per stretch of the row inside it.
void paint_single_coat_row(brush_context& c, const cover_opacities& table, const paper_sampler& paper, int i,
                           int left, int top, int j_lo, int j_hi, single_coat_batch* batch) {
    const int py = top + i;
    const std::uint8_t* cover_row = c.tips.work.get() + std::size_t(i) * std::size_t(c.tips.side);
    if (batch) {
        for (int j = j_lo; j < j_hi;) {
            const int stretch_end = tile_stretch_end(left, j, j_hi);
            if (single_coat_map::tile* t = c.single_coat ? c.single_coat->at(left + j, py) : nullptr)
                paint_single_coat_stretch(c, table, *t, paper, cover_row, j, stretch_end, left, py, *batch);
            j = stretch_end;
        }
        return;
    }
    const std::array<double, 256>& fractions = byte_fractions();
    const std::uint8_t* paper_row = paper.present() ? paper.row(py) : nullptr;
    int tx = paper.present() ? paper.column(left + j_lo) : 0;
    draw_layer& layer = *c.layer;
    const int rim = c.min_coverage;
    const int tile_row = (py % single_coat_map::TILE) * single_coat_map::TILE;

    float run[MAX_TIP_SIDE];
    int run_start = 0, run_count = 0;
    auto flush = [&] {
        if (run_count == 0) return;
        draw_layer_blend_run(layer, left + run_start, py, c.colour, run, run_count);
        run_count = 0;
    };
    auto paper_factor = [&] { return fractions[paper.texel(paper_row, tx, py)]; };
    for (int j = j_lo; j < j_hi;) {
        const int px0 = left + j;
        const int stretch_end = tile_stretch_end(left, j, j_hi);
        single_coat_map::tile* t = c.single_coat ? c.single_coat->at(px0, py) : nullptr;
        if (!t) {
            flush();
            if (paper.present()) tx = paper.column(left + stretch_end);
            j = stretch_end;
            continue;
        }
        for (; j < stretch_end; ++j) {
            const int cover = cover_row[j];
            const int px = left + j;
            if (cover == 0 || outside_clip(c.clip, px, py)) {
                flush();
                if (paper.present() && ++tx == paper.width()) tx = 0;
                continue;
            }
            const int k = tile_row + px % single_coat_map::TILE;
            std::uint8_t& q = t->coverage[k];
            if (q == 0) {
                const double pf = paper.present() ? paper_factor() : 1;
                std::uint8_t* saved = t->saved + 4 * k;
                save_under(layer, px, py, saved);
                if (run_count == 0) run_start = j;
                run[run_count++] = float(table.alpha[std::size_t(cover)] * pf);
                q = std::uint8_t(std::max({cover, rim, 1}));
            } else {
                flush();
                if (cover <= rim && q > rim) {
                    const double pf = paper.present() ? paper_factor() : 1;
                    const std::uint8_t* saved = t->saved + 4 * k;
                    draw_layer_set_pixel(layer, px, py, raster::rgb(saved[2], saved[1], saved[0]),
                                         layer.alpha_bits ? saved[3] / 255.0f : 1.0f);
                    draw_layer_blend_pixel(layer, px, py, c.colour, float(rim / 255.0 * c.opacity * pf));
                    q = std::uint8_t(rim);
                }
            }
            if (paper.present() && ++tx == paper.width()) tx = 0;
        }
    }
    flush();
}

// Row i of the current work tip at (left, top), columns j_lo..j_hi - 1 (all inside the layer). Pixels
// that take the stroke colour go in runs; the others one at a time, in the same order.
void paint_stamp_row(brush_context& c, brush_paint mode, const paper_sampler& paper, int i, int left, int top,
                     int j_lo, int j_hi) {
    const int side = c.tips.side;
    const int py = top + i;
    const std::uint8_t* cover_row = c.tips.work.get() + std::size_t(i) * std::size_t(side);
    const cover_opacities& table = cover_opacities_for(c.opacity, c.min_coverage);
    const std::array<double, 256>& fractions = byte_fractions();
    const std::uint8_t* paper_row = paper.present() ? paper.row(py) : nullptr;
    int tx = paper.present() ? paper.column(left + j_lo) : 0;
    draw_layer& layer = *c.layer;

    float run[MAX_TIP_SIDE];
    int run_start = 0, run_count = 0;
    auto flush = [&] {
        if (run_count == 0) return;
        if (mode == brush_paint::Erase)
            draw_layer_erase_run(layer, left + run_start, py, run, run_count);
        else
            draw_layer_blend_run(layer, left + run_start, py, c.colour, run, run_count);
        run_count = 0;
    };
    for (int j = j_lo; j < j_hi; ++j) {
        double pf = 1;
        if (paper.present()) {
            pf = fractions[paper.texel(paper_row, tx, py)];
            if (++tx == paper.width()) tx = 0;
        }
        int cover = cover_row[j];
        const int px = left + j;
        if (cover == 0 || outside_clip(c.clip, px, py)) {
            flush();
            continue;
        }
        const double alpha_d = table.alpha[std::size_t(cover)] * pf;
        const auto alpha = float(alpha_d);
        if (cover < c.min_coverage) cover = c.min_coverage;
        switch (mode) {
            case brush_paint::Blend:
            case brush_paint::Erase:
                if (run_count == 0) run_start = j;
                run[run_count++] = alpha;
                break;
            case brush_paint::Multiply: {
                const std::uint8_t* bgr = layer.colour_at(px, py);
                const double m[3] = {raster::blue_of(c.colour) / 255.0, raster::green_of(c.colour) / 255.0,
                                     raster::red_of(c.colour) / 255.0};
                std::uint8_t out[3];
                for (int ch = 0; ch < 3; ++ch) {
                    const double l = bgr[ch] / 255.0;
                    out[ch] =
                        std::uint8_t(std::clamp(255 * (l * (1 - alpha_d) + l * m[ch] * alpha_d), 0.0, 255.0));
                }
                draw_layer_blend_pixel(layer, px, py, raster::rgb(out[2], out[1], out[0]), alpha);
                break;
            }
            case brush_paint::Shaded: {
                const std::size_t k = std::size_t(i) * 2 * std::size_t(side) + std::size_t(j);
                if (k < c.relief.size()) draw_layer_blend_pixel(layer, px, py, c.relief[k], alpha);
                break;
            }
            case brush_paint::SingleCoat: {
                single_coat_map::tile* t = c.single_coat ? c.single_coat->at(px, py) : nullptr;
                if (!t) break;
                const int k = single_coat_map::offset(px, py);
                std::uint8_t& q = t->coverage[k];
                std::uint8_t* saved = t->saved + 4 * k;
                const int rim = c.min_coverage;
                if (q == 0) {
                    save_under(layer, px, py, saved);
                    if (run_count == 0) run_start = j;
                    run[run_count++] = alpha;
                    q = std::uint8_t(std::max(cover, 1));
                } else {
                    flush();
                    if (cover <= rim && q > rim) {
                        draw_layer_set_pixel(layer, px, py, raster::rgb(saved[2], saved[1], saved[0]),
                                             layer.alpha_bits ? saved[3] / 255.0f : 1.0f);
                        draw_layer_blend_pixel(layer, px, py, c.colour, float(rim / 255.0 * c.opacity * pf));
                        q = std::uint8_t(rim);
                    }
                }
                break;
            }
        }
    }
    flush();
}

// Small tips stamped close together mix each pixel stamp after stamp, every mix waiting for the one
// before. A stretch of such stamps is gathered first instead: each pixel they cover takes a lane and the
// list of its opacities in stamp order, and the lanes then run their mixes side by side. Every pixel gets
// the same mixes in the same order, so the same bytes; the thumbnail sees each pixel's value after every
// stamp, in the order the stamps gave them.
class tiny_stamp_batch {
public:
    static constexpr int MAX_SIDE = 4;

    // The table stays for the batch's life, as the stroke's opacity does.
    tiny_stamp_batch(draw_layer& layer, raster::COLORREF colour, const cover_opacities& table,
                     const paper_sampler& paper)
        : m_layer(layer), m_colour(colour), m_table(table), m_paper(paper) {}
    ~tiny_stamp_batch() { flush(); }
    tiny_stamp_batch(const tiny_stamp_batch&) = delete;
    tiny_stamp_batch& operator=(const tiny_stamp_batch&) = delete;

    // The work tip's rows i_lo..i_hi - 1 and columns j_lo..j_hi - 1 at (left, top), all inside the layer.
    void add(const brush_context& c, int i_lo, int i_hi, int left, int top, int j_lo, int j_hi) {
        const int x0 = left + j_lo, y0 = top + i_lo, columns = j_hi - j_lo, rows = i_hi - i_lo;
        if (columns <= 0 || rows <= 0 || columns > MAX_SIDE || rows > MAX_SIDE) return;
        if (!fits(x0, y0, columns, rows)) {
            flush();
            open(x0 - (WINDOW - columns) / 2, y0 - (WINDOW - rows) / 2);
        }
        // Kept in locals: the byte stores below could otherwise alias every member.
        store& s = m_store;
        const cover_opacities& table = m_table;
        const std::array<double, 256>& fractions = byte_fractions();
        const bool with_paper = m_paper.present();
        const std::uint8_t* work = c.tips.work.get();
        const std::size_t side = std::size_t(c.tips.side);
        const int wx = m_x, wy = m_y;
        int lanes = m_lanes, steps = m_steps, events = m_events;
        for (int i = 0; i < rows; ++i) {
            const int r = y0 + i - wy;
            const std::uint8_t* cover = work + std::size_t(i_lo + i) * side + std::size_t(j_lo);
            const bool grid_row = s.grid_row[r];
            for (int j = 0; j < columns; ++j) {
                const int k = x0 + j - wx;
                const int v = cover[j];
                if (v == 0) continue;
                float opacity = table.covered_narrow[std::size_t(v)];
                if (with_paper)
                    opacity = paper_opacity(table, fractions, v,
                                            m_paper.texel(s.paper_row[r], s.paper_column[k], y0 + i));
                std::int8_t& slot = s.lane_at[r][k];
                int lane = slot;
                if (lane < 0) {
                    lane = lanes++;
                    slot = std::int8_t(lane);
                    s.x[lane] = x0 + j;
                    s.y[lane] = y0 + i;
                }
                const int step = s.count[lane]++;
                s.opacity[step][lane] = opacity;
                steps = std::max(steps, step + 1);
                if (grid_row && s.grid_column[k])
                    s.events[events++] = {std::uint8_t(lane), std::uint8_t(step)};
            }
        }
        m_lanes = lanes;
        m_steps = steps;
        m_events = events;
    }

    void flush() {
        if (m_lanes == 0) return;
        store& s = m_store;
        raster::blend_lane_set& set = s.pixels;
        const bool with_alpha = m_layer.alpha_bits != nullptr;
        for (int l = 0; l < m_lanes; ++l) {
            const std::uint8_t* p = m_layer.colour_at(s.x[l], s.y[l]);
            set.blue[l] = p[0];
            set.green[l] = p[1];
            set.red[l] = p[2];
            if (with_alpha) set.alpha[l] = *m_layer.alpha_at(s.x[l], s.y[l]);
        }
        raster::blend_color_alpha_lanes(raster::red_of(m_colour), raster::green_of(m_colour),
                                        raster::blue_of(m_colour), set, with_alpha, m_lanes, &s.opacity[0][0],
                                        m_steps, m_events > 0 ? &s.after[0][0][0] : nullptr);
        for (int l = 0; l < m_lanes; ++l) {
            std::uint8_t* p = m_layer.colour_at(s.x[l], s.y[l]);
            p[0] = set.blue[l];
            p[1] = set.green[l];
            p[2] = set.red[l];
            if (with_alpha) *m_layer.alpha_at(s.x[l], s.y[l]) = set.alpha[l];
        }
        for (int e = 0; e < m_events; ++e) {
            const int l = s.events[e].lane;
            const std::uint8_t(&after)[4][LANES] = s.after[s.events[e].step];
            draw_layer_thumb_update(m_layer, s.x[l], s.y[l], after[2][l], after[1][l], after[0][l],
                                    after[3][l]);
        }
        // Only covered pixels take lanes, so the lanes span the painted box.
        raster::RECT painted{s.x[0], s.y[0], s.x[0] + 1, s.y[0] + 1};
        for (int l = 1; l < m_lanes; ++l)
            painted = {std::min(painted.left, s.x[l]), std::min(painted.top, s.y[l]),
                       std::max(painted.right, s.x[l] + 1), std::max(painted.bottom, s.y[l] + 1)};
        draw_layer_grow_bounds_rect(m_layer, painted);
        std::memset(s.opacity, 0, sizeof(s.opacity[0]) * std::size_t(m_steps));
        for (int l = 0; l < m_lanes; ++l) {
            s.lane_at[s.y[l] - m_y][s.x[l] - m_x] = -1;
            s.count[l] = 0;
        }
        m_lanes = m_steps = m_events = 0;
    }

private:
    static constexpr int WINDOW = 32, STEPS = 48, LANES = raster::BLEND_LANES;
    static_assert(LANES <= 127 && STEPS <= 255, "lanes and steps are kept in bytes");
    struct event {
        std::uint8_t lane, step;
    };
    // Too large for a stack frame; one per thread, as strokes run on one thread.
    struct store {
        store() { std::memset(lane_at, -1, sizeof(lane_at)); }
        alignas(64) float opacity[STEPS][LANES] = {};  // 0 beyond each lane's list
        alignas(64) std::uint8_t after[STEPS][4][LANES];
        raster::blend_lane_set pixels{};
        std::int8_t lane_at[WINDOW][WINDOW];  // -1 for none
        std::uint8_t count[LANES] = {};
        int x[LANES], y[LANES];
        event events[STEPS * LANES];
        // The window's columns and rows: on the thumbnail grid, and their paper columns and rows.
        bool grid_column[WINDOW], grid_row[WINDOW];
        int paper_column[WINDOW];
        const std::uint8_t* paper_row[WINDOW];
    };
    static store& thread_store() {
        thread_local store s;
        return s;
    }

    void open(int x, int y) {
        m_x = x;
        m_y = y;
        draw_layer_thumb_grid_marks(m_layer, x, y, WINDOW, m_store.grid_column, m_store.grid_row);
        if (m_paper.present()) {
            m_paper.columns(x, WINDOW, m_store.paper_column);
            m_paper.rows(y, WINDOW, m_store.paper_row);
        }
    }

    // Whether a stamp fits the open window, and every pixel it may take a lane and one more step.
    bool fits(int x0, int y0, int columns, int rows) const {
        return m_lanes > 0 && x0 >= m_x && y0 >= m_y && x0 + columns <= m_x + WINDOW &&
               y0 + rows <= m_y + WINDOW && m_lanes + columns * rows <= LANES && m_steps < STEPS;
    }

    draw_layer& m_layer;
    raster::COLORREF m_colour;
    const cover_opacities& m_table;
    const paper_sampler& m_paper;
    store& m_store = thread_store();
    int m_x = 0, m_y = 0;  // the window's top left
    int m_lanes = 0, m_steps = 0, m_events = 0;
};

// Where a stamp goes and which tip it takes, from its place and pressure alone: the stamps of a stretch
// are planned ahead of their painting, so that planning one overlaps painting others.
struct stamp_plan {
    double x = 0, y = 0, pressure = 0;
    bool finite = false;
    int left = 0, top = 0, right = 0, bottom = 0;
    brush_tip_choice tip;
};

stamp_plan plan_stamp(const brush_context& c, double x, double y, double pressure) {
    stamp_plan plan;
    plan.x = x;
    plan.y = y;
    plan.pressure = pressure;
    if (!std::isfinite(x) || !std::isfinite(y)) return plan;
    plan.finite = true;
    const double flow = std::min(1.0, std::max(c.min_flow, c.flow_factor * pressure));
    const int side = c.tips.side;
    const int width = c.layer_width, height = c.layer_height;
    const double fx = std::floor(x), fy = std::floor(y);
    const bool sub_pixel = c.tips.mode == brush_tip_mode::SubPixel;
    if (std::fabs(fx) < 0x1p30 && std::fabs(fy) < 0x1p30) {
        // floor(fx - half) and ceil(fx + half + extra) of a whole fx, half = (side - 1) / 2 and extra 0.9
        // or 0, in whole numbers.
        const int ix = int(fx), iy = int(fy), before = side / 2, after = side / 2 + (sub_pixel ? 1 : 0);
        plan.left = std::clamp(ix - before, -side, width + side);
        plan.top = std::clamp(iy - before, -side, height + side);
        plan.right = std::clamp(ix + after, -side, width + side);
        plan.bottom = std::clamp(iy + after, -side, height + side);
    } else {
        const double half = (side - 1) / 2.0, extra = sub_pixel ? 0.9 : 0.0;
        // Limited in floating point first, so that far-off stamps never overflow an int.
        plan.left = int(clamp_range(std::floor(fx - half), -side, double(width) + side));
        plan.top = int(clamp_range(std::floor(fy - half), -side, double(height) + side));
        plan.right = int(clamp_range(std::ceil(fx + half + extra), -side, double(width) + side));
        plan.bottom = int(clamp_range(std::ceil(fy + half + extra), -side, double(height) + side));
    }
    if (plan.right > plan.left && plan.bottom > plan.top) plan.tip = brush_choose_tip(x, y, flow, c.tips);
    return plan;
}

// The stamps of a segment lie on a line: stamp k at s = first + k step along it.
struct stamp_line {
    double first = 0, step = 0, x = 0, y = 0, ux = 0, uy = 0, d = 0, p0 = 0, p1 = 0;
    bool one_shot = false;
    double constant_pressure = 0;

    double at(std::int64_t k) const { return first + double(k) * step; }
    double pressure(double s) const { return one_shot ? constant_pressure : clamp01(p0 + (p1 - p0) * s / d); }
};

void plain_plan_stamps(const brush_context& c, const stamp_line& line, std::int64_t k0, int n,
                       stamp_plan* plans) {
    for (int m = 0; m < n; ++m) {
        const double s = line.at(k0 + m);
        plans[m] = plan_stamp(c, line.x + s * line.ux, line.y + s * line.uy, line.pressure(s));
    }
}

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#define QB_PLAN_AVX512 __attribute__((target("avx512f,avx512vl")))
QB_PLAN_AVX512 inline __m256i clamp(__m256i v, __m256i lo, __m256i hi) {
    return _mm256_min_epi32(_mm256_max_epi32(v, lo), hi);
}
QB_PLAN_AVX512 inline __m256i to_int(__m512d v) {
    return _mm512_cvttpd_epi32(v);
}

// Eight stamps at a time with plan_stamp's operations in its order, so the same plans; a group with a
// stamp that is not finite or lies far off is planned one by one.
QB_PLAN_AVX512 void vector_plan_stamps(const brush_context& c, const stamp_line& line, std::int64_t k0, int n,
                                       stamp_plan* plans) {
    const brush_tip_store& tips = c.tips;
    const bool usable = tips.work && tips.count > 0;
    const int side = tips.side, before = side / 2;
    const bool sub_pixel = tips.mode == brush_tip_mode::SubPixel;
    const int after = side / 2 + (sub_pixel ? 1 : 0);
    const int rungs = std::min(int(tips.side), BRUSH_MAX_TIPS), last_rung = std::min(rungs, tips.count) - 1;
    const __m512d iota = _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7);
    const __m512d zero = _mm512_setzero_pd(), one = _mm512_set1_pd(1.0);
    const __m256i low_x = _mm256_set1_epi32(-side), high_x = _mm256_set1_epi32(c.layer_width + side);
    const __m256i high_y = _mm256_set1_epi32(c.layer_height + side);
    for (int m0 = 0; m0 < n; m0 += 8) {
        const int count = std::min(8, n - m0);
        const __mmask8 lanes = __mmask8((1u << count) - 1);
        const __m512d s = _mm512_add_pd(
            _mm512_set1_pd(line.first),
            _mm512_mul_pd(_mm512_add_pd(_mm512_set1_pd(double(k0 + m0)), iota), _mm512_set1_pd(line.step)));
        __m512d p = _mm512_set1_pd(line.constant_pressure);
        if (!line.one_shot) {
            const __m512d v = _mm512_add_pd(
                _mm512_set1_pd(line.p0),
                _mm512_div_pd(_mm512_mul_pd(_mm512_set1_pd(line.p1 - line.p0), s), _mm512_set1_pd(line.d)));
            // clamp01: NaN and up to 0 give 0, above 1 gives 1.
            p = _mm512_maskz_mov_pd(_mm512_cmp_pd_mask(v, zero, _CMP_GT_OQ),
                                    _mm512_mask_blend_pd(_mm512_cmp_pd_mask(v, one, _CMP_GT_OQ), v, one));
        }
        const __m512d x = _mm512_add_pd(_mm512_set1_pd(line.x), _mm512_mul_pd(s, _mm512_set1_pd(line.ux)));
        const __m512d y = _mm512_add_pd(_mm512_set1_pd(line.y), _mm512_mul_pd(s, _mm512_set1_pd(line.uy)));
        const __m512d fx = _mm512_roundscale_pd(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const __m512d fy = _mm512_roundscale_pd(y, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        // Finite, and near enough for the whole-number box (NaN fails both).
        const __m512d limit = _mm512_set1_pd(0x1p30);
        const __mmask8 near = _mm512_cmp_pd_mask(_mm512_abs_pd(fx), limit, _CMP_LT_OQ) &
                              _mm512_cmp_pd_mask(_mm512_abs_pd(fy), limit, _CMP_LT_OQ);
        if ((near & lanes) != lanes) {
            plain_plan_stamps(c, line, k0 + m0, count, plans + m0);
            continue;
        }
        // std::max(a, b) is b > a ? b : a, which is max_pd(b, a); std::min(a, b) likewise.
        const __m512d flow = _mm512_min_pd(
            _mm512_max_pd(_mm512_mul_pd(_mm512_set1_pd(c.flow_factor), p), _mm512_set1_pd(c.min_flow)), one);
        const __m256i ix = to_int(fx), iy = to_int(fy);
        alignas(64) int box[4][8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(box[0]),
                           clamp(_mm256_sub_epi32(ix, _mm256_set1_epi32(before)), low_x, high_x));
        _mm256_store_si256(reinterpret_cast<__m256i*>(box[1]),
                           clamp(_mm256_sub_epi32(iy, _mm256_set1_epi32(before)), low_x, high_y));
        _mm256_store_si256(reinterpret_cast<__m256i*>(box[2]),
                           clamp(_mm256_add_epi32(ix, _mm256_set1_epi32(after)), low_x, high_x));
        _mm256_store_si256(reinterpret_cast<__m256i*>(box[3]),
                           clamp(_mm256_add_epi32(iy, _mm256_set1_epi32(after)), low_x, high_y));
        // brush_choose_tip: NaN flow counts as 0.
        const __m512d chosen_flow = _mm512_maskz_mov_pd(_mm512_cmp_pd_mask(flow, zero, _CMP_GE_OQ), flow);
        alignas(64) int tip[8], tone[8];
        if (sub_pixel) {
            const __m512d tenth = _mm512_set1_pd(0.1);
            const __m256i nine = _mm256_set1_epi32(9), none = _mm256_setzero_si256();
            const __m256i m = clamp(to_int(_mm512_div_pd(_mm512_sub_pd(x, fx), tenth)), none, nine);
            const __m256i q = clamp(to_int(_mm512_div_pd(_mm512_sub_pd(y, fy), tenth)), none, nine);
            _mm256_store_si256(reinterpret_cast<__m256i*>(tip),
                               _mm256_add_epi32(m, _mm256_mullo_epi32(q, _mm256_set1_epi32(10))));
            _mm256_store_si256(
                reinterpret_cast<__m256i*>(tone),
                clamp(to_int(_mm512_mul_pd(chosen_flow, _mm512_set1_pd(511))), none, _mm256_set1_epi32(511)));
        } else if (tips.mode == brush_tip_mode::Ladder) {
            const __m512d rung = _mm512_roundscale_pd(
                _mm512_mul_pd(_mm512_sub_pd(one, chosen_flow), _mm512_set1_pd(double(rungs))),
                _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
            _mm256_store_si256(reinterpret_cast<__m256i*>(tip),
                               clamp(to_int(rung), _mm256_setzero_si256(), _mm256_set1_epi32(last_rung)));
        } else {
            _mm256_store_si256(reinterpret_cast<__m256i*>(tip), _mm256_setzero_si256());
        }
        alignas(64) double xs[8], ys[8], ps[8], flows[8];
        _mm512_store_pd(xs, x);
        _mm512_store_pd(ys, y);
        _mm512_store_pd(ps, p);
        _mm512_store_pd(flows, chosen_flow);
        for (int j = 0; j < count; ++j) {
            stamp_plan& plan = plans[m0 + j];
            plan.x = xs[j];
            plan.y = ys[j];
            plan.pressure = ps[j];
            plan.finite = true;
            plan.left = box[0][j];
            plan.top = box[1][j];
            plan.right = box[2][j];
            plan.bottom = box[3][j];
            plan.tip = {};
            if (!usable || plan.right <= plan.left || plan.bottom <= plan.top) continue;
            plan.tip.tip = tips.tip(tip[j]);
            plan.tip.tones = sub_pixel ? tips.tone_row(tone[j]) : nullptr;
            plan.tip.flow = flows[j];
        }
    }
}
#pragma GCC diagnostic pop
#endif

void plan_stamps(const brush_context& c, const stamp_line& line, std::int64_t k0, int n, stamp_plan* plans) {
#if defined(__x86_64__) || defined(__i386__)
    if (vector_level() >= 1) return vector_plan_stamps(c, line, k0, n, plans);
#endif
    plain_plan_stamps(c, line, k0, n, plans);
}

// The batches a segment's stamps gather their pixels in, each null where it does not serve.
struct stamp_batches {
    tiny_stamp_batch* tiny = nullptr;
    single_coat_batch* coat = nullptr;
};

void paint_stamp(brush_context& c, brush_paint mode, const paper_sampler& paper, const stamp_plan& plan,
                 const stamp_batches& batches) {
    if (!plan.finite) return;
    if (c.on_stamp) c.on_stamp(plan.x, plan.y, plan.pressure);
    const int left = plan.left, top = plan.top, right = plan.right, bottom = plan.bottom;
    if (right <= left || bottom <= top) return;
    const int side = c.tips.side;
    const int width = c.layer_width, height = c.layer_height;
    c.changed = unite(c.changed, {left, top, right, bottom});
    brush_make_work_tip(int(c.kind), plan.tip, c.tips);
    const int columns = std::min(right - left, side), rows = std::min(bottom - top, side);
    if (mode == brush_paint::Shaded && c.first_stamp) fill_relief(c, plan.x, plan.y, left, top);
    const int j_lo = std::max(0, -left), j_hi = std::min(columns, width - left);
    const int i_lo = std::max(0, -top), i_hi = std::min(rows, height - top);
    if (c.layer->colour_bits && j_lo < j_hi && i_lo < i_hi) {
        const bool runs_only = !c.clip && (mode == brush_paint::Blend || mode == brush_paint::Erase);
        if (batches.tiny) {
            batches.tiny->add(c, i_lo, i_hi, left, top, j_lo, j_hi);
        } else if (runs_only) {
            paint_covered_rows(c, mode, paper, i_lo, i_hi, left, top, j_lo, j_hi);
        } else {
            const cover_opacities& table = cover_opacities_for(c.opacity, c.min_coverage);
            for (int i = i_lo; i < i_hi; ++i) {
                if (mode == brush_paint::SingleCoat)
                    paint_single_coat_row(c, table, paper, i, left, top, j_lo, j_hi, batches.coat);
                else
                    paint_stamp_row(c, mode, paper, i, left, top, j_lo, j_hi);
            }
        }
    }
    c.first_stamp = 0;
}

// The largest k with first + k x step < d, or -1 when there is none.
std::int64_t last_index_below(double d, double first, double step) {
    if (!(first < d)) return -1;
    auto k = std::int64_t(std::floor((d - first) / step));
    while (k > 0 && !(first + double(k) * step < d)) --k;
    while (first + double(k + 1) * step < d) ++k;
    return k;
}

// The part [lo, hi] of the line p + s u (0 <= s <= d) whose stamps can reach the layer; false when none.
bool reach_window(const brush_context& c, double ux, double uy, double d, double& lo, double& hi) {
    const double margin = 2.0 * c.tips.side + 2;
    lo = 0;
    hi = d;
    auto slab = [&](double p, double u, double min, double max) {
        if (u == 0) return p >= min && p <= max;
        double a = (min - p) / u, b = (max - p) / u;
        if (a > b) std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
        return lo <= hi;
    };
    return slab(c.last_x, ux, -margin, c.layer_width + margin) &&
           slab(c.last_y, uy, -margin, c.layer_height + margin);
}

// Stamps from the last to the new point. A one-shot segment stamps like a first segment with a constant
// pressure and carries nothing over. Only the stamps that can reach the layer are made, so a far-off
// point costs no time.
bool stamp_segment(brush_context& c, bool one_shot, double constant_pressure) {
    const double dx = c.new_x - c.last_x, dy = c.new_y - c.last_y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (!(d >= MIN_MOVE_PX) || !(d <= MAX_MOVE_PX)) return false;
    double step = (c.tips.side - 1) * c.spacing;
    if (!(step > 0.01)) step = 0.01;
    const double ux = dx / d, uy = dy / d;
    const double p0 = c.last_pressure, p1 = c.new_pressure;

    double first = 0;
    std::int64_t last = 0;
    if (one_shot || c.phase == 1) {
        last = last_index_below(d, 0, step);
        c.phase = 2;
    } else {
        const double total = d + c.carried;
        if (step > total) {
            c.carried = total;
            c.new_pressure = clamp01(p1);
            return true;
        }
        first = step - c.carried;
        last = std::max<std::int64_t>(last_index_below(d, first, step), 0);
    }
    double lo = 0, hi = 0;
    if (reach_window(c, ux, uy, d, lo, hi)) {
        const auto from = std::max<std::int64_t>(0, std::int64_t(std::ceil((lo - first) / step)));
        const auto to = std::min<std::int64_t>(last, std::int64_t(std::floor((hi - first) / step)));
        const paper_sampler paper(c.paper);
        const brush_paint mode = paint_mode(c);
        std::optional<tiny_stamp_batch> tiny;
        std::optional<single_coat_batch> coat;
        if (c.tips.side <= tiny_stamp_batch::MAX_SIDE && !c.clip && mode == brush_paint::Blend &&
            c.layer->colour_bits && vector_level() >= 1)
            tiny.emplace(*c.layer, c.colour, cover_opacities_for(c.opacity, c.min_coverage), paper);
        if (mode == brush_paint::SingleCoat && !c.clip && c.layer->colour_bits) coat.emplace(c);
        const stamp_batches batches{tiny ? &*tiny : nullptr, coat ? &*coat : nullptr};
        const stamp_line line{first, step, c.last_x, c.last_y,         ux, uy, d,
                              p0,    p1,   one_shot, constant_pressure};
        constexpr int PLAN_AHEAD = 16;
        stamp_plan plans[PLAN_AHEAD];
        for (std::int64_t k = from; k <= to; k += PLAN_AHEAD) {
            const int n = int(std::min<std::int64_t>(PLAN_AHEAD, to - k + 1));
            plan_stamps(c, line, k, n, plans);
            for (int m = 0; m < n; ++m) paint_stamp(c, mode, paper, plans[m], batches);
        }
    }
    c.carried = one_shot ? 0 : d - (first + double(last) * step);
    c.new_pressure = clamp01(p1);
    return true;
}

raster::RECT clip_to_layer(const brush_context& c) {
    raster::RECT r = c.changed;
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, c.layer_width);
    r.bottom = std::min(r.bottom, c.layer_height);
    if (r.right <= r.left || r.bottom <= r.top) r = {};
    return r;
}

brush_plot_state g_plot;

}  // namespace

bool single_coat_map::reset(int width, int height) {
    m_tiles.clear();
    m_width = m_height = m_columns = 0;
    if (width <= 0 || height <= 0) return false;
    const std::size_t columns = (std::size_t(width) + TILE - 1) / TILE;
    const std::size_t rows = (std::size_t(height) + TILE - 1) / TILE;
    m_tiles.resize(columns * rows);
    m_width = width;
    m_height = height;
    m_columns = int(columns);
    return true;
}

single_coat_map::tile* single_coat_map::at(int x, int y) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return nullptr;
    std::unique_ptr<tile>& t =
        m_tiles[std::size_t(y / TILE) * std::size_t(m_columns) + std::size_t(x / TILE)];
    if (!t) t.reset(new (std::nothrow) tile());
    return t.get();
}

void brush_clear(brush_context& c) {
    c.built = 0;
    c.eraser = 0;
    c.layer = nullptr;
    c.layer_width = c.layer_height = 0;
    c.paper = nullptr;
    c.clip = nullptr;
    c.kind = 0;
    free_stroke_maps(c);
    c.colour = 0;
    c.opacity = 1;
    c.changed = {};
    brush_free_tips(c.tips);
    clear_stroke_state(c);
    c.relief.clear();
    c.relief.shrink_to_fit();
    set_defaults(c);
}

int brush_build(int kind, brush_context& c, int eraser, int size, const std::string& folder) {
    brush_clear(c);
    const brush_kind_params* p = brush_kind_info(kind);
    if (!p) return 0;
    if (size < 3) size = 2;
    if (size > MAX_TIP_SIDE) return 0;
    const int side = p->side_factor * size;
    if (side > MAX_TIP_SIDE) return 0;
    c.eraser = eraser;
    c.kind = std::uint32_t(kind);
    if (kind == 10) {
        const int b = std::max((side - 2) / 2, 2);
        c.relief_radius = std::max(b - 1, 1);
    }
    c.spacing = clamp_range(p->spacing_per_side / side, p->spacing_lo, p->spacing_hi);
    c.min_flow = p->min_flow;
    c.flow_factor = p->flow_factor;
    c.radius_factor = p->radius_factor;
    c.falloff_scale = p->falloff_scale;
    c.intensity = p->intensity;
    c.tone_a = p->tone_a;
    c.tone_b = p->tone_b;
    c.min_coverage = p->min_coverage;
    if (!brush_make_tips(c.tips, folder, side, kind)) {
        brush_clear(c);
        return 0;
    }
    if (kind == 10) c.relief.assign(std::size_t(2) * side * side, 0);
    c.built = 1;
    return 1;
}

int brush_copy(brush_context& target, const brush_context& source) {
    if (&target == &source) return source.built ? 1 : 0;
    brush_clear(target);
    if (!source.built) return 0;
    target.kind = source.kind;
    target.eraser = source.eraser;
    target.spacing = source.spacing;
    target.min_flow = source.min_flow;
    target.tone_a = source.tone_a;
    target.tone_b = source.tone_b;
    target.flow_factor = source.flow_factor;
    target.radius_factor = source.radius_factor;
    target.falloff_scale = source.falloff_scale;
    target.intensity = source.intensity;
    target.min_coverage = source.min_coverage;
    target.relief_radius = source.relief_radius;
    if (!brush_copy_tips(target.tips, source.tips)) {
        brush_clear(target);
        return 0;
    }
    target.relief.assign(source.relief.size(), 0);
    target.built = 1;
    return 1;
}

int brush_begin_stroke(draw_layer* layer, brush_context& c, double x, double y, double pressure,
                       int pressure_flag) {
    if (!c.built || !layer) return 0;
    clear_stroke_state(c);
    free_stroke_maps(c);
    c.layer = layer;
    c.layer_width = layer->width;
    c.layer_height = layer->height;
    if (paint_mode(c) == brush_paint::SingleCoat) {
        c.stroke_layer = layer;
        c.single_coat.reset(new (std::nothrow) single_coat_map);
        if (!c.single_coat || !c.single_coat->reset(layer->width, layer->height)) {
            free_stroke_maps(c);
            c.layer = nullptr;
            return 0;
        }
    }
    c.last_x = c.new_x = x;
    c.last_y = c.new_y = y;
    c.last_pressure = c.new_pressure = clamp01(pressure);
    c.pressure_flag = std::uint32_t(pressure_flag);
    c.started = 1;
    return 1;
}

int brush_continue_stroke(draw_layer* layer, brush_context& c, const raster::rgn_region* clip, double x,
                          double y, double opacity, double pressure, raster::COLORREF colour,
                          const raster::packed_dib* paper, int pressure_flag, raster::RECT* out) {
    if (out) *out = {};
    if (!c.built || !layer || !c.started || c.pressure_flag != std::uint32_t(pressure_flag)) return 0;
    // The single-coat maps belong to the layer seen at the begin; another layer or size would index past
    // them.
    if (paint_mode(c) == brush_paint::SingleCoat &&
        (layer != c.stroke_layer || layer->width != c.layer_width || layer->height != c.layer_height))
        return 0;
    const brush_kind_params* p = brush_kind_info(int(c.kind));
    c.layer = layer;
    c.layer_width = layer->width;
    c.layer_height = layer->height;
    c.changed = {};
    c.clip = clip;
    c.colour = colour;
    c.opacity = clamp01(opacity);
    c.paper = p && p->paper ? paper : nullptr;
    c.new_x = x;
    c.new_y = y;
    c.new_pressure = clamp01(pressure);
    if (!stamp_segment(c, false, 0)) return 0;
    const raster::RECT r = clip_to_layer(c);
    c.changed = r;
    if (out) *out = r;
    c.last_x = c.new_x;
    c.last_y = c.new_y;
    c.last_pressure = c.new_pressure;
    return 1;
}

int brush_end_stroke(brush_context& c) {
    if (!c.built) return 0;
    c.layer = nullptr;
    clear_stroke_state(c);
    free_stroke_maps(c);
    return 1;
}

int brush_reset(brush_context& c) {
    if (!brush_end_stroke(c)) return 0;
    c.changed = {};
    return 1;
}

int brush_limit_vector_paths(int most) {
    g_vector_level = std::clamp(most, 0, g_machine_level);
    return vector_level();
}

int brush_draw_segment(brush_context& c, draw_layer* layer, const raster::rgn_region* clip, double x0,
                       double y0, double x1, double y1, double opacity, raster::COLORREF colour,
                       const raster::packed_dib* paper, double pressure, raster::RECT* out) {
    if (out) *out = {};
    if (!brush_begin_stroke(layer, c, x0, y0, 1.0, 0)) return 0;
    c.new_x = x1;
    c.new_y = y1;
    c.clip = clip;
    c.opacity = clamp01(opacity);
    c.paper = paper;
    c.colour = colour;
    c.changed = {};
    const bool stamped = stamp_segment(c, true, clamp01(pressure));
    const raster::RECT r = stamped ? clip_to_layer(c) : raster::RECT{};
    c.changed = r;
    if (out) *out = r;
    brush_end_stroke(c);
    return stamped ? 1 : 0;
}

// ---- Segment plotting ------------------------------------------------------------------------

brush_plot_state& brush_plot_current() {
    return g_plot;
}

void brush_plot_select(int width, brush_context* context) {
    g_plot = {};
    g_plot.context = context;
    g_plot.width = width;
    g_plot.first_point = 1;
}

void brush_plot_segment(const raster::packed_dib* paper, raster::COLORREF colour,
                        const raster::rgn_region* clip, draw_layer* layer, double x0, double y0, double x1,
                        double y1, double opacity) {
    if (g_plot.width <= 1) {
        brush_plot_line_pixels(paper, colour, clip, layer, x0, y0, x1, y1, opacity);
        return;
    }
    if (!g_plot.context) return;
    raster::RECT r{};
    brush_draw_segment(*g_plot.context, layer, clip, x0, y0, x1, y1, opacity, colour, paper, 1.0, &r);
    g_plot.changed = unite(g_plot.changed, r);
}

void brush_plot_line_pixels(const raster::packed_dib* paper, raster::COLORREF colour,
                            const raster::rgn_region* clip, draw_layer* layer, double x0, double y0,
                            double x1, double y1, double opacity) {
    if (!layer || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    // Far-off ends are limited to just beyond the layer; the pixels lost there would be skipped anyway.
    const double limit = 1 << 20;
    auto to_int = [&](double v) { return std::int64_t(std::clamp(v, -limit, limit)); };
    std::int64_t ax = to_int(x0), ay = to_int(y0), bx = to_int(x1), by = to_int(y1);
    if (ay > by) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const std::int64_t w = layer->width, h = layer->height;
    if (ax == bx) {
        for (std::int64_t y = std::max<std::int64_t>(ay, -1); y <= std::min(by, h); ++y)
            brush_plot_pixel(paper, colour, clip, layer, float(ax), float(y), opacity);
        return;
    }
    if (ay == by) {
        for (std::int64_t x = std::max<std::int64_t>(std::min(ax, bx), -1);
             x <= std::min(std::max(ax, bx), w); ++x)
            brush_plot_pixel(paper, colour, clip, layer, float(x), float(ay), opacity);
        return;
    }
    const double slope_dx = double(bx - ax), slope_dy = double(by - ay);
    if (std::llabs(bx - ax) >= by - ay) {
        const std::int64_t lo = std::max<std::int64_t>(std::min(ax, bx), -1);
        const std::int64_t hi = std::min<std::int64_t>(std::max(ax, bx), w);
        for (std::int64_t x = lo; x <= hi; ++x) {
            const double y = ay + (x - ax) * slope_dy / slope_dx;
            brush_plot_pixel(paper, colour, clip, layer, float(x), float(y), opacity);
        }
    } else {
        for (std::int64_t y = std::max<std::int64_t>(ay, -1); y <= std::min(by, h); ++y) {
            const double x = ax + (y - ay) * slope_dx / slope_dy;
            brush_plot_pixel(paper, colour, clip, layer, float(x), float(y), opacity);
        }
    }
}

void brush_plot_pixel(const raster::packed_dib* paper, raster::COLORREF colour,
                      const raster::rgn_region* clip, draw_layer* layer, float x, float y, double opacity) {
    if (!layer || !std::isfinite(x) || !std::isfinite(y)) return;
    if (x <= -2.0f || y <= -2.0f || x >= float(layer->width) + 1 || y >= float(layer->height) + 1) return;
    const int px = int(x), py = int(y);
    if (px < 0 || py < 0 || px >= layer->width || py >= layer->height || outside_clip(clip, px, py)) return;
    const double factor = paper_sampler(paper).factor(px, py);
    draw_layer_blend_pixel(*layer, px, py, colour, float(clamp01(opacity) * factor));
    g_plot.changed = unite(g_plot.changed, {px, py, px + 2, py + 2});
}

void brush_plot_point(draw_layer* layer, const raster::rgn_region* clip, raster::COLORREF colour,
                      double opacity, const raster::packed_dib* paper, double x, double y) {
    brush_context* c = g_plot.context;
    if (!c || !c->built) return;
    if (g_plot.first_point) {
        if (!brush_begin_stroke(layer, *c, x, y, 1.0, 0)) return;
        g_plot.first_point = 0;
        if (std::isfinite(x) && std::isfinite(y) && std::fabs(x) < 1e9 && std::fabs(y) < 1e9) {
            const int px = int(std::floor(x)), py = int(std::floor(y));
            g_plot.changed = unite(g_plot.changed, {px, py, px + 1, py + 1});
        }
        return;
    }
    raster::RECT r{};
    brush_continue_stroke(layer, *c, clip, x, y, opacity, 1.0, colour, paper, 0, &r);
    g_plot.changed = unite(g_plot.changed, r);
}

raster::RECT brush_plot_end() {
    const raster::RECT r = g_plot.changed;
    if (g_plot.context) brush_end_stroke(*g_plot.context);
    g_plot = {};
    return r;
}

// ---- Colours ----------------------------------------------------------------------------------

hsl_colour rgb_to_hsl(raster::COLORREF colour) {
    const double r = raster::red_of(colour) / 255.0, g = raster::green_of(colour) / 255.0,
                 b = raster::blue_of(colour) / 255.0;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    hsl_colour out;
    out.l = (hi + lo) / 2;
    if (hi == lo) return out;  // grey: no hue, no saturation
    const double d = hi - lo;
    out.s = out.l < 0.5 ? d / (hi + lo) : d / (2 - hi - lo);
    double h;
    if (hi == r)
        h = (g - b) / d;
    else if (hi == g)
        h = 2 + (b - r) / d;
    else
        h = 4 + (r - g) / d;
    h /= 6;
    if (h < 0) h += 1;
    out.h = h;
    return out;
}

raster::COLORREF hsl_to_rgb(double h, double l, double s) {
    auto to_byte = [](double v) { return std::uint8_t(std::clamp(v * 255, 0.0, 255.0)); };
    if (s == 0) {
        const std::uint8_t grey = to_byte(l);
        return raster::rgb(grey, grey, grey);
    }
    const double q = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    auto channel = [&](double t) {
        if (t < 0) t += 1;
        if (t > 1) t -= 1;
        if (t < 1.0 / 6) return p + (q - p) * 6 * t;
        if (t < 0.5) return q;
        if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    return raster::rgb(to_byte(channel(h + 1.0 / 3)), to_byte(channel(h)), to_byte(channel(h - 1.0 / 3)));
}

double brush_paper_factor(const raster::packed_dib* paper, int x, int y) {
    return paper_sampler(paper).factor(x, y);
}

}  // namespace board
