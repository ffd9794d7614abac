// Each block starts with an 8-byte header {size, offset of the next free block}, kept as two
// 32-bit words so that the layout (and every size the counters show) is the same on 64 bits.
#include "engine/memory_pool.h"

#include <cstring>
#include <new>

// In a build with AddressSanitizer the free parts of the chunks are poisoned: a block read or
// written after Free, or past its size, fails there as a freed or overrun heap block would. The
// headers of free blocks stay readable for the pool's own walk.
#if defined(__SANITIZE_ADDRESS__)
#define QSJP_POOL_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QSJP_POOL_POISON 1
#endif
#endif
#ifdef QSJP_POOL_POISON
#include <sanitizer/asan_interface.h>
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), size_t(n))
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), size_t(n))
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

std::atomic<int64_t> MemoryPool::s_reserved{0};
std::atomic<int64_t> MemoryPool::s_used{0};

namespace {

constexpr int32_t kHeader = 8;
constexpr int64_t kMaxChunk = int64_t(1) << 30;

int32_t ReadWord(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void WriteWord(uint8_t* p, int32_t v) {
    std::memcpy(p, &v, 4);
}

}  // namespace

MemoryPool::MemoryPool(int itemSize, int itemCount) {
    int64_t size =
        int64_t(itemCount > 0 ? itemCount : 0) * (int64_t(itemSize > 0 ? itemSize : 0) + kHeader);
    if (size < kHeader) size = kHeader;
    if (size > kMaxChunk) size = kMaxChunk;
    m_nextChunkSize = size;
    AddChunk(size);
}

MemoryPool::~MemoryPool() {
    Destroy();
}

int64_t MemoryPool::GetFirstChunkSize() const {
    return m_first ? m_first->dataSize : 0;
}

MemoryPool::Chunk* MemoryPool::AddChunk(int64_t size) {
    if (size < kHeader || size > kMaxChunk) return nullptr;
    auto* chunk = new (std::nothrow) Chunk;
    if (!chunk) return nullptr;
    // uint64_t storage keeps the data area 8-byte aligned.
    auto* words = new (std::nothrow) uint64_t[size_t(size + 7) / 8];
    if (!words) {
        delete chunk;
        return nullptr;
    }
    chunk->data = reinterpret_cast<uint8_t*>(words);
    chunk->dataSize = int32_t(size);
    chunk->freeHead = 0;
    POOL_POISON(chunk->data + kHeader, size - kHeader);
    WriteWord(chunk->data, int32_t(size) - kHeader);
    WriteWord(chunk->data + 4, -1);
    Chunk** tail = &m_first;
    while (*tail) tail = &(*tail)->next;
    *tail = chunk;
    ++m_chunkCount;
    m_total += size;
    m_free += size;
    s_reserved += size;
    return chunk;
}

void* MemoryPool::TakeFrom(Chunk* chunk, int32_t n) {
    int32_t* link = &chunk->freeHead;
    uint8_t* linkWord = nullptr;  // the header word that holds *link, null for freeHead
    for (int32_t at = chunk->freeHead; at >= 0;) {
        uint8_t* header = chunk->data + at;
        const int32_t size = ReadWord(header);
        const int32_t next = ReadWord(header + 4);
        if (size >= n) {
            int32_t replacement = next;
            if (size >= n + kHeader) {
                // Split: the rest becomes a free block right after the n bytes.
                const int32_t rest = at + kHeader + n;
                POOL_UNPOISON(chunk->data + rest, kHeader);
                WriteWord(chunk->data + rest, size - n - kHeader);
                WriteWord(chunk->data + rest + 4, next);
                replacement = rest;
            }
            // Otherwise the few extra bytes stay unused until Reset.
            if (linkWord)
                WriteWord(linkWord, replacement);
            else
                *link = replacement;
            WriteWord(header, n);
            WriteWord(header + 4, -1);
            POOL_UNPOISON(header + kHeader, n);
            s_used += n;
            m_free -= n;
            return header + kHeader;
        }
        linkWord = header + 4;
        at = next;
    }
    return nullptr;
}

void* MemoryPool::Alloc(int n) {
    if (n < 0 || int64_t(n) + kHeader > kMaxChunk) return nullptr;
    for (Chunk* c = m_first; c; c = c->next) {
        if (void* p = TakeFrom(c, n)) return p;
    }
    const int64_t want = int64_t(n) + kHeader;
    Chunk* chunk = AddChunk(m_nextChunkSize > want ? m_nextChunkSize : want);
    if (!chunk) return nullptr;
    if (m_nextChunkSize < kMaxChunk) m_nextChunkSize *= 2;
    return TakeFrom(chunk, n);
}

void MemoryPool::Free(void* block) {
    if (!block) return;
    auto* p = static_cast<uint8_t*>(block);
    for (Chunk* c = m_first; c; c = c->next) {
        if (p < c->data + kHeader || p > c->data + c->dataSize) continue;
        uint8_t* header = p - kHeader;
        const int32_t size = ReadWord(header);
        POOL_POISON(p, size);
        WriteWord(header + 4, c->freeHead);
        c->freeHead = int32_t(header - c->data);
        s_used -= size;
        m_free += size;
        return;
    }
}

void MemoryPool::Reset() {
    for (Chunk* c = m_first; c; c = c->next) {
        c->freeHead = 0;
        POOL_POISON(c->data + kHeader, c->dataSize - kHeader);
        WriteWord(c->data, c->dataSize - kHeader);
        WriteWord(c->data + 4, -1);
    }
    s_used -= m_total - m_free;
    m_free = m_total;
}

void MemoryPool::Destroy() {
    // What is still handed out leaves the in-use counter with the chunks.
    s_used -= m_total - m_free;
    while (m_first) {
        Chunk* c = m_first;
        m_first = c->next;
        s_reserved -= c->dataSize;
        POOL_UNPOISON(c->data, c->dataSize);
        delete[] reinterpret_cast<uint64_t*>(c->data);
        delete c;
    }
    m_total = m_free = 0;
    m_chunkCount = 0;
}
