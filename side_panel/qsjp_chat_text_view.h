// The game's chat view: a link whose text holds "等级说明" shows the table view's level
// explanation and opens nothing; every other link opens as in the chat view.
#pragma once
#include "side_panel/chat_text_view.h"

class CQsjpChatTextView : public CChatTextView {
public:
    void OpenUrl(const char* url) override;

protected:
    // Asks the table view ("MainGame") for its level explanation, as the frame scene's level
    // buttons do; nothing when there is no table view.
    virtual void ShowLevelHelp();
};
