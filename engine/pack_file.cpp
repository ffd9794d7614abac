// Resource pack readers (file and memory) and the extension classification of resource names.
#include "engine/pack_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/fs.h"
#include "platform/record_io.h"

// Opens resource packs and serves their entries by index. Both public constructors go through
// TakeDirectory, which keeps the entries that lie inside the pack, and both empty the directory
// when it refuses, so Entry then answers null and reads fail early. PackFile holds no open file:
// it keeps the path and reopens it for each read, while MemoryPack copies out of the caller's
// block. Current and Next share one cursor per reader. The tail maps extensions to type suffixes,
// by text and by hash.
PackDirEntry ReadPackDirEntry(const uint8_t* bytes) {
    PackDirEntry e;
    plat::ReadRecord(e, bytes, kPackDirEntrySize);
    return e;
}

void WritePackDirEntry(const PackDirEntry& entry, uint8_t* bytes) {
    plat::WriteRecord(entry, bytes, kPackDirEntrySize);
}

namespace {

std::string PackPath(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '/', '\\');
    return p;
}

int64_t FileLength(FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long n = std::ftell(f);
    if (n < 0 || std::fseek(f, 0, SEEK_SET) != 0) return -1;
    return n;
}

// Reads exactly `length` bytes at `offset`, or answers false.
bool ReadAt(FILE* f, uint64_t offset, uint8_t* out, size_t length) {
    // The range test precedes the cast, since a larger offset could turn negative as off_t. With
    // an item size of 1 fread answers a byte count, so a short read shows as a mismatch.
    if (offset > uint64_t(INT64_MAX) || fseeko(f, off_t(offset), SEEK_SET) != 0) return false;
    return std::fread(out, 1, length, f) == length;
}

}  // namespace

bool PackFile::TakeDirectory(const uint8_t* bytes, size_t available, uint64_t packLength) {
    if (available < kPackHeaderSize) return false;
    std::memcpy(m_header, bytes, kPackHeaderSize);
    const uint32_t entryCount = plat::GetLe32(bytes + kPackEntryCountOffset);
    const uint32_t dirLength = plat::GetLe32(bytes + kPackDirLengthOffset);
    // The product is taken in 64 bits: a length of 0x08000000 times 32 would be 0 in 32 bits and
    // pass. The subtraction cannot wrap because the header size was checked first.
    if (uint64_t(dirLength) * kPackDirEntrySize > available - kPackHeaderSize) return false;
    // The walk goes by the entry count and the directory is sized by its length; take only
    // entries that are both counted and present.
    const uint32_t n = std::min(entryCount, dirLength);
    m_directory.clear();
    m_directory.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        PackDirEntry e = ReadPackDirEntry(bytes + kPackHeaderSize + size_t(i) * kPackDirEntrySize);
        // Summed in 64 bits, offset 0xFFFFFFF0 with length 0x20 gives 0x100000010 and not 0x10.
        // Dropped entries leave no gap, so an index counts kept entries and can differ from the
        // position on disk.
        if (uint64_t(e.offset) + e.length > packLength) {
            ++m_refused;
            continue;
        }
        m_directory.push_back(e);
    }
    return true;
}

PackFile::PackFile(std::string_view path) {
    const std::string p = PackPath(path);
    FILE* f = plat::OpenFile(p, "rb");
    if (!f) return;
    const int64_t size = FileLength(f);
    bool ok = size >= int64_t(kPackHeaderSize);
    std::vector<uint8_t> bytes;
    if (ok) {
        bytes.resize(kPackHeaderSize);
        ok = ReadAt(f, 0, bytes.data(), kPackHeaderSize);
    }
    if (ok) {
        // Read no more directory than the file holds; TakeDirectory refuses a short one.
        const uint64_t dirBytes =
            uint64_t(plat::GetLe32(&bytes[kPackDirLengthOffset])) * kPackDirEntrySize;
        // For a 1000-byte file the room is 824. A directory length of 100 asks for 3200 bytes, 824
        // are read, and TakeDirectory then fails on 3200 > 824.
        const uint64_t room = uint64_t(size) - kPackHeaderSize;
        bytes.resize(kPackHeaderSize + size_t(std::min(dirBytes, room)));
        ok = ReadAt(f, kPackHeaderSize, bytes.data() + kPackHeaderSize,
                    bytes.size() - kPackHeaderSize) &&
             TakeDirectory(bytes.data(), bytes.size(), uint64_t(size));
    }
    std::fclose(f);
    if (ok) {
        m_path = p;
    } else {
        m_directory.clear();
        std::memset(m_header, 0, sizeof m_header);
    }
}

PackFile::~PackFile() {
    std::memset(m_header, 0, sizeof m_header);
}

int PackFile::IsOpen() const {
    return !m_path.empty();
}

const PackDirEntry* PackFile::Entry(uint32_t index) const {
    return index < m_directory.size() ? &m_directory[index] : nullptr;
}

void PackFile::Current(PackDirEntry* out) const {
    if (!out) return;
    const PackDirEntry* e = Entry(m_cursor);
    *out = e ? *e : PackDirEntry{};
}

int PackFile::Next(uint32_t extensionHash) {
    const uint32_t count = EntryCount();
    // The empty test must come first, because count - 1 would wrap to 0xFFFFFFFF.
    if (count == 0 || m_cursor >= count - 1) return 0;
    // Moving before comparing means the starting entry is not matched; after Reset the caller
    // looks at entry 0 through Current. With hashes A, B, A and the cursor at 0, Next(A) passes 1,
    // stops at 2 and answers 1.
    ++m_cursor;
    if (extensionHash == 0) return 1;
    for (;;) {
        if (m_directory[m_cursor].extensionHash == extensionHash) return 1;
        // The cursor stays on the last entry rather than past the directory.
        if (m_cursor >= count - 1) return 0;
        ++m_cursor;
    }
}

int PackFile::ReadInto(uint32_t index, uint8_t* buffer, uint32_t bufferLength) {
    const PackDirEntry* e = Entry(index);
    if (!e || !buffer || bufferLength < e->length || !IsOpen()) return 0;
    FILE* f = plat::OpenFile(m_path, "rb");
    if (!f) return 0;
    const bool ok = ReadAt(f, e->offset, buffer, e->length);
    std::fclose(f);
    // A partial read must not pass for data. Bytes of the buffer beyond e->length stay as they
    // were.
    if (!ok) std::memset(buffer, 0, e->length);
    return ok ? 1 : 0;
}

std::optional<std::vector<uint8_t>> PackFile::ReadNew(uint32_t index) {
    const PackDirEntry* e = Entry(index);
    if (!e || !IsOpen()) return std::nullopt;
    FILE* f = plat::OpenFile(m_path, "rb");
    if (!f) return std::nullopt;
    // The length was checked against the pack size on opening, which bounds this allocation. An
    // empty entry gives an empty vector, not nullopt.
    std::vector<uint8_t> out(e->length);
    const bool ok = ReadAt(f, e->offset, out.data(), out.size());
    std::fclose(f);
    if (!ok) return std::nullopt;
    return out;
}

MemoryPack::MemoryPack(const uint8_t* block, size_t length) {
    // The whole pack is at hand, so one length bounds both directory and entries. On failure
    // m_block stays null, which is what IsOpen tests.
    if (block && TakeDirectory(block, length, length)) {
        m_block = block;
        m_length = length;
    } else {
        m_directory.clear();
        std::memset(m_header, 0, sizeof m_header);
    }
}

MemoryPack::~MemoryPack() = default;

int MemoryPack::ReadInto(uint32_t index, uint8_t* buffer, uint32_t bufferLength) {
    const PackDirEntry* e = Entry(index);
    if (!e || !buffer || bufferLength < e->length || !m_block) return 0;
    if (e->length) std::memcpy(buffer, m_block + e->offset, e->length);
    return 1;
}

std::optional<std::vector<uint8_t>> MemoryPack::ReadNew(uint32_t index) {
    const PackDirEntry* e = Entry(index);
    if (!e || !m_block) return std::nullopt;
    return std::vector<uint8_t>(m_block + e->offset, m_block + e->offset + e->length);
}

namespace {

struct SuffixRow {
    const char* suffix;
    std::initializer_list<const char*> extensions;
};

// The spellings are lookup data, not labels: paint_module.h builds picture names with ".imge", so
// a changed spelling here would no longer match.
const SuffixRow kSuffixRows[] = {
    {".imge",
     {".pps", ".bmp", ".png", ".gif", ".jpg", ".jpeg", ".ico", ".tga", ".tif", ".mng", ".pcx",
      ".wbmp", ".wmf"}},
    {".sound", {".mp3", ".wav", ".mid", ".ogg", ".sound"}},
    {".text", {".txt", ".doc"}},
    {".ini", {".ini", ".pni"}},
    {".vedio", {".avi", ".rm", ".rmvb", ".mpeg"}},
    {".script", {".pns", ".lua"}},
    {".flash", {".swf", ".flv"}},
    {".http", {".htm", ".html", ".asp", ".aspx", ".jsp", ".php", ".cgi"}},
};

// The extensions that the pack type table knows, with their suffixes. Text, settings and the
// ".sound" extension itself are not in it and map to themselves.
const std::pair<const char*, const char*> kTypeRows[] = {
    {".pps", ".imge"},   {".png", ".imge"},   {".jpg", ".imge"},   {".jpeg", ".imge"},
    {".gif", ".imge"},   {".bmp", ".imge"},   {".mng", ".imge"},   {".ico", ".imge"},
    {".tga", ".imge"},   {".tif", ".imge"},   {".pcx", ".imge"},   {".wbmp", ".imge"},
    {".wmf", ".imge"},   {".mp3", ".sound"},  {".wav", ".sound"},  {".ogg", ".sound"},
    {".mid", ".sound"},  {".lua", ".script"}, {".pns", ".script"}, {".swf", ".flash"},
    {".flv", ".flash"},  {".avi", ".vedio"},  {".rm", ".vedio"},   {".rmvb", ".vedio"},
    {".mpeg", ".vedio"}, {".htm", ".http"},   {".asp", ".http"},   {".html", ".http"},
    {".aspx", ".http"},  {".jsp", ".http"},   {".php", ".http"},   {".cgi", ".http"},
};
static_assert(std::size(kTypeRows) == 32);

}  // namespace

int ClassifyResourceName(std::string& name, std::string_view extension) {
    for (const SuffixRow& row : kSuffixRows) {
        for (const char* ext : row.extensions) {
            // The comparison is exact, so ".PNG" misses. "hero" with ".png" or ".jpg" becomes
            // "hero.imge" either way, so pictures with the same title share one name.
            if (extension == ext) {
                name += row.suffix;
                return 1;
            }
        }
    }
    name += extension;
    return 0;
}

uint32_t ResourceTypeOf(uint32_t extensionHash) {
    struct Pair {
        uint32_t extension, type;
    };
    // Built once, on the first call, with the same ExtensionHash that directory entries carry, so
    // the hashes compare directly.
    static const std::vector<Pair> table = [] {
        std::vector<Pair> t;
        for (const auto& [ext, suffix] : kTypeRows)
            t.push_back({ExtensionHash(ext), ExtensionHash(suffix)});
        return t;
    }();
    for (const Pair& p : table)
        if (p.extension == extensionHash) return p.type;
    return extensionHash;
}
