#include "platform/whiteboard/wb_rows_xrgb.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QB_XRGB_X86 1
#endif

namespace platform::wb {

namespace {

void scalar(const std::uint8_t* src, std::uint32_t* dst, int count) {
    for (int i = 0; i < count; ++i, src += 3)
        dst[i] = 0xFF000000u | (std::uint32_t(src[2]) << 16) | (std::uint32_t(src[1]) << 8) | src[0];
}

#ifdef QB_XRGB_X86
// Four pixels from each 16-byte load (its last four bytes unused); the loads never reach past the
// last pixel because the loop stops while more than four bytes remain behind them.
__attribute__((target("ssse3"))) void ssse3(const std::uint8_t* src, std::uint32_t* dst, int count) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 6 <= count; i += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_or_si128(_mm_shuffle_epi8(in, spread), alpha));
    }
    scalar(src + 3 * i, dst + i, count - i);
}

// Eight pixels: four from each of two 16-byte loads 12 bytes apart, one per 128-bit lane.
__attribute__((target("avx2"))) inline __m256i lanes(const std::uint8_t* p) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

// Sixteen pixels per step.
__attribute__((target("avx2"))) void avx2(const std::uint8_t* src, std::uint32_t* dst, int count) {
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1,
                                            3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 18 <= count; i += 16) {
        const std::uint8_t* p = src + 3 * i;
        const __m256i a = _mm256_or_si256(_mm256_shuffle_epi8(lanes(p), spread), alpha);
        const __m256i b = _mm256_or_si256(_mm256_shuffle_epi8(lanes(p + 24), spread), alpha);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 8), b);
    }
    ssse3(src + 3 * i, dst + i, count - i);
}
#endif

}  // namespace

bool xrgb_path_available(XrgbPath path) {
    switch (path) {
        case XrgbPath::Scalar:
            return true;
#ifdef QB_XRGB_X86
        case XrgbPath::Ssse3:
            return __builtin_cpu_supports("ssse3");
        case XrgbPath::Avx2:
            return __builtin_cpu_supports("avx2");
#else
        case XrgbPath::Ssse3:
        case XrgbPath::Avx2:
            return false;
#endif
    }
    return false;
}

XrgbPath xrgb_best_path() {
    if (xrgb_path_available(XrgbPath::Avx2)) return XrgbPath::Avx2;
    if (xrgb_path_available(XrgbPath::Ssse3)) return XrgbPath::Ssse3;
    return XrgbPath::Scalar;
}

void bgr_to_xrgb(const std::uint8_t* src, std::uint32_t* dst, int count, XrgbPath path) {
    if (!xrgb_path_available(path)) path = XrgbPath::Scalar;
    switch (path) {
#ifdef QB_XRGB_X86
        case XrgbPath::Avx2:
            avx2(src, dst, count);
            return;
        case XrgbPath::Ssse3:
            ssse3(src, dst, count);
            return;
#endif
        default:
            scalar(src, dst, count);
    }
}

}  // namespace platform::wb
