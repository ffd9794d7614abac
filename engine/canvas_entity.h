// The canvas: an entity that owns a 32-bit pixel buffer and draws into it (fills, pixels, lines,
// rectangles, borders, pictures, text through the shared font renderer, tint and darken). The
// buffer is published as a one-frame picture through the canvas's own picture handle, so the
// paint module draws it like any other picture.
#pragma once
#include <cstdint>
#include <string>

#include "engine/blit.h"
#include "engine/entity_base.h"
#include "engine/font_renderer.h"
#include "engine/picture_handle.h"

// The pen position FitTextInBox answers.
struct TextPosition {
    int32_t x = 0;
    int32_t y = 0;
};

// Lays a short label out to fill a W x H box: sets the style's size, pitch, row space and left
// margin, may shorten the text (on character boundaries, with "..") and answers the pen position.
// A margin or fixed size of 0 is not given.
TextPosition FitTextInBox(int width, int height, std::string& text, FontStyle& style, int hMargin,
                          int vMargin, int fixedSize);

class CanvasEntity : public EntityBase {
public:
    CanvasEntity() = default;
    ~CanvasEntity() override;

    int GetType() const override { return 3; }
    PictureHandle* GetPicture() const override { return &m_picture; }

    // RESULT_OK; 0 when a side is below 1 or above 65535 (the record cannot hold it).
    int Create(int w, int h, uint32_t backColor, FontRenderer* renderer);
    static uint32_t ColorToPixel(uint32_t color, uint32_t key);
    void ClearRect(int left, int top, int right, int bottom);
    int Clear();
    void SetPixel(int x, int y, uint32_t color);
    void SetPixelAlpha(int x, int y, double alpha);
    int DrawBorder(uint32_t color, int thickness);
    int DrawDottedBorder(uint32_t color);
    int DrawLine(int x1, int y1, int x2, int y2);
    int DrawRect(int left, int top, int right, int bottom, bool fill);
    int DrawDottedRect(int left, int top, int right, int bottom);
    int DrawPicture(const PictureView* view, int x, int y, int w, int h, double angle,
                    double alpha);
    int DrawThreePartsV(const PictureView* top, const PictureView* middle,
                        const PictureView* bottom);
    int StretchPictureV(PictureView view);
    int StretchPictureH(PictureView view);
    int InvertRect(int left, int top, int right, int bottom);
    int FitText(const char* text, int width);
    void SetCanvasSize(int w, int h);
    int ApplyColorKey();
    int Tint(uint32_t color, double amount);
    void CopyAlphaFrom(const PictureView* view);
    int Darken();
    void SetBackColor(uint32_t color) { m_backColor = color; }
    void SetPictureTag(int tag) { m_picture.SetMatte(static_cast<uint32_t>(tag)); }
    void SetColorKey(uint32_t key);
    void SetPen(uint32_t color, double alpha);
    void SetFont(int size, int weight, const char* face);
    void SetSpacing(int pitch, int rowSpace);
    void SetItalic(bool on) { m_style.italic = on; }
    void SetUnderline(bool on) { m_style.underline = on; }
    void SetMargins(int left, int right);
    void SetFontStyle(const FontStyle* style);
    int DrawTextAt(int x, int y, const char* text);
    void DrawTextCentred(int cx, int cy, const char* text);
    void DrawTextWrapped(const char* text, int y);
    int DrawTextFitted(const char* text, int fixedSize, int hMargin, int vMargin);
    uint32_t GetPenColor() const { return m_style.color; }
    int GetTextHeight(const char* text, int width);
    uint32_t GetColorKey() const;
    uint32_t GetBackColor() const { return m_backColor; }
    int GetPictureTag() const { return static_cast<int>(m_picture.GetMatte()); }
    // 0xff00ff and 0 for a point outside the canvas.
    uint32_t GetPixel(int x, int y) const;
    uint8_t GetPixelAlpha(int x, int y) const;
    int GetCanvasWidth() const { return m_picture.GetWidth(); }
    int GetCanvasHeight() const { return m_picture.GetHeight(); }
    PictureView* GetPictureInfo(PictureView* out) const { return m_picture.GetView(out); }
    uint32_t* GetBits() const { return m_pixels; }
    FontStyle* GetFontStyle(FontStyle* out) const {
        *out = m_style;
        return out;
    }

private:
    bool Inside(int x, int y) const {
        return m_pixels && x >= 0 && y >= 0 && x < GetCanvasWidth() && y < GetCanvasHeight();
    }
    uint32_t& At(int x, int y) const {
        return m_pixels[static_cast<size_t>(y) * GetCanvasWidth() + x];
    }
    uint32_t PenPixel() const { return ColorToPixel(m_style.color, GetColorKey()); }
    // Puts the corners in order and clips them to the canvas; false when nothing is left.
    bool OrderAndClip(int& left, int& top, int& right, int& bottom) const;
    void BuildRecord(int w, int h);
    void FreeRecord();
    // Makes the pixels of the key's colour inside the box (cut to the canvas) transparent.
    void KeyBox(const BlitRect& box);
    int DrawPart(const PictureView& view, int srcX, int srcY, int srcW, int srcH, int x, int y,
                 int w, int h);

    // The handle is handed out by the const GetPicture that every entity answers.
    mutable PictureHandle m_picture;
    uint32_t* m_pixels = nullptr;
    FontStyle m_style;
    FontRenderer* m_renderer = nullptr;
    uint32_t m_backColor = 0xff00ff;
    PictureRecord* m_record = nullptr;  // the canvas's own picture; its pixels are m_pixels
};
