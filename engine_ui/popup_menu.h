// The pop-up menu: a bordered box with a column of equally sized items that hides itself when it
// loses the keyboard focus. A choice is reported by the chosen item (its click message and any
// EVT_CLICK binding made on it), never by the menu, which stays open until its user hides it or
// the focus goes elsewhere:
//     auto* menu = new PopupMenu;
//     AddObject(menu);
//     menu->Create(100, 24, 12, 0xffffff);
//     menu->AddItem("复制", &copy, 0, 0);
//     menu->MoveTo(x, y); menu->Show(); SetFocus(menu->GetId());
// The items follow the menu's moves, depth, showing and hiding but are not owned by it.
#pragma once
#include <cstdint>

#include "engine/attachable_object.h"
#include "engine/event_record.h"

class MenuItem;

class PopupMenu : public AttachableObject {
public:
    PopupMenu() = default;

    virtual void Create(int itemWidth, int itemHeight, int fontSize, uint32_t background);
    // Appends an item and lays the menu out again; `click` may be null.
    virtual MenuItem* AddItem(const char* caption, const EventRecord* click, uint32_t textColor,
                              int unused);
    // Enables or disables the items that carry an EVT_CLICK binding of their own to that target
    // and code; the click messages given to AddItem are not looked at.
    virtual void EnableItem(int targetId, int code, bool enable);
    virtual void Layout();
    virtual MenuItem* GetItem(int index) const;
    // The first item whose caption has exactly these bytes, or null.
    virtual MenuItem* FindItem(const char* text) const;

protected:
    // Takes the item out of the list; it stays an object and a child of the menu.
    void UnlinkItem(MenuItem* item);

private:
    int m_itemWidth = 0;
    int m_itemHeight = 0;
    int m_fontSize = 12;
    int m_margin = 2;
    MenuItem* m_first = nullptr;
};
