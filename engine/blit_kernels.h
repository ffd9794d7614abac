// Row kernels of the unrotated blitters: one row of 32-bit source pixels onto one row of
// destination pixels. Each has a plain path and wide paths (SSE2, AVX2) that give the same bytes;
// the widest the processor has is picked once.
#pragma once
#include <cstdint>

namespace blit_kernels {

// Compose with coverage a (scaled: (a * v) >> 8) where the source alpha a is not 0.
void ComposeRow(uint32_t* d, const uint32_t* s, int n, bool scaled, uint32_t v);
// The same blend, only onto destination pixels of alpha 255, whose alpha stays.
void OpaqueOnlyRow(uint32_t* d, const uint32_t* s, int n, bool scaled, uint32_t v);
// The whole source pixel where its alpha is not 0.
void KeyedCopyRow(uint32_t* d, const uint32_t* s, int n);
// Uniform blend with factor f and alpha 255 where the source alpha is not 0.
void UniformRow(uint32_t* d, const uint32_t* s, int n, uint32_t f);
// Over the matte colour (pixel bytes m) with coverage a or (a * v) >> 8, alpha 255, where the
// source alpha is above threshold (and, with opaqueOnly, only onto destination alpha 255).
void MatteRow(uint32_t* d, const uint32_t* s, int n, uint32_t m, int threshold, bool scaled,
              uint32_t v, bool opaqueOnly);
// Uniform blend over the matte colour, alpha 255, where the source alpha is above threshold.
void UniformMatteRow(uint32_t* d, const uint32_t* s, int n, uint32_t f, uint32_t m, int threshold);

// Bilinear mix for n output pixels: pixel k mixes pixels xi[k] and xi[k] + 1 of rows r0 and
// r1 with the 8-bit fractions fx and fy (the SampleBilinear weights). fx4 holds each pixel's fx
// four times in a row.
void BilinearRow(uint32_t* out, const uint32_t* r0, const uint32_t* r1, const int32_t* xi,
                 const uint16_t* fx4, uint32_t fy, int n);

// Which path runs: 0 plain, 1 SSE2, 2 AVX2. Lower levels can be forced for tests and benchmarks.
int KernelLevel();
void ForceKernelLevel(int level);  // -1 restores the processor's best

}  // namespace blit_kernels
