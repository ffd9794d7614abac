// The growable byte block every layer of the socket works in. Its capacity is a whole number of
// KiB, grows when bytes must fit and never shrinks; the memory behind it grows geometrically.
#pragma once
#include <cstddef>
#include <cstdint>

class CByteBuffer {
public:
    CByteBuffer() = default;
    virtual ~CByteBuffer();
    CByteBuffer(const CByteBuffer&) = delete;
    CByteBuffer& operator=(const CByteBuffer&) = delete;

    // Empties the buffer; a buffer without a block gets a 1 KiB block.
    void Reset();
    int GetLength() const { return int(m_end - m_begin); }
    int GetCapacity() const { return m_capacity; }
    // Pointer to the byte at offset (unchecked, as callers index what they appended); null
    // without a block.
    uint8_t* GetData(int offset = 0) { return m_begin ? m_begin + offset : nullptr; }
    const uint8_t* GetData(int offset = 0) const { return m_begin ? m_begin + offset : nullptr; }

    // Both answer n, or 0 when n is negative or the block cannot grow to hold it.
    int Append(const void* bytes, int n);
    int Prepend(const void* bytes, int n);
    // n larger than the capacity: nothing, 0. Otherwise min(n, length) bytes are copied to
    // target (Read) or only dropped (Consume) from the front; answers that count.
    int Read(void* target, int n);
    int Consume(int n);
    // Grows so that n bytes fit: the new capacity when the block grew, else 0.
    int Reserve(int n);

private:
    uint8_t* m_begin = nullptr;
    uint8_t* m_end = nullptr;
    int m_capacity = 0;   // what callers are told: the bytes asked for, in whole KiB
    int m_allocated = 0;  // the block's real size, at least the capacity
};
