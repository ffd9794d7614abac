// The input module's snapshot of the pointer and keys, attached to input events as their second
// parameter; entities read the movement from it when they are dragged.
#pragma once
#include <cstdint>

class MemoryPool;

struct InputState {
    int32_t x = 0;  // view coordinates
    int32_t y = 0;
    int32_t dx = 0;  // movement at the last position update
    int32_t dy = 0;
    uint32_t flags = 0;  // 0x10 left, 0x20 right, 0x80000 middle held; 0x100000 a key held
    int32_t hoveredId = 0;
    int32_t focusedId = 0;
    int32_t keyFlags = 0;
    int32_t lastKeyDown = 0;
    int32_t lastKeyUp = 0;
    int32_t repeatCount = 0;
    char character[2] = {0, 0};  // a single byte and 0, or a GBK lead and trail byte
    MemoryPool* pool = nullptr;  // the input module's pool of these snapshots
};
