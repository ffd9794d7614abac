// One fuzz input as a sequence of notifications, each read from a fresh state by the caller: a
// code byte (it picks a code of the least-length table, or one the table does not hold), a body
// length byte (255: the rest of the input) and that many body bytes, cut to what is left. Each
// body is on the heap of its own size so a read past it is caught. The handler gets it, then
// records it as the last notification. The caller builds its application anew for every input,
// so a crash comes back from the saved input alone.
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

template <class Handler>
void DispatchFuzzNotifications(Handler& handler, const uint8_t* data, size_t size) {
    size_t at = 0;
    while (at < size) {
        const uint8_t code = data[at++];
        size_t length = at < size ? data[at++] : 0;
        if (length == 255 || length > size - at) length = size - at;
        uint8_t* record = static_cast<uint8_t*>(std::malloc(length + 1));
        record[0] = code;
        if (length) std::memcpy(record + 1, data + at, length);
        DispatchFuzzNotification(handler, record, length + 1);
        std::free(record);
        at += length;
    }
}
