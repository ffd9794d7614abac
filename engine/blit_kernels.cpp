// Row kernels of the unrotated blitters, plain and wide. The wide paths unpack bytes to 16-bit
// lanes, where s * g + d * (255 - g) never exceeds 65025, so they give the plain path's bytes.
#include "engine/blit_kernels.h"

#include <atomic>

#include "engine/pixel_ops.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Switches the rest of the file between two builds: with it defined, rows go through a run-time
// choice of SSE2 or AVX2 loop; without it, BestLevel answers 0 and QSJP_PICK calls the plain path
// directly.
#define QSJP_BLIT_X86 1
#include "engine/blit_kernels_wide.h"
#endif

namespace blit_kernels {

#ifdef QSJP_BLIT_X86
// The AVX2 loops live in a translation unit of their own, compiled for AVX2.
namespace avx2 {
int Compose(uint32_t* d, const uint32_t* s, int n, bool scaled, uint32_t v);
int OpaqueOnly(uint32_t* d, const uint32_t* s, int n, bool scaled, uint32_t v);
int KeyedCopy(uint32_t* d, const uint32_t* s, int n);
int Uniform(uint32_t* d, const uint32_t* s, int n, uint32_t f);
int Bilinear(uint32_t* out, const uint32_t* r0, const uint32_t* r1, const int32_t* xi,
             const uint16_t* fx4, uint32_t fy, int n);
}  // namespace avx2
#endif

namespace {

using namespace pixel_ops;

// The scaled coverage matches the wide path only while a * v fits a 16-bit lane: v = 256 gives at
// most 65280 and leaves a unchanged, while a = 200 with v = 128 gives 25600 >> 8 = 100. The skip
// tests the unscaled alpha, so a pixel whose coverage scales down to 0 still goes through Compose.
void ComposePlain(uint32_t* d, const uint32_t* s, int n, bool scaled, uint32_t v) {
    for (int i = 0; i < n; ++i) {
        const uint32_t a = AlphaOf(s[i]);
        if (a == 0) continue;
        d[i] = Compose(d[i], s[i], scaled ? (a * v) >> 8 : a);
    }
}

void OpaqueOnlyPlain(uint32_t* d, const uint32_t* s, int n, bool scaled, uint32_t v) {
    for (int i = 0; i < n; ++i) {
        const uint32_t a = AlphaOf(s[i]);
        if (a == 0 || AlphaOf(d[i]) != 255) continue;
        // Blend's own alpha byte is overwritten, which keeps the destination at 255 for later
        // draws that test it.
        d[i] = Blend(s[i], d[i], scaled ? (a * v) >> 8 : a) | kAlphaMask;
    }
}

void KeyedCopyPlain(uint32_t* d, const uint32_t* s, int n) {
    for (int i = 0; i < n; ++i)
        if (AlphaOf(s[i]) != 0) d[i] = s[i];
}

// f must stay within 0 to 255, since the destination weight is 255 - f. With f = 128, a source
// byte of 200 over 100 gives (25600 + 12700) >> 8 = 149.
void UniformPlain(uint32_t* d, const uint32_t* s, int n, uint32_t f) {
    for (int i = 0; i < n; ++i)
        if (AlphaOf(s[i]) != 0) d[i] = Blend(s[i], d[i], f) | kAlphaMask;
}

// Pixel xi[k] + 1 is read from both rows even when the fraction is 0, so it must be readable. For
// fx = 128 and fy = 64 the four weights are 96, 96, 32 and 32, which sum to 256.
void BilinearPlain(uint32_t* out, const uint32_t* r0, const uint32_t* r1, const int32_t* xi,
                   const uint16_t* fx4, uint32_t fy, int n) {
    for (int k = 0; k < n; ++k) {
        const uint32_t* p0 = r0 + xi[k];
        const uint32_t* p1 = r1 + xi[k];
        out[k] = BilinearMix(p0[0], p0[1], p1[0], p1[1], fx4[4 * k], fy);
    }
}

#ifdef QSJP_BLIT_X86

// The SSE2 vocabulary that the templates in blit_kernels_wide.h are written against. Loads and
// stores are the unaligned forms because a row may start at any pixel.
struct Sse2 {
    using V = __m128i;
    static constexpr int kPixels = 4;
    static V Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    static void Store(uint32_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
    static V Zero() { return _mm_setzero_si128(); }
    static V Set32(uint32_t x) { return _mm_set1_epi32(int(x)); }
    static V Set16(uint32_t x) { return _mm_set1_epi16(short(x)); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    // The first operand is the inverted one: (~a) & b.
    static V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static V Eq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
    static V Lo8(V a) { return _mm_unpacklo_epi8(a, _mm_setzero_si128()); }
    static V Hi8(V a) { return _mm_unpackhi_epi8(a, _mm_setzero_si128()); }
    // Saturation never bites here: the lanes packed have already been shifted down to 255 or less.
    static V Pack16(V lo, V hi) { return _mm_packus_epi16(lo, hi); }
    static V Mul16(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    // The shift must be logical, because products above 32767 would count as negative in an
    // arithmetic one.
    static V Shr8(V a) { return _mm_srli_epi16(a, 8); }
    static V SubSatU8(V a, V b) { return _mm_subs_epu8(a, b); }
    static V MaxU8(V a, V b) { return _mm_max_epu8(a, b); }
    // Copies lane 3 of each group of four, the alpha, over the whole group; the input must already
    // be unpacked to 16-bit lanes.
    static V AlphaLanes(V a) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xff), 0xff); }
    // Each mask pixel must be all ones or all zeros, as Eq32 produces.
    static V Select(V mask, V a, V b) { return Or(And(mask, a), AndNot(mask, b)); }
    static bool All(V mask) { return _mm_movemask_epi8(mask) == 0xffff; }
    static bool None(V mask) { return _mm_movemask_epi8(mask) == 0; }
    // Two pixels per vector for the bilinear mix: each pixel's neighbour pair is 64 bits.
    static constexpr int kBilinearPixels = 2;
    static V Load16(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    static V LoadPairs(const uint32_t* row, const int32_t* xi) {
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const V*>(row + xi[0])),
                                  _mm_loadl_epi64(reinterpret_cast<const V*>(row + xi[1])));
    }
    // Turns L0 R0 L1 R1 into L0 L1 R0 R1, so that Lo8 then unpacks the left neighbours and Hi8 the
    // right ones.
    static V LeftsThenRights(V pairs) { return _mm_shuffle_epi32(pairs, 0xd8); }
    // Two packed vectors of two pixels each are already in order.
    static void StoreInOrder(uint32_t* out, V packed) { Store(out, packed); }
};

int ComposeSse2(uint32_t* d, const uint32_t* s, int n, bool scaled, uint32_t v) {
    return wide::ComposeWide<Sse2>(d, s, n, scaled, v);
}

int OpaqueOnlySse2(uint32_t* d, const uint32_t* s, int n, bool scaled, uint32_t v) {
    return wide::OpaqueOnlyWide<Sse2>(d, s, n, scaled, v);
}

int KeyedCopySse2(uint32_t* d, const uint32_t* s, int n) {
    return wide::KeyedCopyWide<Sse2>(d, s, n);
}

int UniformSse2(uint32_t* d, const uint32_t* s, int n, uint32_t f) {
    return wide::UniformWide<Sse2>(d, s, n, f);
}

int BilinearSse2(uint32_t* out, const uint32_t* r0, const uint32_t* r1, const int32_t* xi,
                 const uint16_t* fx4, uint32_t fy, int n) {
    return wide::BilinearWide<Sse2>(out, r0, r1, xi, fx4, fy, n);
}

int BestLevel() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? 2 : 1;
}

#else

int BestLevel() {
    return 0;
}

#endif  // QSJP_BLIT_X86

// -1 means not yet detected. Relaxed order is enough because the number guards no other data, and
// threads that detect at the same time find the same level.
std::atomic<int> g_level{-1};

int Level() {
    int level = g_level.load(std::memory_order_relaxed);
    if (level < 0) {
        level = BestLevel();
        g_level.store(level, std::memory_order_relaxed);
    }
    return level;
}

}  // namespace

int KernelLevel() {
    return Level();
}

void ForceKernelLevel(int level) {
    const int best = BestLevel();
    // A level above the processor's best falls back to the best, so forcing 2 without AVX2 gives 1
    // and never reaches an unsupported instruction.
    g_level.store(level < 0 || level > best ? best : level, std::memory_order_relaxed);
}

#ifdef QSJP_BLIT_X86
// Runs the widest loop the processor has, then the plain path for the last few pixels.
template <class... A>
void Pick(void (*plain)(uint32_t*, const uint32_t*, int, A...),
          int (*sse2)(uint32_t*, const uint32_t*, int, A...),
          int (*wider)(uint32_t*, const uint32_t*, int, A...), uint32_t* d, const uint32_t* s,
          int n, A... args) {
    // Stays 0 at level 0, which leaves the whole row to the plain path.
    int done = 0;
    switch (Level()) {
        case 2:
            done = wider(d, s, n, args...);
            break;
        case 1:
            done = sse2(d, s, n, args...);
            break;
    }
    // With n = 21, the AVX2 loop does 16 pixels and the SSE2 loop 20, leaving 5 or 1 here.
    plain(d + done, s + done, n - done, args...);
}
// Builds the three function names by pasting, so a new kernel needs all three under this pattern,
// with identical trailing parameter types for A to be deduced.
#define QSJP_PICK(name, ...) Pick(name##Plain, name##Sse2, avx2::name, __VA_ARGS__)
#else
#define QSJP_PICK(name, ...) name##Plain(__VA_ARGS__)
#endif

void ComposeRow(uint32_t* d, const uint32_t* s, int n, bool scaled, uint32_t v) {
    QSJP_PICK(Compose, d, s, n, scaled, v);
}

void OpaqueOnlyRow(uint32_t* d, const uint32_t* s, int n, bool scaled, uint32_t v) {
    QSJP_PICK(OpaqueOnly, d, s, n, scaled, v);
}

void KeyedCopyRow(uint32_t* d, const uint32_t* s, int n) {
    QSJP_PICK(KeyedCopy, d, s, n);
}

void UniformRow(uint32_t* d, const uint32_t* s, int n, uint32_t f) {
    QSJP_PICK(Uniform, d, s, n, f);
}

void BilinearRow(uint32_t* out, const uint32_t* r0, const uint32_t* r1, const int32_t* xi,
                 const uint16_t* fx4, uint32_t fy, int n) {
    // Pick takes a single source row, so the choice of level is repeated here for two rows and
    // their index tables.
    int done = 0;
#ifdef QSJP_BLIT_X86
    switch (Level()) {
        case 2:
            done = avx2::Bilinear(out, r0, r1, xi, fx4, fy, n);
            break;
        case 1:
            done = BilinearSse2(out, r0, r1, xi, fx4, fy, n);
            break;
    }
#endif
    // r0 and r1 do not advance, since xi holds offsets from the row start; fx4 moves four entries
    // per finished pixel.
    BilinearPlain(out + done, r0, r1, xi + done, fx4 + 4 * done, fy, n - done);
}

// The destination's colour is never read, only its alpha when opaqueOnly is set, so whatever was
// drawn there is replaced by source over matte.
void MatteRow(uint32_t* d, const uint32_t* s, int n, uint32_t m, int threshold, bool scaled,
              uint32_t v, bool opaqueOnly) {
    for (int i = 0; i < n; ++i) {
        const uint32_t a = AlphaOf(s[i]);
        // The threshold is compared with the alpha before scaling: at 100, alpha 100 is skipped
        // and 101 drawn. The separate zero test keeps transparent pixels out even when the
        // threshold is negative.
        if (a == 0 || int(a) <= threshold) continue;
        if (opaqueOnly && AlphaOf(d[i]) != 255) continue;
        d[i] = Blend(s[i], m, scaled ? (a * v) >> 8 : a) | kAlphaMask;
    }
}

// Source alpha only decides whether a pixel is drawn; its strength is f throughout.
void UniformMatteRow(uint32_t* d, const uint32_t* s, int n, uint32_t f, uint32_t m, int threshold) {
    for (int i = 0; i < n; ++i) {
        const uint32_t a = AlphaOf(s[i]);
        if (a == 0 || int(a) <= threshold) continue;
        d[i] = Blend(s[i], m, f) | kAlphaMask;
    }
}

}  // namespace blit_kernels
