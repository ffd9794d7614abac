// A pool of small blocks carved out of large chunks, first fit, with two process-wide counters
// (bytes reserved by all pools' chunks, bytes handed out and not returned) that the engine's
// system board shows.
#pragma once
#include <atomic>
#include <cstdint>

class MemoryPool {
public:
    // The first chunk holds itemCount blocks of itemSize bytes with their 8-byte headers.
    MemoryPool(int itemSize, int itemCount);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // n bytes from the first chunk with room, a new chunk when none has (null for n < 0 or
    // when memory runs out). Blocks are 8-byte aligned when the sizes asked for are multiples
    // of 8.
    void* Alloc(int n);
    // Gives the block back to its chunk; a pointer from elsewhere is ignored.
    void Free(void* block);
    // Every block of every chunk free again.
    void Reset();
    // Releases every chunk.
    void Destroy();

    int64_t GetTotalBytes() const { return m_total; }
    int64_t GetFreeBytes() const { return m_free; }
    int GetChunkCount() const { return m_chunkCount; }
    int64_t GetNextChunkSize() const { return m_nextChunkSize; }
    int64_t GetFirstChunkSize() const;

    static int64_t GetReservedBytes() { return s_reserved.load(); }
    static int64_t GetUsedBytes() { return s_used.load(); }

private:
    struct Chunk {
        int32_t dataSize = 0;
        int32_t freeHead = -1;  // offset of the first free block's header, -1 for none
        Chunk* next = nullptr;
        uint8_t* data = nullptr;
    };

    Chunk* AddChunk(int64_t size);
    void* TakeFrom(Chunk* chunk, int32_t n);

    int64_t m_total = 0;
    int64_t m_free = 0;
    int64_t m_nextChunkSize = 0;
    int m_chunkCount = 0;
    Chunk* m_first = nullptr;

    static std::atomic<int64_t> s_reserved;
    static std::atomic<int64_t> s_used;
};
