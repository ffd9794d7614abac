// The voice-phrase bubble and its phrase buttons.
#include "side_panel/quick_phrase_box.h"

#include "engine/canvas_entity.h"

namespace {

// Splits phrase captions into lines, gives each phrase a button as tall as its lines and stacks
// the buttons in a bubble made of three pictures. Widths are estimated from the bytes, not
// measured with the font. Create has to succeed first, since AddItem and Layout do nothing without
// the body. AddItem splits the caption and hands the lines to the item, and Layout then adds up
// the heights, resizes the bubble and places every button. Later redraws use the stored lines and
// do not split again.
constexpr int kBubbleWidth = 200;
constexpr int kTextTop = 3;
constexpr int kLineGap = 3;  // between the lines of one phrase

int CharWidth(unsigned char lead, int fontSize) {
    // A byte from 129 up starts a two-byte character, one font size wide; any other is half that,
    // rounded up. Size 12 gives 12 and 6, size 13 gives 13 and 7.
    return lead >= 129 ? fontSize : (fontSize + 1) / 2;
}

int TextWidth(const std::string& text, int fontSize) {
    int width = 0;
    for (size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        width += CharWidth(lead, fontSize);
        // A lead byte at the very end is stepped over alone, so the position never passes the end
        // of the text.
        at += lead >= 129 && at + 1 < text.size() ? 2 : 1;
    }
    return width;
}

// Marks that end a clause or a sentence.
bool ClosesText(const std::string& ch) {
    // The comparison is by bytes, so these literals must be in the same encoding as the captions.
    static const char* const kMarks[] = {"！", "，", "。", "？", "、", "；", "：", "）",
                                         "!",  ",",  ".",  "?",  ";",  ":",  ")"};
    for (const char* mark : kMarks)
        if (ch == mark) return true;
    return false;
}

// Where the last character of the line starts, its text beginning at `from`.
size_t LastCharAt(const std::string& line, size_t from) {
    // Walks forward from a known boundary, because a byte seen from the end does not tell whether
    // it is the second half of a pair.
    size_t last = from;
    for (size_t at = from; at < line.size();) {
        last = at;
        at += static_cast<unsigned char>(line[at]) >= 129 && at + 1 < line.size() ? 2 : 1;
    }
    return last;
}
constexpr uint32_t kItemLink = LINK_OWNED | LINK_ALPHA | LINK_INVALIDATE | LINK_SIZE | LINK_Z |
                               LINK_MOVE | LINK_SHOW | LINK_HIDE;

}  // namespace

std::vector<std::string> PhraseLines(const std::string& caption, int width, int fontSize,
                                     int* indent) {
    size_t spaces = 0;
    while (spaces < caption.size() && caption[spaces] == ' ') ++spaces;
    *indent = int(spaces) * CharWidth(' ', fontSize);
    // The first line keeps its leading spaces as text. Further lines hold none and are drawn at
    // the indent instead.
    std::vector<std::string> lines(1, caption.substr(0, spaces));
    int x = *indent;
    for (size_t at = spaces; at < caption.size();) {
        const unsigned char lead = static_cast<unsigned char>(caption[at]);
        const size_t bytes = lead >= 129 && at + 1 < caption.size() ? 2 : 1;
        const int w = CharWidth(lead, fontSize);
        // A line holding text of its own takes no more than fits; each holds one at least. A
        // closing mark does not begin a line: the character before it comes down with it.
        const size_t own = lines.size() == 1 ? spaces : 0;
        if (x + w > width && lines.back().size() > own) {
            std::string carried;
            // With "快点吧！" at size 12 and width 36, the mark would end at 48, so "吧" moves down and
            // the lines are "快点" and "吧！". A line with two bytes or fewer of its own gives nothing
            // up, since that could leave it empty; the mark then does begin a line.
            if (ClosesText(caption.substr(at, bytes)) && lines.back().size() > own + 2) {
                const size_t cut = LastCharAt(lines.back(), own);
                carried = lines.back().substr(cut);
                lines.back().erase(cut);
            }
            lines.push_back(carried);
            // The new line already holds the carried character, so its width counts before the
            // next one is tested.
            x = *indent + TextWidth(carried, fontSize);
        }
        lines.back() += caption.substr(at, bytes);
        x += w;
        at += bytes;
    }
    return lines;
}

void CQuickPhraseItem::SetLines(std::vector<std::string> lines, int indent, int lineStep) {
    m_lines = std::move(lines);
    m_indent = indent;
    m_lineStep = lineStep;
}

void CQuickPhraseItem::DrawCaption() {
    CanvasEntity* c = GetCanvas();
    if (m_lines.empty()) {
        c->DrawTextAt(0, kTextTop, Caption().c_str());
        return;
    }
    // The first line starts at 0 because its spaces are part of the text. With a step of 15 the
    // rows lie at 3, 18 and 33.
    for (size_t i = 0; i < m_lines.size(); ++i)
        c->DrawTextAt(i ? m_indent : 0, kTextTop + int(i) * m_lineStep, m_lines[i].c_str());
}

void CQuickPhraseItem::DrawState(int look) {
    CanvasEntity* c = GetCanvas();
    if (!c) return;
    switch (look) {
        case 0:
            c->Clear();
            c->SetAlpha(0.6);
            c->SetFont(GetFontSize(), 400, "宋体");
            DrawCaption();
            break;
        case 1:
            c->SetFont(GetFontSize(), 700, "宋体");
            c->Clear();
            c->SetAlpha(1.0);
            DrawCaption();
            // Tint and border follow the caption, so they lie over the text.
            c->Tint(0xFF0000, 0.2);
            c->DrawBorder(12278636, 1);
            break;
        case 2:
            c->SetAlpha(1.0);
            // Nothing is redrawn here: the press inverts what the previous look left on the
            // canvas.
            c->InvertRect(0, 0, c->GetCanvasWidth(), c->GetCanvasHeight());
            break;
        case 3:
            c->Clear();
            c->SetFont(GetFontSize(), 400, "宋体");
            c->SetAlpha(0.3);
            DrawCaption();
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
    // The background colour is also the key, so the parts of the bubble no picture covers stay
    // see-through.
    m_body->SetColorKey(background);
    Attach(m_body, LINK_PART);
    SetTopmost();
}

MenuItem* CQuickPhraseBox::AddItem(const char* caption, const EventRecord* click,
                                   uint32_t textColor, int) {
    if (!m_body) return nullptr;
    auto* item = new CQuickPhraseItem;
    GetObjectModule()->AddObject(item, nullptr);
    int indent = 0;
    std::vector<std::string> lines =
        PhraseLines(caption ? caption : "", m_itemWidth, m_fontSize, &indent);
    const int lineStep = m_fontSize + kLineGap;
    // The item height covers one line and each further one adds a step: height 20, size 12 and
    // three lines make 20 + 2 * 15 = 50.
    const int height = m_itemHeight + (int(lines.size()) - 1) * lineStep;
    // Set before Create, so any drawing from then on finds the split lines.
    item->SetLines(std::move(lines), indent, lineStep);
    item->Create(caption, m_itemWidth, height, m_fontSize, 0xffffff, 0, click);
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
    int content = 0;
    for (CQuickPhraseItem* item : m_items) content += int(item->GetHeight());
    // Read before the resize, because the body is placed by its centre and its edges shift when
    // the size changes.
    const double left = GetLeft(), top = GetTop();
    // The 62 are 47 above the phrases and 15 below. Two phrases of 20 give a content of 40 and a
    // bubble 102 tall; the middle picture then runs from 53 to 83, just where the bottom one
    // starts.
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
    double y = top + 47;
    for (CQuickPhraseItem* item : m_items) {
        const int height = int(item->GetHeight());
        // With an item width of 173 the centre is 87 + 14 = 101 from the left, close to the middle
        // of the bubble.
        item->MoveTo(left + (m_itemWidth + 1) / 2 + 14, y + height / 2.0);  // its top at y
        item->DrawState(0);
        y += height;
    }
}
