// The side panel's pop-up menu (the user list's row menu, the input bar's quick silver menu):
// a bordered box with a column of CPopMenuItem that hides itself when it loses the focus or, while
// it holds it, on the Escape key. The chosen item sends its own click record; the menu stays
// until hidden.
//     auto* menu = new CPopMenu;
//     AddObject(menu);
//     menu->Create(120, 22, 12, 0xff00ff);
//     menu->AddItem("复制名字", &copy, 0x000000, 0, 0);
//     menu->AddSeparator();
//     menu->MoveTo(x, y); menu->Show(); SetFocus(menu->GetId());
#pragma once
#include <cstdint>

#include "engine/attachable_object.h"
#include "engine/event_record.h"

class CPopMenuItem;

class CPopMenu : public AttachableObject {
public:
    CPopMenu() = default;

    virtual void Create(int width, int itemHeight, int fontSize, uint32_t keyColor);
    int OnEvent(EventRecord* event) override;
    // `click` may be null. Appends the item and lays the menu out again.
    virtual CPopMenuItem* AddItem(const char* text, const EventRecord* click, uint32_t textColor,
                                  int spare, int bold);
    // The last item gets a separator; 0 when the menu is empty.
    virtual int AddSeparator();
    // Every item whose EVT_CLICK binding sends `code` to `targetId`.
    virtual void EnableCommand(int targetId, int code, bool enable);
    // Without items the menu hides.
    virtual void Layout();
    virtual CPopMenuItem* GetItem(int index);
    virtual CPopMenuItem* FindItem(const char* text);
    virtual void SetItemBackColors(uint32_t normal, uint32_t hover, uint32_t pressed);
    virtual void DrawFrame(uint32_t color);
    virtual void SetSeparatorColors(uint32_t dark, uint32_t light);
    virtual void SetSeparatorInset(int inset);
    // Each caption centred by its length in bytes at the menu's font size.
    virtual void CentreTexts();

    int GetItemCount() const;

private:
    int m_width = 0;
    int m_itemHeight = 0;
    int m_fontSize = 12;
    int m_margin = 2;
    CPopMenuItem* m_first = nullptr;
};
