// The game's side panel: the base panel with the game's user-list columns (a silver room shows
// no score and no wealth-level column) and the game's chat box, whose "等级说明" links open the
// table view's level explanation.
#pragma once
#include "side_panel/side_panel.h"

class CQsjpSidePanel : public CSidePanel {
public:
    void CreateChatBox() override;

protected:
    std::vector<UserListColumn> SilverRoomColumns() override;
};
