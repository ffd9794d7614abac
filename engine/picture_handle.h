// A handle on one picture view: what picture and picture entities, canvases and frames hold to
// show a cached picture. It never owns the record; queries on an empty handle answer 0 (or the
// start frame, or magenta for the key), and pixel reads outside the frame answer 0 or false.
#pragma once
#include <cstdint>

#include "engine/picture_record.h"

// The abstract picture reference the paint module draws.
class PictureBase {
public:
    virtual ~PictureBase() = default;
    virtual int GetKind() const = 0;
    virtual bool HitTest(int x, int y) const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual bool IsValid() const { return true; }
};

class PictureHandle : public PictureBase {
public:
    PictureHandle() = default;
    ~PictureHandle() override = default;

    // Always 0: the paint module draws only handles of kind 0.
    int GetKind() const override { return 0; }
    // Whether the pixel at (x, y) of the view's rectangle is opaque.
    bool HitTest(int x, int y) const override;
    int GetWidth() const override { return m_view.width; }
    int GetHeight() const override { return m_view.height; }
    // Whether the cache still holds the picture the view was made for.
    bool IsValid() const override;

    virtual void SetView(const PictureView* view);
    virtual PictureRecord* GetRecord() const { return m_view.record; }
    virtual void SetRecord(PictureRecord* record) { m_view.record = record; }
    virtual void MarkChanged();
    virtual void ClearChanged();
    virtual uint32_t GetColorKey() const;
    virtual PictureView* GetView(PictureView* out) const;
    virtual int GetSrcX() const { return m_view.srcX; }
    virtual int GetSrcY() const { return m_view.srcY; }
    virtual int GetFrameDelayAt(int n) const;
    virtual int GetTotalDelay() const;
    virtual int GetFrame() const { return m_view.frame; }
    virtual uint32_t GetMatte() const { return m_view.matte; }
    virtual int GetExtraA() const;
    virtual int GetExtraB() const;
    // Colour (COLORREF) and alpha of a pixel of the current frame, in frame coordinates.
    virtual uint32_t GetPixelColor(int x, int y) const;
    virtual int GetAlpha(int x, int y) const;
    virtual int GetFrameCount() const;
    virtual ResourceKey* GetResourceKey(ResourceKey* out) const;
    virtual int GetSerial() const { return m_view.serial; }
    virtual void SetSize(int w, int h);
    // Moves to frame n (wrapped into range, negative numbers too) and answers its delay.
    virtual int SetFrame(int n);
    // Which frame shows `elapsed` ms after playback began at `start`.
    virtual int AdvanceFrames(uint32_t elapsed, int start);
    virtual int NextFrame();
    virtual void SetMatte(uint32_t matte) { m_view.matte = matte; }

    // When the paint module last tried to find this handle's picture again (engine ms), so that
    // a picture gone from the cache is looked for at most once a second.
    uint32_t GetLastCheck() const { return m_lastCheck; }
    void SetLastCheck(uint32_t now) { m_lastCheck = now; }

private:
    PictureView m_view;
    uint32_t m_lastCheck = 0;
};
