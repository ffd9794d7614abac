// Digests, codecs and frames per MiB, each beside its peer in the same run: zlib's crc32,
// OpenSSL's AES-128-ECB, MD5 and Base64, and memcpy as the ceiling for the frame codec. After the
// table it prints, for each pair, how fast ours is relative to the peer (above 1: ours is faster).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "net/aes.h"
#include "net/base64.h"
#include "net/crc32.h"
#include "net/md5.h"
#include "net/message_codec.h"
#include "net/wire_format.h"

namespace {

constexpr size_t kSize = 1 << 20;
const uint8_t kKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

const std::vector<uint8_t>& Input() {
    static const std::vector<uint8_t> data = [] {
        std::mt19937 g(7);
        std::vector<uint8_t> v(kSize);
        for (auto& b : v) b = uint8_t(g());
        return v;
    }();
    return data;
}

void Bytes(benchmark::State& state, size_t perIteration) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(perIteration));
}

void Crc32_Ours(benchmark::State& state) {
    const auto& in = Input();
    for (auto _ : state) benchmark::DoNotOptimize(Crc32Compute(in.data(), in.size()));
    Bytes(state, kSize);
}

void Crc32_Zlib(benchmark::State& state) {
    const auto& in = Input();
    for (auto _ : state) benchmark::DoNotOptimize(crc32(0, in.data(), uInt(in.size())));
    Bytes(state, kSize);
}

void OursEcb(benchmark::State& state, bool encrypt) {
    const auto& in = Input();
    std::vector<uint8_t> out(kSize + 16);
    CAes aes;
    aes.SetKey(kKey, 128);
    int length;
    for (auto _ : state) {
        if (encrypt)
            aes.EncryptEcb(in.data(), int(kSize), out.data(), &length);
        else
            aes.DecryptEcb(in.data(), int(kSize), out.data(), &length);
        benchmark::ClobberMemory();
    }
    Bytes(state, kSize);
}

void AesEncrypt_Ours(benchmark::State& state) {
    OursEcb(state, true);
}
void AesDecrypt_Ours(benchmark::State& state) {
    OursEcb(state, false);
}

void OpenSslEcb(benchmark::State& state, bool encrypt) {
    const auto& in = Input();
    std::vector<uint8_t> out(kSize + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey, nullptr, encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int length;
    for (auto _ : state) {
        EVP_CipherUpdate(ctx, out.data(), &length, in.data(), int(kSize));
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(ctx);
    Bytes(state, kSize);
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
        Md5Context c;
        Md5Init(&c);
        Md5Update(&c, in.data(), in.size());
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
        EVP_Digest(in.data(), in.size(), digest, &length, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    Bytes(state, kSize);
}

void Base64Encode_Ours(benchmark::State& state) {
    CBase64 b64;
    std::vector<uint8_t> out;
    for (auto _ : state) {
        b64.EncodeBytes(Input(), out);
        benchmark::DoNotOptimize(out.data());
    }
    Bytes(state, kSize);
}

void Base64Encode_OpenSsl(benchmark::State& state) {
    std::vector<uint8_t> out(kSize / 3 * 4 + 8);
    for (auto _ : state) {
        EVP_EncodeBlock(out.data(), Input().data(), int(kSize));
        benchmark::DoNotOptimize(out.data());
    }
    Bytes(state, kSize);
}

const std::vector<uint8_t>& Encoded() {
    static const std::vector<uint8_t> text = [] {
        std::vector<uint8_t> out;
        CBase64().EncodeBytes(Input(), out);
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
    r.data = const_cast<uint8_t*>(Input().data());
    return r;
}

size_t EncodeFrames(std::vector<uint8_t>& wire) {
    COztTransform transform(nullptr, 0, 0, 0);
    CByteBuffer chunks;
    PackMessage(BigRecord(), transform, 4000, chunks);
    FrameSendState state;
    wire.clear();
    SendMessageFrames(chunks.GetData(), size_t(chunks.GetLength()), 1, 0, true, 4000, state,
                      [&](const uint8_t* p, size_t n) {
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
        for (;;) {
            FrameView v = ReadFrame(wire.data() + at, wire.size() - at, 4000);
            if (v.status != FrameStatus::Piece) break;
            uint8_t len[4];
            WriteLe32(len, v.pieceLength);
            pieces.Append(len, 4);
            pieces.Append(v.piece, v.pieceLength);
            at += v.size;
            if (v.header.lastChunk) {
                UnpackMessage(pieces, transform, 4000, &out);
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

BENCHMARK(Crc32_Ours);
BENCHMARK(Crc32_Zlib);
BENCHMARK(AesEncrypt_Ours);
BENCHMARK(AesEncrypt_OpenSsl);
BENCHMARK(AesDecrypt_Ours);
BENCHMARK(AesDecrypt_OpenSsl);
BENCHMARK(Md5_Ours);
BENCHMARK(Md5_OpenSsl);
BENCHMARK(Base64Encode_Ours);
BENCHMARK(Base64Encode_OpenSsl);
BENCHMARK(Base64Decode_Ours);
BENCHMARK(Base64Decode_OpenSsl);
BENCHMARK(FrameEncode_Ours);
BENCHMARK(FrameDecode_Ours);
BENCHMARK(Frame_Memcpy);

// Keeps each run's time per iteration so that the pairs can be compared after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatio(const char* label, const char* ours, const char* peer, double target) {
        auto a = m_times.find(ours);
        auto b = m_times.find(peer);
        if (a == m_times.end() || b == m_times.end() || a->second <= 0) return;
        const double ratio = b->second / a->second;
        if (target > 0)
            std::printf("%-34s %6.2f  (target %.2f: %s)\n", label, ratio, target,
                        ratio >= target ? "met" : "missed");
        else
            std::printf("%-34s %6.2f\n", label, ratio);
    }

private:
    std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nspeed of ours relative to the peer (above 1: ours is faster)\n");
    reporter.PrintRatio("CRC-32 / zlib crc32", "Crc32_Ours", "Crc32_Zlib", 1.0);
    reporter.PrintRatio("AES-128-ECB encrypt / OpenSSL", "AesEncrypt_Ours", "AesEncrypt_OpenSsl",
                        0.5);
    reporter.PrintRatio("AES-128-ECB decrypt / OpenSSL", "AesDecrypt_Ours", "AesDecrypt_OpenSsl",
                        0.5);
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
