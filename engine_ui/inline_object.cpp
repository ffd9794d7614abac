// Inline pictures, animations and buttons of rich text.
#include "engine_ui/inline_object.h"

#include "engine/picture_entity.h"
#include "engine_ui/control_cursor.h"
#include "engine_ui/link_object.h"
#include "engine_ui/rich_text.h"

// Builds a picture body for an object in rich text and switches its frames as input arrives. The
// three creation methods go through MakeBody, then set the substitute text; a button also binds
// the body's pointer events to this object. OnEvent turns those into cursor and frame changes, and
// a click posts the open command to the owner given at creation.
PictureEntity* InlineObject::MakeBody(const PictureView& view, int width, int height) {
    // Each side falls back on its own and proportions are not kept: a 40 x 20 view asked for with
    // width 0 and height 10 becomes 40 x 10.
    const int w = width ? width : view.width;
    const int h = height ? height : view.height;
    auto* body = EngineObject::CreatePicture(&view);
    if (!body) return nullptr;
    body->EntityBase::Resize(w, h);
    body->Invalidate();
    Attach(body, LINK_PART);
    m_picture = body;
    return body;
}

int InlineObject::CreatePicture(const PictureView* view, int width, int height) {
    // A null view becomes an empty one. The id is answered even when no body could be made.
    MakeBody(view ? *view : PictureView{}, width, height);
    m_text = "[图片]";
    return GetId();
}

int InlineObject::CreateAnimation(const char* name, int width, int height) {
    PictureView view;
    GetRes(&view, name ? name : "", 0);
    if (PictureEntity* body = MakeBody(view, width, height))
        ActionAnimate(body, 0, -1, 0, 0, nullptr);
    m_text = "[动画]";
    return GetId();
}

int InlineObject::CreateButton(const char* name, int ownerId, int width, int height) {
    m_ownerId = ownerId;
    PictureView view;
    GetRes(&view, name ? name : "", 0);
    // The body raises its input on this object.
    if (PictureEntity* body = MakeBody(view, width, height))
        for (int code : {EVT_MOUSEENTER, EVT_MOUSELEAVE, EVT_LBUTTONDOWN, EVT_CLICK})
            body->BindEventTo(code, GetId(), code, 0, 0);
    m_text = "[按钮]";
    return GetId();
}

void InlineObject::Show() {
    AttachableObject::Show();
    Invalidate();
}

void InlineObject::Hide() {
    AttachableObject::Hide();
    Invalidate();
}

void InlineObject::SetClipRect(int left, int top, int right, int bottom) {
    plat::RECT c;
    GetClipRect(&c);
    // The flag is tested too, since equal numbers mean nothing while clipping is off. The old
    // rectangle must be read before the base call replaces it.
    const bool same = (GetFlags() & OBJF_CLIP) && c.left == left && c.top == top &&
                      c.right == right && c.bottom == bottom;
    AttachableObject::SetClipRect(left, top, right, bottom);
    if (!same) Invalidate();
}

int InlineObject::GetPictureId() const {
    return m_picture ? m_picture->GetId() : 0;
}

void InlineObject::SetBodyFrame(int frame) {
    if (!m_picture) return;
    const int shown = m_picture->GetCurrentFrame();
    m_picture->SetFrame(frame);
    // The frame actually shown is compared, not the one asked for, so a request that changes
    // nothing causes no repaint.
    if (m_picture->GetCurrentFrame() != shown) m_picture->Invalidate();
}

int InlineObject::GetBodyFrame() const {
    return m_picture ? m_picture->GetPicture()->GetFrame() : 0;
}

int InlineObject::OnEvent(EventRecord* event) {
    // The record is read without a test, so callers must pass one.
    switch (event->code) {
        case MSG_OBJECT_RESIZE:
            OnViewResize(int(event->param1), int(event->param2));
            return 0;
        case EVT_MOUSEENTER:
            ShowHandCursor(this);
            SetBodyFrame(1);
            return 0;
        case EVT_MOUSELEAVE:
            ShowArrowCursor(this);
            SetBodyFrame(0);
            return 0;
        case EVT_LBUTTONDOWN:
            SetBodyFrame(2);
            return 0;
        case EVT_CLICK:
            // The pointer is still over the button after a click, so it returns to the hover look.
            // With empty data no command is posted.
            SetBodyFrame(1);
            if (!m_data.empty()) PostOpenCommand(this, m_ownerId, m_data);
            return 0;
        case EVT_ENABLED:
            SetBodyFrame(1);
            AttachableObject::Enable(true);
            return 0;
        case EVT_DISABLED:
            SetBodyFrame(3);
            AttachableObject::Enable(false);
            return 0;
        default:
            return EntityBase::OnEvent(event);
    }
}
