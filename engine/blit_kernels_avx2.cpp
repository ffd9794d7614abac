// The AVX2 row kernels: eight pixels per vector (two pixel pairs for the bilinear mix). This file
// alone is compiled for AVX2; the kernels run only when the processor has it (blit_kernels.cpp
// asks).
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "engine/blit_kernels_wide.h"

namespace {

struct Avx2 {
    using V = __m256i;
    static constexpr int kPixels = 8;
    static V Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    static void Store(uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
    static V Zero() { return _mm256_setzero_si256(); }
    static V Set32(uint32_t x) { return _mm256_set1_epi32(int(x)); }
    static V Set16(uint32_t x) { return _mm256_set1_epi16(short(x)); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static V Eq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
    static V Lo8(V a) { return _mm256_unpacklo_epi8(a, _mm256_setzero_si256()); }
    static V Hi8(V a) { return _mm256_unpackhi_epi8(a, _mm256_setzero_si256()); }
    static V Pack16(V lo, V hi) { return _mm256_packus_epi16(lo, hi); }
    static V Mul16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V Shr8(V a) { return _mm256_srli_epi16(a, 8); }
    static V MaxU8(V a, V b) { return _mm256_max_epu8(a, b); }
    static V AlphaLanes(V a) {
        return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0xff), 0xff);
    }
    static V Select(V mask, V a, V b) { return _mm256_blendv_epi8(b, a, mask); }
    static bool All(V mask) { return _mm256_movemask_epi8(mask) == -1; }
    static bool None(V mask) { return _mm256_movemask_epi8(mask) == 0; }
    // Two pixel pairs per vector, one in each 128-bit half.
    static constexpr int kPairPixels = 2;
    static V Load16(const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    static V LoadPairs(const uint32_t* row, const int32_t* xi) {
        const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + xi[0]));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + xi[1]));
        return _mm256_cvtepu8_epi16(_mm_unpacklo_epi64(a, b));
    }
    static V LowPixelLanes() { return _mm256_set_epi32(0, 0, -1, -1, 0, 0, -1, -1); }
    static V UpperPixelDown(V a) { return _mm256_srli_si256(a, 8); }
    // Packed results of two vectors: pixels in dwords 0, 4, 2 and 6.
    static void StoreResults(uint32_t* out, V packed) {
        const V order = _mm256_setr_epi32(0, 4, 2, 6, 1, 3, 5, 7);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(packed, order)));
    }
};

}  // namespace

namespace blit_kernels::avx2 {

// Each answers how many pixels it did; the caller finishes the row.
int Compose(uint32_t* d, const uint32_t* s, int n, bool scaled, uint32_t v) {
    return wide::ComposeWide<Avx2>(d, s, n, scaled, v);
}

int OpaqueOnly(uint32_t* d, const uint32_t* s, int n, bool scaled, uint32_t v) {
    return wide::OpaqueOnlyWide<Avx2>(d, s, n, scaled, v);
}

int KeyedCopy(uint32_t* d, const uint32_t* s, int n) {
    return wide::KeyedCopyWide<Avx2>(d, s, n);
}

int Uniform(uint32_t* d, const uint32_t* s, int n, uint32_t f) {
    return wide::UniformWide<Avx2>(d, s, n, f);
}

int Bilinear(uint32_t* out, const uint32_t* r0, const uint32_t* r1, const int32_t* xi,
             const uint16_t* fx8, uint32_t fy, int n) {
    return wide::BilinearWide<Avx2>(out, r0, r1, xi, fx8, fy, n);
}

}  // namespace blit_kernels::avx2
#endif
