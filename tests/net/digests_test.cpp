// MD5, CRC-32, AES and Base64 against their standards' published vectors and the edge cases the
// callers rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "net/aes.h"
#include "net/base64.h"
#include "net/crc32.h"
#include "net/md5.h"

namespace {

// Checks the digest, checksum, cipher and text-encoding code in two ways: against fixed published
// results, and by running a fast path and a plain one on the same input and comparing bytes. The
// helpers turn hex text into bytes and back and make repeatable random data. The AES tests share a
// class-wide switch that forces the table rounds, so a test that sets it has to put it back.
// Lengths are picked around block, batch and line limits, where padding and tail handling change.
std::string Hex(const uint8_t* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Takes two digits for each byte, so "0f10" gives 15 and 16. An odd last digit is dropped, and a
// pair that does not start with a hex digit makes std::stoi throw.
std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The C++ standard fixes the output of mt19937 for a given seed, so a failing length or offset
// fails again on the next run.
std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
    std::mt19937 g(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = uint8_t(g());
    return v;
}

std::string Md5Hex(const std::string& text) {
    Md5Context c;
    Md5Init(&c);
    Md5Update(&c, text.data(), text.size());
    Md5Final(&c);
    return Hex(c.digest, 16);
}

// The last two texts, 62 and 80 bytes long, need a second 64-byte block: the first because its
// padding no longer fits, the second because of the text itself.
TEST(Md5, Rfc1321TestSuite) {
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(Md5Hex(c.text), c.digest) << c.text;
}

TEST(Md5, PiecewiseUpdatesMatchOneUpdateAcrossBlockBoundaries) {
    auto data = RandomBytes(300, 1);
    // Padding needs one marker byte and an eight-byte length. 55 bytes just fit one block (55 + 1
    // + 8 = 64) and 56 spill into another; 119 and 120 do the same one block later.
    for (size_t n : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 300u}) {
        Md5Context whole;
        Md5Init(&whole);
        Md5Update(&whole, data.data(), n);
        Md5Final(&whole);
        for (size_t cut = 0; cut <= n; cut += 7) {
            Md5Context parts;
            Md5Init(&parts);
            Md5Update(&parts, data.data(), cut);
            // An empty update in the middle must change neither the buffered bytes nor the count.
            Md5Update(&parts, data.data() + cut, 0);
            Md5Update(&parts, data.data() + cut, n - cut);
            Md5Final(&parts);
            ASSERT_EQ(0, std::memcmp(whole.digest, parts.digest, 16)) << n << " cut " << cut;
        }
    }
}

TEST(Md5, StartStateIsTakenAsGivenAndCountsOnlyLaterBytes) {
    // Digest of 64 bytes of 'x' then "abc": after the first block the state is what a start
    // state of that value continues from, but the padding of the continued digest counts 3 bytes.
    std::string block(64, 'x');
    Md5Context first;
    Md5Init(&first);
    Md5Update(&first, block.data(), 64);
    uint32_t mid[4];
    // Exactly one block has gone in, so nothing waits in the buffer and the four state words hold
    // all there is to carry on from.
    std::memcpy(mid, first.state, sizeof mid);

    Md5Context resumed;
    Md5Init(&resumed, mid);
    EXPECT_EQ(resumed.count[0], 0u);
    EXPECT_EQ(std::memcmp(resumed.state, mid, sizeof mid), 0);
    Md5Update(&resumed, "abc", 3);
    Md5Final(&resumed);

    // The same by hand: the state after the block, then the last block padded for 3 bytes.
    uint32_t state[4];
    std::memcpy(state, mid, sizeof state);
    // The bytes not named are zero, which supplies both the padding and the upper bytes of the
    // length field at offset 56.
    uint8_t last[64] = {'a', 'b', 'c', 0x80};
    last[56] = 24;  // 3 bytes in bits
    Md5Transform(state, last);
    // MD5 writes its state words low byte first, so comparing them as raw memory relies on a
    // little-endian machine.
    EXPECT_EQ(std::memcmp(resumed.digest, state, 16), 0);
}

TEST(Crc32, CheckValueAndAgreementOfAllPaths) {
    EXPECT_EQ(Crc32Compute("123456789", 9), 0xCBF43926u);
    // A null pointer gives 0 even with a length of 10, the same answer as for empty input.
    EXPECT_EQ(Crc32Compute(nullptr, 10), 0u);
    EXPECT_EQ(Crc32Compute("x", 0), 0u);

    uint32_t table[256];
    Crc32BuildTable(table);
    EXPECT_EQ(table[1], 0x77073096u);
    EXPECT_EQ(table[255], 0x2D02EF8Du);
    // Reflection mirrors the lowest bits given: bit 0 of 8 becomes bit 7, 0x80. The next line
    // mirrors the CRC-32 polynomial into the form used by right-shifting loops.
    EXPECT_EQ(Crc32Reflect(0x1, 8), 0x80u);
    EXPECT_EQ(Crc32Reflect(0x04C11DB7u, 32), 0xEDB88320u);

    // The folded and sliced loops against the byte loop, over every length and alignment that
    // switches between them.
    auto data = RandomBytes(4200, 2);
    for (size_t offset = 0; offset < 16; offset += 3) {
        for (size_t n = 1; n < 300; ++n) {
            // Crc32Update works on the bare register, so the caller supplies the all-ones start
            // and the final inversion. Crc32Compute does both itself.
            uint32_t slow = ~Crc32Update(table, data.data() + offset, n, 0xFFFFFFFFu);
            ASSERT_EQ(Crc32Compute(data.data() + offset, n), slow) << offset << "/" << n;
        }
        uint32_t slow = ~Crc32Update(table, data.data() + offset, 4100, 0xFFFFFFFFu);
        EXPECT_EQ(Crc32Compute(data.data() + offset, 4100), slow);
    }
    // Register updates chain: two halves give the whole.
    uint32_t half = Crc32UpdateFast(0xFFFFFFFFu, data.data(), 1000);
    EXPECT_EQ(~Crc32UpdateFast(half, data.data() + 1000, 3000), Crc32Compute(data.data(), 4000));
}

// Each loop the processor runs against the sliced tables, at every length up to 4 KiB and at
// unaligned starts, chained from a register that is not the usual start.
TEST(Crc32, EveryPathGivesTheSlicedRegisterAtEveryLengthAndOffset) {
    EXPECT_TRUE(Crc32PathAvailable(Crc32Path::Sliced));
    // The 64 spare bytes keep the longest run inside the buffer: offset 33 plus 4096 ends at 4129
    // of 4160.
    auto data = RandomBytes(4096 + 64, 5);
    for (Crc32Path path : {Crc32Path::Fold128, Crc32Path::Fold512}) {
        // A path the processor lacks is reported and skipped, so the test can pass without having
        // run it.
        if (!Crc32PathAvailable(path)) {
            std::printf("CRC-32 path %d not run: this processor lacks it\n", int(path));
            continue;
        }
        for (size_t offset : {0, 1, 7, 13, 33}) {
            const uint8_t* p = data.data() + offset;
            for (size_t n = 0; n <= 4096; ++n) {
                // The start register changes with each length, so a path that assumes the usual
                // all-ones start is caught. Length 0 is included and must agree as well.
                const uint32_t start = uint32_t(0x9E3779B9u * (n + 1));
                ASSERT_EQ(Crc32UpdatePath(path, start, p, n),
                          Crc32UpdatePath(Crc32Path::Sliced, start, p, n))
                    << int(path) << " " << offset << "/" << n;
            }
        }
    }
    uint32_t table[256];
    Crc32BuildTable(table);
    // Ties the sliced path, the yardstick for the loops above, to the plain byte loop, so that
    // they cannot all agree on a wrong answer.
    EXPECT_EQ(Crc32UpdatePath(Crc32Path::Sliced, 0x12345678u, data.data() + 3, 4000),
              Crc32Update(table, data.data() + 3, 4000, 0x12345678u));
}

// Key and blocks are hex text. The key size stands apart in bits because SetKey gets a bare
// pointer and cannot tell the length.
struct AesVector {
    const char* key;
    int bits;
    const char* plain;
    const char* cipher;
};

// FIPS-197 appendix C.1 to C.3, and appendix B (the worked cipher example).
const AesVector kFips197[] = {
    {"000102030405060708090a0b0c0d0e0f", 128, "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"000102030405060708090a0b0c0d0e0f1011121314151617", 192, "00112233445566778899aabbccddeeff",
     "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", 256,
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    {"2b7e151628aed2a6abf7158809cf4f3c", 128, "3243f6a8885a308d313198a2e0370734",
     "3925841d02dc09fbdc118597196a0b32"},
};

// Runs each test once per setting of the switch; true forces the table rounds. The switch is
// static and outlives the test, so TearDown resets it, even after a failed assertion.
class AesPaths : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { CAes::UseTableRoundsOnly(GetParam()); }
    void TearDown() override { CAes::UseTableRoundsOnly(false); }
};

TEST_P(AesPaths, Fips197Vectors) {
    for (const auto& v : kFips197) {
        CAes aes;
        auto key = FromHex(v.key);
        auto plain = FromHex(v.plain);
        ASSERT_EQ(aes.SetKey(key.data(), v.bits), 1);
        uint8_t out[16], back[16];
        ASSERT_EQ(aes.EncryptBlock(plain.data(), out), 1);
        EXPECT_EQ(Hex(out, 16), v.cipher) << v.bits;
        ASSERT_EQ(aes.DecryptBlock(out, back), 1);
        EXPECT_EQ(Hex(back, 16), v.plain);
    }
}

TEST_P(AesPaths, EcbPadsWithZerosAndRoundTrips) {
    auto key = FromHex(kFips197[0].key);
    CAes aes;
    ASSERT_EQ(aes.SetKey(key.data(), 128), 1);
    // Lengths around the block size and past the eight-block batches of the fast path.
    for (int n : {0, 1, 15, 16, 17, 31, 32, 127, 128, 129, 200}) {
        auto plain = RandomBytes(size_t(n), unsigned(n));
        int outLength = -1;
        // With a null output the call just reports the length needed. That is 16 * (n / 16 + 1),
        // so 15 bytes give 16, but 16 bytes give 32: a full last block still gains a block of
        // zeros.
        ASSERT_EQ(aes.EncryptEcb(plain.data(), n, nullptr, &outLength), 1);
        ASSERT_EQ(outLength, 16 * (n / 16 + 1));
        std::vector<uint8_t> cipher(static_cast<size_t>(outLength));
        ASSERT_EQ(aes.EncryptEcb(plain.data(), n, cipher.data(), &outLength), 1);
        // Every block is the block cipher of the zero-padded input.
        std::vector<uint8_t> padded(plain);
        padded.resize(size_t(outLength), 0);
        for (int b = 0; b < outLength; b += 16) {
            uint8_t one[16];
            aes.EncryptBlock(padded.data() + b, one);
            ASSERT_EQ(std::memcmp(one, cipher.data() + b, 16), 0) << n << " block " << b;
        }
        // DecryptEcb reports one block more than it is given, since it uses the same rounding: 16
        // bytes encrypt to 32, and decrypting those reports 48. The comparison below covers just
        // the 32, and the zero padding stays in the result because nothing records the original
        // length.
        std::vector<uint8_t> back(size_t(outLength) + 16);
        int backLength = 0;
        ASSERT_EQ(aes.DecryptEcb(cipher.data(), outLength, back.data(), &backLength), 1);
        EXPECT_EQ(backLength, outLength + 16);
        EXPECT_EQ(0, std::memcmp(back.data(), padded.data(), size_t(outLength)));
    }
}

INSTANTIATE_TEST_SUITE_P(Rounds, AesPaths, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tables" : "Native"; });

// The processor's rounds, with their grouped tails, against the table rounds block by block: every
// length up to 4 KiB, unaligned input and output, both directions, in place too.
TEST(Aes, NativeTailsMatchTableRoundsAtEveryLength) {
    // This key is 32 bytes long, so its first 16 can serve for the 128-bit run.
    auto key = FromHex(kFips197[2].key);
    auto data = RandomBytes(4096 + 16, 9);
    for (int bits : {128, 256}) {
        CAes aes;
        ASSERT_EQ(aes.SetKey(key.data(), bits), 1);
        for (size_t offset : {0, 1, 7}) {
            const uint8_t* in = data.data() + offset;
            // 128-bit keys go through every length; 256-bit keys take every seventh, from 0 to
            // 4095.
            for (int n = 0; n <= 4096; n += bits == 128 ? 1 : 7) {
                for (bool encrypt : {true, false}) {
                    // Both buffers start with the same filler and are compared whole, so a stray
                    // write before the offset or behind the last block shows up as well as a wrong
                    // byte. The 16 extra bytes hold the largest padding block.
                    std::vector<uint8_t> fast(size_t(n) + 16 + offset, 0x5A);
                    std::vector<uint8_t> plain(fast);
                    int fastLength = 0, plainLength = 0;
                    auto run = [&](uint8_t* out, int* length) {
                        return encrypt ? aes.EncryptEcb(in, n, out, length)
                                       : aes.DecryptEcb(in, n, out, length);
                    };
                    ASSERT_EQ(run(fast.data() + offset, &fastLength), 1);
                    CAes::UseTableRoundsOnly(true);
                    ASSERT_EQ(run(plain.data() + offset, &plainLength), 1);
                    CAes::UseTableRoundsOnly(false);
                    ASSERT_EQ(fastLength, plainLength);
                    ASSERT_EQ(fast, plain) << bits << " " << offset << "/" << n << " " << encrypt;
                    // In-place work is sampled at lengths such as 3, 67 and 131, each ending in a
                    // partial block.
                    if (n % 64 != 3) continue;
                    std::vector<uint8_t> inPlace(in, in + n);
                    inPlace.resize(size_t(n) + 16);
                    if (encrypt)
                        aes.EncryptEcb(inPlace.data(), n, inPlace.data(), &fastLength);
                    else
                        aes.DecryptEcb(inPlace.data(), n, inPlace.data(), &fastLength);
                    // Counts the bytes really written. Decryption rounds up to whole blocks
                    // without an added one: 67 gives (67 + 15) / 16 * 16 = 80.
                    const size_t written = encrypt ? size_t(plainLength) : size_t(n + 15) / 16 * 16;
                    ASSERT_EQ(0, std::memcmp(inPlace.data(), plain.data() + offset, written))
                        << "in place " << n;
                }
            }
        }
    }
}

TEST(Aes, DecryptWritesOnlyTheInputsBlocks) {
    // A caller decrypts 64 bytes into a 64-byte buffer although the reported length is 80.
    auto key = FromHex(kFips197[0].key);
    CAes aes;
    aes.SetKey(key.data(), 128);
    auto cipher = RandomBytes(64, 3);
    // The buffer is made as large as the reported length so that a write past the input's 64 bytes
    // lands in the filler and can be seen.
    uint8_t out[80];
    std::memset(out, 0xAA, sizeof out);
    int outLength = 0;
    ASSERT_EQ(aes.DecryptEcb(cipher.data(), 64, out, &outLength), 1);
    EXPECT_EQ(outLength, 80);
    for (int i = 64; i < 80; ++i) EXPECT_EQ(out[i], 0xAA);
}

// A refused key must leave the object without one, and later calls must return 0 and touch neither
// the output nor the length, which keeps its 7.
TEST(Aes, NullKeyOrBadKeyBitsEncryptNothing) {
    auto key = FromHex(kFips197[2].key);
    const struct {
        const uint8_t* key;
        int bits;
    } bad[] = {{nullptr, 128},    {key.data(), 0},   {key.data(), 96},  {key.data(), 129},
               {key.data(), 160}, {key.data(), 257}, {key.data(), -128}};
    for (const auto& b : bad) {
        CAes aes;
        EXPECT_EQ(aes.SetKey(b.key, b.bits), 0) << b.bits;
        EXPECT_FALSE(aes.HasKey());
        uint8_t in[16] = {1}, out[16];
        std::memset(out, 0x55, sizeof out);
        EXPECT_EQ(aes.EncryptBlock(in, out), 0);
        EXPECT_EQ(aes.DecryptBlock(in, out), 0);
        int outLength = 7;
        EXPECT_EQ(aes.EncryptEcb(in, 16, out, &outLength), 0);
        EXPECT_EQ(outLength, 7);
        for (uint8_t c : out) EXPECT_EQ(c, 0x55);
    }
    // A failed set-up also drops a key set before.
    CAes aes;
    ASSERT_EQ(aes.SetKey(key.data(), 128), 1);
    // 300 bits is above the largest key size.
    EXPECT_EQ(aes.SetKey(key.data(), 100 * 3), 0);
    EXPECT_FALSE(aes.HasKey());
    // Key bits inside a range round up to its key size: 100 bits read 16 bytes like 128.
    CAes a100, a128;
    // A caller who passes 100 bits must still supply 16 readable bytes, not 13.
    ASSERT_EQ(a100.SetKey(key.data(), 100), 1);
    ASSERT_EQ(a128.SetKey(key.data(), 128), 1);
    uint8_t in[16] = {}, o1[16], o2[16];
    a100.EncryptBlock(in, o1);
    a128.EncryptBlock(in, o2);
    EXPECT_EQ(0, std::memcmp(o1, o2, 16));
}

TEST(Aes, EcbRefusesNegativeAndOverflowingLengths) {
    auto key = FromHex(kFips197[0].key);
    CAes aes;
    aes.SetKey(key.data(), 128);
    uint8_t in[16] = {};
    int outLength = 0;
    EXPECT_EQ(aes.EncryptEcb(in, -1, nullptr, &outLength), 0);
    // Padding this length would need 0x80000000 bytes, one more than an int can hold. The input is
    // just 16 bytes, so the refusal has to come before any of it is read past the end.
    EXPECT_EQ(aes.EncryptEcb(in, 0x7FFFFFF8, nullptr, &outLength), 0);
    EXPECT_EQ(outLength, 0);
}

std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(Base64, Rfc4648Vectors) {
    const struct {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"},
                 {"ab", "YWI="},
                 {"abc", "YWJj"}};
    CBase64 b64;
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(b64.EncodeString(Bytes(c.plain), text), 1);
        EXPECT_EQ(text, c.encoded);
        std::vector<uint8_t> bytes;
        EXPECT_EQ(b64.EncodeBytes(Bytes(c.plain), bytes), 1);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.encoded);
        std::vector<uint8_t> back;
        // The decoder's return value tells whether padding was met, not whether decoding worked:
        // "Zm9v" decodes fully and returns 0, "Zg==" returns 1.
        int padded = std::strchr(c.encoded, '=') ? 1 : 0;
        EXPECT_EQ(b64.DecodeString(c.encoded, back), padded) << c.encoded;
        EXPECT_EQ(std::string(back.begin(), back.end()), c.plain);
    }
    std::string zero;
    b64.EncodeString(std::vector<uint8_t>{0}, zero);
    EXPECT_EQ(zero, "AA==");
}

TEST(Base64, DecodeSkipsBlanksStopsAtPaddingAndRejectsStrays) {
    CBase64 b64;
    // A result of 0 covers both full unpadded text and refused text, so the bytes tell them apart.
    // An '=' ends the input and keeps what is complete: "YWJjY=" gives "abc", as the lone Y holds
    // 6 bits and no whole byte. Without the '=' the same leftover discards everything.
    const struct {
        const char* text;
        int result;
        const char* bytes;
    } cases[] = {
        {"YW Jj", 0, "abc"},  {"Y\tW\r\nJj ", 0, "abc"}, {"YWI=", 1, "ab"},
        {"YQ==", 1, "a"},     {"YWJjYQ=", 1, "abca"},    {"YWJj=", 1, "abc"},
        {"YWJjY=", 1, "abc"}, {"YWI=garbage*", 1, "ab"}, {"YW*j", 0, ""},
        {"YWJjY", 0, ""},     {"YWJjYW", 0, ""},         {"\x80WJj", 0, ""},
    };
    for (const auto& c : cases) {
        // The old content shows that decoding replaces the vector instead of appending, and
        // empties it when the text is refused.
        std::vector<uint8_t> out = {9, 9};
        EXPECT_EQ(b64.DecodeString(c.text, out), c.result) << c.text;
        EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes) << c.text;
        std::vector<uint8_t> out2;
        EXPECT_EQ(b64.DecodeBytes(Bytes(c.text), out2), c.result);
        EXPECT_EQ(out2, out);
    }
}

// 54 bytes make 72 characters, a full line, and the break follows at once even with no more data:
// 74 characters in all. 53 bytes also make 72, but the last group is padded and no break is added.
TEST(Base64, EncodeStringBreaksLinesFromFiftyFourBytes) {
    CBase64 b64;
    std::string text;
    b64.EncodeString(std::vector<uint8_t>(53, 'a'), text);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.size(), 72u);

    b64.EncodeString(std::vector<uint8_t>(54, 'a'), text);
    EXPECT_EQ(text.size(), 74u);
    EXPECT_EQ(text.substr(72), "\r\n");

    auto data = RandomBytes(200, 4);
    b64.EncodeString(data, text);
    EXPECT_EQ(text.substr(72, 2), "\r\n");
    // The second line starts at 74, after the first break, and its 72 characters end at 146.
    EXPECT_EQ(text.substr(146, 2), "\r\n");
    std::vector<uint8_t> bytes, back;
    b64.EncodeBytes(data, bytes);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 0);
    // 200 bytes leave a last group of two, hence one '=' and the result 1. The line breaks are
    // skipped as blanks.
    EXPECT_EQ(b64.DecodeString(text, back), 1);
    EXPECT_EQ(back, data);
}

}  // namespace
