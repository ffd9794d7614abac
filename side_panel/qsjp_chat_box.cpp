// The game's chat box.
#include "side_panel/qsjp_chat_box.h"

#include "side_panel/qsjp_chat_text_view.h"

CChatTextView* CQsjpChatBox::MakeTextView() {
    return new CQsjpChatTextView;
}
