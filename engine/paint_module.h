// The engine's drawing module (MOD_PAINT): the cache of decoded pictures by resource key, the
// picture views handed to objects, the decoding of picture resources, the revalidation of
// picture handles and the frame rate. A concrete module adds the surface and the drawing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/blit.h"
#include "engine/engine_messages.h"
#include "engine/engine_module.h"
#include "engine/memory_pool.h"
#include "engine/picture_record.h"
#include "engine/resource_key.h"

class PictureHandle;
class ResourceModule;
struct DrawItem;
struct RenderList;

// Pictures are registered in the resource module under their file title plus this suffix.
inline constexpr const char* kPictureSuffix = ".imge";

class PaintModule : public EngineModule {
public:
    // The depth the screen reports; it becomes the module's colour depth in Init.
    explicit PaintModule(int screenDepth = 32);
    ~PaintModule() override;

    // Finds the resource module (0 without one) and makes the record pool.
    int Init() override;
    // Frees every cached picture and the record pool.
    int Release() override;
    // Handles the queue, then takes one frame-rate sample.
    int Run() override;
    int GetID() const override { return MOD_PAINT; }
    const char* GetName() const override { return "PaintModule"; }
    // MSG_PAINT_RENDER draws and frees a render list; MSG_PAINT_FREE_PICTURE frees a heap record.
    int OnMessage(int32_t code, intptr_t param, intptr_t extra) override;
    int GetQueueLimit() const override { return 999999; }
    void ReleaseMessage(const ModuleMessage& message) override;

    // Frames per second, averaged over the last hundred runs or so.
    virtual double GetFrameRate() const;
    virtual void Resize(int width, int height) = 0;
    // Draws the list and frees it.
    virtual void RenderFrame(RenderList* list) = 0;
    virtual void DrawItem(const struct DrawItem& item, PictureHandle* handle) = 0;
    // The view of a picture by the name it was registered under (without the suffix); an all-zero
    // view when it is unknown or cannot be decoded. The frame is wrapped into the picture's range.
    virtual void GetPictureView(PictureView* out, const char* name, int frame);
    // The cached record of a full resource name, decoded on the first call.
    virtual PictureRecord* FindPicture(const char* resourceName);
    // Decodes the resource of the key into the cache: 1 when it decoded (even when the key was
    // cached already and the cache kept its first record).
    virtual int LoadPictureByKey(const ResourceKey& key) = 0;
    virtual int HasPicture(const char* resourceName);
    // Stores a deep copy of the view's record under the name plus the suffix; false when the
    // view has no record or the name is taken.
    virtual bool AddPicture(const PictureView* view, const char* name);
    virtual void PaintPicture(const PictureView* view, int x, int y, int width, int height,
                              double angle) = 0;
    // Fills the background with a COLORREF.
    virtual void Clear(uint32_t color) = 0;
    virtual void GetSurface(DrawTarget* out) = 0;
    virtual int GetWidth() const { return m_width; }
    virtual int GetHeight() const { return m_height; }
    // A picture file's bytes into `out` (passed zeroed) by the extension hash of its name: 1 or 0.
    virtual int DecodePicture(const uint8_t* data, size_t length, uint32_t extensionHash,
                              PictureRecord* out);
    // A .pps block; pictures carrying a 32-byte block in place of a palette are refused.
    virtual int DecodePps(const uint8_t* data, size_t length, PictureRecord* out);
    virtual void CopyPicture(PictureRecord* out, const PictureRecord* source) = 0;
    virtual int GetPictureSerial() const { return m_serial; }
    // Gives the record the next serial and moves it into a pool block under the key. The cache
    // keeps the first record of a key: a second one is freed and null answered.
    virtual PictureRecord* StorePicture(const ResourceKey& key, PictureRecord* record);
    virtual void UnloadPicture(const char* name);
    // Gives a handle whose record left the cache the cached or a freshly decoded record; 1 only
    // in the second case. A handle is looked at at most once a second.
    virtual int RefreshHandle(PictureHandle* handle);
    // Releases what the record owns and zeroes it.
    virtual void FreePicture(PictureRecord* record) = 0;

    int GetColorDepth() const { return m_depth; }
    size_t CachedPictureCount() const { return m_cache.size(); }
    // The cached record of a key, or null; never decodes.
    PictureRecord* CachedPicture(const ResourceKey& key) const;

protected:
    ResourceModule* GetResourceModule() const { return m_resources; }
    // Empties the cache, freeing every record.
    void FreeCache();
    // Points the handle at a record of the cache, with that record's serial.
    static void Rebind(PictureHandle* handle, PictureRecord* record);

    int32_t m_depth = 32;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_viewX = 0;  // view centre of the render list being drawn
    int32_t m_viewY = 0;

private:
    int32_t m_screenDepth;
    ResourceModule* m_resources = nullptr;
    uint32_t m_previousRun = 0;
    double m_rateSum = 0;
    int32_t m_runCount = 0;
    int32_t m_serial = 0;
    std::map<ResourceKey, PictureRecord*, ResourceKeyLess> m_cache;
    std::unique_ptr<MemoryPool> m_recordPool;
    // Records unloaded while the module runs: emptied (serial 0) but kept out of the pool, since
    // a handle still pointing at one reads its serial to learn that it is stale. The next stored
    // picture takes one of them again, with a serial no handle holds.
    std::vector<PictureRecord*> m_retired;
};
