// GIF through giflib, every frame composed at the full screen size with its disposal. A picture
// whose frames all use the global palette and one transparent index stays paletted; one with
// local palettes becomes 32-bit with alpha.
#include <gif_lib.h>

#include <algorithm>
#include <memory>

#include "platform/image_readers.h"

namespace plat::image_detail {

namespace {

int ReadFromMemory(GifFileType* gif, GifByteType* out, int n) {
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    return n < 0 ? 0 : int(in->Take(out, size_t(n)));
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int err = 0;
        DGifCloseFile(gif, &err);
    }
};

struct Bgra {
    uint8_t c[4];  // blue, green, red, alpha; all zero is a clear pixel
};
static_assert(sizeof(Bgra) == 4);

struct RawFrame {
    int left, top, width, height;
    std::vector<uint8_t> raster;
    std::vector<uint8_t> colours;  // RGB of the frame's palette (local or global)
    bool local;
    GraphicsControlBlock gcb;
};

std::vector<uint8_t> ColoursOf(const ColorMapObject* map) {
    std::vector<uint8_t> rgb;
    for (int i = 0; map && i < map->ColorCount && i < 256; ++i) {
        rgb.push_back(map->Colors[i].Red);
        rgb.push_back(map->Colors[i].Green);
        rgb.push_back(map->Colors[i].Blue);
    }
    return rgb;
}

bool ReadFrames(GifFileType* gif, int screenW, int screenH, std::vector<RawFrame>& frames) {
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return false;
        if (type == TERMINATE_RECORD_TYPE) return true;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) != GIF_OK) return false;
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4)
                DGifExtensionToGCB(ext[0], ext + 1, &gcb);
            while (ext) {
                if (DGifGetExtensionNext(gif, &ext) != GIF_OK) return false;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) != GIF_OK) return false;
        const GifImageDesc& d = gif->Image;
        if (!SizeAllowed(d.Width, d.Height) || !SizeAllowed(screenW, screenH, frames.size() + 1))
            return false;
        RawFrame f;
        f.left = d.Left;
        f.top = d.Top;
        f.width = d.Width;
        f.height = d.Height;
        f.local = d.ColorMap != nullptr;
        f.colours = ColoursOf(d.ColorMap ? d.ColorMap : gif->SColorMap);
        if (f.colours.empty()) return false;
        f.gcb = gcb;
        f.raster.resize(size_t(d.Width) * d.Height);
        if (d.Interlace) {
            static const int kOffset[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = kOffset[pass]; y < d.Height; y += kStep[pass])
                    if (DGifGetLine(gif, &f.raster[size_t(y) * d.Width], d.Width) != GIF_OK)
                        return false;
        } else {
            for (int y = 0; y < d.Height; ++y)
                if (DGifGetLine(gif, &f.raster[size_t(y) * d.Width], d.Width) != GIF_OK)
                    return false;
        }
        frames.push_back(std::move(f));
        gcb = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    }
}

// Draws the frames one over the other onto a canvas of screen size; `Pixel` is uint8_t for
// palette indices or uint32_t for BGRA words.
template <typename Pixel, typename Colour>
void Compose(const std::vector<RawFrame>& frames, int w, int h, Pixel background, Colour colour,
             std::vector<std::vector<Pixel>>& out) {
    std::vector<Pixel> canvas(size_t(w) * h, background), saved;
    for (const RawFrame& f : frames) {
        if (f.gcb.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;
        const int trans = f.gcb.TransparentColor;
        const int count = int(f.colours.size() / 3);
        for (int y = 0; y < f.height; ++y) {
            const int cy = f.top + y;
            if (cy < 0 || cy >= h) continue;
            for (int x = 0; x < f.width; ++x) {
                const int cx = f.left + x;
                if (cx < 0 || cx >= w) continue;
                const int index = f.raster[size_t(y) * f.width + x];
                if (index == trans || index >= count) continue;
                canvas[size_t(cy) * w + cx] = colour(f, index);
            }
        }
        out.push_back(canvas);
        if (f.gcb.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = std::max(0, f.top); y < std::min(h, f.top + f.height); ++y)
                for (int x = std::max(0, f.left); x < std::min(w, f.left + f.width); ++x)
                    canvas[size_t(y) * w + x] = background;
        } else if (f.gcb.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = saved;
        }
    }
}

}  // namespace

bool DecodeGif(const uint8_t* data, size_t length, Image* out) {
    if (length < 6 || std::memcmp(data, "GIF", 3) != 0) return false;
    MemoryInput in{data, length, 0};
    int err = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&in, ReadFromMemory, &err));
    if (!gif) return false;
    std::vector<RawFrame> frames;
    int w = gif->SWidth, h = gif->SHeight;
    if (w <= 0 || h <= 0) w = h = 0;
    if (!ReadFrames(gif.get(), std::max(w, 1), std::max(h, 1), frames) || frames.empty())
        return false;
    if (w == 0) {  // no screen size: the first frame's extent
        w = frames[0].left + frames[0].width;
        h = frames[0].top + frames[0].height;
    }
    if (!SizeAllowed(w, h, frames.size())) return false;
    out->width = w;
    out->height = h;

    bool paletted = gif->SColorMap != nullptr;
    int trans = -1;
    bool clearsCanvas = false;  // some frame disposes of its area to the background
    for (const RawFrame& f : frames) {
        if (f.local) paletted = false;
        const int t = f.gcb.TransparentColor;
        if (t >= 0) {
            if (trans >= 0 && t != trans) paletted = false;
            trans = t;
        }
        clearsCanvas |= f.gcb.DisposalMode == DISPOSE_BACKGROUND;
    }
    // Canvas no frame paints is clear. A paletted picture can show that only through its
    // transparent index; without one it is composed in 32 bits, like the other pictures.
    const RawFrame& first = frames[0];
    const bool firstCovers = first.left <= 0 && first.top <= 0 && first.left + first.width >= w &&
                             first.top + first.height >= h;
    if (trans < 0 && (!firstCovers || clearsCanvas)) paletted = false;

    if (paletted) {
        out->paletted = true;
        out->palette = frames[0].colours;
        const int count = out->PaletteCount();
        if (trans >= count) trans = -1;
        out->transIndex = trans;
        const int bg = gif->SBackGroundColor < count ? gif->SBackGroundColor : 0;
        std::vector<std::vector<uint8_t>> canvases;
        Compose<uint8_t>(
            frames, w, h, uint8_t(trans >= 0 ? trans : bg),
            [](const RawFrame&, int index) { return uint8_t(index); }, canvases);
        for (size_t i = 0; i < frames.size(); ++i)
            out->frames.push_back({std::move(canvases[i]), {}, frames[i].gcb.DelayTime});
        return true;
    }

    // 32-bit canvases hold the pixels in their final byte order, so each frame is one copy.
    std::vector<std::vector<Bgra>> canvases;
    Compose<Bgra>(
        frames, w, h, Bgra{},
        [](const RawFrame& f, int index) {
            const uint8_t* c = &f.colours[size_t(index) * 3];
            return Bgra{{c[2], c[1], c[0], 255}};
        },
        canvases);
    for (size_t i = 0; i < frames.size(); ++i) {
        ImageFrame fr;
        fr.delay = frames[i].gcb.DelayTime;
        fr.pixels.resize(canvases[i].size() * 4);
        std::memcpy(fr.pixels.data(), canvases[i].data(), fr.pixels.size());
        out->frames.push_back(std::move(fr));
    }
    // Pixels no frame painted, or a frame's transparent ones, are clear.
    out->hasAlpha = true;
    return true;
}

}  // namespace plat::image_detail
