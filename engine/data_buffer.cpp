// Doubling growth with zero-filled blocks; the cursor never leaves the written content.
#include "engine/data_buffer.h"

#include <cstring>
#include <new>

// Holds bytes in one heap block that starts as 32 zeroed bytes and doubles on demand. Append
// checks the length, lets Grow replace the block where needed, then copies at the cursor; Seek and
// Skip place that cursor within the content.
DataBuffer::DataBuffer() : m_capacity(32), m_data(new uint8_t[32]()), m_cursor(m_data) {}

DataBuffer::~DataBuffer() {
    delete[] m_data;
}

int DataBuffer::Append(const void* bytes, int length) {
    if (length < 0 || (length > 0 && !bytes)) return m_size;
    // Summed in 64 bits, because two large ints could overflow before the comparison.
    if (int64_t(m_size) + length >= INT32_MAX) return m_size;
    while (m_size + length >= m_capacity) {
        if (!Grow()) return m_size;
    }
    std::memcpy(m_cursor, bytes, size_t(length));
    m_cursor += length;
    m_size += length;
    return m_size;
}

uint8_t* DataBuffer::GetAt(int offset) {
    if (offset < 0 || offset > m_size) return nullptr;
    return m_data + offset;
}

void DataBuffer::Reset() {
    m_size = 0;
    m_cursor = m_data;
    std::memset(m_data, 0, size_t(m_capacity));
}

bool DataBuffer::Grow() {
    // Doubling from 32 ends at 2^30, which is already above INT32_MAX / 2.
    if (m_capacity > INT32_MAX / 2) return false;
    auto* block = new (std::nothrow) uint8_t[size_t(m_capacity) * 2]();
    if (!block) return false;
    std::memcpy(block, m_data, size_t(m_capacity));
    delete[] m_data;
    m_data = block;
    m_capacity *= 2;
    // The old cursor pointed into the block just freed.
    m_cursor = m_data + m_size;
    return true;
}

void DataBuffer::Seek(int offset) {
    if (offset < 0) offset = 0;
    m_cursor = m_data + (offset < m_size ? offset : m_size);
}

void DataBuffer::Skip(int n) {
    const int64_t at = int64_t(m_cursor - m_data) + n;
    m_cursor = m_data + (at < 0 ? 0 : at > m_size ? m_size : at);
}
