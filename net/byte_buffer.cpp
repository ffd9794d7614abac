// The capacity rounds up to whole KiB as callers read it; the block behind it grows at least
// by half each time, so that a long run of appends copies each byte only a few times.
#include "net/byte_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

// Owns one heap block whose content starts at its first byte and ends at m_end. Adding bytes goes
// through Reserve when the capacity is too small, and taking bytes from the front moves the rest
// down. Any of these can therefore invalidate pointers obtained from GetData.
CByteBuffer::~CByteBuffer() {
    delete[] m_begin;
}

void CByteBuffer::Reset() {
    if (!m_begin) Reserve(1024);
    m_end = m_begin;
}

int CByteBuffer::Reserve(int n) {
    // 0 here means that n already fits, while further down it means failure. Append and Prepend
    // compare with the capacity first to tell the two apart.
    if (n <= m_capacity) return 0;
    const int64_t rounded = (int64_t(n) + 1023) / 1024 * 1024;
    if (rounded > INT32_MAX) return 0;
    // With 4096 allocated, a request for 5000 rounds to 5120 but allocates 6144. A later request
    // for 6000 then only raises the capacity to 6144, without copying.
    if (rounded > m_allocated) {
        const int64_t grown = std::min<int64_t>(int64_t(m_allocated) * 3 / 2, INT32_MAX);
        const int64_t size = std::max(rounded, grown);
        auto* block = new (std::nothrow) uint8_t[size_t(size)];
        // The old block is still in place, so a failed growth loses nothing.
        if (!block) return 0;
        const int length = GetLength();
        if (length > 0) std::memcpy(block, m_begin, size_t(length));
        delete[] m_begin;
        m_begin = block;
        m_end = block + length;
        m_allocated = int(size);
    }
    m_capacity = int(rounded);
    return m_capacity;
}

int CByteBuffer::Append(const void* bytes, int n) {
    if (n < 0 || (n > 0 && !bytes)) return 0;
    // Summed in 64 bits, so that the int additions below can't overflow.
    if (int64_t(GetLength()) + n > INT32_MAX) return 0;
    // Growing may free the old block, so bytes must not point into this buffer.
    if (GetLength() + n > m_capacity && Reserve(GetLength() + n) == 0) return 0;
    if (n > 0) std::memcpy(m_end, bytes, size_t(n));
    m_end += n;
    return n;
}

int CByteBuffer::Prepend(const void* bytes, int n) {
    if (n < 0 || (n > 0 && !bytes)) return 0;
    if (int64_t(GetLength()) + n > INT32_MAX) return 0;
    if (GetLength() + n > m_capacity && Reserve(GetLength() + n) == 0) return 0;
    if (n > 0) {
        // The ranges may overlap, hence memmove, and the content must move up before the new bytes
        // overwrite the front.
        std::memmove(m_begin + n, m_begin, size_t(GetLength()));
        std::memcpy(m_begin, bytes, size_t(n));
    }
    m_end += n;
    return n;
}

int CByteBuffer::Read(void* target, int n) {
    if (n < 0 || n > m_capacity) return 0;
    const int count = n < GetLength() ? n : GetLength();
    if (count > 0 && !target) return 0;
    if (count > 0) std::memcpy(target, m_begin, size_t(count));
    return Consume(count);
}

int CByteBuffer::Consume(int n) {
    if (n < 0 || n > m_capacity) return 0;
    const int count = n < GetLength() ? n : GetLength();
    if (count > 0) std::memmove(m_begin, m_begin + count, size_t(GetLength() - count));
    m_end -= count;
    return count;
}
