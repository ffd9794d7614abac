// The wide row kernels, written once against the operations of one vector width (a traits
// type W: Load, Store, And, Mul16, ...). Included by the translation unit of each width, which
// compiles them for its own instruction set; everything here has internal linkage so that no
// copy built for one instruction set can stand in for another.
#pragma once
#include <cstdint>

namespace {
namespace wide {

constexpr uint32_t kAlpha = 0xff000000u;

#define QSJP_INLINE inline __attribute__((always_inline))

// (s * g + d * (255 - g)) >> 8 on 16-bit lanes; never above 65025, so no lane wraps.
template <class W>
QSJP_INLINE typename W::V Mix16(typename W::V s, typename W::V d, typename W::V g,
                                typename W::V c255) {
    return W::Shr8(W::Add16(W::Mul16(s, g), W::Mul16(d, W::Sub16(c255, g))));
}

// The colour bytes of the blend of sp over dp with each pixel's coverage, and the coverage
// bytes themselves (gOut), from the source alpha (scaled by v when asked).
template <class W>
QSJP_INLINE typename W::V MixPixels(typename W::V sp, typename W::V dp, bool perPixel, bool scaled,
                                    typename W::V g, typename W::V* gOut) {
    const typename W::V c255 = W::Set16(255);
    const typename W::V slo = W::Lo8(sp), shi = W::Hi8(sp);
    typename W::V glo = g, ghi = g;
    if (perPixel) {
        glo = W::AlphaLanes(slo), ghi = W::AlphaLanes(shi);
        if (scaled) glo = W::Shr8(W::Mul16(glo, g)), ghi = W::Shr8(W::Mul16(ghi, g));
    }
    if (gOut) *gOut = W::Pack16(glo, ghi);
    return W::Pack16(Mix16<W>(slo, W::Lo8(dp), glo, c255), Mix16<W>(shi, W::Hi8(dp), ghi, c255));
}

template <class W>
QSJP_INLINE int ComposeWide(uint32_t* d, const uint32_t* s, int n, bool scaled, uint32_t v) {
    const typename W::V zero = W::Zero(), amask = W::Set32(kAlpha), v16 = W::Set16(v);
    const typename W::V one = W::Set32(0x00010101u);
    int i = 0;
    for (; i + W::kPixels <= n; i += W::kPixels) {
        const typename W::V sp = W::Load(s + i);
        const typename W::V sa = W::And(sp, amask);
        const typename W::V skip = W::Eq32(sa, zero);
        if (W::All(skip)) continue;
        const typename W::V dp = W::Load(d + i);
        const typename W::V dz = W::Eq32(W::And(dp, amask), zero);
        if (!scaled && W::All(W::Eq32(sa, amask))) {
            // A run of opaque pixels: (s * 255 + d * 0) >> 8 is s - 1 for every colour byte
            // above 0, the alpha stays 255, and onto alpha 0 the source is taken as it is.
            W::Store(d + i, W::Select(dz, sp, W::SubSatU8(sp, one)));
            continue;
        }
        typename W::V g8;
        const typename W::V mix = MixPixels<W>(sp, dp, true, scaled, v16, &g8);
        g8 = W::And(g8, amask);
        const typename W::V da = W::And(dp, amask);
        const typename W::V blended = W::Or(W::AndNot(amask, mix), W::MaxU8(g8, da));
        const typename W::V taken = W::Or(W::AndNot(amask, sp), g8);
        const typename W::V out = W::Select(dz, taken, blended);
        W::Store(d + i, W::Select(skip, dp, out));
    }
    return i;
}

template <class W>
QSJP_INLINE int OpaqueOnlyWide(uint32_t* d, const uint32_t* s, int n, bool scaled, uint32_t v) {
    const typename W::V zero = W::Zero(), amask = W::Set32(kAlpha), v16 = W::Set16(v);
    int i = 0;
    for (; i + W::kPixels <= n; i += W::kPixels) {
        const typename W::V sp = W::Load(s + i), dp = W::Load(d + i);
        const typename W::V write =
            W::AndNot(W::Eq32(W::And(sp, amask), zero), W::Eq32(W::And(dp, amask), amask));
        if (W::None(write)) continue;
        const typename W::V mix = MixPixels<W>(sp, dp, true, scaled, v16, nullptr);
        W::Store(d + i, W::Select(write, W::Or(mix, amask), dp));
    }
    return i;
}

template <class W>
QSJP_INLINE int KeyedCopyWide(uint32_t* d, const uint32_t* s, int n) {
    const typename W::V zero = W::Zero(), amask = W::Set32(kAlpha);
    int i = 0;
    for (; i + W::kPixels <= n; i += W::kPixels) {
        const typename W::V sp = W::Load(s + i);
        const typename W::V skip = W::Eq32(W::And(sp, amask), zero);
        if (W::All(skip)) continue;
        if (W::None(skip)) {
            W::Store(d + i, sp);
            continue;
        }
        W::Store(d + i, W::Select(skip, W::Load(d + i), sp));
    }
    return i;
}

template <class W>
QSJP_INLINE int UniformWide(uint32_t* d, const uint32_t* s, int n, uint32_t f) {
    const typename W::V zero = W::Zero(), amask = W::Set32(kAlpha), f16 = W::Set16(f);
    int i = 0;
    for (; i + W::kPixels <= n; i += W::kPixels) {
        const typename W::V sp = W::Load(s + i);
        const typename W::V skip = W::Eq32(W::And(sp, amask), zero);
        if (W::All(skip)) continue;
        const typename W::V dp = W::Load(d + i);
        const typename W::V mix = MixPixels<W>(sp, dp, false, false, f16, nullptr);
        W::Store(d + i, W::Select(skip, dp, W::Or(mix, amask)));
    }
    return i;
}

// Bilinear mix of neighbour pairs: output pixel k mixes pixels xi[k] and xi[k] + 1 of rows r0
// and r1 with weights w00 = 256 - fx - fy + w11, w10 = fx - w11, w01 = fy - w11,
// w11 = (fx * fy) >> 8. Every product and sum stays at or below 255 * 256, so 16-bit lanes
// hold them exactly. A vector holds kBilinearPixels pixels of four 16-bit lanes; fx4 holds each
// pixel's fx four times (one per lane).
template <class W>
QSJP_INLINE typename W::V BilinearSums(const uint32_t* r0, const uint32_t* r1, const int32_t* xi,
                                       const uint16_t* fx4, typename W::V fy, typename W::V c256) {
    using V = typename W::V;
    const V fx = W::Load16(fx4);
    const V w11 = W::Shr8(W::Mul16(fx, fy));
    const V w10 = W::Sub16(fx, w11), w01 = W::Sub16(fy, w11);
    const V w00 = W::Sub16(W::Sub16(c256, fx), w01);
    // Pairs as {left pixels, right pixels}: each pixel's two neighbours in one row.
    const V top = W::LeftsThenRights(W::LoadPairs(r0, xi));
    const V bottom = W::LeftsThenRights(W::LoadPairs(r1, xi));
    const V sum = W::Add16(W::Add16(W::Mul16(W::Lo8(top), w00), W::Mul16(W::Hi8(top), w10)),
                           W::Add16(W::Mul16(W::Lo8(bottom), w01), W::Mul16(W::Hi8(bottom), w11)));
    return W::Shr8(sum);
}

template <class W>
QSJP_INLINE int BilinearWide(uint32_t* out, const uint32_t* r0, const uint32_t* r1,
                             const int32_t* xi, const uint16_t* fx4, uint32_t fy, int n) {
    using V = typename W::V;
    const V fyv = W::Set16(fy), c256 = W::Set16(256);
    constexpr int kHalf = W::kBilinearPixels;
    int k = 0;
    for (; k + 2 * kHalf <= n; k += 2 * kHalf) {
        const V a = BilinearSums<W>(r0, r1, xi + k, fx4 + 4 * k, fyv, c256);
        const V b = BilinearSums<W>(r0, r1, xi + k + kHalf, fx4 + 4 * (k + kHalf), fyv, c256);
        W::StoreInOrder(out + k, W::Pack16(a, b));
    }
    return k;
}

}  // namespace wide
}  // namespace
