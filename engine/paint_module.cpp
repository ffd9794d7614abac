// The picture cache, picture views, decoding and handle revalidation shared by paint modules.
#include "engine/paint_module.h"

#include <new>
#include <string>

#include "engine/object_module.h"
#include "engine/picture_decoder.h"
#include "engine/picture_handle.h"
#include "engine/pps_codec.h"
#include "engine/resource_module.h"

namespace {

// Pool blocks are handed out 8-byte aligned when their sizes are multiples of 8.
constexpr int kRecordBlock = int((sizeof(PictureRecord) + 7) / 8 * 8);
// A handle whose picture left the cache is looked for again at most this often.
constexpr uint32_t kRefreshPeriodMs = 1000;

std::string WithSuffix(const char* name) {
    std::string full = name ? name : "";
    full += kPictureSuffix;
    return full;
}

}  // namespace

PaintModule::PaintModule(int screenDepth) : m_screenDepth(screenDepth) {}

PaintModule::~PaintModule() {
    // Release normally empties the cache; a module destroyed without it still frees its pictures.
    FreeCache();
}

int PaintModule::Init() {
    m_depth = m_screenDepth;
    m_resources = dynamic_cast<ResourceModule*>(GetModule(MOD_RESOURCE));
    if (!m_resources) return 0;
    m_recordPool = std::make_unique<MemoryPool>(kRecordBlock, 64);
    return 1;
}

int PaintModule::Release() {
    FreeCache();
    for (PictureRecord* record : m_retired) record->~PictureRecord();
    m_retired.clear();
    if (m_recordPool) {
        m_recordPool->Reset();
        m_recordPool->Destroy();
    }
    return 1;
}

void PaintModule::FreeCache() {
    for (auto& [key, record] : m_cache) {
        FreePicture(record);
        record->~PictureRecord();
        if (m_recordPool) m_recordPool->Free(record);
    }
    m_cache.clear();
}

int PaintModule::Run() {
    DispatchMessages();
    const uint32_t now = GetLastRunTime();
    ++m_runCount;
    const double sample = now == m_previousRun ? 999.99 : 1000.0 / double(now - m_previousRun);
    if (m_runCount <= 99)
        m_rateSum += sample;
    else
        m_rateSum = sample + m_rateSum - m_rateSum * 0.01;
    m_previousRun = now;
    return 1;
}

double PaintModule::GetFrameRate() const {
    if (m_runCount == 0) return 0;
    return m_runCount < 100 ? m_rateSum / m_runCount : m_rateSum * 0.01;
}

int PaintModule::OnMessage(int32_t code, intptr_t param, intptr_t) {
    if (code == MSG_PAINT_RENDER) {
        RenderFrame(reinterpret_cast<RenderList*>(param));
    } else if (code == MSG_PAINT_FREE_PICTURE) {
        auto* record = reinterpret_cast<PictureRecord*>(param);
        if (record) {
            FreePicture(record);
            delete record;
        }
    }
    return 0;
}

void PaintModule::ReleaseMessage(const ModuleMessage& message) {
    // The records these two messages carry belong to this module once sent.
    if (message.code == MSG_PAINT_RENDER) {
        FreeRenderList(reinterpret_cast<RenderList*>(message.param));
    } else if (message.code == MSG_PAINT_FREE_PICTURE) {
        auto* record = reinterpret_cast<PictureRecord*>(message.param);
        if (record) {
            FreePictureRecord(record);
            delete record;
        }
    }
}

void PaintModule::GetPictureView(PictureView* out, const char* name, int frame) {
    if (!out) return;
    const std::string full = WithSuffix(name);
    PictureRecord* record = FindPicture(full.c_str());
    *out = PictureView{};
    if (!record) return;
    out->serial = record->serial;
    out->record = record;
    out->width = record->width;
    out->height = record->height;
    out->frame = WrapFrame(frame, record->frameCount);
    out->matte = kNoColorKey;
    out->key = MakeResourceKey(full);
}

PictureRecord* PaintModule::CachedPicture(const ResourceKey& key) const {
    auto it = m_cache.find(key);
    return it == m_cache.end() ? nullptr : it->second;
}

PictureRecord* PaintModule::FindPicture(const char* resourceName) {
    const ResourceKey key = MakeResourceKey(resourceName ? resourceName : "");
    if (PictureRecord* found = CachedPicture(key)) return found;
    if (!LoadPictureByKey(key)) return nullptr;
    return CachedPicture(key);
}

int PaintModule::HasPicture(const char* resourceName) {
    return LoadPictureByKey(MakeResourceKey(resourceName ? resourceName : ""));
}

bool PaintModule::AddPicture(const PictureView* view, const char* name) {
    if (!view || !view->record) return false;
    PictureRecord copy;
    CopyPicture(&copy, view->record);
    return StorePicture(MakeResourceKey(WithSuffix(name)), &copy) != nullptr;
}

int PaintModule::DecodePicture(const uint8_t* data, size_t length, uint32_t extensionHash,
                               PictureRecord* out) {
    if (PictureFormatOf(extensionHash) < 0) return DecodePps(data, length, out);
    return ::DecodePicture(data, length, extensionHash, out);
}

int PaintModule::DecodePps(const uint8_t* data, size_t length, PictureRecord* out) {
    if (!data || !out || !PpsDecode(data, length, out)) return 0;
    if (out->flags & PICF_BLOCK32) {
        FreePictureRecord(out);
        return 0;
    }
    return 1;
}

PictureRecord* PaintModule::StorePicture(const ResourceKey& key, PictureRecord* record) {
    if (!record) return nullptr;
    // Serials 0 and 1 mean "no picture" and "a canvas's own picture", so the cache skips them,
    // also when the counter wraps; a cached picture with serial 1 could never be reloaded.
    do ++m_serial;
    while (m_serial == 0 || m_serial == 1);
    record->serial = m_serial;
    record->lastUse = GetLastRunTime();
    void* block = nullptr;
    if (m_recordPool && !m_cache.count(key)) {
        if (!m_retired.empty()) {
            PictureRecord* reused = m_retired.back();
            m_retired.pop_back();
            reused->~PictureRecord();
            block = reused;
        } else {
            block = m_recordPool->Alloc(kRecordBlock);
        }
    }
    if (!block) {
        // The cache keeps the first record of a key; the refused one is given back.
        FreePicture(record);
        return nullptr;
    }
    // The block takes over what the record owns; the caller's record is left empty.
    auto* stored = new (block) PictureRecord(*record);
    *record = PictureRecord{};
    m_cache.emplace(key, stored);
    return stored;
}

void PaintModule::UnloadPicture(const char* name) {
    auto it = m_cache.find(MakeResourceKey(WithSuffix(name)));
    if (it == m_cache.end()) return;
    PictureRecord* record = it->second;
    m_cache.erase(it);
    FreePicture(record);
    record->~PictureRecord();
    m_retired.push_back(new (record) PictureRecord{});  // serial 0: no handle matches it
}

int PaintModule::RefreshHandle(PictureHandle* handle) {
    if (!handle) return 0;
    const int serial = handle->GetSerial();
    if (serial == 0 || serial == 1) return 0;  // no picture, or a canvas's own
    const uint32_t now = GetLastRunTime();
    if (now - handle->GetLastCheck() < kRefreshPeriodMs) return 0;
    handle->SetLastCheck(now);
    ResourceKey key;
    handle->GetResourceKey(&key);
    if (PictureRecord* found = CachedPicture(key)) {
        Rebind(handle, found);  // drawn from the next frame on
        return 0;
    }
    if (!LoadPictureByKey(key)) return 0;
    PictureRecord* loaded = CachedPicture(key);
    if (!loaded) return 0;
    Rebind(handle, loaded);
    return 1;
}

void PaintModule::Rebind(PictureHandle* handle, PictureRecord* record) {
    // The view takes the record's serial with it: a handle that kept its old serial would never
    // count as valid again and would show only in the frames that reload it, once a second.
    PictureView view;
    handle->GetView(&view);
    view.record = record;
    view.serial = record->serial;
    handle->SetView(&view);
}
