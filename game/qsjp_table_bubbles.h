// CQsjpTableBubbles: the table view's chat bubbles, a part the view owns. A seat's chat line
// without its markup shows for five seconds beside the seat, emoticon codes drawn as small
// animated faces; a quick phrase in the line plays its voice. Seats count 0 own, 1 left, 2 right.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object_module.h"

class CQsjpTableView;
class CanvasEntity;
class EntityBase;

// The twelve quick phrases of the voice menu, in the menu's order.
const std::vector<std::string>& QuickPhrases();
// A chat line without its markup ('<' ... '>'; a '>' with no open tag stays), at most 127 bytes
// cut on a character boundary: 1 when something is left.
int StripMarkup(const std::string& text, std::string* out);
// The next token off the front of the text: an emoticon code ('#' and two double-byte
// characters) or the text up to the next '#'; 0 at the end.
int NextBubbleToken(std::string* text, std::string* out);
int HasEmoticonCode(const std::string& text);

class CQsjpTableBubbles {
public:
    static constexpr int kSeats = 3;

    explicit CQsjpTableBubbles(CQsjpTableView& view) : m_view(view) {}

    // Each seat's bubble and its text canvas, hidden.
    void Create();
    // The seat's bubble by the seat's board in the view's rectangle.
    void Place(int seat, int left, int top, int width, int height);
    // A chat record (user id at 0, text from byte 36): the seat's bubble, and a quick phrase's
    // voice through the view.
    void OnChatLine(const uint8_t* record, size_t length);
    void PlayPhraseVoice(int chair, const char* phrase);
    void Show(int seat, const char* text);
    // The seat's faces removed; the bubble hidden when its five seconds are over.
    void Clear(int seat);
    void Hide(int seat);
    // An emoticon at the pen (x, y) of the seat's text canvas; the pen moves on. 0 when the
    // picture is missing or would fall below the canvas.
    int AddEmoticon(int seat, const char* picture, int* x, int* y);

    CanvasEntity* Bubble(int seat) const {
        return seat >= 0 && seat < kSeats ? m_picture[seat] : nullptr;
    }
    CanvasEntity* Text(int seat) const {
        return seat >= 0 && seat < kSeats ? m_canvas[seat] : nullptr;
    }
    size_t EmoticonCount(int seat) const {
        return seat >= 0 && seat < kSeats ? m_faces[seat].size() : 0;
    }

private:
    CQsjpTableView& m_view;
    std::vector<EntityBase*> m_faces[kSeats];
    CanvasEntity* m_canvas[kSeats] = {};
    CanvasEntity* m_picture[kSeats] = {};
    ActionHandle m_hide[kSeats] = {};
};
