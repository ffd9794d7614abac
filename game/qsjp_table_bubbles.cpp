// The table view's chat bubbles: a seat's chat line without its markup for five seconds beside
// the seat, emoticon codes drawn as small animated faces, and a quick phrase's voice.
#include "game/qsjp_table_bubbles.h"

#include <algorithm>
#include <cstring>

#include "engine/canvas_entity.h"
#include "engine/event_record.h"
#include "framework/game_app.h"
#include "framework/player_records.h"
#include "game/qsjp_table_view.h"
#include "game/table_links.h"
#include "platform/record_io.h"

namespace {

// AddEmoticon and the wrap in Show measure against these two sizes, so they must match the text
// canvas that Create makes.
constexpr int kBubbleTextWidth = 160;
constexpr int kBubbleTextHeight = 80;
constexpr double kBubbleZ = 59999.5;
// Above kBubbleZ, so that the text lies over its frame.
constexpr double kBubbleTextZ = 59999.9;
constexpr uint32_t kBubblePen = 51450;
constexpr int kFontSize = 14;
constexpr int kFaceSize = 48;
constexpr int kLineStep = 48;
constexpr uint32_t kBubbleShowMs = 5000;
constexpr size_t kChatTextAt = 36;
constexpr size_t kStrippedCap = 127;  // the bubble's 128-byte buffer with its terminator

// True for the first byte of a double-byte character, but perhaps for its second too, so it
// settles nothing unless the scan began on a character boundary.
bool High(char c) {
    return (static_cast<unsigned char>(c) & 0x80) != 0;
}

// '#' and two double-byte characters, at `at` of the text.
bool IsEmoticonAt(const std::string& text, size_t at) {
    // Five bytes must be left. Only the first byte of each character is tested, at offsets 1 and
    // 3, as a second byte need not have its high bit set.
    return at + 4 < text.size() && text[at] == '#' && High(text[at + 1]) && High(text[at + 3]);
}

}  // namespace

// Each phrase serves twice: OnChatLine compares it byte for byte with the line, and
// PlayPhraseVoice makes it the end of a sound's name. A changed wording needs both to follow.
const std::vector<std::string>& QuickPhrases() {
    static const std::vector<std::string> phrases = {
        "牌好心情就好！",
        "你们等着被全关吧！",
        "我会告诉你我有炸弹吗！",
        "乡亲们，能让我赢一把吗，就一把",
        "又抓了一手电话号码。",
        "完了打错牌了。",
        "醒醒醒醒，你不会真睡着了吧！",
        "磨磨唧唧，赶紧出牌别耽误时间",
        "你是我见过打牌打的最牛的！",
        "你这牌太好了吧，腿上还缺挂件吗？",
        "这一手都什么破牌，什么破牌！",
        "还能不能愉快的打牌了！这手气怎么这么差！",
    };
    return phrases;
}

// Works like a stack on the result: a '<' is kept until its '>' cuts the text back to it.
// "a<b<c>d>e" becomes "a<b" at the first '>', "a" at the second, and ends as "ae". A '<' that is
// never closed stays with its text.
int StripMarkup(const std::string& text, std::string* out) {
    std::string result;
    int depth = 0;
    for (char c : text) {
        if (c == '\0') break;
        result.push_back(c);
        if (c == '<') {
            ++depth;
        } else if (c == '>' && depth > 0) {
            // depth equals the number of '<' in the result, so above 0 rfind finds one.
            result.erase(result.rfind('<'));
            --depth;
        }
    }
    // At most 127 bytes, never half a double-byte character.
    if (result.size() > kStrippedCap) {
        // Counted from the start, since a byte in the middle doesn't tell which half of a
        // character it is. 64 double-byte characters are 128 bytes; the walk stops at 126.
        size_t keep = 0;
        while (keep < result.size()) {
            const size_t step = High(result[keep]) && keep + 1 < result.size() ? 2 : 1;
            if (keep + step > kStrippedCap) break;
            keep += step;
        }
        result.resize(keep);
    }
    if (out) *out = result;
    return result.empty() ? 0 : 1;
}

int NextBubbleToken(std::string* text, std::string* out) {
    if (!text || !out || text->empty()) return 0;
    size_t length;
    if (IsEmoticonAt(*text, 0)) {
        length = 5;
    } else {
        // The search starts at 1, so a '#' that opens no emoticon code goes out as text and each
        // call takes at least one byte, which ends the loop in Show. "hi#1" gives "hi", then "#1".
        const size_t next = text->find('#', 1);
        length = next == std::string::npos ? text->size() : next;
    }
    *out = text->substr(0, length);
    text->erase(0, length);
    return 1;
}

int HasEmoticonCode(const std::string& text) {
    // A plain '#' may stand before a real code, so the search goes on past it.
    for (size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at + 1))
        if (IsEmoticonAt(text, at)) return 1;
    return 0;
}

void CQsjpTableBubbles::Create() {
    for (int s = 0; s < kSeats; ++s) {
        PictureView frame;
        m_view.GetRes(&frame, "chat", s);
        const int w = frame.record ? frame.width : kBubbleTextWidth;
        const int h = frame.record ? frame.height : kBubbleTextHeight;
        auto* text = m_view.CreateCanvas(kBubbleTextWidth, kBubbleTextHeight, 0xff00ff);
        auto* bubble = m_view.CreateCanvas(w, h, 0xff00ff);
        // The seat's pointers stay null here, and Place, Show and AddEmoticon then leave that seat
        // out.
        if (!text || !bubble) continue;
        text->SetTopmost();
        text->SetZ(kBubbleTextZ);
        text->SetFont(kFontSize, 400, "宋体");
        text->SetPen(kBubblePen, 1.0);
        text->Hide();
        bubble->SetTopmost();
        bubble->SetZ(kBubbleZ);
        if (frame.record) bubble->DrawPicture(&frame, 0, 0, -1, -1, 0, 1.0);
        bubble->Hide();
        bubble->AddChild(text, LINK_PART);
        m_canvas[s] = text;
        m_picture[s] = bubble;
    }
}

// a, b, c and d are the view's left, top, width and height. MoveTo takes centres, so half the
// bubble's size is added or taken off to set an edge: the left seat's bubble begins at a + f + 73,
// the right seat's ends at a + c - f - 73.
void CQsjpTableBubbles::Place(int s, int a, int b, int c, int d) {
    if (s < 0 || s >= kSeats || !m_picture[s] || !m_canvas[s]) return;
    const int e = m_view.GetIntSetting(CFG_APP_LAYOUT_19),
              f = m_view.GetIntSetting(CFG_APP_LAYOUT_21);
    const int g = m_view.GetIntSetting(CFG_APP_LAYOUT_16),
              h = m_view.GetIntSetting(CFG_APP_LAYOUT_22);
    EntityBase* bubble = m_picture[s];
    const int w = bubble->GetWidth(), v = bubble->GetHeight();
    int x, y;
    if (s == 0) {
        x = a + (h + c) / 2;
        y = b + (d - g - e - 8) - v / 2;
    } else if (s == 1) {
        x = a + f + 43 + 30 + w / 2;
        y = b + d / 2 + h / 4 + 20;
    } else {
        x = a + c - f - 43 - w / 2 - 30;
        y = b + d / 2 - h / 4 - 30;
    }
    bubble->MoveTo(x, y);
    // Read after the move, as the text is placed from the bubble's new corner. The 92 is a centre:
    // with a text 160 wide, its left edge is 12 inside the bubble.
    const int top = static_cast<int>(bubble->GetTop()) + (s == 1 ? 45 : 20) + kBubbleTextHeight / 2;
    m_canvas[s]->MoveTo(static_cast<int>(bubble->GetLeft()) + 92, top);
}

void CQsjpTableBubbles::OnChatLine(const uint8_t* record, size_t length) {
    if (!record || length <= kChatTextAt) return;
    int32_t userId = 0;
    plat::ByteCursor(record, length).ReadI32At(0, userId);
    const auto* text = reinterpret_cast<const char*>(record + kChatTextAt);
    // Bounded by the record's end, so the text needs no terminator.
    const std::string raw(text, strnlen(text, length - kChatTextAt));
    CGameApp* app = m_view.GetApp();
    const int chair = app ? app->GetUserChair(userId) : -1;
    const int seat = m_view.ChairToSeat(chair);
    std::string stripped;
    if (!StripMarkup(raw, &stripped)) return;
    // The phrase sits after the colour tag's '>' and before the line end's two bytes; a line
    // too short for both, or without a '>', names no phrase.
    const size_t open = raw.find('>');
    // Also keeps the unsigned subtraction below from wrapping round.
    if (open != std::string::npos && raw.size() >= open + 1 + 2) {
        // Taken from the raw line, in which the first '>' marks the start. With '>' at 2 and 19
        // bytes in all, the phrase is the 14 bytes from 3.
        const std::string phrase = raw.substr(open + 1, raw.size() - 2 - (open + 1));
        for (const std::string& quick : QuickPhrases())
            if (phrase == quick) {
                m_view.PlayPhraseVoice(chair, quick.c_str());
                break;
            }
    }
    m_view.ShowChatBubble(seat, stripped.c_str());
}

void CQsjpTableBubbles::PlayPhraseVoice(int chair, const char* phrase) {
    CGameApp* app = m_view.GetApp();
    const PlayerRecord* player = app ? app->GetSeat(chair) : nullptr;
    if (!player || !phrase) return;
    const std::string name =
        std::string(player->gender == 1 ? "woman-chat-" : "man-chat-") + phrase;
    m_view.PlaySoundEffect(name.c_str(), 1, nullptr);
}

// Faces are placed from the canvas's present position, so Place must come before this.
void CQsjpTableBubbles::Show(int s, const char* text) {
    if (s < 0 || s >= kSeats || !m_canvas[s] || !m_picture[s] || !text) return;
    CanvasEntity* canvas = m_canvas[s];
    canvas->Clear();
    // The faces are objects of their own, not part of the canvas's drawing, and have to be removed
    // separately.
    Clear(s);
    const std::string line(text, strnlen(text, kStrippedCap + 1));
    if (HasEmoticonCode(line)) {
        canvas->SetSpacing(0, 0);
        // The canvas's font measure: a double-byte character is the font's size wide, a
        // single-byte one half of it.
        const int wide = kFontSize, narrow = kFontSize / 2;
        // 34 is the face's 48 less the font's 14: a face in the first row then has its top at the
        // canvas's top.
        int x = 0, y = 34;
        std::string rest = line, token;
        while (NextBubbleToken(&rest, &token)) {
            if (token.size() == 5 && token[0] == '#') {
                // A code without a picture is dropped, not written out as text, and the pen stays.
                AddEmoticon(s, ("pnf" + token.substr(1)).c_str(), &x, &y);
                continue;
            }
            for (size_t i = 0; i < token.size();) {
                const size_t n = High(token[i]) && i + 1 < token.size() ? 2 : 1;
                const int width = n == 2 ? wide : narrow;
                // Eleven wide characters take 154 of the 160 pixels; a twelfth would reach 168 and
                // wraps.
                if (x + width > kBubbleTextWidth) {
                    x = 0;
                    y += kLineStep;
                }
                canvas->DrawTextAt(x, y, token.substr(i, n).c_str());
                x += width;
                i += n;
            }
        }
    } else {
        canvas->SetSpacing(1, 3);
        canvas->DrawTextAt(0, 5, line.c_str());
    }
    m_picture[s]->Show();
    canvas->Show();
    m_picture[s]->Invalidate();
    // Otherwise the earlier line's delay would run on and hide this one too soon.
    m_view.StopAction(m_hide[s]);
    EventRecord hide;
    MakeEventRecord(&hide, m_view.GetId(), CMD_CHAT_BUBBLE_HIDE, s, 0);
    m_hide[s] = m_view.ActionDelay(kBubbleShowMs, &hide);
}

void CQsjpTableBubbles::Clear(int s) {
    if (s < 0 || s >= kSeats) return;
    // Unlinked from the canvas before the view removes them.
    if (m_canvas[s]) m_canvas[s]->RemoveAllChildren();
    for (EntityBase* face : m_faces[s]) m_view.RemoveObject(face, false);
    m_faces[s].clear();
}

// The pen is in canvas coordinates, the face's place in the view's. Only a placed face moves x on,
// but a wrap changes the pen even when 0 is returned.
int CQsjpTableBubbles::AddEmoticon(int s, const char* picture, int* x, int* y) {
    if (s < 0 || s >= kSeats || !m_canvas[s] || !x || !y) return 0;
    PictureView view;
    m_view.GetRes(&view, picture, 0);
    if (!view.record) return 0;
    if (*x + kFaceSize > kBubbleTextWidth) {
        *x = 0;
        *y += kLineStep;
    }
    CanvasEntity* canvas = m_canvas[s];
    const int px = static_cast<int>(canvas->GetLeft()) + *x + kFaceSize / 2;
    const int py = static_cast<int>(canvas->GetTop()) + *y + 14 - kFaceSize / 2;
    // Three faces fill 144 pixels of the first row. A fourth wraps to y 82, where its lower edge
    // would be at 96 on a canvas 80 high, so it is refused.
    if (canvas->GetBottom() <= py + kFaceSize / 2) return 0;
    EntityBase* face = m_view.CreatePicture(&view);
    if (!face) return 0;
    canvas->AddChild(face, LINK_PART);
    face->SetZ(canvas->GetZ());
    face->MoveTo(px, py);
    m_view.ActionAnimate(face, 0, -1, 0, 0, nullptr);
    m_faces[s].push_back(face);
    *x += kFaceSize;
    return 1;
}

void CQsjpTableBubbles::Hide(int s) {
    if (s < 0 || s >= kSeats) return;
    // The handle is only forgotten, not stopped: this is for a delay that has run out, and the
    // next Show then has no old one to stop.
    m_hide[s] = ActionHandle{};
    m_view.ShowButton(m_canvas[s], false);
    m_view.ShowButton(m_picture[s], false);
    m_view.ClearChatBubble(s);
}
