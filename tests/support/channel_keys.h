// A test key table for the game channel: blocks whose bytes are known, written into a keys.ini
// of a test's own and loaded as the process's table, so that an in-process server and client
// seal with the same key.
#pragma once
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "net/game_channel_socket.h"

namespace testkeys {

// Block i is filled with the byte 0x10 * (i + 1) + position % 16.
inline std::array<uint8_t, kKeyBlockSize> Block(int i) {
    std::array<uint8_t, kKeyBlockSize> b;
    for (int k = 0; k < kKeyBlockSize; ++k) b[size_t(k)] = uint8_t(0x10 * (i + 1) + k % 16);
    return b;
}

inline std::string Hex(const std::array<uint8_t, kKeyBlockSize>& b) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t v : b) {
        s.push_back(digits[v >> 4]);
        s.push_back(digits[v & 15]);
    }
    return s;
}

// Writes blocks 0..count-1 and loads them; the file goes with the object. A count of 0 loads
// an empty table.
class KeyTable {
public:
    explicit KeyTable(int count) {
        static int serial = 0;
        m_path = "/tmp/qsjp_keys_" + std::to_string(::getpid()) + "_" + std::to_string(++serial) +
                 ".ini";
        std::ofstream f(m_path);
        f << "[GameChannel]\n";
        for (int i = 0; i < count; ++i) f << "Block" << i << "=" << Hex(Block(i)) << "\n";
        f.close();
        m_loaded = LoadGameChannelKeys(m_path);
    }
    ~KeyTable() { std::remove(m_path.c_str()); }
    int Loaded() const { return m_loaded; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    int m_loaded = 0;
};

}  // namespace testkeys
