// The engine's growable byte buffer with one cursor for appending and reading. A game recording
// lives in one: packets are appended while recording, and playback seeks and steps through it.
#pragma once
#include <cstdint>

class DataBuffer {
public:
    DataBuffer();
    ~DataBuffer();
    DataBuffer(const DataBuffer&) = delete;
    DataBuffer& operator=(const DataBuffer&) = delete;

    // Writes at the cursor and moves it on; the size grows by length. Grows the block while
    // size + length reaches the capacity, so one byte always stays spare. Answers the new size
    // (unchanged when length is negative or the block cannot grow that far).
    int Append(const void* bytes, int length);
    // data + offset for 0 <= offset <= size (the end itself included), else null.
    uint8_t* GetAt(int offset);
    int GetSize() const { return m_size; }
    int GetCapacity() const { return m_capacity; }
    // Size 0, cursor at the start, the whole block zeroed; the capacity stays.
    void Reset();
    // Twice the capacity, the content copied, the cursor at the end of the content.
    bool Grow();
    // Cursor to min(offset, size); a negative offset is the start.
    void Seek(int offset);
    // Moves the cursor by n, kept between the start and the end of the content so that a later
    // append always writes inside the block.
    void Skip(int n);

private:
    int32_t m_size = 0;
    int32_t m_capacity = 0;
    uint8_t* m_data = nullptr;
    uint8_t* m_cursor = nullptr;
};
