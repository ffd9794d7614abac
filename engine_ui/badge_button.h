// An icon with a caption and an optional number badge, made to sit in rich text as an object run
// (the scroll panel's items). The icon is fitted into a square box of the engine's box metric
// (setting 7); the caption, in the small font size (setting 6), sits below the icon (Create) or
// to its right (CreateHorizontal). The highlighted state lays a white translucent square with a
// black border behind them; the badge number is written in the top left corner in the inverse
// of the background colour. The background canvas is the body.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine_ui/inline_object.h"

class CanvasEntity;
class PictureEntity;

enum : uint32_t {
    BGF_HIGHLIGHT = 0x1,
};

class BadgeButton : public InlineObject {
public:
    BadgeButton() = default;

    // A record without a code is taken here; everything else is the inline object's.
    int OnEvent(EventRecord* event) override;
    // The entity's geometry state keeps its names beside the button's state flags.
    using InlineObject::GetState;
    using InlineObject::SetState;

    // Caption below the icon, `lines` lines high; `animate` loops the icon's frames.
    virtual void Create(const PictureView* icon, const char* caption, int animate, int lines);
    // Caption right of the icon, `characters` one-byte characters wide.
    virtual void CreateHorizontal(const PictureView* icon, const char* caption, int characters,
                                  int animate);
    virtual int GetIconBoxSize();
    virtual void SetIcon(const PictureView* icon);
    // Stores the text; the caption canvas is redrawn only by SetLabelText.
    virtual void SetLabel(const char* text);
    virtual void SetState(int flags);
    // Drawn at the next SetState; -1 for none.
    virtual void SetBadgeNumber(int number) { m_badge = number; }
    virtual void DrawBadge();
    // Copies icon and caption (not highlight or badge) into the canvas, sized like the button.
    virtual void DrawInto(CanvasEntity* canvas);
    virtual void SetLabelText(const char* text, uint32_t color, uint32_t background);

    int GetStateFlags() const { return m_state; }
    int GetBadgeNumber() const { return m_badge; }
    const std::string& GetLabel() const { return m_caption; }
    PictureEntity* GetIcon() const { return m_icon; }
    CanvasEntity* GetCaptionCanvas() const { return m_captionCanvas; }
    CanvasEntity* GetBackground() const { return m_background; }

protected:
    // A block a derived button may keep; freed with the button.
    std::unique_ptr<unsigned char[]> m_dataBlock;

private:
    // Shared by both layouts: icon, background, caption canvas, then the body and the loop.
    void Build(const PictureView* icon, const char* caption, int animate, int backWidth,
               int backHeight, int captionWidth, int captionHeight);
    // The icon fitted into the box and placed in it by the layout.
    void FitAndPlaceIcon();
    int SmallFontSize();

    int m_state = 0;
    int m_badge = -1;
    PictureEntity* m_icon = nullptr;
    CanvasEntity* m_captionCanvas = nullptr;
    CanvasEntity* m_background = nullptr;
    std::string m_caption;
    int m_layout = 0;
    int m_characters = 0;
};
