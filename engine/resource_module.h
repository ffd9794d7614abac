// The engine's store of named resources (module MOD_RESOURCE): loose files, whole folders,
// resource packs on disk and packs in memory, each registered under the ResourceKey of its
// resource name and read on first use. Loose files are reopened when read, so registering a
// folder holds no descriptors; each pack keeps one handle for all its entries.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_module.h"
#include "engine/resource_key.h"

// Where a resource's bytes come from.
enum : uint32_t {
    RES_SOURCE_LOOSE = 0x11,  // a loose file, or bytes given in memory
    RES_SOURCE_PACK = 0x21,   // an entry of a pack (file or memory)
};

struct ResourceEntry {
    ResourceKey key;
    uint32_t extensionHash = 0;  // ExtensionHash of the lower-case extension
    uint32_t typeHash = 0;       // ResourceTypeOf(extensionHash)
    FILE* file = nullptr;        // the pack's handle; none for loose files and memory
    uint32_t source = 0;
    uint32_t offset = 0;              // in the pack
    uint32_t length = 0;              // 0 for a loose file until its first read
    std::unique_ptr<uint8_t[]> data;  // read on first use, with one zero byte after the bytes
    std::string path;                 // a loose file's path, opened again for its first read
};

// The error notice that reports a pack that could not be loaded is posted to MOD_ERROR_SINK only
// when such a module is loaded. Its param is a copy of the text (new[]) that belongs to the
// receiver, and its extra is this routine, which the receiver calls with the param to free it.
using NoticeTextRelease = void (*)(intptr_t text);
void ReleaseNoticeText(intptr_t text);

class ResourceModule : public EngineModule {
public:
    ResourceModule() = default;
    ~ResourceModule() override;

    int Init() override { return 1; }
    // Closes every pack handle; entries not yet read from a pack can no longer be read.
    int Release() override;
    int GetID() const override;
    const char* GetName() const override { return "ResourceModule"; }
    // MSG_RES_ADD_FILE (param: path) answers 0; MSG_RES_ADD_FOLDER and MSG_RES_LOAD_PACK (param:
    // path) answer their counts; MSG_RES_LOAD_MEMORY_PACK takes the block in param and its length
    // in extra. Other codes answer RESULT_OK.
    int OnMessage(int32_t code, intptr_t param, intptr_t extra) override;

    // Registers one file under its title (or `name`) with the type suffix of its extension; a
    // file of the same resource name registered before is replaced. The all-zero key when the
    // file does not open.
    virtual ResourceKey AddFile(std::string_view path, const char* name = nullptr);
    // Registers bytes in memory under the resource name of `name`; the module takes over `data`
    // (allocated with new uint8_t[]) and frees it with the entry.
    virtual ResourceKey AddMemoryResource(std::string_view name, uint8_t* data, uint32_t length);
    // Every file of the folder (not its subfolders); answers how many were passed to AddFile.
    virtual int AddFolder(std::string_view folder);
    // Registers every entry of a pack file that is not registered yet; answers the number of
    // entries, or 0 (with a daily-log line and the error notice) when the pack cannot be read.
    virtual int LoadPack(std::string_view path);
    // The same for a pack in memory of `length` bytes; the entries are copied, the caller keeps
    // the block.
    virtual int LoadPackFromMemory(const uint8_t* block, size_t length);
    virtual bool HasResource(const ResourceKey& key) const;
    // The bytes of a resource (with a zero byte after them), read now if need be; null when the
    // key is not registered or the bytes cannot be read in full.
    virtual const uint8_t* GetResourceData(const ResourceKey& key);
    virtual ResourceEntry* GetResource(const ResourceKey& key);
    virtual void RemoveByName(std::string_view name);
    virtual void RemoveResource(const ResourceKey& key);

    // The resource name of a file name: its title and the type suffix of its extension.
    static std::string ResourceNameOf(std::string_view fileName);
    size_t ResourceCount() const { return m_entries.size(); }
    size_t OpenFileCount() const { return m_openFiles.size(); }

private:
    void ReportPackFailure(const std::string& text);
    bool Insert(ResourceEntry&& entry, bool replace);

    std::map<ResourceKey, ResourceEntry, ResourceKeyLess> m_entries;
    std::vector<FILE*> m_openFiles;  // one per loaded pack file
};
