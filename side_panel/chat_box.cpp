// The chat box: its view and background, the lines and notices, and the emoticon picker.
#include "side_panel/chat_box.h"

#include "engine/canvas_entity.h"
#include "engine/input_state.h"
#include "engine/rect_panel.h"
#include "engine/resource_module.h"
#include "engine_ui/picture_button.h"
#include "side_panel/chat_text_view.h"
#include "side_panel/face_picker.h"
#include "side_panel/side_panel_commands.h"

namespace {

// Three size caps take turns on the one view: OnCreate sets this 30, ShowNotifyText raises it to
// 3000 while a notice is read in, then leaves 300 behind. Nothing here goes back to 30, so chat
// lines after a first notice are held to 300.
constexpr int kChatMaxFont = 30;
constexpr int kNotifyMaxFont = 3000;
constexpr int kAfterNotifyMaxFont = 300;
constexpr const char* kFaceButton = "系统栏表情按钮";

PictureButton* FaceButton(EngineObject* from) {
    return dynamic_cast<PictureButton*>(from->FindObject(kFaceButton));
}

// The right and bottom edges lie outside, so a point on the border of two touching entities
// belongs to one of them. A null entity is never under the pointer.
bool Over(const EntityBase* e, int x, int y) {
    return e && x >= e->GetLeft() && x < e->GetRight() && y >= e->GetTop() && y < e->GetBottom();
}

}  // namespace

void DrawChatSkin(RichText* view, int width, int height) {
    view->ResizeCanvas(width, height);
    view->GetTextCanvas()->SetCanvasSize(width, height);
    PictureView top, rest;
    view->GetRes(&top, "SystemChatBox1", 0);
    view->GetRes(&rest, "SystemChatBox2", 0);
    int y = 0;
    // Without the top picture y stays 0 and the repeated one covers the whole height.
    if (top.record) {
        view->DrawPicture(&top, 0, 0, width, top.height);
        y = top.height;
    }
    // A zero height would never move y on, hence the test. With a 20-high top, a 30-high tile and
    // height 100 the tiles land at 20, 50 and 80; the last runs past the bottom.
    while (rest.record && rest.height > 0 && y < height) {
        view->DrawPicture(&rest, 0, y, width, rest.height);
        y += rest.height;
    }
}

CChatTextView* CChatBox::MakeTextView() {
    return new CChatTextView;
}

int CChatBox::OnCreate() {
    SetName("ChatBox");
    m_view = MakeTextView();
    GetObjectModule()->AddObject(m_view, nullptr);
    m_view->Create(100, 50, 1039, 512);
    m_view->SetBackColor(0xff00ff);
    AddChild(m_view, LINK_FOLLOW | LINK_OWNED);
    m_view->Show();
    m_view->SetMaxFontSize(kChatMaxFont);
    m_view->SetFontSize(12);
    m_view->SetTextColor(0);
    m_view->SetLineSpacing(5);
    // Replaces the size given to Create above as soon as the box has an area of its own.
    Layout();
    return 1;
}

void CChatBox::Layout() {
    // The picker is placed from MainGame and InputBar, not from this box, so it is done before the
    // returns for a missing view or an empty box.
    PlaceFacePicker();
    if (!m_view) return;
    const int w = int(GetWidth()), h = int(GetHeight());
    m_view->MoveTo(GetX(), GetY());
    if (w < 1 || h < 1) return;
    DrawChatSkin(m_view, w, h);
    m_view->SetTextOffset(0, 3);
    // The skin covers the whole box while the view ends smaller: a 300 x 200 box gets a 300 x 200
    // skin and a 288 x 193 view.
    m_view->Resize(w - 12, h - 7);
    m_view->RequestRedraw();
    Invalidate();
}

void CChatBox::ClearChat() {
    if (m_view) m_view->Clear();
}

void CChatBox::AppendChatText(const char* text) {
    if (!m_view) return;
    // Tags in earlier text change the view's current style; without the reset they would colour or
    // size this line too.
    m_view->ResetStyle();
    m_view->AppendText(text);
    m_view->ScrollToEnd();
}

void CChatBox::ShowNotifyText(const char* text) {
    if (!m_view) return;
    m_view->ResetStyle();
    // Remembered so that a view whose links were already on keeps them afterwards.
    const bool links = m_view->GetFlags() & RTV_LINKS;
    if (!links) m_view->EnableLinks(true);
    // Sizes are capped while the markup is read, so the cap has to be up before AppendText.
    m_view->SetMaxFontSize(kNotifyMaxFont);
    m_view->AppendText(text);
    m_view->ScrollToEnd();
    if (!links) m_view->EnableLinks(false);
    // Later lines keep a cap well above the chat's own, as the downloaded notice sets it.
    m_view->SetMaxFontSize(kAfterNotifyMaxFont);
}

void CChatBox::PlaceFacePicker() {
    if (!m_picker) return;
    m_picker->SetZ(10000);
    EntityBase* game = FindObject("MainGame");
    EntityBase* bar = FindObject("InputBar");
    if (!game) return;
    const plat::RECT r = ScreenRectOf(game);
    const double barHeight = bar ? bar->GetHeight() : 0;
    // MoveTo takes the centre. With MainGame's right edge at 1000 and bottom at 700, a bar 40 high
    // and a 300 x 200 picker, the centre is (800, 560): the picker ends 50 pixels short of the
    // right edge and rests on the bar.
    m_picker->MoveTo(r.right - 50 - m_picker->GetWidth() / 2,
                     r.bottom - barHeight - m_picker->GetHeight() / 2);
    m_picker->Invalidate();
}

// Adds to the faces already there, so it runs once per picker, right after its creation. Without
// the index the page is still drawn, with no faces.
void CChatBox::LoadFaces() {
    if (!m_picker) return;
    ResourceModule* resources = GetResourceModule();
    const ResourceKey key = MakeResourceKey("表情索引.text");
    const uint8_t* bytes = resources ? resources->GetResourceData(key) : nullptr;
    const ResourceEntry* entry = bytes ? resources->GetResource(key) : nullptr;
    if (entry) {
        const std::string_view text(reinterpret_cast<const char*>(bytes), entry->length);
        for (const FaceEntry& face : ParseFaceIndex(text))
            m_picker->AddFace(face.name, face.code, face.number);
    }
    m_picker->DrawPage();
}

void CChatBox::ToggleFacePicker() {
    PictureButton* button = FaceButton(this);
    if (m_picker) {
        // The button's latch decides, not the picker's visibility; with no button found the picker
        // is shown.
        if (button && button->IsLatched()) {
            m_picker->Hide();
            SetFocus(0);
            button->SetLatched(false);
        } else {
            m_picker->Show();
            PlaceFacePicker();
            SetFocus(m_picker->GetId());
            if (button) button->SetLatched(true);
        }
        m_picker->Invalidate();
        return;
    }
    m_picker = new CFacePicker;
    GetObjectModule()->AddObject(m_picker, nullptr);
    m_picker->Create(10, 8, 32, 2);
    m_picker->Show();
    m_picker->SetFocusable(true);
    // Losing the focus is how the picker learns of a click elsewhere; it reaches OnEvent below as
    // CMD_FACE_PICKER_LEAVE. This is why each opening also gives the picker the focus.
    m_picker->BindEventTo(EVT_KILLFOCUS, GetId(), CMD_FACE_PICKER_LEAVE, 0, 0);
    PlaceFacePicker();
    LoadFaces();
    SetFocus(m_picker->GetId());
    if (button) button->SetLatched(true);
    m_picker->Invalidate();
}

int CChatBox::OnEvent(EventRecord* event) {
    if (event->code != CMD_FACE_PICKER_LEAVE) return AttachableObject::OnEvent(event);
    PictureButton* button = FaceButton(this);
    // May be null; the pointer's place is then unknown and a visible picker is closed.
    const auto* input = reinterpret_cast<const InputState*>(event->param2);
    if (m_picker && m_picker->IsVisible()) {
        // Over the face button its own click toggles the picker; closing here would reopen it.
        if (input && Over(button, input->x, input->y)) return 1;
        if (button) button->SetLatched(false);
        m_picker->Hide();
        m_picker->Invalidate();
        return 1;
    }
    // The picker hides itself once a face is chosen and leaves the button latched; the latch is
    // released here when the focus goes.
    if (button) button->SetLatched(false);
    return 1;
}
