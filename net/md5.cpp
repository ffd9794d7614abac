// MD5: the compression function is written out round by round with the message words held in
// locals, so the compiler keeps the whole block in registers.
#include "net/md5.h"

#include <bit>
#include <cstring>

namespace {

// Computes MD5 digests over messages that arrive in pieces. The context carries the bit count, the
// four state words and a partly filled block between calls: Md5Init must come first, then as many
// Md5Update calls as needed, then Md5Final, which feeds its padding through Md5Update as well.
// Full blocks go to Transform, straight from the caller's bytes where possible. Words are
// little-endian in both the input and the digest, so the load and store helpers swap bytes on
// big-endian machines.
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    return v;
}

inline void Store32(uint8_t* p, uint32_t v) {
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

// The round functions. G adds its two disjoint halves instead of or-ing them, which lets the
// processor start on the first half before the previous step has finished.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
// One step computes a = b + rotl(a + f(b, c, d) + w + k, s). F picks the bit of y where x is 1 and
// of z where x is 0: for x = 1, z ^ (y ^ z) leaves y. The step macros expand to several
// statements, so they cannot be the unbraced body of an if.
#define MD5_STEP_F(a, b, c, d, w, k, s) \
    a += MD5_F(b, c, d) + (w) + (k);    \
    a = std::rotl(a, s) + b
// G picks b where d is 1 and c where d is 0. No bit is set in both halves, so adding them cannot
// carry and equals or-ing them.
#define MD5_STEP_G(a, b, c, d, w, k, s) \
    a += (w) + (k) + ((~(d)) & (c));    \
    a += (b) & (d);                     \
    a = std::rotl(a, s) + b
#define MD5_STEP_H(a, b, c, d, w, k, s) \
    a += ((b) ^ (c) ^ (d)) + (w) + (k); \
    a = std::rotl(a, s) + b
#define MD5_STEP_I(a, b, c, d, w, k, s)    \
    a += ((c) ^ ((b) | ~(d))) + (w) + (k); \
    a = std::rotl(a, s) + b

// Needs no alignment of p, because Load32 copies the bytes. The state stays in locals across all
// blocks and is written back once at the end.
void Transform(uint32_t state[4], const uint8_t* p, size_t blocks) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; blocks > 0; --blocks, p += 64) {
        const uint32_t w0 = Load32(p), w1 = Load32(p + 4), w2 = Load32(p + 8), w3 = Load32(p + 12),
                       w4 = Load32(p + 16), w5 = Load32(p + 20), w6 = Load32(p + 24),
                       w7 = Load32(p + 28), w8 = Load32(p + 32), w9 = Load32(p + 36),
                       w10 = Load32(p + 40), w11 = Load32(p + 44), w12 = Load32(p + 48),
                       w13 = Load32(p + 52), w14 = Load32(p + 56), w15 = Load32(p + 60);
        // The state before the block is added back after the 64 steps; without that the steps
        // could be run backwards from the result.
        const uint32_t sa = a, sb = b, sc = c, sd = d;

        // The arguments rotate by one place per step instead of moving values between registers,
        // so four steps update a, d, c and b once each. This round takes the words in order.
        MD5_STEP_F(a, b, c, d, w0, 0xd76aa478, 7);
        MD5_STEP_F(d, a, b, c, w1, 0xe8c7b756, 12);
        MD5_STEP_F(c, d, a, b, w2, 0x242070db, 17);
        MD5_STEP_F(b, c, d, a, w3, 0xc1bdceee, 22);
        MD5_STEP_F(a, b, c, d, w4, 0xf57c0faf, 7);
        MD5_STEP_F(d, a, b, c, w5, 0x4787c62a, 12);
        MD5_STEP_F(c, d, a, b, w6, 0xa8304613, 17);
        MD5_STEP_F(b, c, d, a, w7, 0xfd469501, 22);
        MD5_STEP_F(a, b, c, d, w8, 0x698098d8, 7);
        MD5_STEP_F(d, a, b, c, w9, 0x8b44f7af, 12);
        MD5_STEP_F(c, d, a, b, w10, 0xffff5bb1, 17);
        MD5_STEP_F(b, c, d, a, w11, 0x895cd7be, 22);
        MD5_STEP_F(a, b, c, d, w12, 0x6b901122, 7);
        MD5_STEP_F(d, a, b, c, w13, 0xfd987193, 12);
        MD5_STEP_F(c, d, a, b, w14, 0xa679438e, 17);
        MD5_STEP_F(b, c, d, a, w15, 0x49b40821, 22);

        // Step i of this round, counted from 0, takes word (5i + 1) mod 16: 1, 6, 11, 0 and so on.
        MD5_STEP_G(a, b, c, d, w1, 0xf61e2562, 5);
        MD5_STEP_G(d, a, b, c, w6, 0xc040b340, 9);
        MD5_STEP_G(c, d, a, b, w11, 0x265e5a51, 14);
        MD5_STEP_G(b, c, d, a, w0, 0xe9b6c7aa, 20);
        MD5_STEP_G(a, b, c, d, w5, 0xd62f105d, 5);
        MD5_STEP_G(d, a, b, c, w10, 0x02441453, 9);
        MD5_STEP_G(c, d, a, b, w15, 0xd8a1e681, 14);
        MD5_STEP_G(b, c, d, a, w4, 0xe7d3fbc8, 20);
        MD5_STEP_G(a, b, c, d, w9, 0x21e1cde6, 5);
        MD5_STEP_G(d, a, b, c, w14, 0xc33707d6, 9);
        MD5_STEP_G(c, d, a, b, w3, 0xf4d50d87, 14);
        MD5_STEP_G(b, c, d, a, w8, 0x455a14ed, 20);
        MD5_STEP_G(a, b, c, d, w13, 0xa9e3e905, 5);
        MD5_STEP_G(d, a, b, c, w2, 0xfcefa3f8, 9);
        MD5_STEP_G(c, d, a, b, w7, 0x676f02d9, 14);
        MD5_STEP_G(b, c, d, a, w12, 0x8d2a4c8a, 20);

        // Here step i takes word (3i + 5) mod 16: 5, 8, 11, 14, 1.
        MD5_STEP_H(a, b, c, d, w5, 0xfffa3942, 4);
        MD5_STEP_H(d, a, b, c, w8, 0x8771f681, 11);
        MD5_STEP_H(c, d, a, b, w11, 0x6d9d6122, 16);
        MD5_STEP_H(b, c, d, a, w14, 0xfde5380c, 23);
        MD5_STEP_H(a, b, c, d, w1, 0xa4beea44, 4);
        MD5_STEP_H(d, a, b, c, w4, 0x4bdecfa9, 11);
        MD5_STEP_H(c, d, a, b, w7, 0xf6bb4b60, 16);
        MD5_STEP_H(b, c, d, a, w10, 0xbebfbc70, 23);
        MD5_STEP_H(a, b, c, d, w13, 0x289b7ec6, 4);
        MD5_STEP_H(d, a, b, c, w0, 0xeaa127fa, 11);
        MD5_STEP_H(c, d, a, b, w3, 0xd4ef3085, 16);
        MD5_STEP_H(b, c, d, a, w6, 0x04881d05, 23);
        MD5_STEP_H(a, b, c, d, w9, 0xd9d4d039, 4);
        MD5_STEP_H(d, a, b, c, w12, 0xe6db99e5, 11);
        MD5_STEP_H(c, d, a, b, w15, 0x1fa27cf8, 16);
        MD5_STEP_H(b, c, d, a, w2, 0xc4ac5665, 23);

        // Here step i takes word 7i mod 16: 0, 7, 14, 5, 12.
        MD5_STEP_I(a, b, c, d, w0, 0xf4292244, 6);
        MD5_STEP_I(d, a, b, c, w7, 0x432aff97, 10);
        MD5_STEP_I(c, d, a, b, w14, 0xab9423a7, 15);
        MD5_STEP_I(b, c, d, a, w5, 0xfc93a039, 21);
        MD5_STEP_I(a, b, c, d, w12, 0x655b59c3, 6);
        MD5_STEP_I(d, a, b, c, w3, 0x8f0ccc92, 10);
        MD5_STEP_I(c, d, a, b, w10, 0xffeff47d, 15);
        MD5_STEP_I(b, c, d, a, w1, 0x85845dd1, 21);
        MD5_STEP_I(a, b, c, d, w8, 0x6fa87e4f, 6);
        MD5_STEP_I(d, a, b, c, w15, 0xfe2ce6e0, 10);
        MD5_STEP_I(c, d, a, b, w6, 0xa3014314, 15);
        MD5_STEP_I(b, c, d, a, w13, 0x4e0811a1, 21);
        MD5_STEP_I(a, b, c, d, w4, 0xf7537e82, 6);
        MD5_STEP_I(d, a, b, c, w11, 0xbd3af235, 10);
        MD5_STEP_I(c, d, a, b, w2, 0x2ad7d2bb, 15);
        MD5_STEP_I(b, c, d, a, w9, 0xeb86d391, 21);

        a += sa;
        b += sb;
        c += sc;
        d += sd;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

}  // namespace

void Md5Init(Md5Context* context, const uint32_t* startState) {
    static constexpr uint32_t kInitial[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
    // Clears the context before the start state is read, so startState must not point into the
    // same context.
    std::memset(context, 0, sizeof *context);
    std::memcpy(context->state, startState ? startState : kInitial, sizeof context->state);
}

void Md5Update(Md5Context* context, const void* bytes, size_t n) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    // The fill of the buffer is not stored but derived from the old bit count, so it must be read
    // before the count is advanced.
    size_t have = (context->count[0] >> 3) & 63;
    uint64_t bits = (uint64_t{context->count[1]} << 32 | context->count[0]) + (uint64_t{n} << 3);
    context->count[0] = uint32_t(bits);
    context->count[1] = uint32_t(bits >> 32);

    // Tops up the partial block first. With 10 bytes held and n = 100, 54 bytes complete the block
    // and 46 go to the start of the buffer below, which matches the new count: 110 mod 64 = 46.
    if (have > 0) {
        size_t take = 64 - have < n ? 64 - have : n;
        std::memcpy(context->buffer + have, p, take);
        p += take;
        n -= take;
        if (have + take < 64) return;
        Transform(context->state, context->buffer, 1);
    }
    if (n >= 64) {
        Transform(context->state, p, n / 64);
        p += n & ~size_t{63};
        n &= 63;
    }
    if (n > 0) std::memcpy(context->buffer, p, n);
}

void Md5Final(Md5Context* context) {
    uint8_t length[8];
    // The length is saved before padding, because Md5Update counts the padding bytes too.
    Store32(length, context->count[0]);
    Store32(length + 4, context->count[1]);
    static constexpr uint8_t kPadding[64] = {0x80};
    size_t have = (context->count[0] >> 3) & 63;
    // Pads to 56 mod 64 so that the 8 length bytes end a block. With 3 bytes held it adds 53; with
    // 60 held there is no room for the length, so it adds 60 and runs into another block. The most
    // it adds is 64, for 56 held, which is the size of kPadding.
    Md5Update(context, kPadding, have < 56 ? 56 - have : 120 - have);
    Md5Update(context, length, 8);
    for (int i = 0; i < 4; ++i) Store32(context->digest + 4 * i, context->state[i]);
}

void Md5Transform(uint32_t state[4], const uint8_t block[64]) {
    Transform(state, block, 1);
}
