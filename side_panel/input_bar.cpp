// The input bar's chat half: the input box, its buttons, the side buttons and the phrase menu.
#include "side_panel/input_bar.h"

#include <algorithm>

#include "engine/canvas_entity.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/popup_menu.h"
#include "engine_ui/rich_edit.h"
#include "side_panel/side_panel_commands.h"
#include "side_panel/stretched_ends.h"

namespace {

// Builds the chat half as a body canvas with the input background, the edit and two buttons linked
// to it, then places everything by arithmetic from the bar's centre and size. OnCreate makes the
// parts once and ends in Layout, which runs again whenever a side button is added and works out
// every position afresh. Commands leave as event records addressed to "SubSystem", whose id is
// looked up when a record is made. The phrase menu comes into being with the first phrase, and
// until then toggling it does nothing.
constexpr uint32_t kInputTextColor = 4278824;
constexpr uint32_t kPhraseMenuColor = 3044370;
constexpr uint32_t kPhraseTextColor = 10749781;
// The input box and the two buttons move, show and hide with the body but keep their own size:
// the side panel sizes the bar, and through it the body, to the whole bar.
constexpr uint32_t kLinkFollowOwnSize = LINK_FOLLOW & ~LINK_SIZE;

constexpr int kInputBackHeight = 22;  // without an "InputBoxBkg" picture

// The input box's height inside its background picture.
int InputHeight(const PictureView& back) {
    // A picture 26 high gives an edit of 22, and the floor of 1 keeps a picture of 4 or less from
    // giving an empty edit. The 18 used without a picture is kInputBackHeight less the same 4, so
    // the two constants change together.
    return back.record ? std::max(1, back.height - 4) : 18;
}

// Returns 0 while no "SubSystem" object can be found. The buttons and the Enter action take this
// id during OnCreate and keep it, so the panel must already be findable then.
int PanelId(EngineObject* from) {
    EntityBase* panel = from->FindObject("SubSystem");
    return panel ? panel->GetId() : 0;
}

}  // namespace

PictureButton* CInputBar::MakeButton(const char* picture, int code) {
    PictureView view;
    GetRes(&view, picture, 0);
    auto* button = new PictureButton;
    GetObjectModule()->AddObject(button, nullptr);
    EventRecord click;
    MakeEventRecord(&click, PanelId(this), code, 0, 0);
    button->Create(&view, &click, PBF_ENTER_KEY, 0);
    button->SetSound(1, "SndTouchButton");
    button->SetSound(2, "SndHitButton");
    button->Show();
    return button;
}

// Returns 1 even when the body canvas can't be made. The part pointers then stay null, which is
// why Layout and the input methods test them first.
int CInputBar::OnCreate() {
    SetName("InputBar");
    PictureView bar, back;
    GetRes(&bar, "SystemInputBar", 0);
    GetRes(&back, "InputBoxBkg", 0);
    m_body = CreateCanvas(bar.record ? bar.width : 200, bar.record ? bar.height : 60, 0xff00ff);
    if (!m_body) return 1;
    m_body->SetColorKey(0xff00ff);
    m_body->Clear();
    if (bar.record) m_body->DrawPicture(&bar, 0, 0, bar.width, bar.height, 0, 1.0);
    m_body->Show();
    Attach(m_body, LINK_PART);
    // The bar's z is its body's from here on: the parts go just above it.
    const double z = GetZ();

    m_inputBack = CreateCanvas(back.record ? back.width : 100,
                               back.record ? back.height : kInputBackHeight, 0xff00ff);
    if (m_inputBack) {
        m_inputBack->SetColorKey(0xff00ff);
        m_inputBack->Clear();
        if (back.record) m_inputBack->DrawPicture(&back, 0, 0, back.width, back.height, 0, 1.0);
        // The steps of 0.1 fix the stacking inside the bar: background at 0.1, edit at 0.2, both
        // buttons at 0.3 above the body.
        m_inputBack->SetZ(z + 0.1);
        m_inputBack->Show();
        m_body->AddChild(m_inputBack, LINK_BODY | LINK_INVALIDATE | LINK_OWNED);
    }

    m_input = new RichEdit;
    GetObjectModule()->AddObject(m_input, nullptr);
    m_input->Create(168, InputHeight(back), 0x42000);
    m_input->SetBackColor(0xff00ff);
    m_input->SetTextColor(kInputTextColor);
    m_input->SetZ(z + 0.2);
    m_input->Show();
    // Enter and the send button carry different codes. SubmitInput runs the edit's own Enter
    // handling, so a submit from outside takes the same way as the key.
    m_input->SetEnterAction(PanelId(this), CMD_SEND_CHAT_TEXT, false);
    m_body->AddChild(m_input, kLinkFollowOwnSize | LINK_OWNED);

    m_phraseButton = MakeButton("btnQuickChat", CMD_QUICK_PHRASE_MENU);
    m_phraseButton->SetClickOnPress();
    m_phraseButton->SetZ(z + 0.3);
    m_body->AddChild(m_phraseButton, kLinkFollowOwnSize | LINK_OWNED);
    m_sendButton = MakeButton("btnSendChat", CMD_SEND_INPUT);
    m_sendButton->SetZ(z + 0.3);
    m_body->AddChild(m_sendButton, kLinkFollowOwnSize | LINK_OWNED);
    Layout();
    return 1;
}

// MoveTo takes centres, so edges are turned into centres by adding half a width or height. The
// order matters: the body is sized first because its linked background follows it, then the
// background is set right, and the edit and buttons are placed from its edges.
void CInputBar::Layout() {
    if (!m_body) return;
    // The size the side panel gives the bar (its own, not its body's); the picture's until then.
    const int width = int(EntityBase::GetWidth() > 0 ? EntityBase::GetWidth() : GetWidth());
    const int height = int(EntityBase::GetHeight() > 0 ? EntityBase::GetHeight() : GetHeight());
    const double x0 = EntityBase::GetX(), y0 = EntityBase::GetY();
    const double left = x0 - width / 2.0, top = y0 - height / 2.0;
    double x = left + 20;
    // These buttons are not linked to the body, so they are moved one by one. Each top edge lies 6
    // below the bar's top, and buttons 30 wide stand 40 apart.
    for (EntityBase* button : m_buttons) {
        if (!button) continue;
        const double w = button->GetWidth();
        button->MoveTo(x, top + 6 + button->GetHeight() / 2);
        button->Invalidate();  // the panel's own children: the bar's redraw does not reach them
        x += w + 10;
    }
    PictureView bar, back;
    GetRes(&bar, "SystemInputBar", 0);
    GetRes(&back, "InputBoxBkg", 0);
    if (width > 0 && height > 0) {
        m_body->SetCanvasSize(width, height);
        // The canvas and the entity's extent are sized separately. Naming EntityBase calls the
        // base version directly, past any override in the canvas class.
        m_body->EntityBase::Resize(width, height);
        m_body->MoveTo(x0, y0);  // the bar's place is its own, the body follows it
        m_body->Clear();
        DrawStretchedEnds(m_body, &bar, 0, 0, width, height);
    }
    if (!m_inputBack || !m_input) return;
    const int sendWidth = m_sendButton ? int(m_sendButton->GetWidth()) : 0;
    // The 28 is 10 at the left, 8 before the send button and 10 at the right. With a bar 400 wide
    // and a send button of 50, the background is 322 wide and spans 10 to 332, and the button
    // spans 340 to 390.
    const int backWidth = std::max(1, width - sendWidth - 28);
    // The background follows the body's size (its link), so its height comes from the picture.
    const int backHeight = back.record ? back.height : kInputBackHeight;
    m_inputBack->SetCanvasSize(backWidth, backHeight);
    m_inputBack->EntityBase::Resize(backWidth, backHeight);
    m_inputBack->Clear();
    DrawStretchedEnds(m_inputBack, &back, 0, 0, backWidth, backHeight);
    m_inputBack->MoveTo(left + 10 + backWidth / 2.0, top + 32 + backHeight / 2.0);
    const int phraseWidth = m_phraseButton ? int(m_phraseButton->GetWidth()) : 0;
    // The 8 is 3 before the edit, 1 between edit and phrase button and 4 after it. A background of
    // 322 from x 10 and a button of 20 give an edit of 294 from 13 to 307 and the button from 308
    // to 328.
    const int inputWidth = std::max(1, backWidth - phraseWidth - 8);
    const int inputHeight = InputHeight(back);
    m_input->Resize(inputWidth, inputHeight);
    m_input->ResizeCanvas(inputWidth, inputHeight);
    const double cy = m_inputBack->GetY();
    m_input->MoveTo(m_inputBack->GetLeft() + 3 + inputWidth / 2.0, cy);
    if (m_phraseButton) m_phraseButton->MoveTo(m_input->GetRight() + 1 + phraseWidth / 2.0, cy);
    if (m_sendButton) m_sendButton->MoveTo(left + width - 10 - sendWidth / 2.0, cy);
    m_input->RequestRedraw();
    // The dialogs stand in the middle of the view and have no link to the body, so a new layout
    // has to place them again.
    RecentreDialogs();
    Invalidate();
}

// Takes the first empty slot, so the order of calls is the order along the bar. Only the pointer
// is kept here; ownership does not pass to the bar.
int CInputBar::AddButton(EntityBase* button) {
    for (EntityBase*& slot : m_buttons) {
        if (slot) continue;
        slot = button;
        Layout();
        return 1;
    }
    return 0;
}

void CInputBar::AppendInput(const char* text) {
    if (!m_input) return;
    m_input->AppendText(text);
    m_input->TakeFocus();
}

void CInputBar::ClearInput() {
    if (m_input) m_input->Clear();
}

void CInputBar::SubmitInput() {
    if (m_input) m_input->OnEnter();
}

void CInputBar::AddQuickPhrase(const char* text) {
    if (!m_phraseMenu) {
        m_phraseMenu = new PopupMenu;
        GetObjectModule()->AddObject(m_phraseMenu, nullptr);
        m_phraseMenu->Create(200, 20, 12, kPhraseMenuColor);
        m_phraseMenu->SetTopmost();
        m_phraseMenu->SetFocusable(true);
        m_phraseMenu->SetZ(10000);
    }
    // A deque doesn't move its elements when it grows at the end, so the c_str() pointers in
    // earlier click records stay valid. A vector could move the strings and leave them dangling.
    // For the same reason a phrase must not be changed or removed while the menu can still send
    // it.
    m_phrases.emplace_back(text ? text : "");
    EventRecord click;
    MakeEventRecord(&click, PanelId(this), CMD_QUICK_PHRASE_CHOSEN,
                    reinterpret_cast<intptr_t>(m_phrases.back().c_str()),
                    reinterpret_cast<intptr_t>(m_phraseMenu));
    m_phraseMenu->AddItem(m_phrases.back().c_str(), &click, kPhraseTextColor, 0);
}

void CInputBar::ToggleQuickPhraseMenu() {
    if (!m_phraseMenu) return;
    if (m_phraseMenu->IsVisible()) {
        m_phraseMenu->Hide();
        m_phraseMenu->Invalidate();
        return;
    }
    SetFocus(m_phraseMenu->GetId());
    // The menu's right edge lines up with the button's and its bottom rests on the button's top.
    // For a button with right 328 and top 500, a menu of 200 by 100 is centred at 228, 450.
    if (m_phraseButton)
        m_phraseMenu->MoveTo(m_phraseButton->GetRight() - m_phraseMenu->GetWidth() / 2,
                             m_phraseButton->GetTop() - m_phraseMenu->GetHeight() / 2);
    m_phraseMenu->Show();
    m_phraseMenu->Invalidate();
}
