// The nine-grid dialog frame: the alpha scan that finds the parts, their layout around the
// client size and the redraw.
#include "engine_ui/dialog_frame.h"

#include <algorithm>

#include "engine/canvas_entity.h"

// Cuts a frame picture into parts and redraws them around a client area. SetFramePicture fills the
// source rectangles, Resize takes the borders from those to lay out the destinations, and Redraw
// paints from one set to the other, so the picture has to be set before the size. Redraw does
// nothing until both canvases exist, which lets the layout be prepared first. The title and
// content are children of the frame canvas, and each redraw sizes and places them again.
int DialogFrame::CreateWithFillPicture(const PictureView* frame, const PictureView* fill,
                                       int clientWidth, int clientHeight) {
    m_fillView = fill ? *fill : PictureView{};
    return CreateWithFillColor(frame, m_fillColor, clientWidth, clientHeight);
}

// Both ways of creation end here. A fill picture stored beforehand takes precedence over the
// colour when the client area is painted.
int DialogFrame::CreateWithFillColor(const PictureView* frame, uint32_t fillColor, int clientWidth,
                                     int clientHeight) {
    m_fillColor = fillColor;
    SetFramePicture(frame);
    Resize(clientWidth, clientHeight);  // lays out only: the canvases do not exist yet
    auto* frameCanvas = CreateCanvas(100, 100, 0x00FF00FF);
    // A canvas holds at least one pixel; the redraw below gives the title its real size.
    auto* titleCanvas = CreateCanvas(1, 1, 0x00FF00FF);
    // Both canvases are needed. If one fails, the other is removed and the members stay null, so
    // the remaining methods still treat the frame as not created.
    if (!frameCanvas || !titleCanvas) {
        if (frameCanvas) RemoveObject(frameCanvas, false);
        if (titleCanvas) RemoveObject(titleCanvas, false);
        return 0;
    }
    m_frameCanvas = frameCanvas;
    m_titleCanvas = titleCanvas;
    m_frameCanvas->SetTopmost();
    m_titleCanvas->SetTopmost();
    Redraw();
    m_titleCanvas->SetZ(m_frameCanvas->GetZ() + 0.01);
    m_frameCanvas->AddChild(m_titleCanvas, LINK_PART);
    Attach(m_frameCanvas, LINK_PART);
    return 1;
}

// Before creation the text is only stored; the redraw during creation then draws it.
void DialogFrame::SetTitle(const char* title) {
    m_title = title ? title : "";
    DrawTitle();
}

void DialogFrame::SetFramePicture(const PictureView* frame) {
    m_frameView = frame ? *frame : PictureView{};
    // The scan reads alpha through this handle, in coordinates of the whole picture, so srcX and
    // srcY are part of each position below.
    m_frameHandle.SetView(&m_frameView);
    const int x0 = m_frameView.srcX, y0 = m_frameView.srcY;
    const int w = m_frameView.width, h = m_frameView.height;
    const int cx = x0 + w / 2;
    // The centre column: the first opaque row, one past the last, then the first transparent
    // row below the top border, which seeds the search for the middle.
    int y = y0;
    while (y < y0 + h && Transparent(cx, y)) ++y;
    // Transparent margins outside the frame are skipped first, or they would be taken for the
    // middle. With opaque rows 0-9 and 90-99 of 100, e stays 100 and the seed becomes row 10.
    int e = y0 + h;
    while (y < e - 1 && Transparent(cx, e - 1)) --e;
    while (y < e && !Transparent(cx, y)) ++y;
    // A column with no gap falls back to the middle row. In a fully opaque picture the centre then
    // stays empty, and the picture is cut into four corners with no edges between them.
    const int seed = y < e ? y : y0 + h / 2;

    const plat::RECT F{x0, y0, x0 + w, y0 + h};
    // The centre starts empty and grows along the seed row and the centre column only, so the
    // borders are measured on those two lines. From seed row 10 in the example above it reaches
    // rows 10 to 90, bottom exclusive.
    plat::RECT C{cx, seed, cx, seed};
    while (C.left - 1 >= x0 && Transparent(C.left - 1, seed)) --C.left;
    while (C.right < x0 + w && Transparent(C.right, seed)) ++C.right;
    while (C.top - 1 >= y0 && Transparent(cx, C.top - 1)) --C.top;
    while (C.bottom < y0 + h && Transparent(cx, C.bottom)) ++C.bottom;

    m_source[0] = F;
    m_source[1] = {F.left, F.top, C.left, C.top};
    m_source[2] = {C.left, F.top, C.right, C.top};
    m_source[3] = {C.right, F.top, F.right, C.top};
    m_source[4] = {F.left, C.top, C.left, C.bottom};
    m_source[5] = C;
    m_source[6] = {C.right, C.top, F.right, C.bottom};
    m_source[7] = {F.left, C.bottom, C.left, F.bottom};
    m_source[8] = {C.left, C.bottom, C.right, F.bottom};
    m_source[9] = {C.right, C.bottom, F.right, F.bottom};

    // The borders already come from the new picture while the canvas still has its old size: 320
    // wide with new side borders of 20 each leaves a client width of 280.
    if (m_frameCanvas)
        Resize(int(m_frameCanvas->GetWidth() - LeftBorder() - RightBorder()),
               int(m_frameCanvas->GetHeight() - TopBorder() - BottomBorder()));
}

void DialogFrame::Resize(int clientWidth, int clientHeight) {
    // Borders thicker than the frame leave no client area rather than a negative one.
    const int cw = std::max(0, clientWidth), ch = std::max(0, clientHeight);
    const int L = LeftBorder(), T = TopBorder(), R = RightBorder(), B = BottomBorder();
    // Client 300 x 160 with borders of 10 left, 30 top, 10 right and 10 bottom gives a whole of
    // 320 x 200 and a client rectangle of (10, 30, 310, 190).
    const int W = L + cw + R, H = T + ch + B;
    m_dest[0] = {0, 0, W, H};
    m_dest[1] = {0, 0, L, T};
    m_dest[2] = {L, 0, W - R, T};
    m_dest[3] = {W - R, 0, W, T};
    m_dest[4] = {0, T, L, H - B};
    m_dest[5] = {L, T, W - R, H - B};
    m_dest[6] = {W - R, T, W, H - B};
    m_dest[7] = {0, H - B, L, H};
    m_dest[8] = {L, H - B, W - R, H};
    m_dest[9] = {W - R, H - B, W, H};
    Redraw();
}

void DialogFrame::DrawTitle() {
    if (!m_titleCanvas) return;
    m_titleCanvas->Clear();
    m_titleCanvas->SetFont(14, 400, "宋体");
    m_titleCanvas->DrawTextAt(7, 5, m_title.c_str());
    m_titleCanvas->Invalidate();
}

void DialogFrame::Cover(EntityBase* child, const plat::RECT& r) {
    const int w = Width(r), h = Height(r);
    // Resizing comes first, because MoveTo takes the centre and the offsets below are half of the
    // new size.
    child->Resize(w, h);
    if (auto* canvas = dynamic_cast<CanvasEntity*>(child)) canvas->SetCanvasSize(w, h);
    child->MoveTo(m_frameCanvas->GetLeft() + r.left + child->GetWidth() / 2,
                  m_frameCanvas->GetTop() + r.top + child->GetHeight() / 2);
}

void DialogFrame::Redraw() {
    if (!m_frameCanvas || !m_titleCanvas) return;
    const plat::RECT& whole = m_dest[0];
    m_frameCanvas->Resize(Width(whole), Height(whole));
    m_frameCanvas->SetCanvasSize(Width(whole), Height(whole));
    if (m_content) Cover(m_content, m_dest[5]);
    m_titleCanvas->Resize(Width(m_dest[2]), Height(m_dest[2]));
    m_titleCanvas->SetCanvasSize(Width(m_dest[2]), Height(m_dest[2]));
    DrawTitle();
    Cover(m_titleCanvas, m_dest[2]);

    m_frameCanvas->Clear();
    // Part 5, the client area, is left out here and filled separately below.
    for (int part : {1, 2, 3, 4, 6, 7, 8, 9}) {
        const plat::RECT& s = m_source[part];
        const plat::RECT& d = m_dest[part];
        // An empty destination would read as "the whole canvas" to the canvas drawing, and an
        // empty source has nothing to stretch.
        if (Width(s) <= 0 || Height(s) <= 0 || Width(d) <= 0 || Height(d) <= 0) continue;
        // The copy keeps the frame's picture and changes only the area read from it.
        PictureView piece = m_frameView;
        piece.srcX = s.left;
        piece.srcY = s.top;
        piece.width = Width(s);
        piece.height = Height(s);
        m_frameCanvas->DrawPicture(&piece, d.left, d.top, Width(d), Height(d), 0.0, 1.0);
    }
    const plat::RECT& client = m_dest[5];
    if (m_fillView.record) {
        if (Width(client) > 0 && Height(client) > 0)
            m_frameCanvas->DrawPicture(&m_fillView, client.left, client.top, Width(client),
                                       Height(client), 0.0, 1.0);
    } else {
        // The canvas's pen is borrowed for the fill and put back afterwards. FontStyle holds alpha
        // as 0 to 255 while SetPen takes 0 to 1, hence the division.
        FontStyle pen;
        m_frameCanvas->GetFontStyle(&pen);
        m_frameCanvas->SetPen(m_fillColor, 1.0);
        // The rectangle's right and bottom are exclusive, so the last column drawn for a right
        // edge of 310 is 309.
        m_frameCanvas->DrawRect(client.left, client.top, client.right - 1, client.bottom - 1, true);
        m_frameCanvas->SetPen(pen.color, pen.alpha / 255.0);
    }
    m_frameCanvas->Invalidate();
}

void DialogFrame::SetContent(EntityBase* object) {
    // Setting the same object again must stop here, or it would be removed and then used as the
    // new content.
    if (object == m_content) return;
    if (m_content) RemoveObject(m_content, true);
    m_content = object;
    if (!object) return;
    if (m_frameCanvas) object->SetZ(m_frameCanvas->GetZ() + 0.01);
    if (IsVisible()) object->Show();
    object->Invalidate();
    if (m_frameCanvas) m_frameCanvas->AddChild(object, LINK_PART);
}

plat::RECT* DialogFrame::GetClientRect(plat::RECT* out) const {
    *out = m_dest[5];
    return out;
}

CanvasEntity* DialogFrame::GetClientCanvas() {
    // Content that is not a canvas answers null and is not replaced.
    if (m_content) return dynamic_cast<CanvasEntity*>(m_content);
    if (!m_frameCanvas) return nullptr;
    const plat::RECT& client = m_dest[5];
    auto* canvas = CreateCanvas(Width(client), Height(client), 0x00FF00FF);
    if (!canvas) return nullptr;
    canvas->SetTopmost();
    // No redraw runs here, so the canvas is laid over the client area by hand.
    canvas->MoveTo(m_frameCanvas->GetLeft() + client.left + canvas->GetWidth() / 2,
                   m_frameCanvas->GetTop() + client.top + canvas->GetHeight() / 2);
    canvas->SetZ(m_frameCanvas->GetZ() + 0.01);
    if (IsVisible()) canvas->Show();
    canvas->Invalidate();
    m_frameCanvas->AddChild(canvas, LINK_PART);
    // As the content, the canvas follows later redraws and is removed when SetContent brings
    // another object.
    m_content = canvas;
    return canvas;
}
