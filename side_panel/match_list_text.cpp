// The match list's view: selecting rows, the pop-up and its commands.
#include "side_panel/match_list_text.h"

#include <string>

#include "engine/canvas_entity.h"
#include "engine_ui/text_button.h"
#include "framework/game_app.h"
#include "framework/game_server_client.h"
#include "platform/display.h"
#include "side_panel/chat_text_view.h"
#include "side_panel/match_list_block.h"
#include "side_panel/player_call.h"

namespace {

// Turns row and pop-up events into a selection, its highlight and requests to the server. A row
// event carries the block's object id, which is resolved to the block and made the selection; the
// pop-up's commands carry no row of their own and act on whatever is selected. BuildPopup has to
// run before the pop-up can appear, and until then ShowPopup does nothing while selecting still
// works. After Clear there is no selection, so a late command finds no row and sends nothing.
constexpr uint32_t kPopupBorder = 15187912;

}  // namespace

void CMatchListText::ResetStyle() {
    ResetChatStyle(*this);
}

void CMatchListText::BuildPopup() {
    // A repeated call keeps the pop-up that exists, and without an object module there is nothing
    // to register the buttons with.
    if (m_popup || !GetObjectModule()) return;
    m_popup = CreateCanvas(102, 92, 0xFFFFFF);
    if (!m_popup) return;
    m_popup->Clear();
    m_popup->DrawBorder(kPopupBorder, 1);
    m_popup->SetZ(GetZ() + 100);
    struct Button {
        const char* text;
        int32_t code;
        const char* name;
    };
    const Button buttons[] = {
        {"查看详细", MLT_VIEW_DETAILS, nullptr},
        {"呼叫玩家", MLT_CALL_PLAYER, "BTN_MATCH_LIST_POPMENU_CALLPLAYER"},
        {"复制玩家名", MLT_COPY_NAME, nullptr},
    };
    double y = m_popup->GetTop() + 16 + 15;
    for (const Button& b : buttons) {
        auto* button = new TextButton;
        GetObjectModule()->AddObject(button, nullptr);
        EventRecord click;
        // The click is addressed to this view, so each button's code comes back through OnEvent.
        MakeEventRecord(&click, GetId(), b.code, 0, 0);
        button->Create(b.text, 100, 30, 12, 0xFFFFFF, 0xFFFFFF, &click);
        if (b.name) button->SetName(b.name);
        if (b.code == MLT_CALL_PLAYER) m_callButton = button;
        button->MoveTo(m_popup->GetX(), y);
        button->SetZ(m_popup->GetZ() + 0.001);
        m_popup->AddChild(button, LINK_FOLLOW | LINK_OWNED);
        y += 30;
    }
    m_popup->Hide();
}

void CMatchListText::SelectBlock(CMatchListBlock* block) {
    if (block == m_selected) return;
    // The old row goes dark before the new one is lit. A null block only drops the selection,
    // which still counts as a change and plays the sound.
    if (m_selected) m_selected->SetHighlight(0);
    m_selected = block;
    if (block) block->SetHighlight(1);
    PlaySoundEffect("SndSelectBlock", 1, nullptr);
}

void CMatchListText::ShowPopup(int show) {
    if (!m_popup) return;
    if (!show || !m_selected) {
        m_popup->Hide();
        m_popup->Invalidate();
        return;
    }
    const double w = m_popup->GetWidth(), h = m_popup->GetHeight();
    // MoveTo takes the centre, hence the halves: at 102 by 92 the centre lies 71 left of the
    // view's right edge and 46 below the row's top, which puts the pop-up's top level with the
    // row.
    m_popup->MoveTo(GetRight() - 20 - w / 2, m_selected->GetTop() + h / 2);
    // Asked afresh at every showing, because the answer depends on the row and on who sits at the
    // table now.
    if (m_callButton) m_callButton->EnableWithEvent(CanCallPlayer(m_selected->GetUserId()));
    m_popup->Show();
    m_popup->Invalidate();
}

int CMatchListText::Clear() {
    // The selection points into the contents that the base call empties, so it must not outlive
    // them.
    m_selected = nullptr;
    return RichText::Clear();
}

void CMatchListText::FinishRows() {
    Relayout();
    ScrollToTop();
    UpdateScrollBar();
    if (CanvasEntity* text = GetTextCanvas()) text->DrawBorder(0, 5);
    RequestRedraw();
}

CMatchListBlock* CMatchListText::BlockOf(const EventRecord* event) {
    // An id that belongs to another kind of object gives null, which the callers treat as no row.
    return dynamic_cast<CMatchListBlock*>(GetObjectById(int(event->param1)));
}

void CMatchListText::RequestDetail() {
    CGameApp* app = GetGameApp();
    CGameServerClient* client = app ? app->GetGameClient() : nullptr;
    if (!client || !m_selected) return;
    std::string text;
    client->RequestPlayerDetail(text, m_selected->GetUserId());
}

int CMatchListText::OnEvent(EventRecord* event) {
    switch (event->code) {
        case MLB_LEFT_PRESS:
            if (CMatchListBlock* block = BlockOf(event)) {
                // Selecting comes first, since the detail request reads the user id from
                // m_selected.
                SelectBlock(block);
                ShowPopup(0);
                RequestDetail();
            }
            return 1;
        case MLB_RIGHT_PRESS:
            if (CMatchListBlock* block = BlockOf(event)) {
                SelectBlock(block);
                ShowPopup(1);
            }
            return 1;
        case MLT_VIEW_DETAILS:
            ShowPopup(0);
            RequestDetail();
            return 1;
        case MLT_CALL_PLAYER:
            // CallPlayerAtTable repeats the check made when the pop-up opened, so a player who has
            // left the table since is not called.
            if (m_selected) CallPlayerAtTable(m_selected->GetUserId());
            ShowPopup(0);
            return 1;
        case MLT_COPY_NAME:
            if (m_selected) plat::SetClipboardText(m_selected->GetPlayerName());
            ShowPopup(0);
            return 1;
        case MLT_CLOSE_POPUP:
            ShowPopup(0);
            return 1;
        case MLB_POINTER_ENTER:
        case MLB_POINTER_LEAVE:
            // The pointer changes only the light; the selection and the pop-up's target stay as
            // they are.
            if (CMatchListBlock* block = BlockOf(event))
                block->SetHighlight(event->code == MLB_POINTER_ENTER);
            return 1;
        default:
            return RichText::OnEvent(event);
    }
}
