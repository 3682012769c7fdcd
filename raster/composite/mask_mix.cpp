/*
 * Two kinds of 24-bit row mixing share one scheme here. The mask rows turn opacity and mask value
 * into a weight per pixel, while the colour rows replace bytes through tables wherever a cell word
 * is non-zero. The colour tables must be filled first and then passed to colour_mix_fit, which
 * decides whether a multiply and shift can stand in for them. The row functions pick a path from
 * the caller's request and what the CPU supports; vector paths work in blocks of 16 pixels and
 * hand the remainder to the plain loops. All paths have to give the same bytes, so a change to the
 * arithmetic in one must be made in the others.
 */
#include "raster/composite/mask_mix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Guards the intrinsics and the functions built for specific instruction sets; without it the
// plain loops are the whole implementation.
#define QB_MIX_X86 1
#endif

namespace raster {

namespace {

// The reference for the mask rows, also used for the tail of a vector row. A null m means 255 for
// each pixel before opacity is applied, and a null s means the three bytes of colour.
void scalar(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, float opacity,
            const std::uint8_t* colour, int n) {
    for (int j = 0; j < n; ++j, d += 3) {
        const int a = mix_weight(opacity, m ? m[j] : 255);
        if (a == 0) continue;
        const std::uint8_t* from = s ? s + 3 * j : colour;
        // Signed integer division truncates toward zero, so both directions round towards the old
        // byte: d = 200, s = 100, a = 128 gives 200 - 50 = 150, and d = 10, s = 9, a = 128 stays
        // 10. A shift would round downward instead and give 9. Weight 255 needs its own case
        // because 255/256 falls short of a full copy.
        for (int k = 0; k < 3; ++k)
            d[k] = a == 255 ? from[k] : std::uint8_t(d[k] + (from[k] - d[k]) * a / 256);
    }
}

#ifdef QB_MIX_X86
// Sixteen bytes at their weights. The product is taken of the distance |s - d|, which fits 16 bits,
// and the sign put back after the shift: the same as truncating the signed quotient toward zero.
__attribute__((target("ssse3"))) inline __m128i mix16(__m128i d, __m128i s, __m128i w) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i hi = _mm_max_epu8(s, d), lo = _mm_min_epu8(s, d);
    const __m128i dist = _mm_sub_epi8(hi, lo);
    // The largest product is 255 x 255 = 65025, so the low 16 bits hold it whole, and the shift
    // must be the logical one because the top bit may be set.
    const __m128i q0 =
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dist, zero), _mm_unpacklo_epi8(w, zero)), 8);
    const __m128i q1 =
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dist, zero), _mm_unpackhi_epi8(w, zero)), 8);
    const __m128i q = _mm_packus_epi16(q0, q1);
    // The larger byte equals s exactly where s >= d, so this mask selects adding the step;
    // elsewhere it is subtracted. Neither can wrap, as the step never exceeds the distance.
    const __m128i up = _mm_cmpeq_epi8(hi, s);
    const __m128i moved =
        _mm_or_si128(_mm_and_si128(up, _mm_add_epi8(d, q)), _mm_andnot_si128(up, _mm_sub_epi8(d, q)));
    // Weight 255 takes s directly: from d = 0 to s = 255 the formula alone would give 255 x 255 >>
    // 8 = 254.
    const __m128i full = _mm_cmpeq_epi8(w, _mm_set1_epi8(-1));
    return _mm_or_si128(_mm_and_si128(full, s), _mm_andnot_si128(full, moved));
}

// Sixteen pixels (48 bytes) per step; blocks whose weights are all 0 are left alone.
// The weights of sixteen mask values, by mix_weight's single-precision rule.
__attribute__((target("ssse3"))) inline __m128i weights16(__m128i m, __m128 opacity) {
    const __m128i zero = _mm_setzero_si128();
    const __m128 top = _mm_set1_ps(255.0f), bottom = _mm_setzero_ps();
    // Four mask values at a time are scaled, limited to 0..255 and truncated, in the same single
    // precision as mix_weight. Rounding instead of truncating would make weights differ from the
    // scalar tail.
    auto quarter = [&](__m128i words) {
        const __m128 w = _mm_mul_ps(opacity, _mm_cvtepi32_ps(words));
        return _mm_cvttps_epi32(_mm_max_ps(_mm_min_ps(w, top), bottom));
    };
    const __m128i lo = _mm_unpacklo_epi8(m, zero), hi = _mm_unpackhi_epi8(m, zero);
    const __m128i a =
        _mm_packs_epi32(quarter(_mm_unpacklo_epi16(lo, zero)), quarter(_mm_unpackhi_epi16(lo, zero)));
    const __m128i b =
        _mm_packs_epi32(quarter(_mm_unpacklo_epi16(hi, zero)), quarter(_mm_unpackhi_epi16(hi, zero)));
    return _mm_packus_epi16(a, b);
}

__attribute__((target("ssse3"))) void ssse3(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m,
                                            float opacity, const std::uint8_t* colour, int n) {
    // Three shuffles repeat each of 16 weights for the three bytes of its pixel. Pixels straddle
    // the 16-byte registers: pixel 5 covers bytes 15 to 17, so its index ends the first shuffle
    // and starts the second.
    const __m128i spread[3] = {_mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5),
                               _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10),
                               _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15)};
    // The colour repeated over one block. As 48 is a multiple of 3, every block starts on the
    // first channel and can reuse it. The bytes of colour are read here even when s is given.
    alignas(16) std::uint8_t pattern[48];
    for (int i = 0; i < 48; ++i) pattern[i] = colour[i % 3];
    const __m128i zero = _mm_setzero_si128();
    const bool plain = opacity == 1.0f;  // the weights are the mask values
    const __m128 scale = _mm_set1_ps(opacity);
    const __m128i unmasked = _mm_set1_epi8(char(mix_weight(opacity, 255)));
    int j = 0;
    for (; j + 16 <= n; j += 16) {
        __m128i weights = unmasked;
        if (m != nullptr) {
            weights = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + j));
            if (!plain) weights = weights16(weights, scale);
        }
        // A block of zero weights would come out unchanged anyway, so skipping it saves the loads
        // and stores.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(weights, zero)) == 0xFFFF) continue;
        std::uint8_t* dp = d + 3 * j;
        const std::uint8_t* sp = s ? s + 3 * j : pattern;
        for (int k = 0; k < 3; ++k) {
            __m128i* at = reinterpret_cast<__m128i*>(dp + 16 * k);
            const __m128i sk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp + 16 * k));
            _mm_storeu_si128(at, mix16(_mm_loadu_si128(at), sk, _mm_shuffle_epi8(weights, spread[k])));
        }
    }
    // The last n - j pixels, fewer than 16, go through the plain loop, since a full block would
    // read and write past the row. Null s and m must stay null here, not become offset pointers.
    scalar(d + 3 * j, s ? s + 3 * j : nullptr, m ? m + j : nullptr, opacity, colour, n - j);
}

// Sixteen bytes through the per-lane fixed-point forms: (v x mul + add) >> 16, the low half of the sum
// added with its carry by hand as the products are taken in 16-bit halves.
__attribute__((target("ssse3"))) inline __m128i fit8(__m128i v, __m128i mul, __m128i add_lo, __m128i add_hi) {
    // SSE compares 16-bit lanes as signed; flipping the top bit of both sides gives the unsigned
    // order.
    const __m128i flip = _mm_set1_epi16(short(0x8000));
    const __m128i lo = _mm_mullo_epi16(v, mul);
    const __m128i sum = _mm_add_epi16(lo, add_lo);
    // Unsigned sum < lo means the low half carried.
    const __m128i carry = _mm_cmpgt_epi16(_mm_xor_si128(lo, flip), _mm_xor_si128(sum, flip));
    // The carry mask is -1 where set, so subtracting it adds 1. With v = 3, mul = 0x8000 and add =
    // 0x9000, the low half 0x8000 + 0x9000 wraps to 0x1000, and the high half becomes 1 + 0 + 1 =
    // 2, which is (98304 + 36864) >> 16.
    return _mm_sub_epi16(_mm_add_epi16(_mm_mulhi_epu16(v, mul), add_hi), carry);
}

// Requires mix.linear: the constants then reproduce the tables exactly and each mul fits the
// 16-bit lanes it is narrowed to.
__attribute__((target("ssse3"))) void colour_ssse3(const colour_mix& mix, std::uint8_t* d,
                                                   const std::uint32_t* cells, int n) {
    // The constants of each of the 48 bytes of a 16-pixel block, in 16-bit lanes.
    alignas(16) std::uint16_t mul[48], add_lo[48], add_hi[48];
    for (int i = 0; i < 48; ++i) {
        mul[i] = std::uint16_t(mix.mul[i % 3]);
        add_lo[i] = std::uint16_t(mix.add[i % 3] & 0xFFFF);
        add_hi[i] = std::uint16_t(mix.add[i % 3] >> 16);
    }
    auto at = [](const std::uint16_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); };
    const __m128i spread[3] = {_mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5),
                               _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10),
                               _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15)};
    const __m128i zero = _mm_setzero_si128();
    int j = 0;
    for (; j + 16 <= n; j += 16) {
        const __m128i* c = reinterpret_cast<const __m128i*>(cells + j);
        // The compares yield 0 or -1 per cell, values that signed packing keeps, so two rounds of
        // packing leave one mask byte per cell in cell order.
        const __m128i z01 = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_loadu_si128(c), zero),
                                            _mm_cmpeq_epi32(_mm_loadu_si128(c + 1), zero));
        const __m128i z23 = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_loadu_si128(c + 2), zero),
                                            _mm_cmpeq_epi32(_mm_loadu_si128(c + 3), zero));
        const __m128i empty = _mm_packs_epi16(z01, z23);  // 0xFF where the cell is 0
        const int bits = _mm_movemask_epi8(empty);
        if (bits == 0xFFFF) continue;
        for (int k = 0; k < 3; ++k) {
            __m128i* p = reinterpret_cast<__m128i*>(d + 3 * j + 16 * k);
            const __m128i old = _mm_loadu_si128(p);
            const __m128i lo = fit8(_mm_unpacklo_epi8(old, zero), at(mul + 16 * k), at(add_lo + 16 * k),
                                    at(add_hi + 16 * k));
            const __m128i hi = fit8(_mm_unpackhi_epi8(old, zero), at(mul + 16 * k + 8),
                                    at(add_lo + 16 * k + 8), at(add_hi + 16 * k + 8));
            const __m128i mixed = _mm_packus_epi16(lo, hi);
            // When no cell is empty the mask is zero and the shuffle is spared; otherwise each
            // cell's mask byte is spread over its pixel's three bytes, so old bytes survive there.
            const __m128i keep = bits == 0 ? zero : _mm_shuffle_epi8(empty, spread[k]);
            _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, mixed)));
        }
    }
    // Naming the scalar path sends the tail to the table loop instead of back into this function.
    colour_mix_row(mix, d + 3 * j, cells + j, n - j, mix_path::scalar);
}

// The same in 16 lanes at once: each 16-byte third of a block is widened whole.
__attribute__((target("avx2"))) inline __m256i fit16(__m256i v, __m256i mul, __m256i add_lo, __m256i add_hi) {
    const __m256i flip = _mm256_set1_epi16(short(0x8000));
    const __m256i lo = _mm256_mullo_epi16(v, mul);
    const __m256i sum = _mm256_add_epi16(lo, add_lo);
    const __m256i carry = _mm256_cmpgt_epi16(_mm256_xor_si256(lo, flip), _mm256_xor_si256(sum, flip));
    return _mm256_sub_epi16(_mm256_add_epi16(_mm256_mulhi_epu16(v, mul), add_hi), carry);
}

__attribute__((target("avx2"))) void colour_avx2(const colour_mix& mix, std::uint8_t* d,
                                                 const std::uint32_t* cells, int n) {
    alignas(32) std::uint16_t mul[48], add_lo[48], add_hi[48];
    for (int i = 0; i < 48; ++i) {
        mul[i] = std::uint16_t(mix.mul[i % 3]);
        add_lo[i] = std::uint16_t(mix.add[i % 3] & 0xFFFF);
        add_hi[i] = std::uint16_t(mix.add[i % 3] >> 16);
    }
    __m256i kmul[3], klo[3], khi[3];
    for (int k = 0; k < 3; ++k) {
        kmul[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(mul + 16 * k));
        klo[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(add_lo + 16 * k));
        khi[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(add_hi + 16 * k));
    }
    const __m128i spread[3] = {_mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5),
                               _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10),
                               _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15)};
    const __m128i zero = _mm_setzero_si128();
    int j = 0;
    for (; j + 16 <= n; j += 16) {
        const __m128i* c = reinterpret_cast<const __m128i*>(cells + j);
        const __m128i z01 = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_loadu_si128(c), zero),
                                            _mm_cmpeq_epi32(_mm_loadu_si128(c + 1), zero));
        const __m128i z23 = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_loadu_si128(c + 2), zero),
                                            _mm_cmpeq_epi32(_mm_loadu_si128(c + 3), zero));
        const __m128i empty = _mm_packs_epi16(z01, z23);  // 0xFF where the cell is 0
        const int bits = _mm_movemask_epi8(empty);
        if (bits == 0xFFFF) continue;
        for (int k = 0; k < 3; ++k) {
            __m128i* p = reinterpret_cast<__m128i*>(d + 3 * j + 16 * k);
            const __m128i old = _mm_loadu_si128(p);
            const __m256i r = fit16(_mm256_cvtepu8_epi16(old), kmul[k], klo[k], khi[k]);
            // Packing the two 128-bit halves, low then high, keeps the bytes in order; a 256-bit
            // pack would work within each half and interleave them.
            const __m128i mixed = _mm_packus_epi16(_mm256_castsi256_si128(r), _mm256_extracti128_si256(r, 1));
            _mm_storeu_si128(
                p, bits == 0 ? mixed : _mm_blendv_epi8(mixed, old, _mm_shuffle_epi8(empty, spread[k])));
        }
    }
    colour_mix_row(mix, d + 3 * j, cells + j, n - j, mix_path::scalar);
}
#endif

}  // namespace

// For each channel, looks for a multiplier near slope x 65536 and an addend that reproduce all 256
// entries. Each entry limits the addend to an interval, and a multiplier works if the intersection
// is not empty. When one channel has no fit, linear stays false and the constants already written
// go unused.
void colour_mix_fit(colour_mix& mix, double slope) {
    mix.linear = false;
    const std::int64_t centre = std::llround(slope * 65536.0);
    for (int k = 0; k < 3; ++k) {
        bool found = false;
        for (const int step : {0, 1, -1, 2, -2, 3, -3}) {
            const std::int64_t m = centre + step;
            // The vector lanes hold 16-bit multipliers. An identity table with slope 1 has centre
            // 65536, which is skipped, and m = 65535 is accepted with add = 255: at v = 255, 255 x
            // 65535 + 255 = 255 x 65536, giving 255.
            if (m < 0 || m > 0xFFFF) continue;
            // Every entry t needs t << 16 <= v m + add < (t + 1) << 16.
            std::int64_t low = 0, high = 0xFFFFFFFF;
            for (int v = 0; v < 256 && low <= high; ++v) {
                const std::int64_t t = mix.table[k][v];
                low = std::max(low, (t << 16) - v * m);
                high = std::min(high, ((t + 1) << 16) - 1 - v * m);
            }
            if (low <= high) {
                mix.mul[k] = std::uint32_t(m);
                // Any addend within the interval reproduces the table; the lowest is taken.
                mix.add[k] = std::uint32_t(low);
                found = true;
                break;
            }
        }
        if (!found) return;
    }
    mix.linear = true;
}

void colour_mix_row(const colour_mix& mix, std::uint8_t* dst, const std::uint32_t* cells, int n,
                    mix_path path) {
#ifdef QB_MIX_X86
    // Tables without an exact fit, and paths this CPU lacks, fall through to the lookups below,
    // which need no fitted constants.
    if (mix.linear && path != mix_path::scalar && mix_path_available(path)) {
        if (path == mix_path::avx2) {
            colour_avx2(mix, dst, cells, n);
        } else {
            colour_ssse3(mix, dst, cells, n);
        }
        return;
    }
#endif
    (void)path;
    for (int x = 0; x < n; ++x) {
        if (cells[x] == 0) continue;
        std::uint8_t* p = dst + 3 * std::size_t(x);
        p[0] = mix.table[0][p[0]];
        p[1] = mix.table[1][p[1]];
        p[2] = mix.table[2][p[2]];
    }
}

// Asks the running CPU, because the vector functions are compiled for instruction sets that the
// rest of the program need not assume.
bool mix_path_available(mix_path path) {
#ifdef QB_MIX_X86
    if (path == mix_path::ssse3) return __builtin_cpu_supports("ssse3");
    if (path == mix_path::avx2) return __builtin_cpu_supports("avx2");
#endif
    return path == mix_path::scalar;
}

mix_path mix_best_path() {
    if (mix_path_available(mix_path::avx2)) return mix_path::avx2;
    return mix_path_available(mix_path::ssse3) ? mix_path::ssse3 : mix_path::scalar;
}

void mask_mix_row(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* mask, float opacity,
                  const std::uint8_t colour[3], int n, mix_path path) {
#ifdef QB_MIX_X86
    // An unavailable path drops straight to the plain loop; no lesser vector path is tried.
    if (path != mix_path::scalar && mix_path_available(path)) {
        ssse3(dst, src, mask, opacity, colour, n);
        return;
    }
#endif
    (void)path;
    scalar(dst, src, mask, opacity, colour, n);
}

}  // namespace raster
