// Text drawn into 32-bit pixel buffers: one glyph at a time into a glyph bitmap, blended by hand
// in the current colour. Lines are laid out twice (measure, then draw) so that characters of
// mixed sizes stand on the line's bottom; inline tags change colour, size, face, weight,
// underline, italic, spacing and margins and break lines.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/sync.h"

// The text settings a canvas hands to the renderer, copied whole.
struct FontStyle {
    char face[32] = {};   // GBK face name, zero-terminated
    uint32_t color = 0;   // COLORREF; canvases also use it as the pen colour
    int32_t size = 0;     // character height in pixels, at most 300
    int32_t advance = 0;  // full-width advance, kept equal to size
    int32_t weight = 0;
    int32_t pitch = 0;  // extra pixels after a single-byte character, twice that after a double
    int32_t rowSpace = 0;
    int32_t leftMargin = 0;
    int32_t rightMargin = 0;
    int32_t wrap = 0;  // 1: a character that does not fit goes to the next line
    int32_t underline = 0;
    int32_t italic = 0;
    int32_t alpha = 0;  // text opacity 0..255
};

// Copies a face name into a style's field, cut on a character boundary to 31 bytes at most so
// that the terminator always fits. A null name gives the empty face.
void CopyFaceName(char (&field)[32], const char* face);

class FontRenderer {
public:
    // The glyph bitmap's side and the largest size drawn (below it).
    static constexpr int kMaxSize = 300;

    FontRenderer() = default;
    ~FontRenderer() { Release(); }
    FontRenderer(const FontRenderer&) = delete;
    FontRenderer& operator=(const FontRenderer&) = delete;

    void Init();
    void Release();
    void SelectFont(int size, int weight, const char* face, int italic, int underline);
    void SetStyle(const FontStyle* style);
    void GetStyle(FontStyle* out) const { *out = m_style; }
    void SetColor(uint32_t color);
    void DrawText(uint32_t* pixels, int width, int height, int x, int y, const char* text);
    void MeasureText(int x, int y, const char* text, int* widest, int* bottom);
    int MeasureHeight(int width, const char* text);
    void Lock() { m_lock.Wait(); }
    void Unlock() { m_lock.Release(); }
    bool ApplyTagText(const char* tag, int length);

    // The glyph source Init made (null before, or when none could start).
    plat::GlyphSource* GetGlyphSource() const { return m_source.get(); }
    const std::vector<std::string>& GetScripts() const { return m_scripts; }
    int GetScriptCursor() const { return m_scriptCursor; }

private:
    void Run(uint32_t* pixels, int width, int height, int x, int y, const char* text,
             bool measureOnly);
    void NewLine();
    void RewindLine();
    void DrawGlyph(const char* ch, int bytes);
    bool ApplyTag(const std::string& key, const std::string& value);
    void Stop();

    int m_half = 0;
    FontStyle m_style;
    FontStyle m_snapshot;
    uint32_t m_drawColor = 0;
    std::vector<uint8_t> m_bitmap;  // kMaxSize x kMaxSize coverage bytes
    std::unique_ptr<plat::GlyphSource> m_source;
    bool m_hasFont = false;

    // The text in progress.
    uint8_t* m_target = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_penX = 0;
    int m_lineTop = 0;
    int m_lineHeight = 0;
    int m_lineBottom = 0;
    size_t m_index = 0;
    size_t m_lineStart = 0;
    int m_lineStartX = 0;
    int m_widest = 0;
    int m_finalBottom = 0;
    bool m_drawPass = false;
    bool m_measureOnly = false;
    bool m_lineHasChar = false;
    bool m_stopped = false;
    FontStyle m_lineStyle;

    plat::Semaphore m_lock{1, 1};
    std::vector<std::string> m_scripts;
    int m_scriptCursor = -1;
};
