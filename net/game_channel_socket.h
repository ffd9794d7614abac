// The socket of the game channel: CRC on every frame, pieces of at most 4000 bytes, the
// greeting that opens each connection, and AES keys chosen from a table of 128-byte key blocks.
// The table is a secret shared with the game server: it is read from the program's keys.ini
// (section "GameChannel", keys "Block0", "Block1", ... of 256 hex digits each) and never logged.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "net/ozt_socket.h"

constexpr int kGameChannelMaxChunk = 4000;
constexpr int kKeyBlockSize = 128;

// Replaces the key table with the blocks of a settings file; blocks end at the first missing or
// malformed one. Answers the number of blocks. Without a call the program's keys.ini is read on
// first use.
int LoadGameChannelKeys(const std::string& path);
int GetGameChannelKeyCount();

// "Hello! Game Channel." and its length without the terminating zero (20).
const char* GetGameChannelGreeting();
int GetGameChannelGreetingLength();

class CGameChannelSocket : public COztSocket {
public:
    static_assert(kKeyBlockSize <= kOwnKeySize);
    CGameChannelSocket(const uint8_t* key, int keyBits, int32_t cipherFlags, int32_t compressFlags);
    ~CGameChannelSocket() override;

    // A non-null key is used as given; a null key takes block 0 of the table with 128 key bits
    // (0, and no key, when the table has no block). The flag words become the defaults.
    int SetKey(const uint8_t* key, int keyBits, int32_t cipherFlags,
               int32_t compressFlags) override;
    // The key becomes a copy of block index of the table (128 key bits), so that reloading the
    // table never moves a key in use, and the flag words the defaults; 0, changing nothing and
    // logging the missing setting, for an index outside the table.
    virtual int SelectKey(int index, int32_t cipherFlags, int32_t compressFlags);
};
