// The input box: its canvases, the nine-part background and the edit inside.
#include "side_panel/input_box.h"

#include <algorithm>
#include <memory>

#include "engine/canvas_entity.h"
#include "engine/picture_record.h"
#include "side_panel/rich_text_line.h"

namespace {

// Builds and lays out a text field from three layers: a body canvas, a background canvas just
// above it and the edit on top. OnCreate makes them and ends in Layout, which sizes all three,
// draws the background as nine picture parts and then paints its inner area over. The size setters
// only store a size and run Layout again; a stored 0 stands for the picture's own size. The text
// and style methods pass through to the edit, and until it exists they do nothing or answer an
// empty value.
constexpr uint32_t kEditBack = 0xDCF0E6;
constexpr uint32_t kKeyColor = 0xff00ff;

}  // namespace

namespace input_skin {

bool MakeCanvases(AttachableObject* box, int w, int h, CanvasEntity** background) {
    // Sides of 0 or less are raised to 1, so a canvas is never asked for without an area.
    auto* body = box->CreateCanvas(std::max(w, 1), std::max(h, 1), kKeyColor);
    auto* back = box->CreateCanvas(std::max(w, 1), std::max(h, 1), kKeyColor);
    // The caller's pointer is written only on success; after a failure it keeps its old value,
    // which for CInputBox is null and makes Layout return early.
    if (!body || !back) return false;
    body->Show();
    box->Attach(body, LINK_PART);
    back->SetZ(body->GetZ() + 0.1);
    body->AddChild(back, LINK_FOLLOW);
    *background = back;
    return true;
}

CRichTextLine* MakeEdit(AttachableObject* box, int w, int h) {
    auto* edit = new CRichTextLine;
    box->AddObject(edit);
    // OnCreate passes w - 4 and h - 4, which go negative for a very small box: a width of 3
    // arrives here as -1 and becomes 1.
    edit->Create(std::max(w, 1), std::max(h, 1), RTV_HISTORY | RTV_HORIZONTAL);
    edit->SetBackColor(kEditBack);
    edit->SetTextColor(0x000000);
    edit->SetZ(box->GetZ() + 0.2);
    edit->SetFocus();
    if (EntityBase* body = box->GetBody()) body->AddChild(edit, LINK_FOLLOW);
    return edit;
}

void DrawPart(CanvasEntity* canvas, const PictureView& view, int sx, int sy, int sw, int sh, int x,
              int y, int w, int h) {
    // Tiny boxes produce empty parts: a box 2 wide has outer columns of 2 / 3 = 0, and those parts
    // are dropped here.
    if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return;
    // The view is copied because Layout passes the same one for all nine parts; shifting the
    // original would add up the offsets from part to part.
    PictureView part = view;
    part.srcX += sx;
    part.srcY += sy;
    part.width = sw;
    part.height = sh;
    canvas->DrawPicture(&part, x, y, w, h, 0, 1.0);
}

}  // namespace input_skin

int CInputBox::OnCreate() {
    PictureView v;
    GetRes(&v, "InputBoxBkg", 0);
    // Width and height fall back to the picture separately, so a box may have a set width and the
    // picture's height.
    const int w = m_width > 0 ? m_width : v.width, h = m_height > 0 ? m_height : v.height;
    if (!input_skin::MakeCanvases(this, w, h, &m_background)) return 1;
    m_edit = input_skin::MakeEdit(this, w - 4, h - 4);
    Layout();
    return 1;
}

void CInputBox::SetSize(int width, int height) {
    // SetWidth and SetHeight pass -1 for the side they leave alone.
    if (width >= 0) m_width = width;
    if (height >= 0) m_height = height;
    Layout();
}

void CInputBox::SetWidth(int width) {
    SetSize(width, -1);
}

void CInputBox::SetHeight(int height) {
    SetSize(-1, height);
}

void CInputBox::Layout() {
    // A size set before OnCreate is only stored: there are no canvases yet, and OnCreate reads the
    // size later.
    auto* body = dynamic_cast<CanvasEntity*>(GetBody());
    if (!body || !m_background) return;
    PictureView v;
    GetRes(&v, "InputBoxBkg", 0);
    const int w = std::max(m_width > 0 ? m_width : v.width, 1);
    const int h = std::max(m_height > 0 ? m_height : v.height, 1);
    for (CanvasEntity* c : {body, m_background}) {
        c->SetCanvasSize(w, h);
        c->Resize(w, h);
    }
    m_background->Clear();
    if (v.record) {
        // The border is a third of the smaller of box and picture, so two borders fit into either.
        // With a picture 60 wide and a box 90 wide, cw is 20: the outer columns keep their 20
        // pixels and the middle 20 are stretched to 50.
        const int cw = std::min(w, v.width) / 3, ch = std::min(h, v.height) / 3;
        const int pw = v.width, ph = v.height, mw = pw - 2 * cw, mh = ph - 2 * ch;
        const int xs[3] = {0, cw, w - cw}, ws[3] = {cw, w - 2 * cw, cw};
        const int ys[3] = {0, ch, h - ch}, hs[3] = {ch, h - 2 * ch, ch};
        const int sxs[3] = {0, cw, pw - cw}, sws[3] = {cw, mw, cw};
        const int sys[3] = {0, ch, ph - ch}, shs[3] = {ch, mh, ch};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                input_skin::DrawPart(m_background, v, sxs[c], sys[r], sws[c], shs[r], xs[c], ys[r],
                                     ws[c], hs[r]);
    }
    m_background->MoveTo(body->GetX(), body->GetY());
    if (m_edit) {
        m_edit->Resize(w - 4, h - 4);
        m_edit->MoveTo(body->GetX(), body->GetY());
        m_edit->Show();
    }
    // Runs after the nine parts, since they would otherwise cover the fill. A rim of 2 pixels
    // stays visible around it, matching the edit's size of w - 4 by h - 4.
    FillBackground(2, 2, w - 2, h - 2, kEditBack);
    m_background->Invalidate();
}

void CInputBox::FillBackground(int x0, int y0, int x1, int y1, uint32_t color) {
    if (!m_background || color == kKeyColor) return;
    // x1 and y1 are exclusive, and an empty or reversed range draws nothing, as for a box 4 or
    // less wide.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) m_background->SetPixel(x, y, color);
    m_background->Invalidate();
}

void CInputBox::SetFocus() {
    if (m_edit) m_edit->SetFocus();
}

void CInputBox::Clear() {
    if (m_edit) m_edit->Clear();
}

void CInputBox::SetText(const char* text) {
    if (!m_edit) return;
    m_edit->AppendText(text);
    m_edit->SetFocus();
}

std::string CInputBox::GetText() {
    return m_edit ? m_edit->PlainText() : std::string();
}

void CInputBox::SetMaxLength(int bytes) {
    if (m_edit) m_edit->SetMaxLength(bytes);
}

void CInputBox::SetEditStyle(uint32_t flags) {
    if (m_edit) m_edit->SetStyleFlags(flags);
}

uint32_t CInputBox::GetEditStyle() const {
    return m_edit ? m_edit->GetStyleFlags() : 0;
}
