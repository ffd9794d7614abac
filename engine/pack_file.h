// Resource packs: a 176-byte header, a directory of 32-byte entries keyed by the resource name's
// ResourceKey, and the entries' bytes. PackFile reads a pack on disk, MemoryPack one in memory;
// both check the directory and every entry against the bytes that are really there, so a damaged
// pack loses its bad entries instead of reading outside its file or block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resource_key.h"

constexpr size_t kPackHeaderSize = 176;
constexpr size_t kPackEntryCountOffset = 100;
constexpr size_t kPackDirLengthOffset = 104;
constexpr size_t kPackDirEntrySize = 32;

struct PackDirEntry {
    ResourceKey key;      // of the resource name
    uint32_t offset = 0;  // of the entry's bytes in the pack
    uint32_t length = 0;
    uint32_t extensionHash = 0;  // ExtensionHash of the lower-case extension with its dot
    uint8_t spare[8] = {};

    static constexpr size_t kSize = kPackDirEntrySize;
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.key), v(r.offset), v(r.length), v(r.extensionHash), v(r.spare);
    }
};
static_assert(sizeof(PackDirEntry) == kPackDirEntrySize);

// One directory entry from its 32 little-endian bytes, and back.
PackDirEntry ReadPackDirEntry(const uint8_t* bytes);
void WritePackDirEntry(const PackDirEntry& entry, uint8_t* bytes);

class PackFile {
public:
    // Reads the header and directory of the pack at path ('/' or '\'); the file is closed again.
    explicit PackFile(std::string_view path);
    virtual ~PackFile();
    PackFile(const PackFile&) = delete;
    PackFile& operator=(const PackFile&) = delete;

    // Copies entry `index` into the buffer: 0 when the index is out of range, the buffer is
    // shorter than the entry or the bytes cannot be read in full (then the buffer is zeroed).
    virtual int ReadInto(uint32_t index, uint8_t* buffer, uint32_t bufferLength);
    // The bytes of entry `index`, or nothing when it is out of range or cannot be read in full.
    virtual std::optional<std::vector<uint8_t>> ReadNew(uint32_t index);
    virtual int IsOpen() const;

    // Walking the directory: Reset, Current, then Current after every Next that answers 1.
    void Reset() { m_cursor = 0; }
    void Current(PackDirEntry* out) const;
    // Moves to the next entry (with a non-zero hash: the next one of that extension hash).
    int Next(uint32_t extensionHash);

    uint32_t EntryCount() const { return uint32_t(m_directory.size()); }
    const PackDirEntry* Entry(uint32_t index) const;
    const std::string& Path() const { return m_path; }
    // Entries of the directory that pointed outside the pack and were dropped.
    uint32_t RefusedEntries() const { return m_refused; }

protected:
    PackFile() = default;
    // Takes the header and directory from `bytes` (at least the header) for a pack of
    // `packLength` bytes in all; false when the header or directory does not fit.
    bool TakeDirectory(const uint8_t* bytes, size_t available, uint64_t packLength);

    std::vector<PackDirEntry> m_directory;
    uint8_t m_header[kPackHeaderSize] = {};
    std::string m_path;  // empty when the pack did not open
    uint32_t m_cursor = 0;
    uint32_t m_refused = 0;
};

class MemoryPack : public PackFile {
public:
    // The block is the caller's and must outlive the reader; `length` is its size in bytes.
    MemoryPack(const uint8_t* block, size_t length);
    ~MemoryPack() override;

    int ReadInto(uint32_t index, uint8_t* buffer, uint32_t bufferLength) override;
    std::optional<std::vector<uint8_t>> ReadNew(uint32_t index) override;
    int IsOpen() const override { return m_block != nullptr; }

    const uint8_t* Block() const { return m_block; }

private:
    const uint8_t* m_block = nullptr;
    size_t m_length = 0;
};

// Appends to `name` the type suffix of a lower-case extension (".png" gives ".imge") and answers
// 1; any other extension is appended as it stands and answers 0.
int ClassifyResourceName(std::string& name, std::string_view extension);
// The ExtensionHash of the type suffix of a known extension hash; other hashes unchanged.
uint32_t ResourceTypeOf(uint32_t extensionHash);
