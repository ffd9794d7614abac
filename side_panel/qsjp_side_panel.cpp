// The game's side panel: its user-list columns and its chat box.
#include "side_panel/qsjp_side_panel.h"

#include "side_panel/qsjp_chat_box.h"

std::vector<UserListColumn> CQsjpSidePanel::SilverRoomColumns() {
    return {{ULC_SILVER, 60, "银子"}, {ULC_LEVEL, 80, "级别"}};
}

void CQsjpSidePanel::CreateChatBox() {
    AddBar(new CQsjpChatBox);
}
