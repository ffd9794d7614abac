// The splitter bar: its canvases, looks and the press that collapses or restores the panel.
#include "side_panel/splitter_bar.h"

#include "engine/canvas_entity.h"
#include "engine/picture_record.h"
#include "framework/game_frame.h"

namespace {

// Shows a narrow bar with an arrow that hides or restores the side panel. Mouse events on the
// arrow canvas are bound to the bar's own id and arrive in OnEvent as these codes: entering and
// leaving swap the arrow's frame, and a press runs Toggle, which changes the frame's panel width
// and lays the frame out again. OnCreate has to make both canvases before anything can be drawn.
enum : int32_t {
    CMD_SPLITTER_ENTER = 80000002,
    CMD_SPLITTER_LEAVE = 80000003,
    CMD_SPLITTER_PRESS = 80000004,
};

}  // namespace

int CSplitterBar::OnCreate() {
    SetName("SplitterBar");
    PictureView v;
    GetRes(&v, "箭头右", 0);
    // The fallback of 6 by 85 keeps the canvases from having no size when the picture is missing.
    // The body's height of 10 lasts only until Layout fits it to the bar.
    const int w = v.width > 0 ? v.width : 6, h = v.height > 0 ? v.height : 85;
    m_body = CreateCanvas(w, 10, 0xff00ff);
    m_arrow = CreateCanvas(w, h, 0xff00ff);
    if (!m_body || !m_arrow) return 1;
    Attach(m_body, LINK_PART);
    m_arrow->BindEventTo(EVT_LBUTTONDOWN, GetId(), CMD_SPLITTER_PRESS, 0, 0);
    m_arrow->BindEventTo(EVT_MOUSEENTER, GetId(), CMD_SPLITTER_ENTER, 0, 0);
    m_arrow->BindEventTo(EVT_MOUSELEAVE, GetId(), CMD_SPLITTER_LEAVE, 0, 0);
    m_body->AddChild(m_arrow, LINK_PART);
    return 1;
}

void CSplitterBar::Layout() {
    if (!m_body || !m_arrow) return;
    const int w = int(GetWidth()), h = int(GetHeight());
    // The canvas is resized only when the size really differs, and a bar without an area keeps its
    // old canvas.
    if (w > 0 && h > 0 && (m_body->GetCanvasWidth() != w || m_body->GetCanvasHeight() != h)) {
        m_body->SetCanvasSize(w, h);
        m_body->Resize(w, h);
    }
    m_arrow->MoveTo(m_body->GetX(), m_body->GetY());
    // Slightly above the body, so that the arrow isn't covered by it.
    m_arrow->SetZ(m_body->GetZ() + 0.001);
}

void CSplitterBar::DrawArrow(int frame) {
    if (!m_arrow) return;
    PictureView v;
    GetRes(&v, ArrowPicture(), frame);
    // Clearing comes first, so a missing picture leaves the arrow blank and not showing its
    // previous frame.
    m_arrow->Clear();
    if (v.record)
        m_arrow->DrawPicture(&v, 0, 0, m_arrow->GetCanvasWidth(), m_arrow->GetCanvasHeight(), 0,
                             1.0);
    m_arrow->Invalidate();
}

void CSplitterBar::Redraw() {
    // Layout runs first because the background is stretched to the canvas size that it sets.
    Layout();
    if (m_body) {
        PictureView v;
        GetRes(&v, "左右分隔条_bg", 0);
        m_body->Clear();
        if (v.record)
            m_body->DrawPicture(&v, 0, 0, m_body->GetCanvasWidth(), m_body->GetCanvasHeight(), 0,
                                1.0);
        m_body->Invalidate();
    }
    DrawArrow(0);
}

void CSplitterBar::Toggle() {
    PlaySoundEffect("SndHitButton", 1, nullptr);
    // The flag flips before it is used: the first press sets width 0, the next restores the side
    // panel's width. It flips even when no frame is found.
    m_collapsed = !m_collapsed;
    if (auto* frame = dynamic_cast<CGameFrame*>(FindObject("GameFrame"))) {
        frame->SetPanelWidth2(m_collapsed ? 0 : frame->GetSidePanelWidth());
        frame->Layout();
    }
    DrawArrow(0);
}

int CSplitterBar::OnEvent(EventRecord* event) {
    if (!event) return 1;
    switch (event->code) {
        case CMD_SPLITTER_ENTER:
            DrawArrow(1);
            PlaySoundEffect("SndTouchButton", 1, nullptr);
            return 1;
        case CMD_SPLITTER_LEAVE:
            DrawArrow(0);
            return 1;
        case CMD_SPLITTER_PRESS:
            Toggle();
            return 1;
        default:
            return AttachableObject::OnEvent(event);
    }
}
