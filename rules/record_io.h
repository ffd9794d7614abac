// Field-by-field little-endian reading and writing of the table's flat records. A record lists
// its fields in wire order once (a static Visit over itself); the writer and the reader walk
// that list, so the byte layout never depends on how the compiler lays out the struct.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace rules_io {

inline void PutLe32(uint8_t* out, int32_t value) {
    const uint32_t v = uint32_t(value);
    out[0] = uint8_t(v);
    out[1] = uint8_t(v >> 8);
    out[2] = uint8_t(v >> 16);
    out[3] = uint8_t(v >> 24);
}

inline int32_t GetLe32(const uint8_t* in) {
    return int32_t(uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 |
                   uint32_t(in[3]) << 24);
}

class RecordWriter {
public:
    explicit RecordWriter(uint8_t* out) : m_out(out) {}
    void operator()(const int32_t& v) {
        PutLe32(m_out + m_pos, v);
        m_pos += 4;
    }
    template <size_t N>
    void operator()(const int32_t (&a)[N]) {
        for (const int32_t& v : a) (*this)(v);
    }
    template <size_t N>
    void operator()(const char (&a)[N]) {
        std::memcpy(m_out + m_pos, a, N);
        m_pos += N;
    }
    template <size_t N, size_t M>
    void operator()(const char (&a)[N][M]) {
        for (const auto& row : a) (*this)(row);
    }
    template <size_t N, size_t M>
    void operator()(const int32_t (&a)[N][M]) {
        for (const auto& row : a) (*this)(row);
    }
    template <size_t N>
    void operator()(const uint8_t (&a)[N]) {
        std::memcpy(m_out + m_pos, a, N);
        m_pos += N;
    }
    size_t Position() const { return m_pos; }

private:
    uint8_t* m_out;
    size_t m_pos = 0;
};

class RecordReader {
public:
    explicit RecordReader(const uint8_t* in) : m_in(in) {}
    void operator()(int32_t& v) {
        v = GetLe32(m_in + m_pos);
        m_pos += 4;
    }
    template <size_t N>
    void operator()(int32_t (&a)[N]) {
        for (int32_t& v : a) (*this)(v);
    }
    template <size_t N>
    void operator()(char (&a)[N]) {
        std::memcpy(a, m_in + m_pos, N);
        m_pos += N;
    }
    template <size_t N, size_t M>
    void operator()(char (&a)[N][M]) {
        for (auto& row : a) (*this)(row);
    }
    template <size_t N, size_t M>
    void operator()(int32_t (&a)[N][M]) {
        for (auto& row : a) (*this)(row);
    }
    template <size_t N>
    void operator()(uint8_t (&a)[N]) {
        std::memcpy(a, m_in + m_pos, N);
        m_pos += N;
    }
    size_t Position() const { return m_pos; }

private:
    const uint8_t* m_in;
    size_t m_pos = 0;
};

// Writes the record's kSize bytes; false (nothing written) when the buffer is smaller.
template <class R>
bool WriteRecord(const R& record, uint8_t* out, size_t size) {
    if (out == nullptr || size < R::kSize) return false;
    RecordWriter w(out);
    R::Visit(record, w);
    return w.Position() == R::kSize;
}

// Reads the record from its kSize bytes; false (record untouched) when fewer bytes are given.
template <class R>
bool ReadRecord(R& record, const uint8_t* in, size_t size) {
    if (in == nullptr || size < R::kSize) return false;
    R tmp{};
    RecordReader r(in);
    R::Visit(tmp, r);
    if (r.Position() != R::kSize) return false;
    record = tmp;
    return true;
}

// The text of a fixed field: the bytes up to the first zero, never past the field.
std::string FieldText(const char* field, size_t size);

// Stores text in a fixed field: cut to size - 1 bytes without splitting a GBK character, the
// rest zero, so the field always ends with a zero.
void SetFieldText(char* field, size_t size, std::string_view text);

template <size_t N>
std::string FieldText(const char (&field)[N]) {
    return FieldText(field, N);
}
template <size_t N>
void SetFieldText(char (&field)[N], std::string_view text) {
    SetFieldText(field, N, text);
}

}  // namespace rules_io
