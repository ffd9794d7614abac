// CRC-32: the byte-at-a-time loop over a caller's table, a sliced loop (sixteen bytes per step
// through sixteen tables built once per process), and on x86-64 processors with carry-less
// multiplication a folding loop that runs 64 bytes per step, or 256 bytes per step in 512-bit
// registers where the processor multiplies carry-less in them, and hands its remainder on.
#include "net/crc32.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr uint32_t kReflectedPoly = 0xEDB88320u;  // 0x04C11DB7 with its 32 bits reversed

struct SlicedTables {
    uint32_t t[16][256];
    SlicedTables() {
        Crc32BuildTable(t[0]);
        for (int i = 0; i < 256; ++i) {
            uint32_t c = t[0][i];
            for (int k = 1; k < 16; ++k) {
                c = (c >> 8) ^ t[0][c & 0xFF];
                t[k][i] = c;
            }
        }
    }
};

// x^e modulo the (unreflected) polynomial, as a 32-bit remainder.
uint64_t XPowModPoly(int e) {
    uint64_t r = 1;
    for (int i = 0; i < e; ++i) {
        r <<= 1;
        if (r >> 32) r ^= 0x104C11DB7ull;
    }
    return r;
}

// Multiplier that moves a 64-bit lane of the reflected register forward: the reflected remainder
// of x^e, shifted by one because a carry-less product of reflected values comes out one bit low.
uint64_t FoldConstant(int e) {
    return uint64_t{Crc32Reflect(uint32_t(XPowModPoly(e)), 32)} << 1;
}

const SlicedTables& Tables() {
    static const SlicedTables tables;
    return tables;
}

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    return v;
}

}  // namespace

uint32_t Crc32Reflect(uint32_t value, int bits) {
    uint32_t out = 0;
    for (int i = 0; i < bits; ++i) {
        out = (out << 1) | (value & 1u);
        value >>= 1;
    }
    return out;
}

void Crc32BuildTable(uint32_t table[256]) {
    // Reflecting the byte, running the plain polynomial over it and reflecting the result is the
    // same as running the reflected polynomial over the byte as it is.
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? (c >> 1) ^ kReflectedPoly : c >> 1;
        table[i] = c;
    }
}

uint32_t Crc32Update(const uint32_t table[256], const void* bytes, size_t n, uint32_t crc) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < n; ++i) crc = (crc >> 8) ^ table[(crc ^ p[i]) & 0xFF];
    return crc;
}

namespace {

uint32_t SlicedUpdate(uint32_t crc, const uint8_t* p, size_t n) {
    const auto& T = Tables().t;
    while (n >= 16) {
        uint32_t a = Load32(p) ^ crc;
        uint32_t b = Load32(p + 4);
        uint32_t c = Load32(p + 8);
        uint32_t d = Load32(p + 12);
        crc = T[15][a & 0xFF] ^ T[14][(a >> 8) & 0xFF] ^ T[13][(a >> 16) & 0xFF] ^ T[12][a >> 24] ^
              T[11][b & 0xFF] ^ T[10][(b >> 8) & 0xFF] ^ T[9][(b >> 16) & 0xFF] ^ T[8][b >> 24] ^
              T[7][c & 0xFF] ^ T[6][(c >> 8) & 0xFF] ^ T[5][(c >> 16) & 0xFF] ^ T[4][c >> 24] ^
              T[3][d & 0xFF] ^ T[2][(d >> 8) & 0xFF] ^ T[1][(d >> 16) & 0xFF] ^ T[0][d >> 24];
        p += 16;
        n -= 16;
    }
    while (n--) crc = (crc >> 8) ^ T[0][(crc ^ *p++) & 0xFF];
    return crc;
}

#if defined(__x86_64__)

struct FoldConstants {
    uint64_t by16Low, by16High;  // 2048 bits forward
    uint64_t by4Low, by4High;    // 512 bits forward
    uint64_t by1Low, by1High;    // 128 bits forward
};

const FoldConstants& Folds() {
    static const FoldConstants k{FoldConstant(2048 + 32), FoldConstant(2048 - 32),
                                 FoldConstant(512 + 32),  FoldConstant(512 - 32),
                                 FoldConstant(128 + 32),  FoldConstant(128 - 32)};
    return k;
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i x, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i Load128(const uint8_t* q) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

// Folds four consecutive 16-byte lanes into one, then the n (< 64) bytes after them in 16-byte
// steps, and returns the register after the lanes and n & ~15 further bytes.
__attribute__((target("pclmul,sse4.1"))) uint32_t FinishLanes(__m128i x0, __m128i x1, __m128i x2,
                                                              __m128i x3, const uint8_t* p,
                                                              size_t n) {
    const FoldConstants& c = Folds();
    const __m128i k1 = _mm_set_epi64x(int64_t(c.by1High), int64_t(c.by1Low));
    x1 = _mm_xor_si128(Fold(x0, k1), x1);
    x2 = _mm_xor_si128(Fold(x1, k1), x2);
    x3 = _mm_xor_si128(Fold(x2, k1), x3);
    while (n >= 16) {
        x3 = _mm_xor_si128(Fold(x3, k1), Load128(p));
        p += 16;
        n -= 16;
    }
    alignas(16) uint8_t rest[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(rest), x3);
    return SlicedUpdate(0, rest, 16);
}

// Folds the input down to one 16-byte remainder whose CRC (from a zero register) equals the
// CRC of the folded bytes; needs n >= 64 and returns the register after n & ~15 bytes.
__attribute__((target("pclmul,sse4.1"))) uint32_t FoldedUpdate(uint32_t crc, const uint8_t* p,
                                                               size_t n) {
    const FoldConstants& c = Folds();
    const __m128i k4 = _mm_set_epi64x(int64_t(c.by4High), int64_t(c.by4Low));
    __m128i x0 = _mm_xor_si128(Load128(p), _mm_cvtsi32_si128(int(crc)));
    __m128i x1 = Load128(p + 16), x2 = Load128(p + 32), x3 = Load128(p + 48);
    p += 64;
    n -= 64;
    while (n >= 64) {
        x0 = _mm_xor_si128(Fold(x0, k4), Load128(p));
        x1 = _mm_xor_si128(Fold(x1, k4), Load128(p + 16));
        x2 = _mm_xor_si128(Fold(x2, k4), Load128(p + 32));
        x3 = _mm_xor_si128(Fold(x3, k4), Load128(p + 48));
        p += 64;
        n -= 64;
    }
    return FinishLanes(x0, x1, x2, x3, p, n);
}

#define CRC_WIDE_TARGET "avx512f,avx512vl,vpclmulqdq,pclmul,sse4.1"

// The same fold with four 64-byte registers, each holding four lanes: 256 bytes per step.
__attribute__((target(CRC_WIDE_TARGET))) inline __m512i Fold512(__m512i x, __m512i k,
                                                                __m512i next) {
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x00),
                                     _mm512_clmulepi64_epi128(x, k, 0x11), next, 0x96);
}

// A fold constant in each of the four lanes.
__attribute__((target(CRC_WIDE_TARGET))) inline __m512i Lanes(uint64_t low, uint64_t high) {
    return _mm512_set_epi64(int64_t(high), int64_t(low), int64_t(high), int64_t(low), int64_t(high),
                            int64_t(low), int64_t(high), int64_t(low));
}

// Needs n >= 256; returns the register after n & ~15 bytes, as FoldedUpdate does.
__attribute__((target(CRC_WIDE_TARGET))) uint32_t WideFoldedUpdate(uint32_t crc, const uint8_t* p,
                                                                   size_t n) {
    const FoldConstants& c = Folds();
    const __m512i k16 = Lanes(c.by16Low, c.by16High);
    const __m512i k4 = Lanes(c.by4Low, c.by4High);
    __m512i z0 =
        _mm512_xor_si512(_mm512_loadu_si512(p),
                         _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, int(crc)));
    __m512i z1 = _mm512_loadu_si512(p + 64), z2 = _mm512_loadu_si512(p + 128);
    __m512i z3 = _mm512_loadu_si512(p + 192);
    p += 256;
    n -= 256;
    while (n >= 256) {
        z0 = Fold512(z0, k16, _mm512_loadu_si512(p));
        z1 = Fold512(z1, k16, _mm512_loadu_si512(p + 64));
        z2 = Fold512(z2, k16, _mm512_loadu_si512(p + 128));
        z3 = Fold512(z3, k16, _mm512_loadu_si512(p + 192));
        p += 256;
        n -= 256;
    }
    z1 = Fold512(z0, k4, z1);
    z2 = Fold512(z1, k4, z2);
    z3 = Fold512(z2, k4, z3);
    while (n >= 64) {
        z3 = Fold512(z3, k4, _mm512_loadu_si512(p));
        p += 64;
        n -= 64;
    }
    alignas(64) uint8_t last[64];
    _mm512_store_si512(last, z3);
    return FinishLanes(Load128(last), Load128(last + 16), Load128(last + 32), Load128(last + 48), p,
                       n);
}

#undef CRC_WIDE_TARGET

bool HasCarrylessMultiply() {
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return has;
}

// The compiler's check of AVX-512 includes the operating system saving the wide registers.
bool HasWideCarrylessMultiply() {
    static const bool has = HasCarrylessMultiply() && __builtin_cpu_supports("avx512f") &&
                            __builtin_cpu_supports("avx512vl") &&
                            __builtin_cpu_supports("vpclmulqdq");
    return has;
}

#endif

}  // namespace

bool Crc32PathAvailable(Crc32Path path) {
    switch (path) {
        case Crc32Path::Sliced:
            return true;
#if defined(__x86_64__)
        case Crc32Path::Fold128:
            return HasCarrylessMultiply();
        case Crc32Path::Fold512:
            return HasWideCarrylessMultiply();
#endif
        default:
            return false;
    }
}

uint32_t Crc32UpdatePath(Crc32Path path, uint32_t crc, const void* bytes, size_t n) {
    const auto* p = static_cast<const uint8_t*>(bytes);
#if defined(__x86_64__)
    // The wide fold pays for itself from four of its registers' worth of input.
    if (path == Crc32Path::Fold512 && n >= 256 && HasWideCarrylessMultiply()) {
        const size_t folded = n & ~size_t{15};
        crc = WideFoldedUpdate(crc, p, folded);
        p += folded;
        n -= folded;
    } else if (path != Crc32Path::Sliced && n >= 64 && HasCarrylessMultiply()) {
        const size_t folded = n & ~size_t{15};
        crc = FoldedUpdate(crc, p, folded);
        p += folded;
        n -= folded;
    }
#else
    (void)path;
#endif
    return SlicedUpdate(crc, p, n);
}

uint32_t Crc32UpdateFast(uint32_t crc, const void* bytes, size_t n) {
    return Crc32UpdatePath(Crc32Path::Fold512, crc, bytes, n);
}

uint32_t Crc32Compute(const void* bytes, size_t n) {
    if (bytes == nullptr || n == 0) return 0;
    return ~Crc32UpdateFast(0xFFFFFFFFu, bytes, n);
}
