// Little-endian reads over a byte range that never step past its end, and the matching writes.
// Every reader of file bytes in the engine goes through it so that each field is checked first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class ByteCursor {
public:
    ByteCursor(const uint8_t* data, size_t length) : m_data(data), m_length(data ? length : 0) {}

    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_length - m_pos; }
    bool Has(size_t n) const { return n <= Remaining(); }
    const uint8_t* Here() const { return m_data + m_pos; }

    // Each read answers false and leaves the position alone when the bytes are not there.
    bool Skip(size_t n) {
        if (!Has(n)) return false;
        m_pos += n;
        return true;
    }
    bool U8(uint8_t& v) {
        if (!Has(1)) return false;
        v = m_data[m_pos++];
        return true;
    }
    bool U16(uint16_t& v) {
        if (!Has(2)) return false;
        v = uint16_t(m_data[m_pos] | m_data[m_pos + 1] << 8);
        m_pos += 2;
        return true;
    }
    bool U32(uint32_t& v) {
        if (!Has(4)) return false;
        v = uint32_t(m_data[m_pos]) | uint32_t(m_data[m_pos + 1]) << 8 |
            uint32_t(m_data[m_pos + 2]) << 16 | uint32_t(m_data[m_pos + 3]) << 24;
        m_pos += 4;
        return true;
    }
    bool I32(int32_t& v) {
        uint32_t u;
        if (!U32(u)) return false;
        v = int32_t(u);
        return true;
    }
    bool Bytes(void* out, size_t n) {
        if (!Has(n)) return false;
        if (n) std::memcpy(out, m_data + m_pos, n);
        m_pos += n;
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_length;
    size_t m_pos = 0;
};

inline void PutLe16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
inline void PutBytes(std::vector<uint8_t>& out, const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (n) out.insert(out.end(), p, p + n);
}
inline uint32_t GetLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
