// Taking an item out of the combo box's list.
#include "side_panel/skin_combo_item.h"

#include "engine_ui/menu_item.h"

void CSkinComboItem::RemoveItem(const char* text) {
    MenuItem* item = FindItem(text);
    if (!item) return;
    UnlinkItem(item);
    RemoveChild(item->GetId());
    EngineObject::RemoveObject(item, true);
    Layout();
}
