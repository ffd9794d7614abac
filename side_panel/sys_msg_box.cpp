// The system message box: measures from the normal font size, the frame around text, picture
// and buttons, the countdown, and the one answer.
#include "side_panel/sys_msg_box.h"

#include <algorithm>
#include <cstdio>

#include "engine/canvas_entity.h"
#include "engine/engine_messages.h"
#include "engine/picture_entity.h"
#include "engine_ui/picture_button.h"
#include "framework/game_app.h"
#include "framework/url_open_job.h"
#include "platform/shell.h"

namespace {

// Measures the text, sizes the frame around it, then places text, picture, buttons and countdown
// over the frame as linked parts in scene coordinates. The buttons and the repeating tick send
// commands to the box's own id, and OnEvent routes them to OnOk, OnCancel or OnTick. An answer
// from any of these goes through Answer, whose flag lets only the first one count. Create has to
// settle the picture width and text size before it places anything, because the frame size and the
// button row are derived from them.
constexpr double kOverBox = 0.02;
constexpr int kButtonSpread = 10;  // half the room between OK and Cancel

}  // namespace

int CSysMsgBox::GetFontSize() {
    // Text width, margin and gap are multiples of this size, so a missing or negative setting must
    // not reach them. With the fallback of 14 the default text is 14 * 17 = 238 wide and at least
    // 56 high.
    const int fs = GetIntSetting(CFG_FONT_SIZE_NORMAL);
    return fs > 0 ? fs : 14;
}

int CSysMsgBox::GetTextWidth() {
    return GetFontSize() * GetCharsPerLine();
}

int CSysMsgBox::WrappedHeight(const std::string& text, int width) {
    if (text.empty()) return 0;
    // A throwaway canvas used only for measuring. Its font and line spacing must match those of
    // the text canvas in Create, or the height found here won't fit the text drawn there.
    auto* probe = CreateCanvas(1, 1, 0xff00ff);
    if (!probe) return 0;
    const int fs = GetFontSize();
    probe->SetFont(fs, 400, "宋体");
    probe->SetSpacing(0, fs / 3);
    const int height = probe->GetTextHeight(text.c_str(), width);
    RemoveObject(probe, false);
    return height;
}

int CSysMsgBox::GetTextHeight() {
    return std::max(GetFontSize() * GetMinLines(), WrappedHeight(m_text, GetTextWidth()));
}

int CSysMsgBox::GetButtonHeight() {
    PictureView v;
    GetRes(&v, "系统信息框_确定", 0);
    return v.height;
}

std::string CSysMsgBox::GetTitleText() {
    CGameApp* app = GetGameApp();
    return app ? app->GetGameTitle() : std::string();
}

plat::RECT CSysMsgBox::ClientArea() {
    plat::RECT r{};
    GetClientRect(&r);
    // The client rectangle is relative to the frame canvas, while the parts are placed in the
    // scene, so it is shifted by the frame's top left corner.
    if (CanvasEntity* frame = GetFrameCanvas()) {
        const int x = int(frame->GetLeft()), y = int(frame->GetTop());
        r = plat::RECT{r.left + x, r.top + y, r.right + x, r.bottom + y};
    }
    return r;
}

int CSysMsgBox::Create(const char* text, const EventRecord* ok, const EventRecord* cancel,
                       int seconds, int style, const char* picture, const char* okPicture,
                       const char* cancelPicture) {
    m_text = text ? text : "";
    m_style = style;
    const std::string pictureName = picture ? picture : "";
    // The picture's width is needed first: TextLeft adds it to the left margin, and the box width
    // below starts from TextLeft.
    if ((style & MSGBOX_PICTURE) && !pictureName.empty()) {
        PictureView v;
        GetRes(&v, pictureName.c_str(), 0);
        m_pictureWidth = v.width;
    }
    // A derived box that answers non-zero has already set both text sizes itself.
    if (!MeasureText()) SetTextSize(GetTextWidth(), GetTextHeight());
    const int fs = GetFontSize(), m = GetMargin(), gap = GetGap();
    // With font size 14 and no picture: 21 + 238 + 21 = 280 wide. The height is a gap, the text,
    // one font size, the buttons and a gap, so four lines give 14 + 56 + 14 + 14 = 98 plus the
    // button height.
    const int width = TextLeft() + m_textWidth + m;
    const int height = GetButtonHeight() + 2 * gap + m_textHeight + fs;
    PictureView frame, fill;
    const std::string name = GetTemplateName();
    GetRes(&frame, name.c_str(), 0);
    GetRes(&fill, name.c_str(), 1);
    if (!CreateWithFillPicture(&frame, &fill, width, height)) return 0;
    SetTitle(GetTitleText().c_str());
    Redraw();
    m_textCanvas = CreateCanvas(std::max(m_textWidth, 1), std::max(m_textHeight, 1), 0xff00ff);
    if (m_textCanvas) {
        m_textCanvas->SetPen(0x000000, 1.0);
        m_textCanvas->SetFont(fs, 400, "宋体");
        m_textCanvas->SetSpacing(0, fs / 3);
        const plat::RECT r = ClientArea();
        // MoveTo takes the centre of an entity, hence the half sizes added to the corner.
        m_textCanvas->MoveTo(r.left + TextLeft() + m_textWidth / 2.0,
                             r.top + TextTop() + m_textHeight / 2.0);
        m_textCanvas->SetTopmost();  // over the frame, which is topmost
        m_textCanvas->SetZ(GetZ() + kOverBox);
        m_textCanvas->Show();
        AddChild(m_textCanvas, LINK_PART);
    }
    DrawText();
    DrawPicture(pictureName.c_str());
    CreateButtons(ok, cancel, okPicture, cancelPicture);
    CreateCloseButton();
    if (seconds > 0) StartCountdown(seconds);
    Invalidate();
    return 1;
}

void CSysMsgBox::DrawText() {
    if (!m_textCanvas) return;
    const int drawn = m_textCanvas->GetTextHeight(m_text.c_str(), m_textWidth);
    // Centres short text vertically: 14 pixels of text in a 56-pixel canvas start at 21. Text
    // taller than the canvas starts at 0, so its first line stays visible.
    m_textCanvas->DrawTextAt(0, std::max(0, (m_textHeight - drawn) / 2), m_text.c_str());
    m_textCanvas->Invalidate();
}

PictureEntity* CSysMsgBox::AddPicture(const char* name, int x, int y, double dz) {
    PictureView v;
    // An empty name or a picture the skin doesn't have gives null, and the box goes on without it.
    if (!name || !*name || !GetRes(&v, name, 0)->record) return nullptr;
    auto* picture = CreatePicture(&v);
    if (!picture) return nullptr;
    const plat::RECT r = ClientArea();
    picture->MoveTo(r.left + x + v.width / 2.0, r.top + y + v.height / 2.0);
    picture->SetTopmost();  // over the frame, which is topmost
    picture->SetZ(GetZ() + dz);
    picture->Show();
    AddChild(picture, LINK_PART);
    return picture;
}

void CSysMsgBox::DrawPicture(const char* picture) {
    if (!(m_style & MSGBOX_PICTURE)) return;
    // Half a margin from the left matches TextLeft, which puts the text right at the picture's far
    // edge.
    m_picture = AddPicture(picture, GetMargin() / 2, GetGap(), kOverBox);
    if (m_picture && (m_style & MSGBOX_ANIMATED)) ActionAnimate(m_picture, 0, -1, 0, 0, nullptr);
}

PictureButton* CSysMsgBox::AddButton(const char* picture, int32_t code, bool enterKey) {
    PictureView v;
    GetRes(&v, picture, 0);
    auto* button = new PictureButton;
    AddObject(button);
    EventRecord click;
    // The click is addressed to the box itself, so a button press arrives in OnEvent like a
    // countdown tick.
    MakeEventRecord(&click, GetId(), code, 0, 0);
    button->Create(&v, &click, enterKey ? uint32_t(PBF_ENTER_KEY) : 0u, 0);
    button->SetSound(1, "SndTouchButton");
    button->SetSound(2, "SndHitButton");
    button->SetTopmost();  // over the frame, which is topmost
    button->SetZ(GetZ() + kOverBox);
    button->Show();
    AddChild(button, LINK_PART);
    return button;
}

void CSysMsgBox::CreateButtons(const EventRecord* ok, const EventRecord* cancel,
                               const char* okPicture, const char* cancelPicture) {
    // The records are copied, so the caller's own may go out of scope once the box is made.
    if (ok) m_ok = *ok;
    if (cancel) m_cancel = *cancel;
    CreateOkButton(okPicture);
    if (m_style & MSGBOX_TWO_BUTTONS) CreateCancelButton(cancelPicture);
    const plat::RECT r = ClientArea();
    // Repeats the vertical sum of Create's height down to the middle of the button row.
    // StartCountdown uses the same sum; change all three together.
    const double y = r.top + TextTop() + m_textHeight + GetFontSize() + GetButtonHeight() / 2.0;
    const double centre = (r.left + r.right) / 2.0;
    if (!m_cancelButton) {
        if (m_okButton) m_okButton->MoveTo(centre, y);
        return;
    }
    // Two buttons 60 wide sit 30 + 10 = 40 either side of the centre, leaving 20 pixels between
    // them.
    if (m_okButton) m_okButton->MoveTo(centre - (m_okButton->GetWidth() / 2 + kButtonSpread), y);
    m_cancelButton->MoveTo(centre + (m_cancelButton->GetWidth() / 2 + kButtonSpread), y);
}

void CSysMsgBox::CreateOkButton(const char* picture) {
    m_okButton =
        AddButton(picture && *picture ? picture : "系统信息框_确定", int32_t(CMD_MSGBOX_OK), true);
}

void CSysMsgBox::CreateCancelButton(const char* picture) {
    m_cancelButton =
        AddButton(picture && *picture ? picture : "系统信息框_取消", CMD_MSGBOX_CANCEL, false);
}

void CSysMsgBox::CreateCloseButton() {
    // Closing a box that has no Cancel counts as OK, and so also opens a web address if one is
    // set.
    const int32_t code = (m_style & MSGBOX_TWO_BUTTONS) ? CMD_MSGBOX_CANCEL : CMD_MSGBOX_OK;
    m_closeButton = AddButton("系统信息框_关闭", code, false);
    CanvasEntity* frame = GetFrameCanvas();
    if (!frame) return;
    const double w = m_closeButton->GetWidth(), h = m_closeButton->GetHeight();
    m_closeButton->MoveTo(frame->GetRight() - 7 - w / 2, frame->GetTop() + h / 2 + 1);
}

void CSysMsgBox::StartCountdown(int seconds) {
    if (seconds <= 0) return;
    m_seconds = seconds;
    const int fs = GetFontSize();
    m_countdown = CreateCanvas(fs * 2, fs + 4, 0xff00ff);
    if (m_countdown) {
        const plat::RECT r = ClientArea();
        const double y = r.top + TextTop() + m_textHeight + fs + GetButtonHeight() / 2.0;
        // The canvas is two font sizes wide, so a centre one font size further in leaves its right
        // edge a margin from the client's edge.
        m_countdown->MoveTo(r.right - GetMargin() - fs, y);
        m_countdown->SetTopmost();  // over the frame, which is topmost
        m_countdown->SetZ(GetZ() + kOverBox);
        m_countdown->SetFont(fs, 400, "宋体");
        m_countdown->SetPen(0x000000, 1.0);
        m_countdown->Show();
        AddChild(m_countdown, LINK_PART);
    }
    DrawCountdown();
    EventRecord tick;
    MakeEventRecord(&tick, GetId(), CMD_MSGBOX_TICK, 0, 0);
    // The box answers when the count falls below zero, at tick seconds + 1: from 10, the tenth
    // tick shows 0 and the eleventh answers. The extra repeats are slack, and Answer stops what
    // remains.
    ActionRepeatEvent(1000, seconds + 3, &tick);
}

void CSysMsgBox::DrawCountdown() {
    if (!m_countdown) return;
    m_countdown->Clear();
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", std::max(m_seconds, 0));
    m_countdown->DrawTextCentred(m_countdown->GetCanvasWidth() / 2,
                                 m_countdown->GetCanvasHeight() / 2, digits);
    m_countdown->Invalidate();
}

void CSysMsgBox::OnTick() {
    if (m_answered) return;
    --m_seconds;
    // The last tick is drawn before the check below, which is why DrawCountdown shows -1 as 0.
    DrawCountdown();
    if (m_seconds >= 0) return;
    if (m_style & MSGBOX_CANCEL_AT_END)
        OnCancel();
    else
        OnOk();
}

void CSysMsgBox::SetUrl(const char* url, int sign) {
    m_url = url ? url : "";
    m_sign = sign;
}

bool CSysMsgBox::Answer(const EventRecord& record) {
    if (m_answered) return false;
    // Set before anything is sent, so an event that leads back here while the record is being
    // handled can't answer a second time.
    m_answered = 1;
    StopActions(GetId());
    if (record.code) SendEvent(&record);
    // Must come last: `record` is m_ok or m_cancel of this very box, and its id is needed above.
    RemoveObject(this, true);
    return true;
}

void CSysMsgBox::OnOk() {
    // Answer makes the same check, but only after the address would have been opened again.
    if (m_answered) return;
    if (!m_url.empty()) {
        CGameApp* app = GetGameApp();
        // The user's sign is added before the check below, so the text tested is the text opened.
        const std::string url = app ? app->AppendUserSign(m_url, m_sign) : m_url;
        // A server's address could name a program or a file: only web addresses are opened,
        // as one argument to the desktop's opener. The box answers OK either way.
        if (plat::IsWebAddress(url))
            plat::ShellExecute(0, "open", url.c_str(), nullptr, nullptr, 1);
    }
    Answer(m_ok);
}

void CSysMsgBox::OnCancel() {
    Answer(m_cancel);
}

void CSysMsgBox::DrawTitle() {
    CanvasEntity* title = GetTitleCanvas();
    if (!title) return;
    title->Clear();
    title->SetFont(12, 400, "宋体");
    title->DrawTextAt(5, 6, DialogFrame::GetTitle().c_str());
    title->Invalidate();
}

int CSysMsgBox::OnEvent(EventRecord* event) {
    if (!event) return 1;
    switch (event->code) {
        case CMD_MSGBOX_TICK:
            OnTick();
            return 1;
        case CMD_MSGBOX_OK:
            OnOk();
            return 1;
        case CMD_MSGBOX_CANCEL:
            OnCancel();
            return 1;
        default:
            return DialogFrame::OnEvent(event);
    }
}
