// Readers of the game server's reply data for the request client: each checks the length
// before every field and answers false for data that does not hold what it must, so a short or
// hostile reply becomes a failure text and never a read past the data.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The version reply: the server's major and minor version, the first two words.
bool ReadVersionReply(const uint8_t* data, size_t length, int32_t* major, int32_t* minor);

// One hall-button activity the server switches on: its page size and page address.
struct ActiveItem {
    int32_t id = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::string text;
};

// The active configuration (1104 bytes): the on word, the item count, up to 10 ids and one
// '|'-separated text field per item, "WxH!text". Items whose id is not a hall button (0 to
// buttonCount - 1) are left out.
struct ActiveConfigReply {
    static constexpr size_t kSize = 1104;
    int32_t enabled = 0;
    int32_t count = 0;  // as sent, for the log
    std::vector<ActiveItem> items;
};
bool ReadActiveConfig(const uint8_t* data, size_t length, int buttonCount, ActiveConfigReply* out);

// The seat list that opens a 210210 reply in rooms whose player list is hidden: its size
// (60 + count x 136). False when the count is negative or above 8, or the list runs past the data.
bool ReadSeatListSize(const uint8_t* data, size_t length, size_t* size);

// A text the server sends: the bytes up to the first zero or the end of the data.
std::string ReadServerText(const uint8_t* data, size_t length);

// Word i of the reply; false when the data is too short for it.
bool ReadReplyWord(const uint8_t* data, size_t length, size_t index, int32_t* value);
// The 64-bit words 0 and 1 (used and limit of the monthly transfer limit).
bool ReadReplyWords64(const uint8_t* data, size_t length, int64_t* first, int64_t* second);
