// The table view's voice-phrase box: a speech bubble ("语音框_1" on top, "语音框_2" stretched,
// "语音框_3" with the tail) holding one text button per phrase, whose height follows the number
// of phrases.
//
//     auto* box = new CQuickPhraseBox;
//     objects->AddObject(box, nullptr);
//     box->Create(173, 20, 12, 0xff00ff);
//     box->AddItem("快点吧", &click, 0);      // laid out again after every item
#pragma once
#include <vector>

#include "engine_ui/menu_item.h"
#include "engine_ui/popup_menu.h"

// One phrase: a text button drawn half transparent, bold and tinted under the pointer.
class CQuickPhraseItem : public MenuItem {
public:
    void DrawState(int look) override;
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
