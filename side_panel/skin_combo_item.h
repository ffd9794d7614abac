// The drop-down list of the combo box: the engine's pop-up menu with items that can be taken
// out again by their caption.
#pragma once
#include "engine_ui/popup_menu.h"

class CSkinComboItem : public PopupMenu {
public:
    CSkinComboItem() = default;

    // The first item with exactly this caption is unlinked, removed and deleted; the list is
    // laid out again. Nothing happens when no item has it.
    virtual void RemoveItem(const char* text);
};
