// The game's chat box: its lines are shown in the game's chat view, whose "等级说明" links open
// the table view's level explanation.
#pragma once
#include "side_panel/chat_box.h"

class CQsjpChatBox : public CChatBox {
protected:
    CChatTextView* MakeTextView() override;
};
