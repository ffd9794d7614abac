// One fuzz input as one notification: the first byte picks a code of the least-length table (or
// one the table does not hold), the rest is the body, on the heap of its own size so a read
// past it is caught. The handler gets it, then records it as the last notification.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/notify_codes.h"

template <class Handler>
void DispatchFuzzNotification(Handler& handler, const uint8_t* data, size_t size) {
    if (size < 1) return;
    size_t rows = 0;
    const NotifyLength* table = NotifyLengthTable(rows);
    const int32_t code = data[0] < rows ? table[data[0]].code : 999999;
    uint8_t* body = size > 1 ? static_cast<uint8_t*>(std::malloc(size - 1)) : nullptr;
    if (body) std::memcpy(body, data + 1, size - 1);
    handler.OnNotify(code, body, size - 1);
    handler.RecordLastNotify(code, body, size - 1);
    std::free(body);
}
