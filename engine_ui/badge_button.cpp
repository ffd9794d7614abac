// The badge button's layouts, fit, states and badge.
#include "engine_ui/badge_button.h"

#include <algorithm>
#include <string>

#include "engine/canvas_entity.h"
#include "engine/engine_messages.h"
#include "engine/picture_entity.h"
#include "engine_ui/invert_rgb.h"

namespace {

// Icon and caption follow the background (moves, depth, showing, clip) but keep their opacity.
constexpr uint32_t kPartLink = LINK_OWNED | LINK_ANGLE | LINK_INVALIDATE | LINK_SIZE | LINK_CLIP |
                               LINK_Z | LINK_MOVE | LINK_SHOW | LINK_HIDE;
// Added to the background's depth for both parts, so icon and caption share one depth a hair above
// the canvas they lie on.
constexpr double kPartDepth = 0.0000001;

}  // namespace

int BadgeButton::GetIconBoxSize() {
    return GetIntSetting(CFG_BOX_METRIC);
}

int BadgeButton::SmallFontSize() {
    return GetIntSetting(CFG_FONT_SIZE_SMALL);
}

// With a box of 32, a font of 12 and 2 lines, the background is 62 x 66 and the caption 52 x 24.
// m_layout must be set before Build, which places the parts by it.
void BadgeButton::Create(const PictureView* icon, const char* caption, int animate, int lines) {
    const int c = GetIconBoxSize(), g = SmallFontSize();
    m_layout = 0;
    Build(icon, caption, animate, c + 30, g * lines + c + 10, c + 20, g * lines);
}

void BadgeButton::CreateHorizontal(const PictureView* icon, const char* caption, int characters,
                                   int animate) {
    const int c = GetIconBoxSize(), g = SmallFontSize();
    m_layout = 1;
    m_characters = characters;
    // A one-byte character counts as half the font size, and multiplying first loses less to
    // rounding: font 12 and 8 characters give 48, so with a box of 32 the background is 90 x 42.
    const int w = g * characters / 2;
    Build(icon, caption, animate, w + c + 10, c + 10, w, c + 10);
}

void BadgeButton::Build(const PictureView* icon, const char* caption, int animate, int backWidth,
                        int backHeight, int captionWidth, int captionHeight) {
    m_icon = EngineObject::CreatePicture(icon);
    m_background = CreateCanvas(backWidth, backHeight, 0xff00ff);
    if (!m_background) return;
    if (m_icon) {
        // The picture goes in before the fit, because FitAndPlaceIcon measures the entity itself.
        m_icon->SetPicture(icon, true);
        FitAndPlaceIcon();
        m_background->AddChild(m_icon, kPartLink);
    }
    m_captionCanvas = CreateCanvas(captionWidth, captionHeight, 0xff00ff);
    if (m_captionCanvas) {
        const int g = SmallFontSize();
        // The font has to be set before SetLabelText, which draws with whatever font the canvas
        // holds.
        m_captionCanvas->SetFont(g, 400, "宋体");
        SetLabelText(caption, 0xffffff, 0xff00ff);
        // MoveTo takes a centre. Below the icon, the caption ends 5 above the background's bottom:
        // at 24 high in a background of 66 it spans 37 to 61, starting where the 32-pixel icon box
        // ends. Beside the icon, its left edge falls at the box size plus 10.
        if (m_layout == 0)
            m_captionCanvas->MoveTo(m_background->GetX(),
                                    m_background->GetBottom() - captionHeight / 2.0 - 5);
        else
            m_captionCanvas->MoveTo(
                m_background->GetLeft() + g * m_characters / 4 + GetIconBoxSize() + 10,
                m_background->GetY());
        m_captionCanvas->SetZ(m_background->GetZ() + kPartDepth);
        m_background->AddChild(m_captionCanvas, kPartLink);
    } else {
        // Without a canvas the text is still kept, so GetLabel answers it.
        m_caption = caption ? caption : "";
    }
    m_background->SetTopmost();
    Attach(m_background, LINK_PART);
    if (animate && m_icon && m_icon->GetFrameCount() >= 1)
        ActionAnimate(m_icon, 0, -1, 0, 0, nullptr);
}

void BadgeButton::FitAndPlaceIcon() {
    if (!m_icon || !m_background) return;
    const int c = GetIconBoxSize();
    int w = int(m_icon->GetWidth()), h = int(m_icon->GetHeight());
    // Only an icon larger than the box is scaled, by its longer side: 64 x 48 in a box of 32
    // becomes 32 x 24. The zero tests guard the divisions.
    if (std::max(w, h) > c && w > 0 && h > 0) {
        if (w >= h) {
            h = h * c / w;
            w = c;
        } else {
            w = w * c / h;
            h = c;
        }
    }
    m_icon->Resize(w, h);
    // This is the centre of a box that starts 5 below the background's top, so a shorter icon sits
    // in its middle: 24 high in a box of 32 spans 9 to 33.
    const double top = m_background->GetTop() + c / 2 + 5;
    if (m_layout == 0)
        m_icon->MoveTo(m_background->GetX(), top);
    else
        m_icon->MoveTo(m_background->GetLeft() + c / 2 + 5, top);
    m_icon->SetZ(m_background->GetZ() + kPartDepth);
    m_icon->Invalidate();
}

// Replaces the picture of an existing icon; a button built without one stays without. The new
// picture may differ in size, so it is fitted again.
void BadgeButton::SetIcon(const PictureView* icon) {
    if (!m_icon) return;
    m_icon->SetPicture(icon, true);
    FitAndPlaceIcon();
}

void BadgeButton::SetLabel(const char* text) {
    m_caption = text ? text : "";
    // Applying the current flags again repaints the background, which also brings up a badge
    // number set since the last SetState.
    SetState(m_state);
}

void BadgeButton::SetState(int flags) {
    // Flags set before creation are only remembered. Afterwards the back colour must be set before
    // Clear, which paints with it, and before DrawBadge, which derives its pen from it.
    m_state = flags;
    if (!m_background) return;
    if (flags & BGF_HIGHLIGHT) {
        m_background->SetBackColor(0xffffff);
        m_background->SetAlpha(0.4);
        m_background->Clear();
        m_background->DrawBorder(0x000000, 1);
    } else {
        m_background->SetBackColor(0xff00ff);
        m_background->Clear();
        m_background->SetAlpha(1.0);
    }
    // Clear has wiped the old number, so it is written again on each state change. Zero counts as
    // a number and is shown.
    if (m_badge >= 0) DrawBadge();
    m_background->Invalidate();
}

void BadgeButton::DrawBadge() {
    if (!m_background) return;
    m_background->SetPen(InvertRgb(m_background->GetBackColor()), 1.0);
    m_background->SetFont(SmallFontSize(), 400, "宋体");
    m_background->DrawTextAt(2, 2, std::to_string(m_badge).c_str());
}

void BadgeButton::DrawInto(CanvasEntity* canvas) {
    if (!canvas || !m_background) return;
    const double w = GetWidth(), h = GetHeight();
    // Pixel size and displayed size are set alike, so the copy is not scaled. The canvas's
    // position is left to the caller.
    canvas->SetCanvasSize(int(w), int(h));
    canvas->Resize(w, h);
    canvas->SetAlpha(0.75);
    canvas->SetZ(GetZ() + 1.0);
    canvas->SetBackColor(0xff00ff);
    canvas->Clear();
    // Parts keep their offset from the button's top left corner and their fitted size, not the
    // size of their source picture.
    auto copy = [&](EntityBase* part, const PictureView& view) {
        canvas->DrawPicture(&view, int(part->GetLeft() - GetLeft()), int(part->GetTop() - GetTop()),
                            int(part->GetWidth()), int(part->GetHeight()), 0, 1.0);
    };
    PictureView view;
    if (m_icon) copy(m_icon, *m_icon->GetPictureInfo(&view));
    if (m_captionCanvas) copy(m_captionCanvas, *m_captionCanvas->GetPictureInfo(&view));
    canvas->Invalidate();
}

void BadgeButton::SetLabelText(const char* text, uint32_t color, uint32_t background) {
    m_caption = text ? text : "";
    CanvasEntity* c = m_captionCanvas;
    if (!c) return;
    c->SetBackColor(background);
    c->SetPen(color, 1.0);
    c->Clear();
    if (m_layout == 0) {
        c->DrawTextWrapped(m_caption.c_str(), 0);
    } else {
        FontStyle style;
        c->GetFontStyle(&style);
        // For a canvas 42 high and a font size of 12 the text starts at 21 - 3 = 18.
        c->DrawTextAt(0, int(c->GetHeight() / 2 - style.size / 4), m_caption.c_str());
    }
    c->Invalidate();
}

int BadgeButton::OnEvent(EventRecord* event) {
    // Null has to stop here, since the inline object's handler reads the code without testing the
    // pointer.
    if (!event || event->code == 0) return 1;
    return InlineObject::OnEvent(event);
}
