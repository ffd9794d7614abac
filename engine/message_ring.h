// One engine message and the growing queue that holds a module's messages between frames.
#pragma once
#include <cstdint>
#include <vector>

// {target module, code, param, extra}. param and extra carry pointers for many codes, so they are
// pointer-sized; the meaning of both is fixed by the code.
struct ModuleMessage {
    int32_t target = 0;  // MOD_ id; 0 addresses the core
    int32_t code = 0;    // MSG_ code
    intptr_t param = 0;
    intptr_t extra = 0;
    uint32_t postedFrame = 0;  // the core's frame count when it was posted
};

// A ring of messages that starts with room for 16 and doubles, keeping order, whenever a push
// finds it one short of full. Clear keeps the storage for the next frame.
class MessageRing {
public:
    MessageRing();

    void Push(const ModuleMessage& message);
    // Takes the oldest message; false when the ring is empty.
    bool Pop(ModuleMessage* out);
    void Clear();

    int Count() const { return m_count; }
    int Capacity() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_count == 0; }
    // The i-th queued message from the oldest (0 <= i < Count()).
    const ModuleMessage& At(int i) const;

private:
    std::vector<ModuleMessage> m_items;
    int m_head = 0;
    int m_tail = 0;
    int m_count = 0;
};
