// The look-card request: measures from the requester's name, the request line with its two
// rules, and the picture on its plate.
#include "side_panel/look_card_request_box.h"

#include <algorithm>
#include <cstring>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"

// Sets up a two-button message box around one line of text: the name in one colour, then the
// action in another. Show stores the name's length before it calls Create, because NoticeTextWidth
// derives the text width from it. DrawText paints the line in bold with two rules below, and
// DrawPicture lets the base class make the picture before it puts a plate behind it. A null name
// counts as empty throughout.
std::string CLookCardRequestBox::RequestLine(const char* requester, const char* action) {
    return std::string("<c=255>") + (requester ? requester : "") + "<c=0> " + action;
}

int CLookCardRequestBox::Show(const char* requester, const char* picture, const EventRecord* ok,
                              const EventRecord* cancel) {
    m_nameLength = requester ? int(std::strlen(requester)) : 0;
    return Create(RequestLine(requester, "请求看牌!").c_str(), ok, cancel, 0, kNoticeStyle, picture,
                  "同意", "拒绝");
}

int CLookCardRequestBox::NoticeTextWidth() const {
    const int fs = const_cast<CLookCardRequestBox*>(this)->GetFontSize();
    // The length is in bytes, at half a font size per byte. At font size 12 a name of 20 bytes
    // gives 12 * 15 = 180; names up to 15 bytes get the minimum of 12 * 12 = 144.
    return fs * std::max((m_nameLength + 10) / 2, 12);
}

int CLookCardRequestBox::MeasureText() {
    // Two font heights hold the line and the rules at fs + 5 and fs + 6: at size 12 that is 24,
    // with the lower rule at 18.
    SetTextSize(NoticeTextWidth(), GetFontSize() * 2);
    return 1;
}

void CLookCardRequestBox::DrawRequestLine() {
    CanvasEntity* canvas = GetTextCanvas();
    if (!canvas) return;
    const int fs = GetFontSize(), w = canvas->GetCanvasWidth();
    canvas->SetFont(fs, 700, "宋体");
    canvas->SetPen(0x000000, 1.0);
    canvas->DrawTextAt(0, 0, m_text.c_str());
    canvas->SetPen(0xBDD0B4, 1.0);
    canvas->DrawLine(0, fs + 5, w, fs + 5);
    canvas->SetPen(0xDEEED7, 1.0);
    canvas->DrawLine(0, fs + 6, w, fs + 6);
    // Pen and font go back to black and normal weight, so later drawing on this canvas does not
    // inherit the rule colour or the bold.
    canvas->SetPen(0x000000, 1.0);
    canvas->SetFont(fs, 400, "宋体");
}

void CLookCardRequestBox::DrawText() {
    DrawRequestLine();
    if (CanvasEntity* canvas = GetTextCanvas()) canvas->Invalidate();
}

void CLookCardRequestBox::DrawPicture(const char* picture) {
    CSysMsgBox::DrawPicture(picture);
    // The plate takes its position and depth from the picture, so without one there is nothing to
    // place it by.
    if (!m_picture) return;
    PictureView v;
    if (!GetRes(&v, "系统通知框_头像背景", 0)->record) return;
    auto* plate = CreatePicture(&v);
    if (!plate) return;
    plate->MoveTo(m_picture->GetX(), m_picture->GetY());
    plate->SetZ(m_picture->GetZ() - 0.0000001);
    plate->Show();
    m_picture->AddChild(plate, LINK_PART);
}
