// The software paint module: three 32-bit surfaces (background, compose, front), each frame's
// dirty rectangles restored, drawn over with the blitters and copied to the front, the front
// converted once to the screen's depth, and the result presented in the engine window.
// A frame is drawn one area at a time, each item cut to the area: a whole frame in bands of rows
// that stay in the processor's cache, a partial one in its dirty rectangles made disjoint, so
// that no pixel is restored or composed twice.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/paint_module.h"
#include "platform/window.h"

class GdiPaintModule : public PaintModule {
public:
    explicit GdiPaintModule(int screenDepth = 32) : PaintModule(screenDepth) {}
    ~GdiPaintModule() override = default;

    int Init() override;
    int Release() override;
    // MSG_PAINT_PRESENT shows the surface in the window its param names (0: the core's window).
    int OnMessage(int32_t code, intptr_t param, intptr_t extra) override;

    void Resize(int width, int height) override;
    void RenderFrame(RenderList* list) override;
    void DrawItem(const struct DrawItem& item, PictureHandle* handle) override;
    int LoadPictureByKey(const ResourceKey& key) override;
    void PaintPicture(const PictureView* view, int x, int y, int width, int height,
                      double angle) override;
    void Clear(uint32_t color) override;
    void GetSurface(DrawTarget* out) override;
    void CopyPicture(PictureRecord* out, const PictureRecord* source) override;
    void FreePicture(PictureRecord* record) override;

    // Draws one item's picture into the compose buffer (the front, while a whole frame renders).
    virtual void DrawPicture(const struct DrawItem& item, PictureHandle* handle);
    // Copies the flushed surface to a window (0: the core's window).
    virtual void Present(plat::HWND hwnd);
    // The front buffer into the screen bitmap at the screen's depth.
    virtual void FlushBackBuffer();

    // The draw record of an item: its view-relative centre turned into surface pixels, cut to
    // the area of the frame being drawn.
    DrawRecord MakeDrawRecord(const struct DrawItem& item) const;

    // Draws every frame as it was drawn before areas: the rectangles restored, then each item
    // whole. The pixels are the same; tests and benchmarks compare the two.
    void UseWholeDraws(bool on) { m_wholeDraws = on; }

    // Rows per band of a whole frame.
    static constexpr int32_t kBandRows = 32;

    const uint32_t* Background() const { return m_background.data(); }
    const uint32_t* Compose() const { return m_compose.data(); }
    const uint32_t* Front() const { return m_front.data(); }
    // The screen bitmap's bytes: width x height pixels of depth / 8 bytes each.
    const uint8_t* BitmapBits() const;
    size_t BitmapSize() const;

private:
    // Copies a rectangle, clamped to the surface, between two surfaces.
    void CopyRect(const plat::RECT& rect, const uint32_t* from, uint32_t* to) const;
    plat::RECT ClampRect(const plat::RECT& rect) const;
    // Whether one of the list's rectangles, clamped, is the whole surface.
    bool CoversSurface(const RenderList* list) const;
    void FreeBuffers();
    // The frame as it was drawn before areas.
    void RenderWhole(const RenderList* list);
    // The areas a frame is drawn in: bands of the surface, or the dirty rectangles clamped and
    // cut into pieces that do not overlap.
    std::vector<plat::RECT> FrameAreas(const RenderList* list, bool wholeSurface) const;

    std::vector<uint32_t> m_background;
    std::vector<uint32_t> m_compose;
    std::vector<uint32_t> m_front;
    // At 24 and 16 bits: the converted pixels, and the bitmap they are set into. At 32 bits the
    // front buffer already is the bitmap's content, so neither is needed.
    std::vector<uint8_t> m_convert;
    std::vector<uint8_t> m_bitmap;
    std::vector<uint32_t> m_presentPixels;  // a 24- or 16-bit bitmap widened for the display
    bool m_wholeDraws = false;
    std::vector<plat::RECT> m_unshown;                            // rendered since the last present
    BlitRect m_area{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};  // draws are cut to it
    uint32_t* m_drawInto = nullptr;  // the surface a frame draws into (null: the compose buffer)
};
