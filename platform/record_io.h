// Records on a wire or in a file: little-endian fields read and written one by one, every length
// checked before a field is read, so the layout never depends on how the compiler lays out a
// struct and no outside byte is read past the end of what arrived.
//
// Declaring a record: list the fields once, in wire order, in a constexpr static Visit, and give
// the byte size the format states. The readers and writers walk that list; the size computed
// from it is checked against kSize when the record is first read or written, so a field left out
// or an array of the wrong length does not compile.
//
//     struct SeatEntry {
//         static constexpr size_t kSize = 44;
//         int32_t userId;
//         int16_t chair, flags;     // any integer or enum: its own width, little-endian
//         char name[32];            // char[N]: GBK text, zero-terminated within the field
//         uint8_t reserved[4];      // uint8_t[N]: raw bytes as they are
//         template <class R, class V>
//         static constexpr void Visit(R& r, V& v) {
//             v(r.userId), v(r.chair), v(r.flags), v(r.name), v(r.reserved);
//         }
//     };
//     struct SeatList {
//         static constexpr size_t kSize = 4 + 3 * SeatEntry::kSize;
//         int32_t count;
//         SeatEntry entries[3];     // arrays of anything, nested records, arrays of records
//         template <class R, class V>
//         static constexpr void Visit(R& r, V& v) { v(r.count), v(r.entries); }
//     };
//
// Reading and writing:
//
//     SeatList list;
//     if (!plat::ReadRecord(list, body, bodyLength)) return;  // short: false, list untouched
//     std::string name = plat::FieldText(list.entries[0].name);
//     plat::SetFieldText(list.entries[0].name, newName);  // cut on a character boundary
//     std::vector<uint8_t> bytes = plat::RecordBytes(list);  // or WriteRecord(list, out, n)
//
// A body read field by field, or at offsets:
//
//     plat::ByteCursor in(body, bodyLength);
//     int32_t count;
//     SeatEntry first;
//     if (!in.I32(count) || !in.Record(first)) return;   // each read false at the end
//     int32_t chair;
//     if (!in.ReadI32At(40, chair)) return;              // offset reads, position unchanged
//
// A text field read from outside bytes always ends with a zero within the field: a field that
// arrives without one keeps the text that fits before its last byte, cut on a character boundary.
#pragma once
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace plat {

// Unchecked loads and stores at a pointer whose bytes the caller has checked.
inline uint16_t GetLe16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t GetLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int32_t GetLeI32(const uint8_t* p) {
    return int32_t(GetLe32(p));
}
inline void SetLe16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void SetLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void SetLeI32(uint8_t* p, int32_t v) {
    SetLe32(p, uint32_t(v));
}

// Appends at the end of a growing buffer.
inline void AppendLe16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void AppendLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
inline void AppendBytes(std::vector<uint8_t>& out, const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (n) out.insert(out.end(), p, p + n);
}

// The text of a fixed field: the bytes up to the first zero, never past the field.
std::string FieldText(const char* field, size_t size);
// Stores text in a fixed field: cut to size - 1 bytes without splitting a GBK character, the
// rest zero, so the field always ends with a zero.
void SetFieldText(char* field, size_t size, std::string_view text);
// Makes sure a field read from outside ends with a zero: a field without one keeps what fits
// before its last byte, cut on a character boundary; a field with one stays as it is.
void TerminateField(char* field, size_t size);

template <size_t N>
std::string FieldText(const char (&field)[N]) {
    return FieldText(field, N);
}
template <size_t N>
void SetFieldText(char (&field)[N], std::string_view text) {
    SetFieldText(field, N, text);
}

namespace record_detail {

template <class T>
using Bare = std::remove_cv_t<T>;

template <class T>
concept Scalar = (std::integral<Bare<T>> && !std::same_as<Bare<T>, bool>) || std::is_enum_v<T>;

template <class T>
concept TextField = std::rank_v<T>
== 1 && std::same_as<Bare<std::remove_extent_t<T>>, char>;

template <class T>
concept RawField = std::rank_v<T>
== 1 && (std::same_as<Bare<std::remove_extent_t<T>>, uint8_t> ||
         std::same_as<Bare<std::remove_extent_t<T>>, int8_t>);

template <class T>
struct UnsignedOf {
    using type = std::make_unsigned_t<Bare<T>>;
};
template <class T>
requires std::is_enum_v<T>
struct UnsignedOf<T> {
    using type = std::make_unsigned_t<std::underlying_type_t<Bare<T>>>;
};
template <class T>
using Unsigned = typename UnsignedOf<T>::type;

// Dispatches each field of a record to the visitor's Scalar, Text and Raw; arrays are walked
// element by element and nested records through their own Visit.
template <class Self>
struct FieldVisitor {
    template <class T>
    constexpr void operator()(T& field) {
        Self& self = static_cast<Self&>(*this);
        if constexpr (requires { Bare<T>::Visit(field, self); }) {
            Bare<T>::Visit(field, self);
        } else if constexpr (TextField<T>) {
            self.Text(field, std::extent_v<T>);
        } else if constexpr (RawField<T>) {
            self.Raw(field, std::extent_v<T>);
        } else if constexpr (std::is_array_v<T>) {
            for (auto& element : field) (*this)(element);
        } else {
            static_assert(Scalar<T>, "a record field is an integer, an enum, an array or a record");
            self.Scalar(field);
        }
    }
};

struct SizeCounter : FieldVisitor<SizeCounter> {
    size_t size = 0;
    template <class T>
    constexpr void Scalar(const T&) {
        size += sizeof(T);
    }
    constexpr void Text(const char*, size_t n) { size += n; }
    template <class B>
    constexpr void Raw(const B*, size_t n) {
        size += n;
    }
};

class Writer : public FieldVisitor<Writer> {
public:
    explicit Writer(uint8_t* out) : m_out(out) {}
    template <class T>
    void Scalar(const T& v) {
        const Unsigned<T> u = Unsigned<T>(v);
        for (size_t i = 0; i < sizeof(T); ++i) m_out[m_pos + i] = uint8_t(u >> (8 * i));
        m_pos += sizeof(T);
    }
    void Text(const char* p, size_t n) { Raw(p, n); }
    void Raw(const void* p, size_t n) {
        std::memcpy(m_out + m_pos, p, n);
        m_pos += n;
    }

private:
    uint8_t* m_out;
    size_t m_pos = 0;
};

class Reader : public FieldVisitor<Reader> {
public:
    explicit Reader(const uint8_t* in) : m_in(in) {}
    template <class T>
    void Scalar(T& v) {
        Unsigned<T> u = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            u |= Unsigned<T>(Unsigned<T>(m_in[m_pos + i]) << (8 * i));
        v = T(u);
        m_pos += sizeof(T);
    }
    void Text(char* p, size_t n) {
        Raw(p, n);
        TerminateField(p, n);
    }
    void Raw(void* p, size_t n) {
        std::memcpy(p, m_in + m_pos, n);
        m_pos += n;
    }

private:
    const uint8_t* m_in;
    size_t m_pos = 0;
};

}  // namespace record_detail

// The record's byte size as its field list gives it.
template <class R>
constexpr size_t RecordSize() {
    R record{};
    record_detail::SizeCounter counter;
    R::Visit(record, counter);
    return counter.size;
}

template <class R>
constexpr void CheckRecordSize() {
    static_assert(RecordSize<R>() == R::kSize, "the field list and kSize disagree");
}

// Writes the record's kSize bytes; false (nothing written) when the buffer is smaller.
template <class R>
bool WriteRecord(const R& record, uint8_t* out, size_t size) {
    CheckRecordSize<R>();
    if (out == nullptr || size < R::kSize) return false;
    record_detail::Writer w(out);
    R::Visit(record, w);
    return true;
}

template <class R>
void AppendRecord(std::vector<uint8_t>& out, const R& record) {
    const size_t at = out.size();
    out.resize(at + R::kSize);
    WriteRecord(record, out.data() + at, R::kSize);
}

template <class R>
std::vector<uint8_t> RecordBytes(const R& record) {
    std::vector<uint8_t> out;
    AppendRecord(out, record);
    return out;
}

// Reads the record from its kSize bytes; false (record untouched) when fewer bytes are given.
template <class R>
bool ReadRecord(R& record, const uint8_t* in, size_t size) {
    CheckRecordSize<R>();
    if (in == nullptr || size < R::kSize) return false;
    R tmp{};
    record_detail::Reader r(in);
    R::Visit(tmp, r);
    record = tmp;
    return true;
}

// Reads little-endian fields over a byte range without ever stepping past its end: each read
// answers false and leaves the position alone when its bytes are not there. The ...At reads take
// an offset from the start of the range and leave the position alone too.
class ByteCursor {
public:
    ByteCursor(const uint8_t* data, size_t length) : m_data(data), m_length(data ? length : 0) {}

    size_t Size() const { return m_length; }
    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_length - m_pos; }
    bool Has(size_t n) const { return n <= Remaining(); }
    const uint8_t* Here() const { return m_data + m_pos; }

    bool Skip(size_t n) {
        if (!Has(n)) return false;
        m_pos += n;
        return true;
    }
    bool U8(uint8_t& v) { return Step(ReadU8At(m_pos, v), 1); }
    bool U16(uint16_t& v) { return Step(ReadU16At(m_pos, v), 2); }
    bool U32(uint32_t& v) { return Step(ReadU32At(m_pos, v), 4); }
    bool I32(int32_t& v) { return Step(ReadI32At(m_pos, v), 4); }
    bool Bytes(void* out, size_t n) { return Step(ReadBytesAt(m_pos, out, n), n); }
    template <class R>
    bool Record(R& record) {
        return Step(ReadRecordAt(m_pos, record), R::kSize);
    }

    // True when n bytes stand at the offset.
    bool HasAt(size_t offset, size_t n) const {
        return offset <= m_length && n <= m_length - offset;
    }
    bool ReadU8At(size_t offset, uint8_t& v) const {
        if (!HasAt(offset, 1)) return false;
        v = m_data[offset];
        return true;
    }
    bool ReadU16At(size_t offset, uint16_t& v) const {
        if (!HasAt(offset, 2)) return false;
        v = GetLe16(m_data + offset);
        return true;
    }
    bool ReadU32At(size_t offset, uint32_t& v) const {
        if (!HasAt(offset, 4)) return false;
        v = GetLe32(m_data + offset);
        return true;
    }
    bool ReadI32At(size_t offset, int32_t& v) const {
        if (!HasAt(offset, 4)) return false;
        v = GetLeI32(m_data + offset);
        return true;
    }
    bool ReadBytesAt(size_t offset, void* out, size_t n) const {
        if (!HasAt(offset, n)) return false;
        if (n) std::memcpy(out, m_data + offset, n);
        return true;
    }
    // The text of a fixed field of `size` bytes at the offset (up to its first zero).
    bool ReadTextAt(size_t offset, size_t size, std::string& text) const {
        if (!HasAt(offset, size)) return false;
        text = FieldText(reinterpret_cast<const char*>(m_data + offset), size);
        return true;
    }
    template <class R>
    bool ReadRecordAt(size_t offset, R& record) const {
        return HasAt(offset, R::kSize) && ReadRecord(record, m_data + offset, R::kSize);
    }

private:
    bool Step(bool ok, size_t n) {
        if (ok) m_pos += n;
        return ok;
    }

    const uint8_t* m_data;
    size_t m_length;
    size_t m_pos = 0;
};

}  // namespace plat
