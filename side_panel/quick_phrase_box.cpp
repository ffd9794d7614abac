// The voice-phrase bubble and its phrase buttons.
#include "side_panel/quick_phrase_box.h"

#include "engine/canvas_entity.h"

namespace {

constexpr int kBubbleWidth = 200;
constexpr uint32_t kItemLink = LINK_OWNED | LINK_ALPHA | LINK_INVALIDATE | LINK_SIZE | LINK_Z |
                               LINK_MOVE | LINK_SHOW | LINK_HIDE;

}  // namespace

void CQuickPhraseItem::DrawState(int look) {
    CanvasEntity* c = GetCanvas();
    if (!c) return;
    switch (look) {
        case 0:
            c->Clear();
            c->SetAlpha(0.6);
            c->SetFont(GetFontSize(), 400, "宋体");
            c->DrawTextAt(0, 3, Caption().c_str());
            break;
        case 1:
            c->SetFont(GetFontSize(), 700, "宋体");
            c->Clear();
            c->SetAlpha(1.0);
            c->DrawTextAt(0, 3, Caption().c_str());
            c->Tint(0xFF0000, 0.2);
            c->DrawBorder(12278636, 1);
            break;
        case 2:
            c->SetAlpha(1.0);
            c->InvertRect(0, 0, c->GetCanvasWidth(), c->GetCanvasHeight());
            break;
        case 3:
            c->Clear();
            c->SetFont(GetFontSize(), 400, "宋体");
            c->SetAlpha(0.3);
            c->DrawTextAt(0, 3, Caption().c_str());
            break;
        default:
            break;
    }
    c->Invalidate();
}

void CQuickPhraseBox::Create(int itemWidth, int itemHeight, int fontSize, uint32_t background) {
    if (m_body) return;
    m_itemWidth = itemWidth;
    m_itemHeight = itemHeight;
    m_fontSize = fontSize;
    m_body = CreateCanvas(itemWidth, itemHeight, background);
    if (!m_body) return;
    m_body->SetColorKey(background);
    Attach(m_body, LINK_PART);
    SetTopmost();
}

MenuItem* CQuickPhraseBox::AddItem(const char* caption, const EventRecord* click,
                                   uint32_t textColor, int) {
    if (!m_body) return nullptr;
    auto* item = new CQuickPhraseItem;
    GetObjectModule()->AddObject(item, nullptr);
    item->Create(caption, m_itemWidth, m_itemHeight, m_fontSize, 0xffffff, 0, click);
    item->SetZ(GetZ() + 0.01);
    item->SetTextColor(textColor);
    m_body->AddChild(item, kItemLink);
    if (!m_items.empty()) m_items.back()->SetNext(item);
    m_items.push_back(item);
    Layout();
    return item;
}

void CQuickPhraseBox::Layout() {
    if (!m_body) return;
    if (m_items.empty()) {
        Hide();
        return;
    }
    const int content = int(m_items.size()) * m_itemHeight;
    const double left = GetLeft(), top = GetTop();
    m_body->SetCanvasSize(kBubbleWidth, content + 62);
    m_body->EntityBase::Resize(kBubbleWidth, content + 62);
    m_body->MoveTo(left + kBubbleWidth / 2.0, top + (content + 62) / 2.0);  // keeps its top left
    m_body->Clear();
    PictureView view;
    if (GetRes(&view, "语音框_1", 0) && view.record)
        m_body->DrawPicture(&view, 0, 0, view.width, view.height, 0, 1.0);
    if (GetRes(&view, "语音框_2", 0) && view.record)
        m_body->DrawPicture(&view, 0, 53, kBubbleWidth, content - 10, 0, 1.0);
    if (GetRes(&view, "语音框_3", 0) && view.record)
        m_body->DrawPicture(&view, 0, content + 43, view.width, view.height, 0, 1.0);
    m_body->Invalidate();
    double y = GetTop() + 47 + (m_itemHeight + 1) / 2;
    for (CQuickPhraseItem* item : m_items) {
        item->MoveTo(GetLeft() + (m_itemWidth + 1) / 2 + 14, y);
        item->DrawState(0);
        y += m_itemHeight;
    }
}
