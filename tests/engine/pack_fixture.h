// Builds resource packs for tests: the header with both counts, the directory, then the bytes of
// every entry in order.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "engine/pack_file.h"

struct PackItem {
    ResourceKey key;
    uint32_t extensionHash = 0;
    std::string data;
};

inline std::string BuildPack(const std::vector<PackItem>& items) {
    const size_t dataStart = kPackHeaderSize + items.size() * kPackDirEntrySize;
    std::string out(dataStart, '\0');
    const uint32_t n = uint32_t(items.size());
    for (int b = 0; b < 4; ++b) {
        out[kPackEntryCountOffset + b] = char(n >> (8 * b));
        out[kPackDirLengthOffset + b] = char(n >> (8 * b));
    }
    for (size_t i = 0; i < items.size(); ++i) {
        PackDirEntry e;
        e.key = items[i].key;
        e.offset = uint32_t(out.size());
        e.length = uint32_t(items[i].data.size());
        e.extensionHash = items[i].extensionHash;
        uint8_t raw[kPackDirEntrySize];
        WritePackDirEntry(e, raw);
        std::memcpy(&out[kPackHeaderSize + i * kPackDirEntrySize], raw, sizeof raw);
        out += items[i].data;
    }
    return out;
}

// Overwrites one little-endian word of a built pack.
inline void PokePack32(std::string& pack, size_t at, uint32_t v) {
    for (int b = 0; b < 4; ++b) pack[at + b] = char(v >> (8 * b));
}
