// The game's chat view and its one link of its own.
#include "side_panel/qsjp_chat_text_view.h"

#include <cstring>

#include "engine/event_record.h"
#include "side_panel/side_panel_commands.h"

void CQsjpChatTextView::OpenUrl(const char* url) {
    if (url && std::strstr(url, "等级说明")) {
        ShowLevelHelp();
        return;
    }
    CChatTextView::OpenUrl(url);
}

void CQsjpChatTextView::ShowLevelHelp() {
    EntityBase* game = FindObject("MainGame");
    if (!game) return;
    EventRecord command;
    MakeEventRecord(&command, game->GetId(), CMD_LEVEL_HELP, 0, 0);
    game->OnEvent(&command);
}
