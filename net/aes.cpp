// AES: the round tables are generated from GF(2^8) arithmetic once per process. Blocks go through
// the processor's AES instructions when it has them, eight side by side and a message's last
// blocks (its padded end included) together in the next wider group of 1, 2, 4 or 8, else
// through the four-table rounds.
#include "net/aes.h"

#include <atomic>
#include <climits>
#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

// Each te[0] entry joins the S-box with one column of MixColumns, and td[0] does the same for the
// inverse, so a round costs four lookups and XORs per column. Tables 1 to 3 hold the same words
// rotated right by 1 to 3 bytes, one table for each byte position in a column.
struct AesTables {
    uint8_t sbox[256];
    uint8_t invSbox[256];
    uint32_t te[4][256];
    uint32_t td[4][256];
    uint32_t rcon[10];

    AesTables() {
        // Powers and logarithms of the generator 3 give multiplication and inverses in the field.
        uint8_t pow[256], log[256] = {};
        uint8_t x = 1;
        // The powers of 3 run through all 255 nonzero bytes before they repeat. Zero is not among
        // them, so log[0] means nothing and zero has to be handled apart wherever logarithms are
        // used.
        for (int i = 0; i < 255; ++i) {
            pow[i] = x;
            log[x] = uint8_t(i);
            // Multiplies by 3, as x plus twice x, where addition is XOR: 1, 3, 5, 15, 17 and so
            // on.
            x = uint8_t(x ^ Times2(x));
        }
        pow[255] = pow[0];
        for (int i = 0; i < 256; ++i) {
            // The inverse of 3^n is 3^(255-n). For i = 3 the logarithm is 1, so the inverse is
            // pow[254] = 0xF6. Zero has no inverse and maps to itself.
            uint8_t inv = i == 0 ? 0 : pow[(255 - log[i]) % 255];
            // The affine step of the S-box. i = 0 gives 0x63; i = 1 has inverse 1, whose rotations
            // XOR to 0x1F, and 0x1F ^ 0x63 is 0x7C.
            uint8_t s =
                uint8_t(inv ^ Rotl8(inv, 1) ^ Rotl8(inv, 2) ^ Rotl8(inv, 3) ^ Rotl8(inv, 4) ^ 0x63);
            sbox[i] = s;
            // The S-box is a permutation, so storing each index under its output fills the whole
            // inverse table.
            invSbox[s] = uint8_t(i);
        }
        auto mul = [&](uint8_t a, uint8_t b) -> uint32_t {
            // Adding logarithms multiplies. The sum can reach 508, so it is reduced modulo 255,
            // and a zero factor is answered before its meaningless logarithm is used.
            return (a == 0 || b == 0) ? 0 : pow[(log[a] + log[b]) % 255];
        };
        for (int i = 0; i < 256; ++i) {
            uint8_t s = sbox[i];
            // The substituted byte times 2, 1, 1 and 3, highest byte first. For i = 0 the byte is
            // 0x63, its double 0xC6 and its triple 0xA5, which makes 0xC66363A5.
            uint32_t e = mul(s, 2) << 24 | uint32_t{s} << 16 | uint32_t{s} << 8 | mul(s, 3);
            uint8_t v = invSbox[i];
            // The InvMixColumns factors 14, 9, 13 and 11, applied to the byte after the inverse
            // S-box.
            uint32_t d = mul(v, 14) << 24 | mul(v, 9) << 16 | mul(v, 13) << 8 | mul(v, 11);
            for (int k = 0; k < 4; ++k) {
                // k = 0 is kept apart because shifting a 32-bit value by 32 is undefined. For k =
                // 1, 0xC66363A5 becomes 0xA5C66363.
                te[k][i] = k == 0 ? e : (e >> (8 * k)) | (e << (32 - 8 * k));
                td[k][i] = k == 0 ? d : (d >> (8 * k)) | (d << (32 - 8 * k));
            }
        }
        // The round constants double in the field: 1, 2, 4 up to 0x80, then 0x1B and 0x36. Each
        // sits in the top byte because words are loaded big-endian.
        uint8_t r = 1;
        for (int i = 0; i < 10; ++i) {
            rcon[i] = uint32_t{r} << 24;
            r = Times2(r);
        }
    }

    // Doubles in GF(2^8). When the top bit is shifted out, XOR with 0x1B reduces the result, so
    // 0x80 becomes 0x1B.
    static uint8_t Times2(uint8_t a) { return uint8_t((a << 1) ^ ((a & 0x80) ? 0x1B : 0)); }
    static uint8_t Rotl8(uint8_t a, int n) { return uint8_t((a << n) | (a >> (8 - n))); }
};

// Built on the first call; the language makes initialisation of a local static safe when several
// threads arrive together.
const AesTables& Tables() {
    static const AesTables tables;
    return tables;
}

// Assembles the word byte by byte, so the result depends neither on the machine's byte order nor
// on the alignment of p.
inline uint32_t LoadBe(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

inline void StoreBe(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

inline uint32_t SubWord(const AesTables& t, uint32_t w) {
    return uint32_t{t.sbox[w >> 24]} << 24 | uint32_t{t.sbox[(w >> 16) & 0xFF]} << 16 |
           uint32_t{t.sbox[(w >> 8) & 0xFF]} << 8 | t.sbox[w & 0xFF];
}

// Runs rounds - 1 table rounds and a last one without MixColumns. rk holds 4 * (rounds + 1) words.
// The whole input is read before any output is written, so in and out may be the same block.
void EncryptTables(const uint32_t* rk, int rounds, const uint8_t* in, uint8_t* out) {
    const AesTables& T = Tables();
    const auto& te0 = T.te[0];
    const auto& te1 = T.te[1];
    const auto& te2 = T.te[2];
    const auto& te3 = T.te[3];
    uint32_t s0 = LoadBe(in) ^ rk[0], s1 = LoadBe(in + 4) ^ rk[1];
    uint32_t s2 = LoadBe(in + 8) ^ rk[2], s3 = LoadBe(in + 12) ^ rk[3];
    for (int r = 1; r < rounds; ++r) {
        rk += 4;
        // Taking the four bytes from s0, s1, s2 and s3 in turn is ShiftRows: row n comes from the
        // column n places to the right. The new columns go to t0..t3 because each of them needs
        // all four old ones.
        uint32_t t0 =
            te0[s0 >> 24] ^ te1[(s1 >> 16) & 0xFF] ^ te2[(s2 >> 8) & 0xFF] ^ te3[s3 & 0xFF] ^ rk[0];
        uint32_t t1 =
            te0[s1 >> 24] ^ te1[(s2 >> 16) & 0xFF] ^ te2[(s3 >> 8) & 0xFF] ^ te3[s0 & 0xFF] ^ rk[1];
        uint32_t t2 =
            te0[s2 >> 24] ^ te1[(s3 >> 16) & 0xFF] ^ te2[(s0 >> 8) & 0xFF] ^ te3[s1 & 0xFF] ^ rk[2];
        uint32_t t3 =
            te0[s3 >> 24] ^ te1[(s0 >> 16) & 0xFF] ^ te2[(s1 >> 8) & 0xFF] ^ te3[s2 & 0xFF] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    const uint8_t* S = T.sbox;
    // The last round has no MixColumns, so it uses the bare S-box rather than the te tables. The
    // arguments a to d name the columns that supply rows 0 to 3.
    auto last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
        return (uint32_t{S[a >> 24]} << 24 | uint32_t{S[(b >> 16) & 0xFF]} << 16 |
                uint32_t{S[(c >> 8) & 0xFF]} << 8 | S[d & 0xFF]) ^
               k;
    };
    StoreBe(out, last(s0, s1, s2, s3, rk[0]));
    StoreBe(out + 4, last(s1, s2, s3, s0, rk[1]));
    StoreBe(out + 8, last(s2, s3, s0, s1, rk[2]));
    StoreBe(out + 12, last(s3, s0, s1, s2, rk[3]));
}

// Mirrors EncryptTables, but needs the schedule that SetKey prepares for decryption: reversed,
// with the inner keys transformed. The encryption schedule would give wrong plaintext here.
void DecryptTables(const uint32_t* rk, int rounds, const uint8_t* in, uint8_t* out) {
    const AesTables& T = Tables();
    const auto& td0 = T.td[0];
    const auto& td1 = T.td[1];
    const auto& td2 = T.td[2];
    const auto& td3 = T.td[3];
    uint32_t s0 = LoadBe(in) ^ rk[0], s1 = LoadBe(in + 4) ^ rk[1];
    uint32_t s2 = LoadBe(in + 8) ^ rk[2], s3 = LoadBe(in + 12) ^ rk[3];
    for (int r = 1; r < rounds; ++r) {
        rk += 4;
        // The rows move the other way from encryption, so the columns are taken in the order s0,
        // s3, s2, s1.
        uint32_t t0 =
            td0[s0 >> 24] ^ td1[(s3 >> 16) & 0xFF] ^ td2[(s2 >> 8) & 0xFF] ^ td3[s1 & 0xFF] ^ rk[0];
        uint32_t t1 =
            td0[s1 >> 24] ^ td1[(s0 >> 16) & 0xFF] ^ td2[(s3 >> 8) & 0xFF] ^ td3[s2 & 0xFF] ^ rk[1];
        uint32_t t2 =
            td0[s2 >> 24] ^ td1[(s1 >> 16) & 0xFF] ^ td2[(s0 >> 8) & 0xFF] ^ td3[s3 & 0xFF] ^ rk[2];
        uint32_t t3 =
            td0[s3 >> 24] ^ td1[(s2 >> 16) & 0xFF] ^ td2[(s1 >> 8) & 0xFF] ^ td3[s0 & 0xFF] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    const uint8_t* S = T.invSbox;
    auto last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
        return (uint32_t{S[a >> 24]} << 24 | uint32_t{S[(b >> 16) & 0xFF]} << 16 |
                uint32_t{S[(c >> 8) & 0xFF]} << 8 | S[d & 0xFF]) ^
               k;
    };
    StoreBe(out, last(s0, s3, s2, s1, rk[0]));
    StoreBe(out + 4, last(s1, s0, s3, s2, rk[1]));
    StoreBe(out + 8, last(s2, s1, s0, s3, rk[2]));
    StoreBe(out + 12, last(s3, s2, s1, s0, rk[3]));
}

#if defined(__x86_64__)

// An independent switch that guards no other data, so relaxed ordering is enough.
std::atomic<bool> g_tableRoundsOnly{false};

// The processor is asked once, but the switch is read on each call, so a change takes effect from
// the next operation. SetKey fills both key forms, so either path can follow without setting the
// key again.
bool HasAesInstructions() {
    static const bool has = __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
    return has && !g_tableRoundsOnly.load(std::memory_order_relaxed);
}

// The direction is a template argument, so the choice is settled at compile time and costs nothing
// inside the rounds. The decrypting instruction expects inner round keys already passed through
// InvMixColumns.
template <bool kEncrypt>
__attribute__((target("aes,sse4.1"))) inline __m128i NiRound(__m128i b, __m128i key) {
    return kEncrypt ? _mm_aesenc_si128(b, key) : _mm_aesdec_si128(b, key);
}

template <bool kEncrypt>
__attribute__((target("aes,sse4.1"))) inline __m128i NiLast(__m128i b, __m128i key) {
    return kEncrypt ? _mm_aesenclast_si128(b, key) : _mm_aesdeclast_si128(b, key);
}

// All rounds on kLanes blocks side by side: each round is one instruction per block, so the
// blocks' latencies overlap and kLanes blocks take about the time of one.
template <bool kEncrypt, int kLanes>
__attribute__((target("aes,sse4.1"))) inline void NiLanes(const __m128i* k, int rounds,
                                                          __m128i* b) {
#pragma GCC unroll 8
    for (int i = 0; i < kLanes; ++i) b[i] = _mm_xor_si128(b[i], k[0]);
    for (int r = 1; r < rounds; ++r) {
#pragma GCC unroll 8
        for (int i = 0; i < kLanes; ++i) b[i] = NiRound<kEncrypt>(b[i], k[r]);
    }
#pragma GCC unroll 8
    for (int i = 0; i < kLanes; ++i) b[i] = NiLast<kEncrypt>(b[i], k[rounds]);
}

// Message pointers may have any alignment, hence the unaligned load.
__attribute__((target("aes,sse4.1"))) inline __m128i NiLoad(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// kCount blocks from `in` (the last of them from `last` instead when that is not null), run side
// by side in the next wider group of 1, 2, 4 or 8 and held in registers through the rounds.
template <bool kEncrypt, int kCount>
__attribute__((target("aes,sse4.1"))) inline void NiGroup(const __m128i* k, int rounds,
                                                          const uint8_t* in, uint8_t* out,
                                                          const uint8_t* last) {
    // Five blocks, for example, run in eight lanes.
    constexpr int kLanes = kCount <= 1 ? 1 : kCount <= 2 ? 2 : kCount <= 4 ? 4 : 8;
    __m128i b[kLanes];
#pragma GCC unroll 8
    // Every block is loaded before the first is stored, so a group may run in place. Surplus lanes
    // hold zeros instead of reading beyond the input.
    for (int i = 0; i < kLanes; ++i)
        b[i] = i >= kCount                          ? _mm_setzero_si128()
               : i == kCount - 1 && last != nullptr ? NiLoad(last)
                                                    : NiLoad(in + 16 * i);
    NiLanes<kEncrypt, kLanes>(k, rounds, b);
#pragma GCC unroll 8
    // Only kCount blocks are stored; the results of surplus lanes are dropped and nothing is
    // written past the group's output.
    for (int i = 0; i < kCount; ++i)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * i), b[i]);
}

#define AES_WIDE_TARGET "vaes,avx512f,aes,sse4.1"

// The compiler's check of AVX-512 includes the operating system saving the wide registers; VAES
// is read from the processor itself (leaf 7, ECX bit 9), which not every compiler's check knows.
bool HasWideAesInstructions() {
    // The lambda runs once, on the first call. A processor without leaf 7 counts as having no wide
    // AES.
    static const bool has = [] {
        unsigned a, b, c, d;
        if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
        return (c & (1u << 9)) != 0 && __builtin_cpu_supports("avx512f");
    }();
    return has;
}

// Where the processor runs AES on four blocks in one 512-bit register: eight registers side by
// side, 32 blocks per step. Answers how many blocks it ran (a multiple of 32).
template <bool kEncrypt>
__attribute__((target(AES_WIDE_TARGET))) size_t WideBlocks(const uint8_t* keys, int rounds,
                                                           const uint8_t* in, uint8_t* out,
                                                           size_t blocks) {
    // Room for the longest schedule: 14 rounds and the initial key, for 256-bit keys.
    __m512i k[15];
    // Copies each 16-byte round key into all four quarters of a wide register, since each quarter
    // holds a separate block. The aligned load requires keys to lie on a 16-byte boundary.
    for (int r = 0; r <= rounds; ++r)
        k[r] = _mm512_maskz_broadcast_i32x4(
            0xFFFF, _mm_load_si128(reinterpret_cast<const __m128i*>(keys + 16 * r)));
    size_t done = 0;
    // Each step takes 8 registers of 64 bytes, 512 bytes in all. Fewer than 32 remaining blocks
    // are left to the caller, which advances by the returned count.
    for (; blocks - done >= 32; done += 32, in += 512, out += 512) {
        __m512i b[8];
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) b[i] = _mm512_xor_si512(_mm512_loadu_si512(in + 64 * i), k[0]);
        for (int r = 1; r < rounds; ++r) {
#pragma GCC unroll 8
            for (int i = 0; i < 8; ++i)
                b[i] =
                    kEncrypt ? _mm512_aesenc_epi128(b[i], k[r]) : _mm512_aesdec_epi128(b[i], k[r]);
        }
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i)
            _mm512_storeu_si512(out + 64 * i, kEncrypt ? _mm512_aesenclast_epi128(b[i], k[rounds])
                                                       : _mm512_aesdeclast_epi128(b[i], k[rounds]));
    }
    return done;
}

#undef AES_WIDE_TARGET

// Runs `blocks` whole blocks, 32 at a time where the processor has 512-bit AES, eight at a time and
// the last 0..7 together, then, when `last` is not null, the block it points to behind them (the
// zero-padded end of a message), so that a short message is about one block's latency however many
// blocks it has.
template <bool kEncrypt>
__attribute__((target("aes,sse4.1"))) void NiBlocks(const uint8_t* keys, int rounds,
                                                    const uint8_t* in, uint8_t* out, size_t blocks,
                                                    const uint8_t* last) {
    const auto* k = reinterpret_cast<const __m128i*>(keys);  // 16-byte aligned
    // Below 32 blocks WideBlocks would run nothing. As an example, 77 blocks and a padded end go
    // as 64 here, 8 in the loop below, and the last 5 with the end as a group of six.
    if (blocks >= 32 && HasWideAesInstructions()) {
        const size_t done = WideBlocks<kEncrypt>(keys, rounds, in, out, blocks);
        blocks -= done;
        in += 16 * done;
        out += 16 * done;
    }
    for (; blocks >= 8; blocks -= 8, in += 128, out += 128)
        NiGroup<kEncrypt, 8>(k, rounds, in, out, nullptr);
    // At most 7 blocks remain, so with the end block the count is 0 to 8. Zero means there is
    // nothing left to write. If only the end block remains, NiGroup reads it from last and does
    // not touch in.
    switch (blocks + (last != nullptr ? 1 : 0)) {
        case 1:
            return NiGroup<kEncrypt, 1>(k, rounds, in, out, last);
        case 2:
            return NiGroup<kEncrypt, 2>(k, rounds, in, out, last);
        case 3:
            return NiGroup<kEncrypt, 3>(k, rounds, in, out, last);
        case 4:
            return NiGroup<kEncrypt, 4>(k, rounds, in, out, last);
        case 5:
            return NiGroup<kEncrypt, 5>(k, rounds, in, out, last);
        case 6:
            return NiGroup<kEncrypt, 6>(k, rounds, in, out, last);
        case 7:
            return NiGroup<kEncrypt, 7>(k, rounds, in, out, last);
        case 8:
            return NiGroup<kEncrypt, 8>(k, rounds, in, out, last);
        default:
            return;
    }
}

// Turns the run-time direction into the template argument. The caller must pass the byte schedule
// that belongs to that direction.
void NiBlocks(bool encrypt, const uint8_t* keys, int rounds, const uint8_t* in, uint8_t* out,
              size_t blocks, const uint8_t* last = nullptr) {
    if (encrypt)
        NiBlocks<true>(keys, rounds, in, out, blocks, last);
    else
        NiBlocks<false>(keys, rounds, in, out, blocks, last);
}

#endif

}  // namespace

// The switch is global to the process, so it affects every CAes object. Builds for other
// processors have only the table rounds, and there the argument has no effect.
void CAes::UseTableRoundsOnly(bool on) {
#if defined(__x86_64__)
    g_tableRoundsOnly.store(on, std::memory_order_relaxed);
#else
    (void)on;
#endif
}

namespace {

void Wipe(void* p, size_t n) {
    // Writes through a volatile pointer must be carried out; plain stores to memory about to go
    // out of use could be optimised away.
    volatile auto* v = static_cast<volatile uint8_t*>(p);
    while (n--) *v++ = 0;
}

}  // namespace

CAes::~CAes() {
    // The schedules are key material; do not leave them behind on the stack.
    Wipe(m_encryptKeys, sizeof m_encryptKeys);
    Wipe(m_decryptKeys, sizeof m_decryptKeys);
    Wipe(m_encryptBytes, sizeof m_encryptBytes);
    Wipe(m_decryptBytes, sizeof m_decryptBytes);
}

int CAes::SetKey(const uint8_t* key, int keyBits) {
    // Cleared before the checks, so a refused key leaves both counts at zero instead of those of
    // an earlier key.
    m_keyWords = 0;
    m_rounds = 0;
    int keyWords;
    // A bit count is accepted if, rounded up to whole 32-bit words, it gives 4, 6 or 8 words; 129
    // to 160 bits would give 5 and are refused. The key is still read in whole words, so 100 bits
    // need 16 readable bytes.
    if (keyBits >= 97 && keyBits <= 128)
        keyWords = 4;
    else if (keyBits >= 161 && keyBits <= 192)
        keyWords = 6;
    else if (keyBits >= 225 && keyBits <= 256)
        keyWords = 8;
    else
        return 0;
    if (key == nullptr) return 0;

    const AesTables& T = Tables();
    // 4, 6 or 8 key words give 10, 12 or 14 rounds, and so 44, 52 or 60 schedule words: four for
    // each round and four for the initial key.
    const int rounds = keyWords + 6;
    const int total = 4 * (rounds + 1);
    uint32_t* w = m_encryptKeys;
    for (int i = 0; i < keyWords; ++i) w[i] = LoadBe(key + 4 * i);
    for (int i = keyWords; i < total; ++i) {
        uint32_t t = w[i - 1];
        // The first word of each key-length group is rotated by a byte, substituted and mixed with
        // a round constant. The highest constant index is 9, reached with 4 key words at i = 40.
        // Keys of 8 words get one more substitution halfway through the group.
        if (i % keyWords == 0)
            t = SubWord(T, (t << 8) | (t >> 24)) ^ T.rcon[i / keyWords - 1];
        else if (keyWords > 6 && i % keyWords == 4)
            t = SubWord(T, t);
        w[i] = w[i - keyWords] ^ t;
    }
    // The equivalent inverse cipher runs the round keys backwards, the inner ones passed through
    // InvMixColumns (the decryption table of the S-box of a byte is InvMixColumns of the byte).
    uint32_t* d = m_decryptKeys;
    for (int r = 0; r <= rounds; ++r) {
        for (int c = 0; c < 4; ++c) {
            // With 10 rounds, decryption key 0 is made of words 40 to 43 and key 10 of words 0 to
            // 3. Those two outer keys stay as they are, because no InvMixColumns step lies between
            // them and the block's input or output.
            uint32_t v = w[4 * (rounds - r) + c];
            if (r > 0 && r < rounds)
                v = T.td[0][T.sbox[v >> 24]] ^ T.td[1][T.sbox[(v >> 16) & 0xFF]] ^
                    T.td[2][T.sbox[(v >> 8) & 0xFF]] ^ T.td[3][T.sbox[v & 0xFF]];
            d[4 * r + c] = v;
        }
    }
    // The AES instructions take round keys as bytes in memory order, while the table rounds use
    // big-endian words. Both forms must describe the same schedule, or the two paths would give
    // different results.
    for (int i = 0; i < total; ++i) {
        StoreBe(m_encryptBytes + 4 * i, w[i]);
        StoreBe(m_decryptBytes + 4 * i, d[i]);
    }
    // Set only once all four schedules are complete.
    m_keyWords = keyWords;
    m_rounds = rounds;
    return 1;
}

// Handles exactly 16 bytes without padding. Returns 0 and leaves out untouched when no key is set.
int CAes::EncryptBlock(const uint8_t* in, uint8_t* out) {
    if (!HasKey()) return 0;
#if defined(__x86_64__)
    if (HasAesInstructions()) {
        NiBlocks(true, m_encryptBytes, m_rounds, in, out, 1);
        return 1;
    }
#endif
    EncryptTables(m_encryptKeys, m_rounds, in, out);
    return 1;
}

int CAes::DecryptBlock(const uint8_t* in, uint8_t* out) {
    if (!HasKey()) return 0;
#if defined(__x86_64__)
    if (HasAesInstructions()) {
        NiBlocks(false, m_decryptBytes, m_rounds, in, out, 1);
        return 1;
    }
#endif
    DecryptTables(m_decryptKeys, m_rounds, in, out);
    return 1;
}

// Passing a null out asks only for the output length.
int CAes::EncryptEcb(const uint8_t* in, int n, uint8_t* out, int* outLength) {
    return Ecb(true, in, n, out, outLength);
}

int CAes::DecryptEcb(const uint8_t* in, int n, uint8_t* out, int* outLength) {
    return Ecb(false, in, n, out, outLength);
}

int CAes::Ecb(bool encrypt, const uint8_t* in, int n, uint8_t* out, int* outLength) {
    // The upper bound on n keeps the length computed below within an int. A null in is accepted
    // when n is 0 or when only the length is wanted.
    if (!HasKey() || n < 0 || n > INT_MAX - 16 || (out != nullptr && n > 0 && in == nullptr))
        return 0;
    // For encryption, 20 bytes give 32, 16 bytes also give 32, and an empty message gives 16.
    if (outLength) *outLength = 16 * (n / 16 + 1);
    if (out == nullptr) return 1;

    const size_t whole = size_t(n) / 16;
    const size_t rest = size_t(n) % 16;
    // Encryption appends a block even when n is a multiple of 16, and that block is then all
    // zeros. Decryption has one only if the input ends in a partial block.
    const bool padded = encrypt || rest > 0;  // a last, zero-padded block follows the whole ones
    uint8_t block[16] = {};
    // The tail is copied out so that a full block can be processed without reading past n bytes,
    // and before any output could overwrite it when in and out are the same buffer.
    if (rest > 0) std::memcpy(block, in + 16 * whole, rest);
#if defined(__x86_64__)
    if (HasAesInstructions()) {
        // The padded block goes along in the same call, so it can share a group with the last
        // whole blocks instead of costing a separate pass.
        NiBlocks(encrypt, encrypt ? m_encryptBytes : m_decryptBytes, m_rounds, in, out, whole,
                 padded ? block : nullptr);
        return 1;
    }
#endif
    // The table path takes one block at a time. Blocks do not depend on each other in ECB, so this
    // gives the same output as the grouped path.
    for (size_t i = 0; i < whole; ++i) {
        if (encrypt)
            EncryptTables(m_encryptKeys, m_rounds, in + 16 * i, out + 16 * i);
        else
            DecryptTables(m_decryptKeys, m_rounds, in + 16 * i, out + 16 * i);
    }
    // Writes a full 16 bytes behind the whole blocks, so out needs room for them even when the
    // tail is shorter.
    if (padded) {
        if (encrypt)
            EncryptTables(m_encryptKeys, m_rounds, block, out + 16 * whole);
        else
            DecryptTables(m_decryptKeys, m_rounds, block, out + 16 * whole);
    }
    return 1;
}
