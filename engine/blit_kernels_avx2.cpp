// The AVX2 row kernels: eight pixels per vector (four for the bilinear mix). This file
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
    static V SubSatU8(V a, V b) { return _mm256_subs_epu8(a, b); }
    static V MaxU8(V a, V b) { return _mm256_max_epu8(a, b); }
    static V AlphaLanes(V a) {
        return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0xff), 0xff);
    }
    static V Select(V mask, V a, V b) { return _mm256_blendv_epi8(b, a, mask); }
    static bool All(V mask) { return _mm256_movemask_epi8(mask) == -1; }
    static bool None(V mask) { return _mm256_movemask_epi8(mask) == 0; }
    // Four pixels per vector for the bilinear mix, two in each 128-bit half.
    static constexpr int kBilinearPixels = 4;
    static V Load16(const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    static V LoadPairs(const uint32_t* row, const int32_t* xi) {
        auto pair = [row](int32_t x) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x));
        };
        const __m128i lo = _mm_unpacklo_epi64(pair(xi[0]), pair(xi[1]));
        const __m128i hi = _mm_unpacklo_epi64(pair(xi[2]), pair(xi[3]));
        return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    }
    static V LeftsThenRights(V pairs) { return _mm256_shuffle_epi32(pairs, 0xd8); }
    // Packed halves hold pixels 0-1, 4-5 | 2-3, 6-7: the middle quarters change places.
    static void StoreInOrder(uint32_t* out, V packed) {
        Store(out, _mm256_permute4x64_epi64(packed, 0xd8));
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
             const uint16_t* fx4, uint32_t fy, int n) {
    return wide::BilinearWide<Avx2>(out, r0, r1, xi, fx4, fy, n);
}

}  // namespace blit_kernels::avx2
#endif
