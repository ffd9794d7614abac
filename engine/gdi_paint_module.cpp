// The software paint module: surfaces, rendering of dirty rectangles, depth conversion, present.
#include "engine/gdi_paint_module.h"

#include <algorithm>
#include <cstring>

#include "engine/engine_util.h"
#include "engine/game_core.h"
#include "engine/object_module.h"
#include "engine/picture_handle.h"
#include "engine/resource_module.h"
#include "platform/display.h"

namespace {

// Resource bytes that live only in memory cannot be read again once dropped; loose files and
// pack files can.
bool IsFileBacked(const ResourceEntry& entry) {
    return entry.file != nullptr || !entry.path.empty();
}

void DropDecodedBytes(ResourceEntry* entry) {
    if (IsFileBacked(*entry)) entry->data.reset();
}

bool Overlaps(const plat::RECT& a, const plat::RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The parts of `piece` outside `cut`, appended: up to four rectangles, none overlapping.
void AppendOutside(const plat::RECT& piece, const plat::RECT& cut, std::vector<plat::RECT>* out) {
    if (!Overlaps(piece, cut)) {
        out->push_back(piece);
        return;
    }
    plat::RECT r = piece;
    if (r.top < cut.top) out->push_back({r.left, r.top, r.right, cut.top}), r.top = cut.top;
    if (r.bottom > cut.bottom)
        out->push_back({r.left, cut.bottom, r.right, r.bottom}), r.bottom = cut.bottom;
    if (r.left < cut.left) out->push_back({r.left, r.top, cut.left, r.bottom});
    if (r.right > cut.right) out->push_back({cut.right, r.top, r.right, r.bottom});
}

// Where an item can write: a square around its centre as wide as its diagonal, which holds the
// drawn box and the rotation square alike, with a pixel to spare on each side.
plat::RECT ReachOf(const DrawRecord& r) {
    const int64_t reach = int64_t(BoxRadius(r.width, r.height)) + 2;
    auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return {clamp(r.centreX - reach), clamp(r.centreY - reach), clamp(r.centreX + reach),
            clamp(r.centreY + reach)};
}

uint16_t To565(uint32_t p) {
    return uint16_t(((p >> 19) << 11) | (((p >> 10) << 5) & 0x7FF) | ((p >> 3) & 0x1F));
}

}  // namespace

int GdiPaintModule::Init() {
    const int result = PaintModule::Init();
    if (result) {
        RunLog("GDI PaintModule Load!");
        if (GetCore()) GetCore()->SetIntSetting(CFG_PAINT_BACKEND, 1);
    }
    return result;
}

int GdiPaintModule::Release() {
    FreeBuffers();
    return PaintModule::Release();
}

int GdiPaintModule::OnMessage(int32_t code, intptr_t param, intptr_t extra) {
    if (code == MSG_PAINT_PRESENT) {
        Present(plat::HWND(param));
        return 0;
    }
    return PaintModule::OnMessage(code, param, extra);
}

void GdiPaintModule::FreeBuffers() {
    for (auto* buffer : {&m_background, &m_compose, &m_front, &m_presentPixels})
        std::vector<uint32_t>().swap(*buffer);
    std::vector<uint8_t>().swap(m_convert);
    std::vector<uint8_t>().swap(m_bitmap);
    m_unshown.clear();
}

void GdiPaintModule::Resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == m_width && height == m_height) return;
    m_width = width;
    m_height = height;
    FreeBuffers();
    const size_t pixels = size_t(width) * size_t(height);
    m_background.assign(pixels, 0);
    m_compose.assign(pixels, 0);
    m_front.assign(pixels, 0);
    if (m_depth != 32) {
        const size_t bytes = pixels * size_t(std::max(m_depth, 0) / 8);
        m_convert.assign(bytes, 0);
        m_bitmap.assign(bytes, 0);
    }
}

plat::RECT GdiPaintModule::ClampRect(const plat::RECT& rect) const {
    plat::RECT r = rect;
    r.left = std::max<int32_t>(r.left, 0);
    r.top = std::max<int32_t>(r.top, 0);
    r.right = std::min<int32_t>(r.right, m_width);
    r.bottom = std::min<int32_t>(r.bottom, m_height);
    r.left = std::min(r.left, r.right);
    r.top = std::min(r.top, r.bottom);
    return r;
}

void GdiPaintModule::CopyRect(const plat::RECT& rect, const uint32_t* from, uint32_t* to) const {
    const plat::RECT r = ClampRect(rect);
    const size_t count = size_t(r.right - r.left) * sizeof(uint32_t);
    if (!count || r.top == r.bottom) return;
    // Row by row even where whole rows lie next to each other: one copy of a whole frame would
    // take the path for large copies that writes past the caches, and the area is drawn next.
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const size_t at = size_t(y) * size_t(m_width) + size_t(r.left);
        std::memcpy(to + at, from + at, count);
    }
}

bool GdiPaintModule::CoversSurface(const RenderList* list) const {
    for (int32_t i = 0; i < list->rectCount; ++i) {
        const plat::RECT r = ClampRect(list->rects[i]);
        if (r.left == 0 && r.top == 0 && r.right == m_width && r.bottom == m_height) return true;
    }
    return false;
}

std::vector<plat::RECT> GdiPaintModule::FrameAreas(const RenderList* list,
                                                   bool wholeSurface) const {
    std::vector<plat::RECT> areas;
    if (wholeSurface) {
        for (int32_t top = 0; top < m_height; top += kBandRows)
            areas.push_back({0, top, m_width, std::min(top + kBandRows, m_height)});
        return areas;
    }
    std::vector<plat::RECT> pieces;
    for (int32_t i = 0; i < list->rectCount; ++i) {
        const plat::RECT r = ClampRect(list->rects[i]);
        if (r.left == r.right || r.top == r.bottom) continue;
        // What earlier rectangles cover is taken away, so the pieces never overlap.
        pieces.assign(1, r);
        for (const plat::RECT& done : areas) {
            std::vector<plat::RECT> left;
            for (const plat::RECT& p : pieces) AppendOutside(p, done, &left);
            pieces.swap(left);
        }
        areas.insert(areas.end(), pieces.begin(), pieces.end());
    }
    return areas;
}

void GdiPaintModule::RenderWhole(const RenderList* list) {
    for (int32_t i = 0; i < list->rectCount; ++i)
        CopyRect(list->rects[i], m_background.data(), m_compose.data());
    for (const struct DrawItem* item = list->firstItem; item; item = item->next)
        DrawItem(*item, item->picture);
    if (CoversSurface(list)) {
        m_compose.swap(m_front);
        return;
    }
    for (int32_t i = 0; i < list->rectCount; ++i)
        CopyRect(list->rects[i], m_compose.data(), m_front.data());
}

void GdiPaintModule::RenderFrame(RenderList* list) {
    if (!list) return;
    m_viewX = list->viewX;
    m_viewY = list->viewY;
    if (!m_front.empty() && m_wholeDraws) {
        RenderWhole(list);
    } else if (!m_front.empty()) {
        // Each handle is checked (and refreshed) once per frame, as a whole draw would.
        struct Ready {
            const struct DrawItem* item;
            plat::RECT reach;
        };
        std::vector<Ready> ready;
        for (const struct DrawItem* item = list->firstItem; item; item = item->next) {
            PictureHandle* handle = item->picture;
            if (!handle) continue;
            if (!handle->IsValid() && RefreshHandle(handle) != 1) continue;
            if (handle->GetKind() != 0) continue;
            ready.push_back({item, ReachOf(MakeDrawRecord(*item))});
        }
        // A frame that covers everything is drawn straight into the front: the compose buffer
        // is read only inside the rectangles of its own frame, and leaving it alone keeps the
        // frame's pixels to two surfaces, the background and the front.
        const bool whole = CoversSurface(list);
        uint32_t* into = whole ? m_front.data() : m_compose.data();
        m_drawInto = into;
        const std::vector<plat::RECT> areas = FrameAreas(list, whole);
        for (const plat::RECT& area : areas) {
            CopyRect(area, m_background.data(), into);
            m_area = BlitRect{area.left, area.top, area.right, area.bottom};
            for (const Ready& r : ready)
                if (Overlaps(r.reach, area)) DrawPicture(*r.item, r.item->picture);
        }
        m_area = BlitRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
        m_drawInto = nullptr;
        if (!whole)
            for (const plat::RECT& area : areas) CopyRect(area, m_compose.data(), m_front.data());
    }
    if (!m_front.empty()) {
        FlushBackBuffer();
        const plat::HWND window = GetCore() ? GetCore()->GetWindow() : 0;
        if (window) {
            for (int32_t i = 0; i < list->rectCount; ++i) {
                const plat::RECT r = ClampRect(list->rects[i]);
                plat::InvalidateRect(window, &r, 0);
                if (r.left < r.right && r.top < r.bottom) m_unshown.push_back(r);
            }
            // Frames that wait long for a present are shown whole.
            if (m_unshown.size() > 64) m_unshown.assign(1, plat::RECT{0, 0, m_width, m_height});
        }
    }
    FreeRenderList(list);
}

void GdiPaintModule::DrawItem(const struct DrawItem& item, PictureHandle* handle) {
    if (!handle) return;
    if (!handle->IsValid() && RefreshHandle(handle) != 1) return;
    if (handle->GetKind() != 0) return;
    DrawPicture(item, handle);
}

DrawRecord GdiPaintModule::MakeDrawRecord(const struct DrawItem& item) const {
    const EntityState& s = item.state;
    DrawRecord r;
    r.angle = s.angle;
    r.centreX = int32_t(s.x - m_viewX + m_width / 2);
    r.centreY = int32_t(s.y - m_viewY + m_height / 2);
    r.worldX = int32_t(s.x);
    r.worldY = int32_t(s.y);
    r.width = int32_t(s.width);
    r.height = int32_t(s.height);
    r.radius = BoxRadius(r.width, r.height);
    r.flags = s.flags;
    r.clip = BlitRect{s.clip.left, s.clip.top, s.clip.right, s.clip.bottom};
    r.surfaceClip = m_area;
    return r;
}

void GdiPaintModule::DrawPicture(const struct DrawItem& item, PictureHandle* handle) {
    PictureView view;
    handle->GetView(&view);
    if (!view.record || m_compose.empty()) return;
    uint32_t* into = m_drawInto ? m_drawInto : m_compose.data();
    const DrawTarget target{into, m_width, m_height, m_depth / 8, kNoColorKey};
    DrawRecord record = MakeDrawRecord(item);
    ::DrawPicture(target, record, *view.record, view.srcX,
                  view.srcY + int32_t(view.record->height) * view.frame, view.width, view.height,
                  item.state.alpha, view.matte);
}

void GdiPaintModule::PaintPicture(const PictureView* view, int x, int y, int width, int height,
                                  double angle) {
    if (!view || !view->record || m_background.empty()) return;
    const DrawTarget target{m_background.data(), m_width, m_height, m_depth / 8, kNoColorKey};
    DrawRecord record;
    record.angle = angle;
    record.centreX = x + width / 2;
    record.centreY = y + height / 2;
    record.width = width;
    record.height = height;
    ::DrawPicture(target, record, *view->record, view->srcX,
                  view->srcY + int32_t(view->record->height) * view->frame, view->width,
                  view->height, 1.0, view->matte);
}

void GdiPaintModule::Clear(uint32_t color) {
    // A COLORREF holds red in its low byte; the surfaces hold blue there.
    const uint32_t pixel =
        0xFF000000u | (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
    std::fill(m_background.begin(), m_background.end(), pixel);
}

void GdiPaintModule::GetSurface(DrawTarget* out) {
    if (!out) return;
    *out = DrawTarget{m_background.empty() ? nullptr : m_background.data(), m_width, m_height,
                      m_depth / 8, kNoColorKey};
}

void GdiPaintModule::CopyPicture(PictureRecord* out, const PictureRecord* source) {
    CopyPictureRecord(source, out, true);
}

void GdiPaintModule::FreePicture(PictureRecord* record) {
    FreePictureRecord(record);
}

int GdiPaintModule::LoadPictureByKey(const ResourceKey& key) {
    ResourceModule* resources = GetResourceModule();
    if (!resources || !resources->HasResource(key)) return 0;
    ResourceEntry* entry = resources->GetResource(key);
    if (!entry || !entry->data) return 0;
    PictureRecord decoded;
    const int ok = DecodePicture(entry->data.get(), entry->length, entry->extensionHash, &decoded);
    // The file bytes are not kept once decoded, except where nothing could read them again.
    DropDecodedBytes(entry);
    if (!ok) return 0;
    decoded.serial = 0;
    decoded.framesPerRow = 1;
    StorePicture(key, &decoded);
    return 1;
}

void GdiPaintModule::FlushBackBuffer() {
    const size_t pixels = size_t(m_width) * size_t(m_height);
    if (!pixels && (m_depth == 24 || m_depth == 16)) return;
    switch (m_depth) {
        case 32:
            // The front buffer is what the bitmap shows: nothing to convert.
            return;
        case 24:
            for (size_t i = 0; i < pixels; ++i) {
                const uint32_t p = m_front[i];
                m_convert[i * 3] = uint8_t(p);
                m_convert[i * 3 + 1] = uint8_t(p >> 8);
                m_convert[i * 3 + 2] = uint8_t(p >> 16);
            }
            break;
        case 16:
            for (size_t i = 0; i < pixels; ++i) {
                const uint16_t v = To565(m_front[i]);
                m_convert[i * 2] = uint8_t(v);
                m_convert[i * 2 + 1] = uint8_t(v >> 8);
            }
            break;
        default:
            SendMessage(MOD_ERROR_SINK, MSG_NOTE_BAD_COLOR_DEPTH, m_depth);
            return;
    }
    std::memcpy(m_bitmap.data(), m_convert.data(), m_convert.size());
}

const uint8_t* GdiPaintModule::BitmapBits() const {
    if (m_depth == 32) return reinterpret_cast<const uint8_t*>(m_front.data());
    return m_bitmap.data();
}

size_t GdiPaintModule::BitmapSize() const {
    return m_depth == 32 ? m_front.size() * sizeof(uint32_t) : m_bitmap.size();
}

void GdiPaintModule::Present(plat::HWND hwnd) {
    if (!hwnd && GetCore()) hwnd = GetCore()->GetWindow();
    if (!hwnd || m_front.empty()) return;
    const size_t pixels = size_t(m_width) * size_t(m_height);
    const uint32_t* shown = m_front.data();
    if (m_depth == 24 || m_depth == 16) {
        // The display takes 32-bit pixels: widen what the bitmap holds, so the window shows the
        // screen-depth picture the flush made.
        m_presentPixels.resize(pixels);
        for (size_t i = 0; i < pixels; ++i) {
            uint32_t b, g, r;
            if (m_depth == 24) {
                b = m_bitmap[i * 3];
                g = m_bitmap[i * 3 + 1];
                r = m_bitmap[i * 3 + 2];
            } else {
                const uint32_t v = uint32_t(m_bitmap[i * 2]) | uint32_t(m_bitmap[i * 2 + 1]) << 8;
                r = (v >> 11 & 0x1F) * 255 / 31;
                g = (v >> 5 & 0x3F) * 255 / 63;
                b = (v & 0x1F) * 255 / 31;
            }
            m_presentPixels[i] = b | g << 8 | r << 16;
        }
        shown = m_presentPixels.data();
    } else if (m_depth != 32) {
        return;  // nothing was flushed
    }
    // What the frames since the last present changed, or everything when nothing did (the
    // window asks to be painted for its own reasons then, such as being uncovered).
    if (m_unshown.empty())
        plat::PresentWindow(hwnd, shown, m_width, m_height, m_width * 4);
    else
        plat::PresentWindowRects(hwnd, shown, m_width, m_height, m_width * 4, m_unshown.data(),
                                 int(m_unshown.size()));
    m_unshown.clear();
}
