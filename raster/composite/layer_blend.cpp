#include "raster/composite/layer_blend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/cpu.h"
#include "raster/draw/trace.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QB_BLEND_X86 1
#define QB_AVX2 __attribute__((target("avx2,fma")))
#endif

namespace raster {

namespace {

float limited(float opacity) {
    if (!(opacity > 0.0f)) return 0.0f;
    return std::min(opacity, 1.0f);
}

void report(std::uint8_t* change, const std::uint8_t* pixel, std::uint8_t alpha) {
    if (change == nullptr) return;
    change[0] = pixel[2];
    change[1] = pixel[1];
    change[2] = pixel[0];
    change[3] = alpha;
}

bool counts_as_opaque(float opacity) {
    return std::fabs(opacity - 1.0f) <= 0.01f;
}

// Paints one pixel of a stamp and appends a change entry when the layer pixel or its alpha changed.
void stamp_pixel(blend_change_list* changes, packed_dib* layer, packed_dib* alpha, int x, int y,
                 std::uint8_t r, std::uint8_t g, std::uint8_t b, float opacity) {
    std::uint8_t* p = dib_pixel_ptr(layer, x, y);
    if (p == nullptr || layer->biBitCount != 24) return;
    std::uint8_t* a = (alpha != nullptr && alpha->biBitCount == 8) ? dib_pixel_ptr(alpha, x, y) : nullptr;
    const std::uint8_t before[4] = {p[0], p[1], p[2], a ? *a : std::uint8_t(255)};
    std::uint8_t rgba[4];
    if (blend_pixel_at(rgba, layer, alpha, x, y, r, g, b, opacity) == 0) return;
    const std::uint8_t after[4] = {p[0], p[1], p[2], a ? *a : std::uint8_t(255)};
    if (changes == nullptr || std::memcmp(before, after, 4) == 0 || changes->count >= 4) return;
    blend_change_entry& e = changes->entries[changes->count++];
    e.x = x;
    e.y = y;
    std::memcpy(e.rgba, rgba, 4);
}

void plain_color_alpha_run(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t* pixels,
                           std::uint8_t* alpha, const float* opacity, int count) {
    for (int i = 0; i < count; ++i)
        blend_color_alpha(red, green, blue, nullptr, pixels + 3 * i, alpha ? alpha + i : nullptr, opacity[i]);
}

void plain_erase_alpha_run(std::uint8_t* alpha, std::uint8_t* pixels, const float* opacity, int count) {
    for (int i = 0; i < count; ++i)
        blend_erase_alpha(alpha ? alpha + i : nullptr, nullptr, pixels + 3 * i, opacity[i]);
}

void plain_color_alpha_lanes(std::uint8_t red, std::uint8_t green, std::uint8_t blue, blend_lane_set& set,
                             bool with_alpha, int lanes, const float* opacity, int steps,
                             std::uint8_t* after) {
    for (int i = 0; i < lanes; ++i) {
        std::uint8_t pixel[3] = {set.blue[i], set.green[i], set.red[i]};
        std::uint8_t* alpha = with_alpha ? &set.alpha[i] : nullptr;
        for (int t = 0; t < steps; ++t) {
            blend_color_alpha(red, green, blue, nullptr, pixel, alpha,
                              opacity[std::ptrdiff_t(t) * BLEND_LANES + i]);
            if (after == nullptr) continue;
            std::uint8_t* out = after + std::ptrdiff_t(t) * 4 * BLEND_LANES + i;
            for (int c = 0; c < 3; ++c) out[c * BLEND_LANES] = pixel[c];
            out[3 * BLEND_LANES] = alpha ? *alpha : 255;
        }
        set.blue[i] = pixel[0];
        set.green[i] = pixel[1];
        set.red[i] = pixel[2];
    }
}

#ifdef QB_BLEND_X86
// Eight pixels at a time with the scalar code's operations in the same order, each rounded to float, so
// the bytes are the same; the tail goes through the plain loop.

// Eight 3-byte pixels as three rows of eight bytes (blue, green, red).
struct bgr8 {
    __m128i b, g, r;
};

QB_AVX2 __m128i pick_bytes(__m128i lo, __m128i hi, __m128i lo_mask, __m128i hi_mask) {
    return _mm_or_si128(_mm_shuffle_epi8(lo, lo_mask), _mm_shuffle_epi8(hi, hi_mask));
}

QB_AVX2 bgr8 load_bgr8(const std::uint8_t* p) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16));
    const char z = -1;
    return {pick_bytes(lo, hi, _mm_setr_epi8(0, 3, 6, 9, 12, 15, z, z, z, z, z, z, z, z, z, z),
                       _mm_setr_epi8(z, z, z, z, z, z, 2, 5, z, z, z, z, z, z, z, z)),
            pick_bytes(lo, hi, _mm_setr_epi8(1, 4, 7, 10, 13, z, z, z, z, z, z, z, z, z, z, z),
                       _mm_setr_epi8(z, z, z, z, z, 0, 3, 6, z, z, z, z, z, z, z, z)),
            pick_bytes(lo, hi, _mm_setr_epi8(2, 5, 8, 11, 14, z, z, z, z, z, z, z, z, z, z, z),
                       _mm_setr_epi8(z, z, z, z, z, 1, 4, 7, z, z, z, z, z, z, z, z))};
}

QB_AVX2 void store_bgr8(std::uint8_t* p, const bgr8& v) {
    const __m128i bg = _mm_unpacklo_epi64(v.b, v.g);  // b0..b7 g0..g7
    const char z = -1;
    const __m128i out0 =
        _mm_or_si128(_mm_shuffle_epi8(bg, _mm_setr_epi8(0, 8, z, 1, 9, z, 2, 10, z, 3, 11, z, 4, 12, z, 5)),
                     _mm_shuffle_epi8(v.r, _mm_setr_epi8(z, z, 0, z, z, 1, z, z, 2, z, z, 3, z, z, 4, z)));
    const __m128i out1 =
        _mm_or_si128(_mm_shuffle_epi8(bg, _mm_setr_epi8(13, z, 6, 14, z, 7, 15, z, z, z, z, z, z, z, z, z)),
                     _mm_shuffle_epi8(v.r, _mm_setr_epi8(z, 5, z, z, 6, z, z, 7, z, z, z, z, z, z, z, z)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), out0);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), out1);
}

QB_AVX2 __m256 bytes_to_float(__m128i bytes) {
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes));
}

// Truncated to int and packed to eight bytes; the values are already within 0..255.
QB_AVX2 __m128i float_to_bytes(__m256 v) {
    const __m256i i = _mm256_cvttps_epi32(v);
    const __m128i w = _mm_packus_epi32(_mm256_castsi256_si128(i), _mm256_extracti128_si256(i, 1));
    return _mm_packus_epi16(w, w);
}

// limited(): NaN and values up to 0 become 0, values above 1 become 1.
QB_AVX2 __m256 limited8(const float* opacity) {
    const __m256 g = _mm256_loadu_ps(opacity);
    const __m256 kept = _mm256_and_ps(_mm256_cmp_ps(g, _mm256_setzero_ps(), _CMP_GT_OQ), g);
    return _mm256_min_ps(kept, _mm256_set1_ps(1.0f));
}

// Alpha bytes / 255 by a multiply and one correction step; for every byte this is the quotient the
// division gives (checked for all 256 by the run tests), at a fraction of its cost.
QB_AVX2 __m256 alpha_fraction(__m128i bytes) {
    const __m256 k = bytes_to_float(bytes);
    const __m256 step = _mm256_set1_ps(1.0f / 255.0f);
    const __m256 q = _mm256_mul_ps(k, step);
    const __m256 rest = _mm256_fnmadd_ps(q, _mm256_set1_ps(255.0f), k);
    return _mm256_fmadd_ps(rest, step, q);
}

QB_AVX2 __m256 clamp_byte(__m256 v) {
    return _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
}

// The last one to seven pixels of a run copied out to a block of eight, the rest at opacity 0, so that
// they take the vector path too; only the real pixels are copied back.
struct tail8 {
    tail8(std::uint8_t* p, std::uint8_t* a, const float* o, int n) : m_pixels(p), m_alpha(a), m_count(n) {
        std::memcpy(pixels, p, std::size_t(3 * n));
        if (a) std::memcpy(alpha, a, std::size_t(n));
        std::memcpy(opacity, o, sizeof(float) * std::size_t(n));
    }
    void put_back() const {
        std::memcpy(m_pixels, pixels, std::size_t(3 * m_count));
        if (m_alpha) std::memcpy(m_alpha, alpha, std::size_t(m_count));
    }
    std::uint8_t pixels[24] = {};
    std::uint8_t alpha[8] = {};
    float opacity[8] = {};

private:
    std::uint8_t* m_pixels;
    std::uint8_t* m_alpha;
    int m_count;
};

// Tails at least this long are copied out and mixed eight at a time; shorter ones cost less pixel by pixel.
constexpr int TAIL_IN_VECTOR = 4;

QB_AVX2 void avx2_color_alpha_run(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                  std::uint8_t* pixels, std::uint8_t* alpha, const float* opacity,
                                  int count) {
    const __m256 colour[3] = {_mm256_set1_ps(float(blue)), _mm256_set1_ps(float(green)),
                              _mm256_set1_ps(float(red))};
    const __m256 one = _mm256_set1_ps(1.0f);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint8_t* p = pixels + 3 * i;
        const bgr8 in = load_bgr8(p);
        const __m128i bytes[3] = {in.b, in.g, in.r};
        const __m256 g = limited8(opacity + i);
        bgr8 out;
        __m128i* out_bytes[3] = {&out.b, &out.g, &out.r};
        if (alpha == nullptr) {
            for (int k = 0; k < 3; ++k) {
                const __m256 v = bytes_to_float(bytes[k]);
                *out_bytes[k] =
                    float_to_bytes(_mm256_add_ps(v, _mm256_mul_ps(g, _mm256_sub_ps(colour[k], v))));
            }
            store_bgr8(p, out);
            continue;
        }
        const __m128i alpha_in = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha + i));
        const __m256 a = alpha_fraction(alpha_in);
        const __m256 l = _mm256_sub_ps(_mm256_add_ps(g, a), _mm256_mul_ps(g, a));
        const __m256 mixed = _mm256_cmp_ps(l, _mm256_setzero_ps(), _CMP_NEQ_UQ);
        const int mixed_bits = _mm256_movemask_ps(mixed);
        if (mixed_bits == 0) continue;  // opacity 0 over alpha 0: nothing changes
        // Over unpainted pixels (a = 0, so l = g) and where l comes out exactly 1, as it does over most
        // painted ones, both quotients are known without dividing.
        const __m256 bare = _mm256_cmp_ps(a, _mm256_setzero_ps(), _CMP_EQ_OQ);
        __m256 a_l, g_l;
        if (_mm256_movemask_ps(_mm256_or_ps(bare, _mm256_cmp_ps(l, one, _CMP_EQ_OQ))) == 0xFF) {
            a_l = a;
            g_l = _mm256_blendv_ps(g, one, bare);
        } else {
            a_l = _mm256_div_ps(a, l);
            g_l = _mm256_div_ps(g, l);
        }
        const __m256 rest = _mm256_sub_ps(one, g);
        for (int k = 0; k < 3; ++k) {
            const __m256 v = bytes_to_float(bytes[k]);
            const __m256 mix =
                _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(rest, v), a_l), _mm256_mul_ps(g_l, colour[k]));
            *out_bytes[k] = float_to_bytes(_mm256_blendv_ps(v, clamp_byte(mix), mixed));
        }
        const __m256 alpha_out = _mm256_blendv_ps(
            bytes_to_float(alpha_in), clamp_byte(_mm256_mul_ps(l, _mm256_set1_ps(255.0f))), mixed);
        store_bgr8(p, out);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(alpha + i), float_to_bytes(alpha_out));
    }
    if (count - i >= TAIL_IN_VECTOR) {
        tail8 tail(pixels + 3 * i, alpha ? alpha + i : nullptr, opacity + i, count - i);
        avx2_color_alpha_run(red, green, blue, tail.pixels, alpha ? tail.alpha : nullptr, tail.opacity, 8);
        tail.put_back();
    } else if (i < count) {
        plain_color_alpha_run(red, green, blue, pixels + 3 * i, alpha ? alpha + i : nullptr, opacity + i,
                              count - i);
    }
}

QB_AVX2 void avx2_erase_alpha_run(std::uint8_t* alpha, std::uint8_t* pixels, const float* opacity,
                                  int count) {
    int i = 0;
    if (alpha != nullptr) {
        const char z = -1;
        // Lane masks of eight pixels spread over their 24 colour bytes.
        const __m128i spread0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
        const __m128i spread1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, z, z, z, z, z, z, z, z);
        for (; i + 8 <= count; i += 8) {
            const __m128i alpha_in = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha + i));
            const __m256 g = limited8(opacity + i);
            const __m256 a = alpha_fraction(alpha_in);
            const __m256 inked = _mm256_cmp_ps(a, _mm256_setzero_ps(), _CMP_NEQ_UQ);
            const __m256 lowered = _mm256_cmp_ps(g, a, _CMP_LT_OQ);
            const __m256 left =
                _mm256_and_ps(lowered, _mm256_mul_ps(_mm256_sub_ps(a, g), _mm256_set1_ps(255.0f)));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(alpha + i), float_to_bytes(left));
            const int cleared = _mm256_movemask_ps(_mm256_andnot_ps(lowered, inked));
            if (cleared == 0) continue;
            // Fully erased pixels turn white.
            const __m256i lane_mask = _mm256_castps_si256(_mm256_andnot_ps(lowered, inked));
            const __m128i w =
                _mm_packs_epi32(_mm256_castsi256_si128(lane_mask), _mm256_extracti128_si256(lane_mask, 1));
            const __m128i mask8 = _mm_packs_epi16(w, w);
            std::uint8_t* p = pixels + 3 * i;
            const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                             _mm_or_si128(lo, _mm_shuffle_epi8(mask8, spread0)));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16),
                             _mm_or_si128(hi, _mm_shuffle_epi8(mask8, spread1)));
        }
    }
    if (i == count) return;
    if (alpha == nullptr) {
        plain_erase_alpha_run(nullptr, pixels + 3 * i, opacity + i, count - i);
        return;
    }
    tail8 tail(pixels + 3 * i, alpha + i, opacity + i, count - i);
    avx2_erase_alpha_run(tail.alpha, tail.pixels, tail.opacity, 8);
    tail.put_back();
}
#endif

#ifdef QB_BLEND_X86
#define QB_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,fma")))
// The compiler's own 512-bit intrinsics start from undefined registers, which it then warns about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

// Sixteen pixels at a time with masked loads and stores, so that a run of any length, down to a single
// pixel, takes the vector path with no tail; the operations are the scalar code's, in its order.

// Byte permutes between 16 packed pixels and the kernel's registers. spread[c] puts channel c of pixel i
// into the low byte of dword i (the others are zeroed by the mask), so a plane is its integers at once.
// After the two packs of the four result planes, 128-bit lane L holds blue, green, red and alpha of
// pixels 4L..4L+3, four bytes each; join puts the 48 pixel bytes first and the 16 alpha bytes last.
struct plane_indices {
    alignas(64) std::uint8_t spread[3][64];
    alignas(64) std::uint8_t join[64];
    plane_indices() {
        for (int i = 0; i < 64; ++i) {
            for (int c = 0; c < 3; ++c) spread[c][i] = std::uint8_t(3 * (i / 4) + c);
            const int pixel = i < 48 ? i / 3 : i - 48, channel = i < 48 ? i % 3 : 3;
            join[i] = std::uint8_t(16 * (pixel / 4) + 4 * channel + pixel % 4);
        }
    }
};
const plane_indices k_planes;
constexpr __mmask64 DWORD_LOW_BYTES = 0x1111111111111111ull;

// The same for runs of up to four pixels in 128-bit registers: the 512-bit body costs as much for a
// pixel or two as for sixteen, and a brush's smallest tips give rows of two.
struct quad_indices {
    alignas(16) std::uint8_t spread[3][16];
    alignas(16) std::uint8_t join[16];
    quad_indices() {
        for (int i = 0; i < 16; ++i) {
            for (int c = 0; c < 3; ++c) spread[c][i] = i % 4 == 0 ? std::uint8_t(3 * (i / 4) + c) : 0x80;
            // After the packs byte 4c + p is channel c of pixel p; the pixels first, the alpha last.
            join[i] = i < 12 ? std::uint8_t(4 * (i % 3) + i / 3) : std::uint8_t(i);
        }
    }
};
const quad_indices k_quads;

// The steps of one mix of sixteen pixels that the run and the lanes share, in the scalar code's order.

// limited(): NaN and values up to 0 become 0, values above 1 become 1.
[[gnu::always_inline]] QB_AVX512 inline __m512 limited16(__m512 raw) {
    const __m512 zero = _mm512_setzero_ps();
    return _mm512_min_ps(_mm512_maskz_mov_ps(_mm512_cmp_ps_mask(raw, zero, _CMP_GT_OQ), raw),
                         _mm512_set1_ps(1.0f));
}
// Alpha / 255 by a multiply and one correction step, the division's quotient for every byte.
[[gnu::always_inline]] QB_AVX512 inline __m512 alpha_fraction16(__m512 k) {
    const __m512 step = _mm512_set1_ps(1.0f / 255.0f);
    const __m512 q = _mm512_mul_ps(k, step);
    return _mm512_fmadd_ps(_mm512_fnmadd_ps(q, _mm512_set1_ps(255.0f), k), step, q);
}
// The new alpha of opacity g over alpha a.
[[gnu::always_inline]] QB_AVX512 inline __m512 alpha_over16(__m512 g, __m512 a) {
    return _mm512_sub_ps(_mm512_add_ps(g, a), _mm512_mul_ps(g, a));
}
// A channel over alpha: the pixel's part (1 - g) in a / l and the colour's g / l.
[[gnu::always_inline]] QB_AVX512 inline __m512 alpha_mix16(__m512 rest, __m512 in, __m512 a_l, __m512 g_l,
                                                           __m512 colour) {
    return _mm512_add_ps(_mm512_mul_ps(_mm512_mul_ps(rest, in), a_l), _mm512_mul_ps(g_l, colour));
}
// A channel of an opaque layer.
[[gnu::always_inline]] QB_AVX512 inline __m512 opaque_mix16(__m512 g, __m512 in, __m512 colour) {
    return _mm512_add_ps(in, _mm512_mul_ps(g, _mm512_sub_ps(colour, in)));
}

QB_AVX512 void avx512_color_alpha_run4(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                       std::uint8_t* pixels, std::uint8_t* alpha, const float* opacity,
                                       int count) {
    const __m128 colour[3] = {_mm_set1_ps(float(blue)), _mm_set1_ps(float(green)), _mm_set1_ps(float(red))};
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), top = _mm_set1_ps(255.0f);
    const __mmask8 lanes = __mmask8((1u << count) - 1);
    const __mmask16 bytes = __mmask16((1u << (3 * count)) - 1);
    const __m128i packed = _mm_maskz_loadu_epi8(bytes, pixels);
    __m128i in_int[3];
    __m128 in[3];
    for (int c = 0; c < 3; ++c) {
        in_int[c] =
            _mm_shuffle_epi8(packed, _mm_load_si128(reinterpret_cast<const __m128i*>(k_quads.spread[c])));
        in[c] = _mm_cvtepi32_ps(in_int[c]);
    }
    const __m128 raw = _mm_maskz_loadu_ps(lanes, opacity);
    const __m128 g = _mm_min_ps(_mm_maskz_mov_ps(_mm_cmp_ps_mask(raw, zero, _CMP_GT_OQ), raw), one);
    __m128i out[4];
    out[3] = _mm_setzero_si128();
    if (alpha == nullptr) {
        for (int c = 0; c < 3; ++c)
            out[c] = _mm_cvttps_epi32(_mm_add_ps(in[c], _mm_mul_ps(g, _mm_sub_ps(colour[c], in[c]))));
    } else {
        const __m128i alpha_in = _mm_cvtepu8_epi32(_mm_maskz_loadu_epi8(__mmask16(lanes), alpha));
        const __m128 k = _mm_cvtepi32_ps(alpha_in);
        const __m128 step = _mm_set1_ps(1.0f / 255.0f);
        const __m128 q = _mm_mul_ps(k, step);
        const __m128 a = _mm_fmadd_ps(_mm_fnmadd_ps(q, top, k), step, q);
        const __m128 l = _mm_sub_ps(_mm_add_ps(g, a), _mm_mul_ps(g, a));
        const __mmask8 mixed = _mm_cmp_ps_mask(l, zero, _CMP_NEQ_UQ) & lanes;
        if (mixed == 0) return;
        const __m128 a_l = _mm_div_ps(a, l), g_l = _mm_div_ps(g, l);
        const __m128 rest = _mm_sub_ps(one, g);
        for (int c = 0; c < 3; ++c) {
            const __m128 mix =
                _mm_add_ps(_mm_mul_ps(_mm_mul_ps(rest, in[c]), a_l), _mm_mul_ps(g_l, colour[c]));
            out[c] = _mm_mask_blend_epi32(mixed, in_int[c], _mm_cvttps_epi32(mix));
        }
        out[3] = _mm_mask_blend_epi32(mixed, alpha_in, _mm_cvttps_epi32(_mm_mul_ps(l, top)));
    }
    const __m128i joined =
        _mm_shuffle_epi8(_mm_packus_epi16(_mm_packus_epi32(out[0], out[1]), _mm_packus_epi32(out[2], out[3])),
                         _mm_load_si128(reinterpret_cast<const __m128i*>(k_quads.join)));
    _mm_mask_storeu_epi8(pixels, bytes, joined);
    if (alpha != nullptr) _mm_mask_storeu_epi8(alpha, __mmask16(lanes), _mm_srli_si128(joined, 12));
}

QB_AVX512 void avx512_color_alpha_run(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                      std::uint8_t* pixels, std::uint8_t* alpha, const float* opacity,
                                      int count) {
    if (count <= 4) return avx512_color_alpha_run4(red, green, blue, pixels, alpha, opacity, count);
    const __m512 colour[3] = {_mm512_set1_ps(float(blue)), _mm512_set1_ps(float(green)),
                              _mm512_set1_ps(float(red))};
    const __m512 zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1.0f), top = _mm512_set1_ps(255.0f);
    const __m512i spread[3] = {_mm512_load_si512(k_planes.spread[0]), _mm512_load_si512(k_planes.spread[1]),
                               _mm512_load_si512(k_planes.spread[2])};
    const __m512i join = _mm512_load_si512(k_planes.join);
    for (int i = 0; i < count; i += 16) {
        const int n = std::min(16, count - i);
        const __mmask16 lanes = __mmask16((1u << n) - 1);
        const __mmask64 bytes = n == 16 ? ~__mmask64(0) >> 16 : (__mmask64(1) << (3 * n)) - 1;
        std::uint8_t* p = pixels + 3 * i;
        const __m512i packed = _mm512_maskz_loadu_epi8(bytes, p);
        __m512i in_int[3];
        __m512 in[3];
        for (int c = 0; c < 3; ++c) {
            in_int[c] = _mm512_maskz_permutexvar_epi8(DWORD_LOW_BYTES, spread[c], packed);
            in[c] = _mm512_cvtepi32_ps(in_int[c]);
        }
        const __m512 g = limited16(_mm512_maskz_loadu_ps(lanes, opacity + i));
        __m512i out[4];
        out[3] = _mm512_setzero_si512();
        if (alpha == nullptr) {
            for (int c = 0; c < 3; ++c) out[c] = _mm512_cvttps_epi32(opaque_mix16(g, in[c], colour[c]));
        } else {
            const __m512i alpha_in = _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(lanes, alpha + i));
            const __m512 a = alpha_fraction16(_mm512_cvtepi32_ps(alpha_in));
            const __m512 l = alpha_over16(g, a);
            const __mmask16 mixed = _mm512_cmp_ps_mask(l, zero, _CMP_NEQ_UQ) & lanes;
            if (mixed == 0) continue;  // opacity 0 over alpha 0: nothing changes
            // Over unpainted pixels (l = g) and where l is 1 the quotients are exact anyway.
            const __m512 a_l = _mm512_div_ps(a, l), g_l = _mm512_div_ps(g, l);
            const __m512 rest = _mm512_sub_ps(one, g);
            // The plain code's limits to 0..255 change nothing here: the mix is a weighted mean of the
            // pixel and the colour whose weights sum to 1 within a few rounding steps, and l is at most 1
            // by as little, so both truncate to the same byte with or without them.
            for (int c = 0; c < 3; ++c)
                out[c] = _mm512_mask_blend_epi32(
                    mixed, in_int[c], _mm512_cvttps_epi32(alpha_mix16(rest, in[c], a_l, g_l, colour[c])));
            out[3] = _mm512_mask_blend_epi32(mixed, alpha_in, _mm512_cvttps_epi32(_mm512_mul_ps(l, top)));
        }
        // All values are within 0..255, so the saturating packs only narrow them.
        const __m512i joined = _mm512_maskz_permutexvar_epi8(
            ~__mmask64(0), join,
            _mm512_packus_epi16(_mm512_packus_epi32(out[0], out[1]), _mm512_packus_epi32(out[2], out[3])));
        _mm512_mask_storeu_epi8(p, bytes, joined);
        if (alpha != nullptr) _mm_mask_storeu_epi8(alpha + i, lanes, _mm512_extracti32x4_epi32(joined, 3));
    }
}

// Lanes of gathered pixels, each mixed by its own opacities one step after another. The vectors of a
// set go through every step together: a step of one waits on its last, so the others fill the wait.
template <int V, bool ALPHA>
QB_AVX512 void avx512_color_alpha_lanes(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                        blend_lane_set& set, const float* opacity, int steps,
                                        std::uint8_t* after) {
    const __m512 colour[3] = {_mm512_set1_ps(float(blue)), _mm512_set1_ps(float(green)),
                              _mm512_set1_ps(float(red))};
    const __m512 zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1.0f), top = _mm512_set1_ps(255.0f);
    std::uint8_t* planes[4] = {set.blue, set.green, set.red, set.alpha};
    __m512i p[V][3], a[V];
    for (int v = 0; v < V; ++v) {
        for (int c = 0; c < 3; ++c)
            p[v][c] =
                _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[c] + 16 * v)));
        a[v] =
            ALPHA
                ? _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(set.alpha + 16 * v)))
                : _mm512_set1_epi32(255);
    }
    for (int t = 0; t < steps; ++t) {
        const float* o = opacity + std::ptrdiff_t(t) * BLEND_LANES;
#pragma GCC unroll 4
        for (int v = 0; v < V; ++v) {
            const __m512 g = limited16(_mm512_loadu_ps(o + 16 * v));
            if (ALPHA) {
                const __m512 af = alpha_fraction16(_mm512_cvtepi32_ps(a[v]));
                const __m512 l = alpha_over16(g, af);
                const __mmask16 mixed = _mm512_cmp_ps_mask(l, zero, _CMP_NEQ_UQ);
                const __m512 a_l = _mm512_div_ps(af, l), g_l = _mm512_div_ps(g, l);
                const __m512 rest = _mm512_sub_ps(one, g);
                for (int c = 0; c < 3; ++c) {
                    const __m512 mix = alpha_mix16(rest, _mm512_cvtepi32_ps(p[v][c]), a_l, g_l, colour[c]);
                    p[v][c] = _mm512_mask_blend_epi32(mixed, p[v][c], _mm512_cvttps_epi32(mix));
                }
                a[v] = _mm512_mask_blend_epi32(mixed, a[v], _mm512_cvttps_epi32(_mm512_mul_ps(l, top)));
            } else {
                for (int c = 0; c < 3; ++c)
                    p[v][c] = _mm512_cvttps_epi32(opaque_mix16(g, _mm512_cvtepi32_ps(p[v][c]), colour[c]));
            }
            if (after != nullptr) {
                std::uint8_t* out = after + std::ptrdiff_t(t) * 4 * BLEND_LANES + 16 * v;
                for (int c = 0; c < 3; ++c)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c * BLEND_LANES),
                                     _mm512_cvtepi32_epi8(p[v][c]));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * BLEND_LANES),
                                 _mm512_cvtepi32_epi8(a[v]));
            }
        }
    }
    for (int v = 0; v < V; ++v) {
        for (int c = 0; c < 3; ++c)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(planes[c] + 16 * v), _mm512_cvtepi32_epi8(p[v][c]));
        if (ALPHA)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(set.alpha + 16 * v), _mm512_cvtepi32_epi8(a[v]));
    }
}

template <bool ALPHA>
QB_AVX512 void avx512_color_alpha_lanes(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                        blend_lane_set& set, int lanes, const float* opacity, int steps,
                                        std::uint8_t* after) {
    switch ((lanes + 15) / 16) {
        case 1:
            return avx512_color_alpha_lanes<1, ALPHA>(red, green, blue, set, opacity, steps, after);
        case 2:
            return avx512_color_alpha_lanes<2, ALPHA>(red, green, blue, set, opacity, steps, after);
        case 3:
            return avx512_color_alpha_lanes<3, ALPHA>(red, green, blue, set, opacity, steps, after);
        default:
            return avx512_color_alpha_lanes<4, ALPHA>(red, green, blue, set, opacity, steps, after);
    }
}
#pragma GCC diagnostic pop
#endif

using color_run_fn = void (*)(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t*, std::uint8_t*,
                              const float*, int);
using erase_run_fn = void (*)(std::uint8_t*, std::uint8_t*, const float*, int);

struct run_paths {
    color_run_fn color = plain_color_alpha_run;
    erase_run_fn erase = plain_erase_alpha_run;
    int vectorised = 0;
};

run_paths pick_run_paths(int most) {
    run_paths paths;
#ifdef QB_BLEND_X86
    if (most >= 1 && platform::cpu().avx2_fma) {
        paths.color = avx2_color_alpha_run;
        paths.erase = avx2_erase_alpha_run;
        paths.vectorised = 1;
    }
    if (most >= 2 && paths.vectorised == 1 && platform::cpu().avx512_vbmi) {
        paths.color = avx512_color_alpha_run;
        paths.vectorised = 2;
    }
#endif
    (void)most;
    return paths;
}

run_paths& current_run_paths() {
    static run_paths paths = pick_run_paths(2);
    return paths;
}

}  // namespace

void blend_color_alpha_run(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t* pixels,
                           std::uint8_t* alpha, const float* opacity, int count) {
    if (pixels == nullptr || opacity == nullptr || count <= 0) return;
    current_run_paths().color(red, green, blue, pixels, alpha, opacity, count);
}

void blend_erase_alpha_run(std::uint8_t* alpha, std::uint8_t* pixels, const float* opacity, int count) {
    if (pixels == nullptr || opacity == nullptr || count <= 0) return;
    current_run_paths().erase(alpha, pixels, opacity, count);
}

void blend_color_alpha_lanes(std::uint8_t red, std::uint8_t green, std::uint8_t blue, blend_lane_set& set,
                             bool with_alpha, int lanes, const float* opacity, int steps,
                             std::uint8_t* after) {
    if (opacity == nullptr || lanes <= 0 || steps <= 0) return;
    lanes = std::min(lanes, BLEND_LANES);
#ifdef QB_BLEND_X86
    if (current_run_paths().vectorised == 2) {
        if (with_alpha)
            return avx512_color_alpha_lanes<true>(red, green, blue, set, lanes, opacity, steps, after);
        return avx512_color_alpha_lanes<false>(red, green, blue, set, lanes, opacity, steps, after);
    }
#endif
    plain_color_alpha_lanes(red, green, blue, set, with_alpha, lanes, opacity, steps, after);
}

blend_color_run_fn blend_color_alpha_run_path() {
    return current_run_paths().color;
}

int blend_runs_vectorised() {
    return current_run_paths().vectorised;
}

int blend_limit_run_paths(int most) {
    current_run_paths() = pick_run_paths(most);
    return current_run_paths().vectorised;
}

void blend_color_alpha(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t* change,
                       std::uint8_t* pixel, std::uint8_t* alpha, float opacity) {
    if (pixel == nullptr) return;
    const float g = limited(opacity);
    const std::uint8_t colour[3] = {blue, green, red};
    if (alpha == nullptr) {
        for (int k = 0; k < 3; ++k)
            pixel[k] = std::uint8_t(float(pixel[k]) + g * (float(colour[k]) - float(pixel[k])));
        report(change, pixel, 255);
        return;
    }
    const float a = blend_alpha(*alpha);
    const float l = g + a - g * a;
    if (l != 0.0f) {
        // Over an unpainted pixel l is g, and l is often exactly 1: both quotients are then known.
        float a_l, g_l;
        if (a == 0.0f) {
            a_l = 0.0f;
            g_l = 1.0f;
        } else if (l == 1.0f) {
            a_l = a;
            g_l = g;
        } else {
            a_l = a / l;
            g_l = g / l;
        }
        for (int k = 0; k < 3; ++k) {
            const float v = (1.0f - g) * float(pixel[k]) * a_l + g_l * float(colour[k]);
            pixel[k] = std::uint8_t(std::clamp(v, 0.0f, 255.0f));
        }
        *alpha = std::uint8_t(std::clamp(l * 255.0f, 0.0f, 255.0f));
    }
    report(change, pixel, *alpha);
}

int blend_pixel_at(std::uint8_t* change, packed_dib* layer, packed_dib* alpha, int x, int y, std::uint8_t red,
                   std::uint8_t green, std::uint8_t blue, float opacity) {
    if (dib_width(layer) <= 0 || layer->biBitCount != 24) return 0;
    std::uint8_t* p = dib_pixel_ptr(layer, x, y);
    if (p == nullptr) return 0;
    std::uint8_t* a = (alpha != nullptr && alpha->biBitCount == 8) ? dib_pixel_ptr(alpha, x, y) : nullptr;
    blend_color_alpha(red, green, blue, change, p, a, opacity);
    return 1;
}

void blend_set_pixel_alpha(std::uint8_t* pixel, std::uint8_t* change, std::uint8_t red, std::uint8_t green,
                           std::uint8_t blue, std::uint8_t* alpha, float opacity) {
    if (pixel == nullptr) return;
    pixel[0] = blue;
    pixel[1] = green;
    pixel[2] = red;
    std::uint8_t a = 255;
    if (alpha != nullptr) {
        *alpha = std::uint8_t(limited(opacity) * 255.0f);
        a = *alpha;
    }
    report(change, pixel, a);
}

void blend_erase_alpha(std::uint8_t* alpha, std::uint8_t* change, std::uint8_t* pixel, float opacity) {
    if (pixel == nullptr) return;
    const float g = limited(opacity);
    if (alpha == nullptr) {
        for (int k = 0; k < 3; ++k) pixel[k] = std::uint8_t(float(pixel[k]) + g * (255.0f - float(pixel[k])));
        report(change, pixel, 255);
        return;
    }
    if (*alpha == 0) {
        report(change, pixel, 0);
        return;
    }
    const float a = blend_alpha(*alpha);
    if (g < a) {
        *alpha = std::uint8_t((a - g) * 255.0f);
    } else {
        *alpha = 0;
        pixel[0] = pixel[1] = pixel[2] = 255;
    }
    report(change, pixel, *alpha);
}

int blend_stamp(int x, int y, rgn_cell_word word, blend_change_list* changes, packed_dib* layer,
                packed_dib* alpha, std::uint8_t r, std::uint8_t g, std::uint8_t b, float opacity) {
    if (changes != nullptr) changes->count = 0;
    if (word == 0) return 0;
    auto paint = [&](int px, int py, float o) { stamp_pixel(changes, layer, alpha, px, py, r, g, b, o); };
    if (word == RGN_INSIDE || !rgn_is_edge(word)) {
        paint(x, y, opacity);
        return 1;
    }
    const rgn_cell c = rgn_unpack_cell(word);
    switch (c.type) {
        case RGN_CELL_ALPHA:
            paint(x, y, c.value * opacity);
            break;
        case RGN_CELL_STEP_X: {
            const float o = c.x_step < 1 ? -c.value : c.value;
            paint(x, y, trace_coverage(c.value) * opacity);
            paint(x, y + c.y_step, trace_coverage(c.k - o) * opacity);
            paint(x, y - c.y_step, trace_coverage(c.k + o) * opacity);
            break;
        }
        case RGN_CELL_STEP_Y: {
            const float o = c.y_step < 1 ? -c.value : c.value;
            paint(x, y, trace_coverage(c.value) * opacity);
            paint(x + c.x_step, y, trace_coverage(c.k - o) * opacity);
            paint(x - c.x_step, y, trace_coverage(c.k + o) * opacity);
            break;
        }
        case RGN_CELL_NORMAL:
            paint(x, y, (1 - c.fx) * (1 - c.fy) * opacity);
            paint(x + 1, y, c.fx * (1 - c.fy) * opacity);
            paint(x, y + 1, c.fy * (1 - c.fx) * opacity);
            paint(x + 1, y + 1, c.fx * c.fy * opacity);
            break;
        default:
            break;
    }
    return 1;
}

int blend_stamp_rgn(int x, int y, rgn_cell_word word, packed_dib* layer, packed_dib* alpha, std::uint8_t r,
                    std::uint8_t g, std::uint8_t b, float opacity, const rgn_region* region,
                    blend_change_list* changes) {
    if (changes != nullptr) changes->count = 0;
    if (word == 0) return 0;
    auto paint = [&](int px, int py, float o) { stamp_pixel(changes, layer, alpha, px, py, r, g, b, o); };
    if (word == RGN_INSIDE || !rgn_is_edge(word)) {
        paint(x, y, opacity);
        return 1;
    }
    if (region == nullptr) return 0;
    const float reduced = counts_as_opaque(opacity) ? opacity : opacity * 0.2f;
    auto neighbour = [&](int px, int py, float weight) {
        paint(px, py, weight * (rgn_is_inside(region, px, py) ? reduced : opacity));
    };
    const rgn_cell c = rgn_unpack_cell(word);
    switch (c.type) {
        case RGN_CELL_ALPHA:
            paint(x, y, c.value * opacity);
            break;
        case RGN_CELL_STEP_X: {
            paint(x, y, opacity);
            if (std::fabs(c.value) <= 0.01f) break;
            const float o = c.x_step > 0 ? c.value : -c.value;
            neighbour(x, y + c.y_step, trace_coverage(c.k - o));
            neighbour(x, y - c.y_step, trace_coverage(c.k + o));
            break;
        }
        case RGN_CELL_STEP_Y: {
            paint(x, y, opacity);
            if (std::fabs(c.value) <= 0.01f) break;
            const float o = c.y_step > 0 ? c.value : -c.value;
            neighbour(x + c.x_step, y, trace_coverage(c.k - o));
            neighbour(x - c.x_step, y, trace_coverage(c.k + o));
            break;
        }
        case RGN_CELL_NORMAL:
            paint(x, y, opacity);
            if (std::fabs((1 - c.fx) * (1 - c.fy) - 1) <= 0.01f) break;
            neighbour(x, y + 1, c.fy * (1 - c.fx));
            neighbour(x + 1, y, c.fx * (1 - c.fy));
            neighbour(x + 1, y + 1, c.fx * c.fy);
            break;
        default:
            return 0;
    }
    return 1;
}

}  // namespace raster
