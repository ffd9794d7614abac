// The picture button's states, sounds, overlay and click.
#include "engine_ui/picture_button.h"

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine_ui/control_cursor.h"
#include "engine_ui/control_input.h"

// The picture receives the pointer, so its mouse events are passed on to the button under the same
// codes and handled in OnEvent. When no picture can be made the button still exists, and the
// methods that need one do nothing.
void PictureButton::Create(const PictureView* view, const EventRecord* click, uint32_t flags,
                           uint32_t pictureFlags) {
    m_picture = CreatePicture(view);
    if (m_picture) {
        m_picture->SetFrame(0);
        m_picture->SetTopmost();
        m_picture->AddFlags(pictureFlags);
        Attach(m_picture, LINK_PART);
        for (int code : {EVT_MOUSEENTER, EVT_MOUSELEAVE, EVT_LBUTTONDOWN, EVT_CLICK})
            m_picture->BindEventTo(code, GetId(), code, 0, 0);
    }
    if (flags & PBF_ENTER_KEY) {
        SetFocusable(true);
        BindEventTo(EVT_KEYDOWN, GetId(), EVT_KEYDOWN, 0, 0);
    }
    m_flags |= flags;
    SetClickMessage(click);
}

// Null keeps the message set before. A message whose code is 0 makes FireClick send nothing.
void PictureButton::SetClickMessage(const EventRecord* click) {
    if (click) m_click = *click;
}

void PictureButton::SetPicture(const PictureView* view, bool resize) {
    if (!m_picture) return;
    m_picture->SetPicture(view, resize);  // invalidates it when the view changes
}

CanvasEntity* PictureButton::GetOverlay() {
    // Made at the first request and reused afterwards. Without a picture the answer is null and
    // nothing is remembered, so a later call can still succeed.
    if (m_overlay || !m_picture) return m_overlay;
    m_overlay = CreateCanvas(int(m_picture->GetWidth()), int(m_picture->GetHeight()), 0xff00ff);
    if (!m_overlay) return nullptr;
    m_overlay->SetTopmost();
    m_overlay->MoveTo(m_picture->GetX(), m_picture->GetY());
    m_overlay->SetZ(m_picture->GetZ() + 0.01);
    // As a child of the picture, and 0.01 above it, the overlay follows it and stays in front.
    m_picture->AddChild(m_overlay, LINK_PART);
    // A caption on a button already on screen shows with it.
    if (m_picture->IsVisible()) m_overlay->Show();
    m_overlay->Invalidate();
    return m_overlay;
}

// An index outside 0 to 3 is ignored, and a null name silences that sound. PlaySound does not
// check its index, so callers must keep to this range.
void PictureButton::SetSound(int index, const char* name) {
    if (index >= 0 && index < 4) m_sounds[index] = name ? name : "";
}

void PictureButton::PlaySound(int index) {
    if (!m_sounds[index].empty()) PlaySoundEffect(m_sounds[index].c_str(), 1, nullptr);
}

void PictureButton::OnMouseEnter() {
    // A latched button keeps its pressed frame while the pointer comes and goes; SetLatched picks
    // the right frame again when the latch is released.
    if (!IsEnabled() || IsLatched()) return;
    SetFrame(1);
    PlaySound(1);
    if (m_handCursor) ShowHandCursor();
}

void PictureButton::OnMouseLeave() {
    if (!IsEnabled() || IsLatched()) return;
    SetFrame(0);
    PlaySound(0);
    if (m_handCursor) ShowArrowCursor();
}

void PictureButton::OnMouseDown() {
    if (!IsEnabled()) return;
    SetFrame(2);
    PlaySound(2);
    // The flag decides which half of a click sends the message, here or in OnMouseUp, so that one
    // press and release sends it once.
    if (m_flags & PBF_CLICK_ON_PRESS) FireClick();
}

void PictureButton::OnMouseUp() {
    SetFrame(1);
    if (!(m_flags & PBF_CLICK_ON_PRESS)) FireClick();
}

void PictureButton::ShowPressed() {
    SetFrame(2);
}

void PictureButton::ShowNormal() {
    SetFrame(0);
}

bool PictureButton::HitTest(int x, int y) {
    return m_picture && m_picture->HitTest(x, y);
}

// Compares the frame the picture reports before and after, not the one asked for, so a request
// that changes nothing costs no redraw.
void PictureButton::SetFrame(int frame) {
    if (!m_picture) return;
    const int shown = m_picture->GetCurrentFrame();
    m_picture->SetFrame(frame);
    if (m_picture->GetCurrentFrame() != shown) m_picture->Invalidate();
}

int PictureButton::GetFrame() const {
    return m_picture ? m_picture->GetCurrentFrame() : 0;
}

void PictureButton::FireClick() {
    if (m_click.code != 0) SendEvent(&m_click);
}

void PictureButton::SetCaption(const char* text, uint32_t color, int size) {
    CanvasEntity* overlay = GetOverlay();
    if (!overlay || !text) return;
    overlay->SetPen(color, 1.0);
    overlay->SetFont(size, 400, "宋体");
    overlay->DrawTextCentred(int(overlay->GetWidth() / 2), int(overlay->GetHeight() / 2), text);
    overlay->Invalidate();
}

void PictureButton::SetLatched(bool latched) {
    if (latched) {
        m_flags |= PBF_LATCHED;
        SetFrame(2);
        return;
    }
    m_flags &= ~uint32_t(PBF_LATCHED);
    // Enter and leave were ignored while latched, so the frame is chosen from where the pointer is
    // now.
    SetFrame(PointerOver() ? 1 : 0);
}

bool PictureButton::PointerOver() {
    InputState state;
    GetInputState(&state);
    return HitTest(state.x, state.y);
}

// The leading :: selects the free function; the bare name would find this member, which takes no
// argument.
void PictureButton::ShowHandCursor() {
    ::ShowHandCursor(this);
}

void PictureButton::ShowArrowCursor() {
    ::ShowArrowCursor(this);
}

int PictureButton::OnEvent(EventRecord* event) {
    if (!event) return 1;
    // Pointer events are tried first, and the switch sees only what this call did not handle.
    if (HandleButtonPointer(*this, event)) return 0;
    switch (event->code) {
        case EVT_KEYDOWN: {
            const InputState* input = EventInputState(event);
            // OnMouseUp does not test whether the button is enabled, so the key path has to do it
            // before using it as a click.
            if (input && input->lastKeyDown == 13 && IsEnabled()) OnMouseUp();
            return 0;
        }
        case EVT_ENABLED: {
            if (!m_picture) return 0;
            InputState state;
            GetInputState(&state);
            m_picture->Enable(true);
            // The pointer may have come over the button while it was disabled, when enters were
            // ignored, so the hover is read from the input state. It is compared with the
            // picture's id because the picture is what the pointer hits.
            SetFrame(state.hoveredId == m_picture->GetId() ? 1 : 0);
            return 0;
        }
        case EVT_DISABLED:
            if (!m_picture) return 0;
            m_picture->Enable(false);
            // Frame 3 is the disabled look; 0, 1 and 2 are normal, hovered and pressed.
            SetFrame(3);
            return 0;
        default:
            return AttachableObject::OnEvent(event);
    }
}
