// Resource module: registration of files, folders and packs, reading on first use, removal.
#include "engine/resource_module.h"

#include <cinttypes>
#include <cstring>

#include "engine/engine_messages.h"
#include "engine/engine_util.h"
#include "engine/pack_file.h"
#include "platform/fs.h"

namespace {

// Reads exactly `length` bytes at `offset` into a new block with a zero byte after them.
std::unique_ptr<uint8_t[]> ReadBlock(FILE* f, uint32_t offset, uint32_t length) {
    // Entries of one pack share the handle, so its position is wherever the last read left it and
    // each read must seek first.
    if (fseeko(f, off_t(offset), SEEK_SET) != 0) return nullptr;
    // The sum is made in size_t so that the extra byte cannot wrap a 32-bit length. A length of 0
    // still gives a one-byte block, which callers can tell from the null of a failed read.
    auto block = std::make_unique<uint8_t[]>(size_t(length) + 1);
    if (std::fread(block.get(), 1, length, f) != length) return nullptr;
    block[length] = 0;
    return block;
}

// An entry named after a file: its title (or `name`) with the type suffix of its extension.
ResourceEntry LooseEntry(std::string_view fileName, const char* name) {
    const std::string extension = GetFileExtension(fileName);
    std::string resourceName = name ? std::string(name) : GetFileTitle(fileName);
    // Must come before the key is made: the name is hashed as this call leaves it, and
    // ResourceNameOf takes the same steps so that RemoveByName arrives at the same key.
    ClassifyResourceName(resourceName, extension);
    ResourceEntry entry;
    entry.key = MakeResourceKey(resourceName);
    entry.extensionHash = ExtensionHash(extension.c_str());
    entry.typeHash = ResourceTypeOf(entry.extensionHash);
    entry.source = RES_SOURCE_LOOSE;
    return entry;
}

}  // namespace

// Travels with the posted notice as its second parameter. The text must come from new char[], as
// ReportPackFailure makes it.
void ReleaseNoticeText(intptr_t text) {
    delete[] reinterpret_cast<char*>(text);
}

ResourceModule::~ResourceModule() {
    // Release normally closed them; a module destroyed without it must not leak its handles.
    Release();
}

int ResourceModule::Release() {
    for (FILE* f : m_openFiles) std::fclose(f);
    m_openFiles.clear();
    // Entries already read keep their bytes and are still served. A pack entry not yet read has
    // neither handle nor path after this, so GetResource answers null for it.
    for (auto& [key, entry] : m_entries) entry.file = nullptr;
    return 1;
}

int ResourceModule::GetID() const {
    return MOD_RESOURCE;
}

int ResourceModule::OnMessage(int32_t code, intptr_t param, intptr_t extra) {
    const char* text = reinterpret_cast<const char*>(param);
    const std::string_view path = text ? std::string_view(text) : std::string_view();
    switch (code) {
        case MSG_RES_ADD_FILE:
            AddFile(path);
            return 0;
        case MSG_RES_ADD_FOLDER:
            return AddFolder(path);
        case MSG_RES_LOAD_PACK:
            return LoadPack(path);
        case MSG_RES_LOAD_MEMORY_PACK:
            // Here param is the address of the pack's bytes and extra their count, not a path.
            return LoadPackFromMemory(reinterpret_cast<const uint8_t*>(param), size_t(extra));
        default:
            return RESULT_OK;
    }
}

std::string ResourceModule::ResourceNameOf(std::string_view fileName) {
    std::string name = GetFileTitle(fileName);
    ClassifyResourceName(name, GetFileExtension(fileName));
    return name;
}

bool ResourceModule::Insert(ResourceEntry&& entry, bool replace) {
    auto it = m_entries.find(entry.key);
    if (it != m_entries.end()) {
        if (!replace) return false;
        // Frees the old entry's bytes, so pointers that GetResourceData gave out for this key end
        // here.
        RemoveResource(entry.key);
    }
    const ResourceKey key = entry.key;
    m_entries.emplace(key, std::move(entry));
    return true;
}

ResourceKey ResourceModule::AddFile(std::string_view path, const char* name) {
    if (path.empty()) return {};
    // Opened only to see that the file can be read; its bytes are loaded by GetResource on first
    // use. On failure the map stays as it was and a default key is answered.
    FILE* f = plat::OpenFile(path, "rb");
    if (!f) return {};
    std::fclose(f);
    ResourceEntry entry = LooseEntry(path, name);
    entry.path = std::string(path);
    const ResourceKey key = entry.key;
    Insert(std::move(entry), true);  // a loose file replaces what had its name
    return key;
}

ResourceKey ResourceModule::AddMemoryResource(std::string_view name, uint8_t* data,
                                              uint32_t length) {
    ResourceEntry entry = LooseEntry(name, nullptr);
    entry.length = length;
    // The entry takes ownership and later frees the block with delete[], so it must come from new
    // uint8_t[].
    entry.data.reset(data);
    const ResourceKey key = entry.key;
    Insert(std::move(entry), true);
    return key;
}

int ResourceModule::AddFolder(std::string_view folder) {
    std::string prefix(folder);
    // The prefix is joined directly to each file name, so "pics" becomes "pics\" while "pics/"
    // stays as it is.
    if (prefix.empty() || (prefix.back() != '\\' && prefix.back() != '/')) prefix += '\\';
    int added = 0;
    for (const plat::DirEntry& e : plat::ListDirectory(prefix)) {
        if (e.isDirectory || e.name == "." || e.name == "..") continue;
        AddFile(prefix + e.name);
        ++added;
    }
    return added;
}

void ResourceModule::ReportPackFailure(const std::string& text) {
    DailyLog("%s", text.c_str());
    // Nobody may be listening; a notice posted to an id nobody loads would wait forever with
    // its text, so it goes out only to a loaded sink, which then owns the copy.
    if (!GetModule(MOD_ERROR_SINK)) return;
    // The message outlives this call and its string, so the text gets a heap copy, terminator
    // included.
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    PostMessage(MOD_ERROR_SINK, MSG_NOTE_ERROR, reinterpret_cast<intptr_t>(copy),
                reinterpret_cast<intptr_t>(&ReleaseNoticeText));
}

int ResourceModule::LoadPack(std::string_view path) {
    PackFile pack(path);
    // The PackFile lasts only for this call, while entries are read later, so they need a handle
    // of their own.
    FILE* f = pack.IsOpen() ? plat::OpenFile(pack.Path(), "rb") : nullptr;
    if (!f) {
        ReportPackFailure("资源包" + std::string(path) + "加载失败!");
        return 0;
    }
    if (pack.EntryCount() == 0) {
        std::fclose(f);
        return 0;
    }
    // Listed once per pack, however many entries share it, so that Release closes it exactly once.
    m_openFiles.push_back(f);
    for (uint32_t i = 0; i < pack.EntryCount(); ++i) {
        const PackDirEntry& d = *pack.Entry(i);
        ResourceEntry entry;
        entry.key = d.key;
        entry.extensionHash = d.extensionHash;
        entry.typeHash = ResourceTypeOf(d.extensionHash);
        entry.file = f;
        entry.source = RES_SOURCE_PACK;
        entry.offset = d.offset;
        entry.length = d.length;
        // The first holder of a key wins: a pack loaded later, or after a loose file of that name,
        // does not hide it.
        Insert(std::move(entry), false);  // packs never replace
    }
    // The directory's count, including entries skipped because their key was taken.
    return int(pack.EntryCount());
}

int ResourceModule::LoadPackFromMemory(const uint8_t* block, size_t length) {
    MemoryPack pack(block, length);
    if (!pack.IsOpen()) {
        char text[64];
        std::snprintf(text, sizeof text, "资源包%" PRIxPTR "加载失败!",
                      reinterpret_cast<uintptr_t>(block));
        ReportPackFailure(text);
        return 0;
    }
    for (uint32_t i = 0; i < pack.EntryCount(); ++i) {
        const PackDirEntry& d = *pack.Entry(i);
        // Insert would refuse the duplicate anyway; asking first saves copying its bytes.
        if (m_entries.count(d.key)) continue;
        ResourceEntry entry;
        entry.key = d.key;
        entry.extensionHash = d.extensionHash;
        entry.typeHash = ResourceTypeOf(d.extensionHash);
        entry.source = RES_SOURCE_PACK;
        entry.offset = d.offset;
        entry.length = d.length;
        // Each entry gets its own copy, so nothing kept here points into the caller's block.
        entry.data = std::make_unique<uint8_t[]>(size_t(d.length) + 1);
        if (d.length) std::memcpy(entry.data.get(), block + d.offset, d.length);
        entry.data[d.length] = 0;
        Insert(std::move(entry), false);
    }
    return int(pack.EntryCount());
}

bool ResourceModule::HasResource(const ResourceKey& key) const {
    return m_entries.count(key) != 0;
}

ResourceEntry* ResourceModule::GetResource(const ResourceKey& key) {
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return nullptr;
    ResourceEntry& e = it->second;
    // Bytes once read stay with the entry, so later calls touch no file.
    if (e.data) return &e;
    if (e.file) {
        // A pack shorter than its directory said gives no bytes rather than a partly read block.
        e.data = ReadBlock(e.file, e.offset, e.length);
        // After a failed read the data stays null, so the next call tries again.
        return e.data ? &e : nullptr;
    }
    if (e.path.empty()) return nullptr;
    std::string bytes;
    // The entry's length has 32 bits, so a larger file is refused rather than recorded with a cut
    // length.
    if (!plat::ReadFileBytes(e.path, bytes) || bytes.size() > UINT32_MAX) return nullptr;
    // AddFile leaves the length at its default; for a loose file it is known only from here on.
    e.length = uint32_t(bytes.size());
    e.data = std::make_unique<uint8_t[]>(bytes.size() + 1);
    std::memcpy(e.data.get(), bytes.data(), bytes.size());
    e.data[bytes.size()] = 0;
    return &e;
}

// The block still belongs to the entry and lasts until that entry is removed or replaced. Null
// means an unknown key or a failed read.
const uint8_t* ResourceModule::GetResourceData(const ResourceKey& key) {
    ResourceEntry* e = GetResource(key);
    return e ? e->data.get() : nullptr;
}

void ResourceModule::RemoveByName(std::string_view name) {
    // Takes a file name with its extension, since the type suffix is part of the hashed name.
    RemoveResource(MakeResourceKey(ResourceNameOf(name)));
}

void ResourceModule::RemoveResource(const ResourceKey& key) {
    // The data goes with the entry; a pack's handle stays open for its other entries.
    m_entries.erase(key);
}
