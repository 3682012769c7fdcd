#include "raster/formats/rgb_rows.h"

#include <array>
#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QB_SWAP_X86 1
#endif

namespace raster {

namespace {

void scalar(std::uint8_t* p, int pixels) {
    for (int x = 0; x < pixels; ++x, p += 3) {
        const std::uint8_t first = p[0];
        p[0] = p[2];
        p[2] = first;
    }
}

#ifdef QB_SWAP_X86
// Sixteen pixels are three registers. Output byte j comes from byte j + 2 - 2 (j % 3), which may lie in
// the register before or after its own: each output register is the union of shuffles of its neighbours,
// a lane marked 0x80 giving zero.
using lanes = std::array<std::uint8_t, 16>;

constexpr lanes pick(int out, int in) {
    lanes m{};
    for (int i = 0; i < 16; ++i) {
        const int j = 16 * out + i, from = j + 2 - 2 * (j % 3) - 16 * in;
        m[std::size_t(i)] = from >= 0 && from < 16 ? std::uint8_t(from) : std::uint8_t(0x80);
    }
    return m;
}

alignas(16) constexpr lanes PICK[3][3] = {
    {pick(0, 0), pick(0, 1), pick(0, 2)},
    {pick(1, 0), pick(1, 1), pick(1, 2)},
    {pick(2, 0), pick(2, 1), pick(2, 2)},
};

__attribute__((target("ssse3"))) inline __m128i mask(int out, int in) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(PICK[out][in].data()));
}

__attribute__((target("ssse3"))) void ssse3(std::uint8_t* p, int pixels) {
    const __m128i m00 = mask(0, 0), m01 = mask(0, 1);
    const __m128i m10 = mask(1, 0), m11 = mask(1, 1), m12 = mask(1, 2);
    const __m128i m21 = mask(2, 1), m22 = mask(2, 2);
    int x = 0;
    for (; x + 16 <= pixels; x += 16, p += 48) {
        __m128i* v = reinterpret_cast<__m128i*>(p);
        const __m128i a = _mm_loadu_si128(v), b = _mm_loadu_si128(v + 1), c = _mm_loadu_si128(v + 2);
        _mm_storeu_si128(v, _mm_or_si128(_mm_shuffle_epi8(a, m00), _mm_shuffle_epi8(b, m01)));
        _mm_storeu_si128(v + 1, _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, m10), _mm_shuffle_epi8(b, m11)),
                                             _mm_shuffle_epi8(c, m12)));
        _mm_storeu_si128(v + 2, _mm_or_si128(_mm_shuffle_epi8(b, m21), _mm_shuffle_epi8(c, m22)));
    }
    scalar(p, pixels - x);
}
#endif

}  // namespace

bool swap_path_available(swap_path path) {
#ifdef QB_SWAP_X86
    if (path == swap_path::ssse3) return __builtin_cpu_supports("ssse3");
#endif
    return path == swap_path::scalar;
}

swap_path swap_best_path() {
    return swap_path_available(swap_path::ssse3) ? swap_path::ssse3 : swap_path::scalar;
}

void swap_red_blue(std::uint8_t* row, int pixels, swap_path path) {
    if (!row || pixels <= 0) return;
#ifdef QB_SWAP_X86
    if (path == swap_path::ssse3 && swap_path_available(path)) {
        ssse3(row, pixels);
        return;
    }
#endif
    (void)path;
    scalar(row, pixels);
}

}  // namespace raster
