// Digests, codecs and frames, each beside its peer in the same run: zlib's crc32 (and a read-only
// pass over the same 16 MiB as the ceiling), OpenSSL's AES-128-ECB from 64 bytes to 1 MiB, MD5
// and Base64, and memcpy as the ceiling for the frame codec. After the table it prints, for each
// pair, the medians of the repetitions and how fast ours is relative to the peer (above 1: ours
// is faster).
#include <benchmark/benchmark.h>
#include <immintrin.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/median_reporter.h"
#include "net/aes.h"
#include "net/base64.h"
#include "net/crc32.h"
#include "net/md5.h"
#include "net/message_codec.h"
#include "net/wire_format.h"

namespace {

// Times each routine and its peer on the same data and prints the medians as ratios. Input makes
// one random buffer from a fixed seed, and Mib and Encoded are derived from it; each is built on
// first use and then kept. The benchmark functions prepare what they can before the loop, do the
// work inside it and finish with Bytes, which turns the iteration count into throughput. main
// registers them by name, runs them through MedianReporter and then looks the results up by the
// same names, with the size after a slash where there is one, so a name has to be changed in both
// places.
constexpr size_t kSize = 1 << 20;
constexpr size_t kLargeSize = 16 << 20;
const uint8_t kKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// 16 MiB of random bytes; the 1 MiB benchmarks read its start.
const std::vector<uint8_t>& Input() {
    // The function-local static is filled on the first call and shared afterwards. That first call
    // draws 16,777,216 numbers, so it has to happen before a timed loop reaches it.
    static const std::vector<uint8_t> data = [] {
        std::mt19937 g(7);
        std::vector<uint8_t> v(kLargeSize);
        for (auto& b : v) b = uint8_t(g());
        return v;
    }();
    return data;
}

// The first MiB on its own, for the codecs that take a vector.
const std::vector<uint8_t>& Mib() {
    // The length of this vector is what limits EncodeBytes to 1 MiB, as that call takes no
    // separate byte count.
    static const std::vector<uint8_t> data(Input().begin(), Input().begin() + kSize);
    return data;
}

void Bytes(benchmark::State& state, size_t perIteration) {
    // Both factors are widened to 64 bits before multiplying: 128 iterations of 16 MiB already
    // make 2^31, one more than a 32-bit int holds.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(perIteration));
}

// The CRC benchmarks take the byte count as their argument.
void Crc32_Ours(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(Crc32Compute(Input().data(), n));
    Bytes(state, n);
}

// Today's loop before the wide fold, for the record of what the wide one gains.
void Crc32_Fold128(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    // This entry point works on the raw running value, so the starting ~0u and the final inversion
    // are applied here by hand.
    for (auto _ : state)
        benchmark::DoNotOptimize(~Crc32UpdatePath(Crc32Path::Fold128, ~0u, Input().data(), n));
    Bytes(state, n);
}

void Crc32_Zlib(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    // zlib takes the checksum so far, 0 for a new one, and does both inversions itself. Its length
    // is a uInt, which 16 MiB fits easily.
    for (auto _ : state) benchmark::DoNotOptimize(crc32(0, Input().data(), uInt(n)));
    Bytes(state, n);
}

// The ceiling for a digest: every byte loaded once, 128 bytes per step, nothing else done.
__attribute__((target("avx2"))) uint64_t ReadOnce(const uint8_t* p, size_t n) {
    __m256i a = _mm256_setzero_si256(), b = a, c = a, d = a;
    for (size_t i = 0; i + 128 <= n; i += 128) {
        a = _mm256_xor_si256(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
        b = _mm256_xor_si256(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32)));
        c = _mm256_xor_si256(c, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 64)));
        d = _mm256_xor_si256(d, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 96)));
    }
    const __m256i all = _mm256_xor_si256(_mm256_xor_si256(a, b), _mm256_xor_si256(c, d));
    // The value is no checksum, as only lanes 0 and 3 of the folded register enter it. It exists
    // to give the loads a use, so that they are not removed.
    return uint64_t(_mm256_extract_epi64(all, 0) ^ _mm256_extract_epi64(all, 3));
}

void Read_Memory(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(ReadOnce(Input().data(), n));
    Bytes(state, n);
}

// One read-only pass and one CRC-32 over the same bytes in turn, each timed: on a shared machine
// a ratio taken within one iteration sees both under the same load. Reports the median of the
// read pass's time over the CRC's (above 1 would be faster than reading).
void Crc32_OverRead(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    std::vector<double> ratios;
    using Clock = std::chrono::steady_clock;
    // The middle time stamp ends the read pass and starts the CRC, so nothing else falls between
    // the two.
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(ReadOnce(Input().data(), n));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(Crc32Compute(Input().data(), n));
        const auto t2 = Clock::now();
        const double crc = std::chrono::duration<double>(t2 - t1).count();
        // A zero duration would make the division meaningless, so that iteration gives no ratio. A
        // read of 1.0 ms against a CRC of 1.25 ms gives 0.8.
        if (crc > 0) ratios.push_back(std::chrono::duration<double>(t1 - t0).count() / crc);
        // The benchmark is registered with UseManualTime, so this value is its reported time; the
        // read pass is left out of it.
        state.SetIterationTime(crc);
    }
    std::sort(ratios.begin(), ratios.end());
    // With five ratios this picks index 2, the middle one; with four it also picks index 2, the
    // upper of the middle two. An empty list gives 0, which main takes as no result.
    state.counters["of_read"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
    Bytes(state, n);
}

// The AES benchmarks take the message length as their argument; both sides encrypt or decrypt
// the same input bytes (ours also writes the padded block an encryption ends with).
void OursEcb(benchmark::State& state, bool encrypt) {
    const int n = int(state.range(0));
    // An encryption adds a padded block, so a 64-byte message needs 80 bytes of room.
    std::vector<uint8_t> out(size_t(n) + 16);
    CAes aes;
    // The key is set once outside the loop, so the figures cover the block work and not the key
    // set-up; the OpenSSL side does the same.
    aes.SetKey(kKey, 128);
    int length;
    for (auto _ : state) {
        // Decryption is fed the same random bytes and not a real ciphertext, and the length it
        // reports is not looked at.
        if (encrypt)
            aes.EncryptEcb(Input().data(), n, out.data(), &length);
        else
            aes.DecryptEcb(Input().data(), n, out.data(), &length);
        benchmark::ClobberMemory();
    }
    Bytes(state, size_t(n));
}

void AesEncrypt_Ours(benchmark::State& state) {
    OursEcb(state, true);
}
void AesDecrypt_Ours(benchmark::State& state) {
    OursEcb(state, false);
}

void OpenSslEcb(benchmark::State& state, bool encrypt) {
    const int n = int(state.range(0));
    std::vector<uint8_t> out(size_t(n) + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey, nullptr, encrypt ? 1 : 0);
    // With padding on, a decrypting update holds back the last block until the final call. Turning
    // it off lets one update process the whole message, provided the length is a multiple of 16,
    // as 64, 4096 and 1 MiB are.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int length;
    for (auto _ : state) {
        // ECB carries nothing from one block to the next, so the same context can be used again in
        // each iteration without a new init.
        EVP_CipherUpdate(ctx, out.data(), &length, Input().data(), n);
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(ctx);
    Bytes(state, size_t(n));
}

void AesEncrypt_OpenSsl(benchmark::State& state) {
    OpenSslEcb(state, true);
}
void AesDecrypt_OpenSsl(benchmark::State& state) {
    OpenSslEcb(state, false);
}

void Md5_Ours(benchmark::State& state) {
    const auto& in = Input();
    for (auto _ : state) {
        // A digest ends with Md5Final, so each iteration starts a new context. EVP_Digest also
        // does its set-up inside the call, so both sides pay for it.
        Md5Context c;
        Md5Init(&c);
        Md5Update(&c, in.data(), kSize);
        Md5Final(&c);
        benchmark::DoNotOptimize(c.digest);
    }
    Bytes(state, kSize);
}

void Md5_OpenSsl(benchmark::State& state) {
    const auto& in = Input();
    unsigned char digest[16];
    unsigned int length;
    for (auto _ : state) {
        EVP_Digest(in.data(), kSize, digest, &length, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    Bytes(state, kSize);
}

void Base64Encode_Ours(benchmark::State& state) {
    CBase64 b64;
    std::vector<uint8_t> out;
    for (auto _ : state) {
        b64.EncodeBytes(Mib(), out);
        benchmark::DoNotOptimize(out.data());
    }
    Bytes(state, kSize);
}

void Base64Encode_OpenSsl(benchmark::State& state) {
    // 1,048,576 bytes are 349,525 groups of three and one byte over, so the text takes 349,526 * 4
    // = 1,398,104 characters and EVP_EncodeBlock adds a zero byte. The expression gives 1,398,108,
    // where the 8 covers the last group and the zero.
    std::vector<uint8_t> out(kSize / 3 * 4 + 8);
    for (auto _ : state) {
        EVP_EncodeBlock(out.data(), Input().data(), int(kSize));
        benchmark::DoNotOptimize(out.data());
    }
    Bytes(state, kSize);
}

// Both decoders read this one text, made by our encoder, so they are compared on identical input.
const std::vector<uint8_t>& Encoded() {
    static const std::vector<uint8_t> text = [] {
        std::vector<uint8_t> out;
        CBase64().EncodeBytes(Mib(), out);
        return out;
    }();
    return text;
}

void Base64Decode_Ours(benchmark::State& state) {
    CBase64 b64;
    std::vector<uint8_t> out;
    for (auto _ : state) {
        b64.DecodeBytes(Encoded(), out);
        benchmark::DoNotOptimize(out.data());
    }
    Bytes(state, kSize);
}

void Base64Decode_OpenSsl(benchmark::State& state) {
    // EVP_DecodeBlock writes three bytes for every four characters and counts padding as zero
    // bytes, so it writes 1,048,578 bytes here, two more than kSize.
    std::vector<uint8_t> out(kSize + 8);
    for (auto _ : state) {
        EVP_DecodeBlock(out.data(), Encoded().data(), int(Encoded().size()));
        benchmark::DoNotOptimize(out.data());
    }
    Bytes(state, kSize);
}

// A 1 MiB request through both layers off (as the game channel sends), 4000-byte pieces, sealed
// frames into memory.
RequestRecord BigRecord() {
    RequestRecord r;
    r.head.requestId = 1001;
    r.dataLength = int32_t(kSize);
    // The record only borrows the shared input buffer. It must not be given to FreeRequestData,
    // and whatever packs it may only read the data.
    r.data = const_cast<uint8_t*>(Input().data());
    return r;
}

// Packs the record into chunks, then cuts these into frames appended to wire. The piece size 4000
// is passed to both steps here and again to ReadFrame and UnpackMessage in the decoder, so the
// four have to be changed together.
size_t EncodeFrames(std::vector<uint8_t>& wire) {
    COztTransform transform(nullptr, 0, 0, 0);
    CByteBuffer chunks;
    PackMessage(BigRecord(), transform, 4000, chunks);
    FrameSendState state;
    // Clearing keeps the capacity, so the reserve made by FrameEncode_Ours still serves in later
    // iterations.
    wire.clear();
    SendMessageFrames(chunks.GetData(), size_t(chunks.GetLength()), 1, 0, true, 4000, state,
                      [&](const uint8_t* p, size_t n) {
                          // This sink takes all it is offered and returns n, so the sender never
                          // meets a partial write.
                          wire.insert(wire.end(), p, p + n);
                          return n;
                      });
    return wire.size();
}

void FrameEncode_Ours(benchmark::State& state) {
    std::vector<uint8_t> wire;
    wire.reserve(kSize * 2);
    for (auto _ : state) benchmark::DoNotOptimize(EncodeFrames(wire));
    Bytes(state, kSize);
}

void FrameDecode_Ours(benchmark::State& state) {
    std::vector<uint8_t> wire;
    EncodeFrames(wire);
    COztTransform transform(nullptr, 0, 0, 0);
    for (auto _ : state) {
        CByteBuffer pieces;
        pieces.Reserve(int(wire.size()));
        size_t at = 0;
        RequestRecord out;
        // Each pass reads one frame at the current offset and moves on by the frame's full size. A
        // status other than Piece ends the loop without unpacking; otherwise it ends at the frame
        // marked as the last chunk.
        for (;;) {
            FrameView v = ReadFrame(wire.data() + at, wire.size() - at, 4000);
            if (v.status != FrameStatus::Piece) break;
            uint8_t len[4];
            // Each piece is stored behind its own four-byte length, which is the form handed to
            // UnpackMessage.
            WriteLe32(len, v.pieceLength);
            pieces.Append(len, 4);
            pieces.Append(v.piece, v.pieceLength);
            at += v.size;
            if (v.header.lastChunk) {
                UnpackMessage(pieces, transform, 4000, &out);
                // The record is new in each iteration, so its data has to be released here or the
                // blocks would pile up over the run.
                FreeRequestData(&out);
                break;
            }
        }
    }
    Bytes(state, kSize);
}

void Frame_Memcpy(benchmark::State& state) {
    std::vector<uint8_t> out(kSize);
    for (auto _ : state) {
        std::memcpy(out.data(), Input().data(), kSize);
        benchmark::ClobberMemory();
    }
    Bytes(state, kSize);
}

const int64_t kCrcSizes[] = {int64_t(kSize), int64_t(kLargeSize)};
const int64_t kAesSizes[] = {64, 4096, int64_t(kSize)};

// Each size becomes a benchmark of its own under the shared name, told apart by its argument.
void Register(const char* name, void (*fn)(benchmark::State&), const int64_t* sizes, int count) {
    for (int i = 0; i < count; ++i)
        Repeat(benchmark::RegisterBenchmark(name, fn)->Arg(sizes[i]), 5);
}

void Register(const char* name, void (*fn)(benchmark::State&)) {
    Repeat(benchmark::RegisterBenchmark(name, fn), 5);
}

// Builds the name the library gives a benchmark with one argument, such as Crc32_Ours/1048576, for
// the lookups after the run.
std::string Sized(const char* name, size_t n) {
    return std::string(name) + "/" + std::to_string(n);
}

}  // namespace

int main(int argc, char** argv) {
    Register("Crc32_Ours", Crc32_Ours, kCrcSizes, 2);
    Register("Crc32_Fold128", Crc32_Fold128, kCrcSizes, 2);
    Register("Crc32_Zlib", Crc32_Zlib, kCrcSizes, 2);
    // Skipping the first entry leaves 16 MiB as the only size for the read pass.
    Register("Read_Memory", Read_Memory, kCrcSizes + 1, 1);
    Repeat(benchmark::RegisterBenchmark("Crc32_OverRead", Crc32_OverRead)
               ->Arg(int64_t(kLargeSize))
               ->UseManualTime(),
           5);
    Register("AesEncrypt_Ours", AesEncrypt_Ours, kAesSizes, 3);
    Register("AesEncrypt_OpenSsl", AesEncrypt_OpenSsl, kAesSizes, 3);
    Register("AesDecrypt_Ours", AesDecrypt_Ours, kAesSizes, 3);
    Register("AesDecrypt_OpenSsl", AesDecrypt_OpenSsl, kAesSizes, 3);
    Register("Md5_Ours", Md5_Ours);
    Register("Md5_OpenSsl", Md5_OpenSsl);
    Register("Base64Encode_Ours", Base64Encode_Ours);
    Register("Base64Encode_OpenSsl", Base64Encode_OpenSsl);
    Register("Base64Decode_Ours", Base64Decode_Ours);
    Register("Base64Decode_OpenSsl", Base64Decode_OpenSsl);
    Register("FrameEncode_Ours", FrameEncode_Ours);
    Register("FrameDecode_Ours", FrameDecode_Ours);
    Register("Frame_Memcpy", Frame_Memcpy);
    benchmark::Initialize(&argc, argv);
    Mib();  // the input is made before any timing starts
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nmedians; speed of ours relative to the peer (above 1: ours is faster)\n");
    std::printf("%-36s %13s %13s %7s\n", "", "ours", "peer", "ratio");
    reporter.PrintRatio("CRC-32 1 MiB / zlib crc32", Sized("Crc32_Ours", kSize),
                        Sized("Crc32_Zlib", kSize), 1.0);
    reporter.PrintRatio("CRC-32 16 MiB / zlib crc32", Sized("Crc32_Ours", kLargeSize),
                        Sized("Crc32_Zlib", kLargeSize), 1.0);
    reporter.PrintRatio("CRC-32 16 MiB / 128-bit fold", Sized("Crc32_Ours", kLargeSize),
                        Sized("Crc32_Fold128", kLargeSize), 0.0);
    reporter.PrintRatio("CRC-32 16 MiB / read ceiling", Sized("Crc32_Ours", kLargeSize),
                        Sized("Read_Memory", kLargeSize), 0.8);
    // This median is taken within the iterations of a run, unlike the row above it, which divides
    // the medians of two separately run benchmarks.
    const double paired = reporter.Counter(Sized("Crc32_OverRead", kLargeSize), "of_read");
    if (paired > 0)
        std::printf("%-36s %36.2f  (target 0.80: %s)\n", "CRC-32 16 MiB / read, paired", paired,
                    paired >= 0.8 ? "met" : "missed");
    // Bytes per nanosecond equal GB/s: 16,777,216 bytes in 1,000,000 ns are 16.8 GB/s.
    const double readNs = reporter.Ns(Sized("Read_Memory", kLargeSize));
    if (readNs > 0)
        std::printf("read ceiling: %.1f GB/s; CRC-32 wide fold %s on this processor\n",
                    double(kLargeSize) / readNs,
                    Crc32PathAvailable(Crc32Path::Fold512) ? "in use" : "not available");
    // At 64 bytes the padded block weighs most: ours encrypts five blocks to the peer's four, and
    // 4 / 5 = 0.8. At 4096 bytes it is 257 to 256.
    for (int64_t n : kAesSizes) {
        const std::string label = "AES-128-ECB encrypt " + std::to_string(n) + " / OpenSSL";
        reporter.PrintRatio(label.c_str(), Sized("AesEncrypt_Ours", size_t(n)),
                            Sized("AesEncrypt_OpenSsl", size_t(n)), n == 64 ? 0.8 : 1.0);
    }
    for (int64_t n : kAesSizes) {
        const std::string label = "AES-128-ECB decrypt " + std::to_string(n) + " / OpenSSL";
        reporter.PrintRatio(label.c_str(), Sized("AesDecrypt_Ours", size_t(n)),
                            Sized("AesDecrypt_OpenSsl", size_t(n)), n == 64 ? 0.8 : 1.0);
    }
    reporter.PrintRatio("MD5 / OpenSSL", "Md5_Ours", "Md5_OpenSsl", 0.9);
    reporter.PrintRatio("Base64 encode / OpenSSL", "Base64Encode_Ours", "Base64Encode_OpenSsl",
                        0.0);
    reporter.PrintRatio("Base64 decode / OpenSSL", "Base64Decode_Ours", "Base64Decode_OpenSsl",
                        0.0);
    reporter.PrintRatio("frame encode / memcpy", "FrameEncode_Ours", "Frame_Memcpy", 0.0);
    reporter.PrintRatio("frame decode / memcpy", "FrameDecode_Ours", "Frame_Memcpy", 0.0);
    benchmark::Shutdown();
    return 0;
}
