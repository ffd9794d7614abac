// A frame drawn one area at a time (bands of rows for a whole frame, the dirty rectangles made
// disjoint for a partial one, every item cut to the area) against the same frame drawn the old
// way (rectangles restored, then every item whole): the front buffers must match pixel for
// pixel over random scenes of scaled, rotated, faded, keyed and clipped pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/entity_flags.h"
#include "engine/game_core.h"
#include "engine/gdi_paint_module.h"
#include "engine/object_module.h"
#include "engine/picture_handle.h"
#include "engine/resource_module.h"

namespace {

// Two painters get the same pictures, background and items, one drawing by areas and the other
// whole, and their front buffers are compared after each frame. A seeded generator makes the
// scene: pictures first, then the background, then the items that refer to pictures by index.
// Render turns the items into a linked RenderList and hands it to the paint module. The painters
// live through a whole scene, so a partial frame is laid over what earlier frames left, and each
// frame must go to both.
constexpr int kW = 160, kH = 120;  // several bands, and a height that is not a whole band

struct Picture {
    int w, h;
    uint32_t flags;
    std::vector<uint32_t> px;
};

// One paint module with the scene's pictures, a handle per item and a felt background.
class Painter {
public:
    Painter(const std::vector<Picture>& pictures, const std::vector<uint32_t>& felt, bool whole) {
        // The resource module goes in first because the paint module will not load without it. The
        // surface is sized before the background is copied, since felt holds exactly kW * kH
        // pixels.
        m_core.LoadModule(new ResourceModule, true, false);
        m_paint = new GdiPaintModule(32);
        m_core.LoadModule(m_paint, true, false);
        m_paint->Resize(kW, kH);
        m_paint->UseWholeDraws(whole);
        for (size_t i = 0; i < pictures.size(); ++i) {
            const Picture& p = pictures[i];
            PictureRecord r;
            r.width = uint16_t(p.w);
            r.height = uint16_t(p.h);
            r.frameCount = 1;
            r.flags = p.flags;
            r.colorKey = kNoColorKey;
            r.byteSize = uint32_t(p.px.size() * 4);
            r.pixels = NewPictureBytes(r.byteSize);
            std::memcpy(r.pixels, p.px.data(), r.byteSize);
            PictureView v;
            v.record = &r;
            m_paint->AddPicture(&v, Name(i).c_str());
            // AddPicture has stored its own copy, so the local pixels can go; the view still
            // points at r until GetPictureView aims it at the cached record.
            FreePictureRecord(&r);
            m_paint->GetPictureView(&v, Name(i).c_str(), 0);
            m_handles.push_back(std::make_unique<PictureHandle>());
            m_handles.back()->SetView(&v);
        }
        DrawTarget t;
        m_paint->GetSurface(&t);
        std::memcpy(t.pixels, felt.data(), felt.size() * 4);
    }
    // Runs before the members are destroyed, so the modules unload while the pool and the handles
    // still exist.
    ~Painter() { m_core.UnloadAllModules(); }

    // Renders the items (state and picture index) into the rectangles.
    void Render(const std::vector<plat::RECT>& rects,
                const std::vector<std::pair<EntityState, size_t>>& items) {
        auto* list = new RenderList;
        // With the view centred on the surface, an item's position is also its surface pixel.
        list->viewX = kW / 2;
        list->viewY = kH / 2;
        list->itemPool = &m_pool;
        list->rectCount = int32_t(rects.size());
        list->rects = new plat::RECT[rects.size()];
        std::copy(rects.begin(), rects.end(), list->rects);
        // tail is the address of the link to fill next, so the first item needs no special case
        // and the list keeps the order given, on which overlapping items depend.
        DrawItem** tail = &list->firstItem;
        for (const auto& [state, picture] : items) {
            // The size is rounded up to a multiple of 8: 97 bytes, for example, would ask for 104.
            auto* item = new (m_pool.Alloc(int((sizeof(DrawItem) + 7) / 8 * 8))) DrawItem;
            item->state = state;
            item->picture = m_handles[picture].get();
            item->next = nullptr;
            *tail = item;
            tail = &item->next;
        }
        m_paint->RenderFrame(list);
    }
    std::vector<uint32_t> Front() const {
        // Two pointers in braces pick the iterator constructor, so this is a copy of the frame
        // that later renders do not change.
        return {m_paint->Front(), m_paint->Front() + size_t(kW) * kH};
    }

private:
    static std::string Name(size_t i) { return "pic" + std::to_string(i); }

    GameCore m_core;
    GdiPaintModule* m_paint = nullptr;
    MemoryPool m_pool{64, 64};
    std::vector<std::unique_ptr<PictureHandle>> m_handles;
};

std::vector<Picture> RandomPictures(std::mt19937& rng) {
    std::vector<Picture> out;
    const uint32_t flagChoices[] = {0u, uint32_t(PICF_ALPHA), uint32_t(PICF_COLORKEY),
                                    uint32_t(PICF_ALPHA)};
    for (int i = 0; i < 8; ++i) {
        Picture p{4 + int(rng() % 60), 4 + int(rng() % 50), flagChoices[i % 4], {}};
        p.px.resize(size_t(p.w) * p.h);
        for (auto& px : p.px) {
            const uint32_t r = rng() % 8;
            const uint32_t a = r < 5 ? 255 : r == 5 ? 0 : rng() & 0xff;  // opaque runs mostly
            px = (rng() & 0xffffff) | a << 24;
        }
        out.push_back(std::move(p));
    }
    return out;
}

EntityState RandomState(std::mt19937& rng, const Picture& p) {
    EntityState s;
    // x runs from -30 to 189 and y from -30 to 149, so pictures can hang over each edge or miss
    // the surface altogether.
    s.x = int(rng() % (kW + 60)) - 30;
    s.y = int(rng() % (kH + 60)) - 30;
    const bool resized = rng() % 4 == 0;
    s.width = resized ? 1 + rng() % 120 : p.w;
    s.height = resized ? 1 + rng() % 90 : p.h;
    s.angle = rng() % 5 == 0 ? double(rng() % 360) : 0.0;
    s.alpha = rng() % 4 == 0 ? (rng() % 100) / 100.0 : 1.0;
    s.visible = 1;
    const uint32_t flagChoices[] = {0, OBJF_SMOOTH_SCALE, OBJF_OPAQUE_ONLY, OBJF_ALT_ROTATION,
                                    OBJF_CLIP};
    s.flags = flagChoices[rng() % 5];
    if (s.flags & OBJF_CLIP) {
        // The clip starts 20 to 1 pixels before the position and is 10 to 39 long: at x = 50, with
        // both draws 0, it covers 30 to 40 and ends short of the picture's centre.
        const int32_t left = int32_t(s.x) - 20 + int32_t(rng() % 20);
        const int32_t top = int32_t(s.y) - 20 + int32_t(rng() % 20);
        s.clip = {left, top, left + 10 + int32_t(rng() % 30), top + 10 + int32_t(rng() % 30)};
    }
    return s;
}

plat::RECT RandomRect(std::mt19937& rng) {
    const int32_t left = int32_t(rng() % (kW + 20)) - 10, top = int32_t(rng() % (kH + 20)) - 10;
    return {left, top, left + 1 + int32_t(rng() % 70), top + 1 + int32_t(rng() % 60)};
}

TEST(PaintAreas, BandsAndDisjointRectanglesDrawWhatWholeDrawsDraw) {
    std::mt19937 rng(2257);
    for (int scene = 0; scene < 12; ++scene) {
        const std::vector<Picture> pictures = RandomPictures(rng);
        std::vector<uint32_t> felt(size_t(kW) * kH);
        for (auto& p : felt) p = (rng() & 0xffffff) | (rng() % 9 ? 0xff000000u : 0u);
        Painter areas(pictures, felt, false), whole(pictures, felt, true);
        std::vector<std::pair<EntityState, size_t>> items;
        for (int i = 0; i < 30; ++i) {
            const size_t picture = rng() % pictures.size();
            items.push_back({RandomState(rng, pictures[picture]), picture});
        }
        for (auto* p : {&areas, &whole}) p->Render({{-5, -5, kW + 5, kH + 5}}, items);
        ASSERT_EQ(areas.Front(), whole.Front()) << "whole frame, scene " << scene;

        // Cards moved: overlapping rectangles, and any of the items handed over (whatever the
        // object module picks, both ways must agree).
        for (int frame = 0; frame < 6; ++frame) {
            std::vector<plat::RECT> rects;
            for (int k = 1 + int(rng() % 4); k > 0; --k) rects.push_back(RandomRect(rng));
            // The first partial frame has a fixed overlap, x 30 to 60 and y 30 to 50, and a
            // repeated rectangle. If an overlap were drawn twice without being restored in
            // between, a half-faded white item over black would go from about 128 to about 192
            // there.
            if (frame == 0) rects = {{10, 10, 60, 50}, {30, 30, 90, 70}, {10, 10, 60, 50}};
            // state is a reference, so the shifts of -10 to 10 add up from frame to frame.
            for (auto& [state, picture] : items)
                if (rng() % 3 == 0) state.x += int(rng() % 21) - 10;
            std::vector<std::pair<EntityState, size_t>> handed;
            for (const auto& item : items)
                if (rng() % 5) handed.push_back(item);
            for (auto* p : {&areas, &whole}) p->Render(rects, handed);
            ASSERT_EQ(areas.Front(), whole.Front()) << "scene " << scene << " frame " << frame;
        }
    }
}

}  // namespace
