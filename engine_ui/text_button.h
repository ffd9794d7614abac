// The text button: a caption drawn on a canvas of its own in four looks (0 normal, 1 hover with
// the border inverted, 2 pressed and darkened, 3 disabled under a grey veil), and a click message
// sent on the release inside. Construct, add, then Create once; the canvas is the body. Menu
// items and the message box buttons are text buttons.
#pragma once
#include <cstdint>
#include <string>

#include "engine/attachable_object.h"
#include "engine/event_record.h"

class CanvasEntity;

class TextButton : public AttachableObject {
public:
    TextButton() = default;

    int OnEvent(EventRecord* event) override;

    // `click` may be null. Answers the canvas (null when it cannot be made).
    virtual CanvasEntity* Create(const char* caption, int width, int height, int fontSize,
                                 uint32_t background, uint32_t border, const EventRecord* click);
    virtual CanvasEntity* GetCanvas() const { return m_canvas; }
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    virtual void OnMouseDown();
    // Hover look, then the click when it has a code; the enabled test is the caller's.
    virtual void OnMouseUp();
    virtual void DrawState(int look);
    virtual void SetClickMessage(const EventRecord* click);
    bool HitTest(int x, int y) override;
    // The caption's colour; redraws the normal look.
    virtual void SetTextColor(uint32_t color);
    virtual std::string GetText() const { return m_caption; }
    virtual void SetText(const char* text);
    virtual int GetHandCursor() const { return m_handCursor; }
    virtual void SetHandCursor(int on) { m_handCursor = on; }
    virtual void ShowHandCursor();
    virtual void ShowArrowCursor();

    const EventRecord& GetClickMessage() const { return m_click; }

protected:
    int GetFontSize() const { return m_fontSize; }
    const std::string& Caption() const { return m_caption; }

private:
    CanvasEntity* m_canvas = nullptr;
    EventRecord m_click;
    uint32_t m_background = 0;
    uint32_t m_border = 0;
    std::string m_caption;
    int m_fontSize = 0;
    int m_handCursor = 0;
};
