// The engine's data buffer and block pool.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/data_buffer.h"
#include "engine/memory_pool.h"

#if defined(__SANITIZE_ADDRESS__)
#define POOL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POOL_TEST_ASAN 1
#endif
#endif
#ifdef POOL_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

std::string Bytes(DataBuffer& b, int from, int n) {
    return std::string(reinterpret_cast<const char*>(b.GetAt(from)), size_t(n));
}

TEST(DataBuffer, GrowsWhileSizePlusLengthReachesTheCapacity) {
    struct Case {
        int length;
        int size;
        int capacity;
    } cases[] = {{31, 31, 32}, {32, 32, 64}, {63, 63, 64}, {64, 64, 128}, {0, 0, 32}};
    for (auto c : cases) {
        DataBuffer b;
        std::string data(size_t(c.length), 'd');
        EXPECT_EQ(b.Append(data.data(), c.length), c.size) << c.length;
        EXPECT_EQ(b.GetCapacity(), c.capacity) << c.length;
    }
    DataBuffer b;
    EXPECT_EQ(b.Append("x", -1), 0);
    EXPECT_EQ(b.Append(nullptr, 4), 0);
}

TEST(DataBuffer, GetAtResetAndSeek) {
    DataBuffer b;
    b.Append("0123456789", 10);
    EXPECT_EQ(b.GetAt(10), b.GetAt(0) + 10);  // the end itself
    EXPECT_EQ(b.GetAt(11), nullptr);
    EXPECT_EQ(b.GetAt(-1), nullptr);

    std::string big(100, 'b');
    b.Append(big.data(), 100);
    ASSERT_EQ(b.GetCapacity(), 128);
    b.Reset();
    EXPECT_EQ(b.GetCapacity(), 128);
    EXPECT_EQ(b.GetSize(), 0);
    const uint8_t* p = b.GetAt(0);
    for (int i = 0; i < 128; ++i) ASSERT_EQ(p[i], 0) << i;
    b.Append("ab", 2);
    EXPECT_EQ(Bytes(b, 0, 2), "ab");  // the cursor went back to the start

    DataBuffer c;
    c.Append("0123456789", 10);
    c.Seek(1000);
    c.Append("X", 1);
    EXPECT_EQ(Bytes(c, 0, 11), "0123456789X");
}

TEST(DataBuffer, AppendWritesAtTheCursorAndGrowthMovesItToTheEnd) {
    DataBuffer b;
    b.Append("abcdef", 6);
    b.Seek(2);
    EXPECT_EQ(b.Append("XY", 2), 8);  // overwrites, and the size still grows
    EXPECT_EQ(Bytes(b, 0, 8), std::string("abXYef\0\0", 8));

    DataBuffer g;
    std::string thirty(30, 't');
    g.Append(thirty.data(), 30);
    g.Seek(0);
    EXPECT_EQ(g.Append("zz", 2), 32);  // grows: the write goes to the end
    EXPECT_EQ(g.GetCapacity(), 64);
    EXPECT_EQ(Bytes(g, 0, 32), thirty + "zz");
}

TEST(DataBuffer, SkipStaysInsideTheContent) {
    DataBuffer b;
    b.Append("0123456789", 10);
    b.Seek(0);
    b.Skip(1000);  // an unchecked skip would put the next append far outside the block
    EXPECT_EQ(b.Append("abcd", 4), 14);
    EXPECT_EQ(Bytes(b, 0, 14), "0123456789abcd");
    b.Seek(4);
    b.Skip(-100);
    b.Append("S", 1);
    EXPECT_EQ(Bytes(b, 0, 2), "S1");
    b.Seek(2);
    b.Skip(3);
    b.Append("K", 1);
    EXPECT_EQ(Bytes(b, 0, 7), "S1234K6");
}

TEST(MemoryPool, ChunksFillFirstFitAndGrowByDoubling) {
    const int64_t reserved = MemoryPool::GetReservedBytes();
    const int64_t used = MemoryPool::GetUsedBytes();
    {
        MemoryPool pool(16, 64);
        EXPECT_EQ(pool.GetFirstChunkSize(), 1536);
        EXPECT_EQ(MemoryPool::GetReservedBytes() - reserved, 1536);
        void* blocks[64];
        for (auto& b : blocks) {
            b = pool.Alloc(16);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 8, 0u);
        }
        EXPECT_EQ(pool.GetChunkCount(), 1);  // 64 blocks of 16 + 8 fill 1536 exactly
        EXPECT_EQ(static_cast<char*>(blocks[1]) - static_cast<char*>(blocks[0]), 24);
        EXPECT_EQ(MemoryPool::GetUsedBytes() - used, 64 * 16);

        EXPECT_NE(pool.Alloc(16), nullptr);
        EXPECT_EQ(pool.GetChunkCount(), 2);  // the second chunk has the base size
        EXPECT_EQ(pool.GetTotalBytes(), 3072);
        EXPECT_EQ(pool.GetNextChunkSize(), 3072);
        EXPECT_NE(pool.Alloc(2000), nullptr);  // no room in either: a chunk of 3072
        EXPECT_EQ(pool.GetTotalBytes(), 6144);
        EXPECT_NE(pool.Alloc(10000), nullptr);  // larger than the next size: n + 8
        EXPECT_EQ(pool.GetTotalBytes(), 6144 + 10008);

        // A freed block goes to the front of its chunk's list and is the next one given.
        pool.Free(blocks[7]);
        EXPECT_EQ(pool.Alloc(16), blocks[7]);
        pool.Free(blocks[3]);
        EXPECT_EQ(pool.Alloc(8), blocks[3]);  // 16 < 8 + 8: the block is taken whole

        int local;
        const int64_t before = MemoryPool::GetUsedBytes();
        pool.Free(&local);  // not from this pool: ignored
        EXPECT_EQ(MemoryPool::GetUsedBytes(), before);
        EXPECT_EQ(pool.Alloc(-1), nullptr);
    }
    EXPECT_EQ(MemoryPool::GetReservedBytes(), reserved);
    EXPECT_EQ(MemoryPool::GetUsedBytes(), used);
}

TEST(MemoryPool, ResetFreesEverythingAndSpareBytesWaitForIt) {
    const int64_t used = MemoryPool::GetUsedBytes();
    MemoryPool pool(12, 1);   // one chunk of 20: a free block of 12
    void* a = pool.Alloc(8);  // 12 < 8 + 8: taken whole, 4 bytes wait for Reset
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(pool.GetFreeBytes(), 20 - 8);
    void* b = pool.Alloc(1);
    EXPECT_EQ(pool.GetChunkCount(), 2);
    std::memset(a, 0xAA, 8);
    std::memset(b, 0xBB, 1);
    pool.Reset();
    EXPECT_EQ(MemoryPool::GetUsedBytes(), used);
    EXPECT_EQ(pool.GetFreeBytes(), pool.GetTotalBytes());
    EXPECT_EQ(pool.Alloc(12), a);  // the whole first block again
}

#ifdef POOL_TEST_ASAN
// Under AddressSanitizer a block is poisoned from its Free to its next Alloc, and so is the free
// space of a chunk, so a run or record used after it went back fails the test that does it.
TEST(MemoryPool, FreedBlocksAndFreeSpaceArePoisoned) {
    auto poisoned = [](const void* p) { return __asan_address_is_poisoned(p) != 0; };
    MemoryPool pool(16, 4);
    auto* a = static_cast<char*>(pool.Alloc(16));
    auto* b = static_cast<char*>(pool.Alloc(16));
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(poisoned(a) || poisoned(a + 15) || poisoned(b + 15));
    EXPECT_TRUE(poisoned(b + 16 + 8));  // past the next free block's header
    pool.Free(a);
    EXPECT_TRUE(poisoned(a) && poisoned(a + 15));
    EXPECT_FALSE(poisoned(b));
    EXPECT_DEATH(
        {
            volatile char c = a[3];
            (void)c;
        },
        "use-after-poison");
    EXPECT_EQ(pool.Alloc(16), a);
    EXPECT_FALSE(poisoned(a) || poisoned(a + 15));
    pool.Reset();
    EXPECT_TRUE(poisoned(a) && poisoned(b));
    EXPECT_EQ(pool.Alloc(8), a);
    EXPECT_FALSE(poisoned(a + 7));
    EXPECT_TRUE(poisoned(a + 8 + 8));
}
#endif

}  // namespace
