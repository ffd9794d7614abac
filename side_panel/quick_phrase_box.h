// The table view's voice-phrase box: a speech bubble ("语音框_1" on top, "语音框_2" stretched,
// "语音框_3" with the tail) holding one text button per phrase, whose height follows the
// phrases. A phrase too wide for its button goes on over more lines, each further line lined up
// under the first one's text, and its button is as much taller; one that fits keeps one row.
//
//     auto* box = new CQuickPhraseBox;
//     objects->AddObject(box, nullptr);
//     box->Create(173, 20, 12, 0xff00ff);
//     box->AddItem("快点吧", &click, 0);      // laid out again after every item
#pragma once
#include <string>
#include <vector>

#include "engine_ui/menu_item.h"
#include "engine_ui/popup_menu.h"

// The caption's lines within the width at the font size: cut on character boundaries, the
// leading spaces of the first line standing before every further one (*indent, in pixels).
std::vector<std::string> PhraseLines(const std::string& caption, int width, int fontSize,
                                     int* indent);

// One phrase: a text button drawn half transparent, bold and tinted under the pointer.
class CQuickPhraseItem : public MenuItem {
public:
    void DrawState(int look) override;
    // Its lines, one row each from the top (the caption until set).
    void SetLines(std::vector<std::string> lines, int indent, int lineStep);
    int LineCount() const { return int(m_lines.size()); }

private:
    void DrawCaption();

    std::vector<std::string> m_lines;
    int m_indent = 0;
    int m_lineStep = 0;
};

class CQuickPhraseBox : public PopupMenu {
public:
    void Create(int itemWidth, int itemHeight, int fontSize, uint32_t background) override;
    MenuItem* AddItem(const char* caption, const EventRecord* click, uint32_t textColor,
                      int unused) override;
    void Layout() override;

    CanvasEntity* GetBodyCanvas() const { return m_body; }
    const std::vector<CQuickPhraseItem*>& Items() const { return m_items; }

private:
    CanvasEntity* m_body = nullptr;
    int m_itemWidth = 0;
    int m_itemHeight = 0;
    int m_fontSize = 12;
    std::vector<CQuickPhraseItem*> m_items;
};
