// Small fixtures for the blitter tests: a destination canvas, owned pictures and draw records.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/blit.h"
#include "engine/picture_record.h"

namespace blit_test {

// BGRA pixel from its bytes.
constexpr uint32_t Px(uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
    // Px(1, 2, 3, 4) gives 0x04030201; the operands are unsigned, so an alpha of 128 or more can
    // be shifted by 24 without overflow.
    return b | g << 8 | r << 16 | a << 24;
}

struct Canvas {
    int w, h;
    std::vector<uint32_t> px;
    // w and h are declared before px, so both are already set when its size is worked out.
    Canvas(int width, int height, uint32_t fill) : w(width), h(height), px(size_t(w * h), fill) {}
    // The target points into px, so it holds only while the canvas lives and px keeps its storage.
    DrawTarget Target() { return {px.data(), w, h, 4, kNoColorKey}; }
    uint32_t At(int x, int y) const { return px[size_t(y * w + x)]; }
};

// A picture record that frees its blocks.
struct OwnedPicture {
    PictureRecord r;
    OwnedPicture() = default;
    // The destructor frees the record's blocks, so a copy would free them twice.
    OwnedPicture(const OwnedPicture&) = delete;
    OwnedPicture& operator=(const OwnedPicture&) = delete;
    ~OwnedPicture() { FreePictureRecord(&r); }
};

inline void Make32(OwnedPicture& p, int w, int h, const std::vector<uint32_t>& pixels,
                   uint32_t flags, int frames = 1) {
    p.r.width = uint16_t(w);
    p.r.height = uint16_t(h);
    p.r.frameCount = uint16_t(frames);
    p.r.flags = flags;
    p.r.colorKey = kNoColorKey;
    // The size comes from the vector, not from w, h and frames, so a test can store fewer rows
    // than the header claims.
    p.r.byteSize = uint32_t(pixels.size() * 4);
    p.r.pixels = NewPictureBytes(p.r.byteSize);
    std::memcpy(p.r.pixels, pixels.data(), p.r.byteSize);
}

// Paletted: bytes are indices (or index, alpha pairs with PICF_ALPHA); palette holds RGB triples.
inline void MakeIndexed(OwnedPicture& p, int w, int h, const std::vector<uint8_t>& bytes,
                        const std::vector<uint8_t>& rgb, uint32_t flags, uint32_t key) {
    p.r.width = uint16_t(w);
    p.r.height = uint16_t(h);
    p.r.frameCount = 1;
    p.r.flags = flags | PICF_PALETTE;
    p.r.colorKey = key;
    p.r.byteSize = uint32_t(bytes.size());
    p.r.pixels = NewPictureBytes(bytes.size());
    std::memcpy(p.r.pixels, bytes.data(), bytes.size());
    p.r.paletteCount = uint16_t(rgb.size() / 3);
    p.r.palette = NewPictureBytes(rgb.size());
    std::memcpy(p.r.palette, rgb.data(), rgb.size());
}

inline DrawRecord At(int cx, int cy, int w, int h, double angle = 0.0, uint32_t flags = 0) {
    DrawRecord d;
    d.angle = angle;
    // World and canvas coordinates coincide here; a test that needs them apart changes worldX
    // afterwards.
    d.centreX = d.worldX = cx;
    d.centreY = d.worldY = cy;
    d.width = w;
    d.height = h;
    d.flags = flags;
    return d;
}

// Draws the whole picture.
inline void Draw(Canvas& c, DrawRecord rec, const PictureRecord& pic, double alpha = 1.0,
                 uint32_t matte = kNoMatte) {
    // rec is a copy, so a test that reads back what DrawPicture stores in the record must call
    // DrawPicture itself.
    DrawTarget t = c.Target();
    DrawPicture(t, rec, pic, 0, 0, pic.width, pic.height, alpha, matte);
}

}  // namespace blit_test
