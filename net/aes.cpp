// AES: the round tables are generated from GF(2^8) arithmetic once per process. Blocks go through
// the processor's AES instructions when it has them, else through the four-table rounds.
#include "net/aes.h"

#include <atomic>
#include <climits>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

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
        for (int i = 0; i < 255; ++i) {
            pow[i] = x;
            log[x] = uint8_t(i);
            x = uint8_t(x ^ Times2(x));
        }
        pow[255] = pow[0];
        for (int i = 0; i < 256; ++i) {
            uint8_t inv = i == 0 ? 0 : pow[(255 - log[i]) % 255];
            uint8_t s =
                uint8_t(inv ^ Rotl8(inv, 1) ^ Rotl8(inv, 2) ^ Rotl8(inv, 3) ^ Rotl8(inv, 4) ^ 0x63);
            sbox[i] = s;
            invSbox[s] = uint8_t(i);
        }
        auto mul = [&](uint8_t a, uint8_t b) -> uint32_t {
            return (a == 0 || b == 0) ? 0 : pow[(log[a] + log[b]) % 255];
        };
        for (int i = 0; i < 256; ++i) {
            uint8_t s = sbox[i];
            uint32_t e = mul(s, 2) << 24 | uint32_t{s} << 16 | uint32_t{s} << 8 | mul(s, 3);
            uint8_t v = invSbox[i];
            uint32_t d = mul(v, 14) << 24 | mul(v, 9) << 16 | mul(v, 13) << 8 | mul(v, 11);
            for (int k = 0; k < 4; ++k) {
                te[k][i] = k == 0 ? e : (e >> (8 * k)) | (e << (32 - 8 * k));
                td[k][i] = k == 0 ? d : (d >> (8 * k)) | (d << (32 - 8 * k));
            }
        }
        uint8_t r = 1;
        for (int i = 0; i < 10; ++i) {
            rcon[i] = uint32_t{r} << 24;
            r = Times2(r);
        }
    }

    static uint8_t Times2(uint8_t a) { return uint8_t((a << 1) ^ ((a & 0x80) ? 0x1B : 0)); }
    static uint8_t Rotl8(uint8_t a, int n) { return uint8_t((a << n) | (a >> (8 - n))); }
};

const AesTables& Tables() {
    static const AesTables tables;
    return tables;
}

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

std::atomic<bool> g_tableRoundsOnly{false};

bool HasAesInstructions() {
    static const bool has = __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
    return has && !g_tableRoundsOnly.load(std::memory_order_relaxed);
}

// One AES round on eight blocks; spelled out so that all eight stay in registers and their
// latencies overlap.
#define AES_EIGHT(op, k) \
    b0 = op(b0, k);      \
    b1 = op(b1, k);      \
    b2 = op(b2, k);      \
    b3 = op(b3, k);      \
    b4 = op(b4, k);      \
    b5 = op(b5, k);      \
    b6 = op(b6, k);      \
    b7 = op(b7, k)

template <bool kEncrypt>
__attribute__((target("aes,sse4.1"))) inline __m128i NiRound(__m128i b, __m128i key) {
    return kEncrypt ? _mm_aesenc_si128(b, key) : _mm_aesdec_si128(b, key);
}

template <bool kEncrypt>
__attribute__((target("aes,sse4.1"))) inline __m128i NiLast(__m128i b, __m128i key) {
    return kEncrypt ? _mm_aesenclast_si128(b, key) : _mm_aesdeclast_si128(b, key);
}

template <bool kEncrypt>
__attribute__((target("aes,sse4.1"))) void NiBlocks(const uint8_t* keys, int rounds,
                                                    const uint8_t* in, uint8_t* out,
                                                    size_t blocks) {
    __m128i k[15];
    for (int r = 0; r <= rounds; ++r)
        k[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(keys + 16 * r));
    auto load = [](const uint8_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    auto store = [](uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
    for (; blocks >= 8; blocks -= 8, in += 128, out += 128) {
        __m128i b0 = load(in), b1 = load(in + 16), b2 = load(in + 32), b3 = load(in + 48);
        __m128i b4 = load(in + 64), b5 = load(in + 80), b6 = load(in + 96), b7 = load(in + 112);
        AES_EIGHT(_mm_xor_si128, k[0]);
        for (int r = 1; r < rounds; ++r) {
            AES_EIGHT(NiRound<kEncrypt>, k[r]);
        }
        AES_EIGHT(NiLast<kEncrypt>, k[rounds]);
        store(out, b0);
        store(out + 16, b1);
        store(out + 32, b2);
        store(out + 48, b3);
        store(out + 64, b4);
        store(out + 80, b5);
        store(out + 96, b6);
        store(out + 112, b7);
    }
    for (; blocks > 0; --blocks, in += 16, out += 16) {
        __m128i b = _mm_xor_si128(load(in), k[0]);
        for (int r = 1; r < rounds; ++r) b = NiRound<kEncrypt>(b, k[r]);
        store(out, NiLast<kEncrypt>(b, k[rounds]));
    }
}

#undef AES_EIGHT

void NiBlocks(bool encrypt, const uint8_t* keys, int rounds, const uint8_t* in, uint8_t* out,
              size_t blocks) {
    if (encrypt)
        NiBlocks<true>(keys, rounds, in, out, blocks);
    else
        NiBlocks<false>(keys, rounds, in, out, blocks);
}

#endif

}  // namespace

void CAes::UseTableRoundsOnly(bool on) {
#if defined(__x86_64__)
    g_tableRoundsOnly.store(on, std::memory_order_relaxed);
#else
    (void)on;
#endif
}

namespace {

void Wipe(void* p, size_t n) {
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
    m_keyWords = 0;
    m_rounds = 0;
    int keyWords;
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
    const int rounds = keyWords + 6;
    const int total = 4 * (rounds + 1);
    uint32_t* w = m_encryptKeys;
    for (int i = 0; i < keyWords; ++i) w[i] = LoadBe(key + 4 * i);
    for (int i = keyWords; i < total; ++i) {
        uint32_t t = w[i - 1];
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
            uint32_t v = w[4 * (rounds - r) + c];
            if (r > 0 && r < rounds)
                v = T.td[0][T.sbox[v >> 24]] ^ T.td[1][T.sbox[(v >> 16) & 0xFF]] ^
                    T.td[2][T.sbox[(v >> 8) & 0xFF]] ^ T.td[3][T.sbox[v & 0xFF]];
            d[4 * r + c] = v;
        }
    }
    for (int i = 0; i < total; ++i) {
        StoreBe(m_encryptBytes + 4 * i, w[i]);
        StoreBe(m_decryptBytes + 4 * i, d[i]);
    }
    m_keyWords = keyWords;
    m_rounds = rounds;
    return 1;
}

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

int CAes::EncryptEcb(const uint8_t* in, int n, uint8_t* out, int* outLength) {
    return Ecb(true, in, n, out, outLength);
}

int CAes::DecryptEcb(const uint8_t* in, int n, uint8_t* out, int* outLength) {
    return Ecb(false, in, n, out, outLength);
}

int CAes::Ecb(bool encrypt, const uint8_t* in, int n, uint8_t* out, int* outLength) {
    if (!HasKey() || n < 0 || n > INT_MAX - 16 || (out != nullptr && n > 0 && in == nullptr))
        return 0;
    if (outLength) *outLength = 16 * (n / 16 + 1);
    if (out == nullptr) return 1;

    const size_t whole = size_t(n) / 16;
    const size_t rest = size_t(n) % 16;
#if defined(__x86_64__)
    if (HasAesInstructions()) {
        NiBlocks(encrypt, encrypt ? m_encryptBytes : m_decryptBytes, m_rounds, in, out, whole);
    } else
#endif
    {
        for (size_t i = 0; i < whole; ++i) {
            if (encrypt)
                EncryptTables(m_encryptKeys, m_rounds, in + 16 * i, out + 16 * i);
            else
                DecryptTables(m_decryptKeys, m_rounds, in + 16 * i, out + 16 * i);
        }
    }
    if (encrypt || rest > 0) {
        uint8_t block[16] = {};
        if (rest > 0) std::memcpy(block, in + 16 * whole, rest);
        if (encrypt)
            EncryptBlock(block, out + 16 * whole);
        else
            DecryptBlock(block, out + 16 * whole);
    }
    return 1;
}
