// The socket's byte buffer taking one long message piece by piece, as the reassembly does: 16 MiB
// in 4000-byte pieces, beside std::vector doing the same as the peer. A block that grew only to
// the next KiB would copy everything again on every piece.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "net/byte_buffer.h"

namespace {

constexpr int kPiece = 4000;
constexpr int kTotal = 16 << 20;

void ByteBufferAppends(benchmark::State& state) {
    const std::vector<uint8_t> piece(kPiece, 0x5A);
    for (auto _ : state) {
        CByteBuffer buffer;
        buffer.Reset();
        for (int n = 0; n < kTotal; n += kPiece) buffer.Append(piece.data(), kPiece);
        benchmark::DoNotOptimize(buffer.GetData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kTotal);
}
BENCHMARK(ByteBufferAppends)->Unit(benchmark::kMillisecond);

void VectorAppends(benchmark::State& state) {
    const std::vector<uint8_t> piece(kPiece, 0x5A);
    for (auto _ : state) {
        std::vector<uint8_t> buffer;
        for (int n = 0; n < kTotal; n += kPiece)
            buffer.insert(buffer.end(), piece.begin(), piece.end());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kTotal);
}
BENCHMARK(VectorAppends)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
