// The picture button: a picture whose frames are its states (0 normal, 1 hover, 2 pressed,
// 3 disabled), a sound for leave, enter and press, and a click message the button sends and
// never interprets. Construct it, add it (EntityBase::AddObject), then Create it once:
//     auto* b = new PictureButton;
//     AddObject(b);
//     b->Create(&view, &click, PBF_ENTER_KEY, OBJF_ALPHA_HITTEST);
// The picture is the body (LINK_PART): moving, showing and hiding the button act on it. Enable
// and disable with AttachableObject::EnableWithEvent, which also draws the disabled frame.
#pragma once
#include <cstdint>
#include <string>

#include "engine/attachable_object.h"
#include "engine/event_record.h"
#include "engine/picture_record.h"

class CanvasEntity;
class PictureEntity;

enum : uint32_t {
    PBF_LATCHED = 0x1,         // held down: enter and leave keep the pressed frame
    PBF_CLICK_ON_PRESS = 0x2,  // the click message goes out on the press, not the release
    PBF_ENTER_KEY = 0x4,       // focusable, and Enter clicks it
};

class PictureButton : public AttachableObject {
public:
    PictureButton() = default;

    int GetType() const override { return 8; }
    int OnEvent(EventRecord* event) override;

    // `click` may be null; `flags` are PBF_ bits, `pictureFlags` go to the picture's own flags
    // (OBJF_ALPHA_HITTEST for a button that reacts only on its opaque pixels).
    virtual void Create(const PictureView* view, const EventRecord* click, uint32_t flags,
                        uint32_t pictureFlags);
    virtual void SetClickMessage(const EventRecord* click);
    virtual void SetPicture(const PictureView* view, bool resize);
    // A transparent canvas over the picture for captions, made on first use.
    virtual CanvasEntity* GetOverlay();
    // Sounds by index: 0 leave, 1 enter, 2 press; 3 is kept and never played.
    virtual void SetSound(int index, const char* name);
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    virtual void OnMouseDown();
    // The release inside: hover frame, and the click unless it went out on the press. The
    // enabled test is the caller's.
    virtual void OnMouseUp();
    virtual void ShowPressed();
    virtual void ShowNormal();
    bool HitTest(int x, int y) override;
    virtual void SetFrame(int frame);
    virtual int GetFrame() const;
    virtual void FireClick();
    // Draws the text centred on the overlay, over whatever captions it holds already.
    virtual void SetCaption(const char* text, uint32_t color, int size);
    virtual void SetClickOnPress() { m_flags |= PBF_CLICK_ON_PRESS; }
    virtual void ClearClickOnPress() { m_flags &= ~uint32_t(PBF_CLICK_ON_PRESS); }
    // On: the pressed frame until released; off: the frame follows the pointer again.
    virtual void SetLatched(bool latched);
    virtual bool IsLatched() const { return m_flags & PBF_LATCHED; }
    virtual int GetHandCursor() const { return m_handCursor; }
    virtual void SetHandCursor(int on) { m_handCursor = on; }
    virtual void ShowHandCursor();
    virtual void ShowArrowCursor();

    PictureEntity* GetPictureEntity() const { return m_picture; }
    const EventRecord& GetClickMessage() const { return m_click; }

private:
    void PlaySound(int index);
    // Whether the current pointer lies on the picture.
    bool PointerOver();

    CanvasEntity* m_overlay = nullptr;
    PictureEntity* m_picture = nullptr;
    EventRecord m_click;
    std::string m_sounds[4];
    uint32_t m_flags = 0;
    int m_handCursor = 0;
};
