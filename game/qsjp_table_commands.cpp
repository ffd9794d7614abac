// The game's table view: its commands, one table of codes and their handlers, grouped by the
// part of the view that does the work. A code not in the table is the card layer's.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/canvas_entity.h"
#include "engine/input_state.h"
#include "engine_ui/picture_button.h"
#include "framework/game_app.h"
#include "framework/game_frame.h"
#include "framework/scene_commands.h"
#include "game/game_set_panel.h"
#include "game/qsjp_card_sprite.h"
#include "game/qsjp_game_client.h"
#include "game/qsjp_table_view.h"
#include "platform/window.h"
#include "services/auto_deposit_panel.h"
#include "services/ranking_panel.h"
#include "services/sign_in_panel.h"

namespace {

// Routes the table view's events to the code that handles them. OnEvent looks the event's code up
// in one static table; a hit runs that entry's handler and returns its result, while a miss goes
// on to the base class. The handlers capture nothing and get the view by reference, so what they
// change lives in the view and its parts. What param1 and param2 hold, a number or a pointer,
// depends on the code, so a sender must fill them the way the entry reads them.
constexpr double kSettingsZ = 80000;
// One below the settings panel's value, so the two panels do not share a z when both are open.
constexpr double kAutoDepositZ = 79999;

// Gives null for a null app, for no client and for a client of another class, so callers test the
// result before they send a request.
CQsjpGameClient* QsjpClient(CGameApp* app) {
    return dynamic_cast<CQsjpGameClient*>(app ? app->GetGameClient() : nullptr);
}

}  // namespace

int CQsjpTableView::OnEvent(EventRecord* event) {
    // A null event is answered here, which lets the handlers take the event by reference.
    if (!event) return 1;
    // A code found in the table does not go on to the card layer from here. An entry that only
    // returns 1, such as CMD_TURN_PAUSE, therefore swallows its code.
    if (const Command* command = FindCommand(event->code)) return command->handler(*this, *event);
    return CCardTableView::OnEvent(event);
}

// Returns a pointer into a static array, so it stays valid after the call. Null means that the
// code is not in the table.
const CQsjpTableView::Command* CQsjpTableView::FindCommand(int32_t code) {
    using View = CQsjpTableView;
    using Event = const EventRecord&;
    // The form "return call, 1" runs the call, drops its result and reports 1. OnCardMouseEnter
    // and SendPhrase go without it, so their own result becomes the event's result.
    static const Command kCommands[] = {
        // The table itself: the settings, auto-play by a press on the view, the start, the
        // result and the main window.
        {CMD_TOGGLE_SETTINGS,
         [](View& v, Event) { return v.TogglePanel(v.m_gameSetPanel, kSettingsZ), 1; }},
        {CMD_VIEW_PRESS,
         [](View& v, Event e) {
             // param2 carries the address of the input state as an integer; a null one is ignored
             // below.
             const auto* input = reinterpret_cast<const InputState*>(e.param2);
             if (v.m_autoPlay && input) {
                 plat::RECT r = GetScenePosition();
                 // A scene rectangle without width could not contain a press, so the view's own
                 // rectangle takes its place.
                 if (r.right <= r.left) v.GetRect(&r);
                 // The right and bottom edges are outside: with left 0 and right 800, x = 799
                 // counts and x = 800 does not.
                 if (input->x >= r.left && input->x < r.right && input->y >= r.top &&
                     input->y < r.bottom)
                     v.ToggleAutoPlay();
             }
             return 1;
         }},
        {CMD_TURN_PAUSE, [](View&, Event) { return 1; }},
        {CMD_QSJP_START_GAME, [](View& v, Event) { return v.OnStartClicked(), 1; }},
        {CMD_QSJP_CLOSE_MAIN,
         [](View& v, Event) {
             // Once a start has been requested the window stays open, but the event still counts
             // as handled.
             if (!v.m_startRequested) v.CloseMainWindow();
             return 1;
         }},
        {CMD_CARD_COUNTER, [](View& v, Event) { return v.ToggleCardCounter(), 1; }},
        // The own hand: hover, arrangement and sorting.
        {CMD_CARD_MOUSEENTER,
         [](View& v, Event e) {
             // The result is 0 for a null card, a card that is not in the own hand or one already
             // hovered.
             return v.m_hints.OnCardMouseEnter(reinterpret_cast<CCardSprite*>(e.param1));
         }},
        {CMD_CARD_MOUSELEAVE,
         [](View& v, Event e) {
             // Only the card's part is skipped for a null pointer; the cursor below is reset
             // either way.
             if (auto* card = reinterpret_cast<CCardSprite*>(e.param1)) {
                 card->m_hover = false;
                 card->Refresh();
             }
             if (v.m_arrowCursor) v.SetCursor(v.m_arrowCursor);
             return 1;
         }},
        {CMD_ARRANGE, [](View& v, Event) { return v.m_hints.ArrangeRaised(), 1; }},
        {CMD_ARRANGE_LOCKED, [](View&, Event) { return 1; }},
        {CMD_ARRANGE_RESTORE, [](View& v, Event) { return v.m_hints.RestoreArrangement(), 1; }},
        {CMD_SORT_TOGGLE, [](View& v, Event) { return v.ToggleSortMode(), 1; }},
        {CMD_SORT_MODE_SWITCH, [](View& v, Event) { return v.SwitchSortMode(), 1; }},
        // The plays: the last hand played by itself, the deal's end.
        {CMD_AUTO_LAST_HAND, [](View& v, Event) { return v.AutoPlayLastHand(), 1; }},
        {CMD_DEAL_DONE, [](View& v, Event) { return v.m_plays.OnDealDone(), 1; }},
        {CMD_DEAL_FINISH, [](View& v, Event) { return v.m_plays.OnDealFinish(), 1; }},
        // The round's end: the result box, its level tips and the higher room.
        {CMD_RESULT_CLOSED, [](View& v, Event) { return v.OnResultClosed(), 1; }},
        {CMD_LEVEL_TIP_SHOW, [](View& v, Event e) { return v.ShowLevelTip(int(e.param1)), 1; }},
        {CMD_LEVEL_TIP_HIDE, [](View& v, Event) { return v.m_result.HideLevelTip(), 1; }},
        {CMD_HIGHER_ROOM, [](View& v, Event) { return v.m_result.GoHigher(), 1; }},
        // Bombs: the own bomb's score sent to the table.
        {CMD_BOMB_SCORE, [](View& v, Event) { return v.m_bombs.SendOwnScore(), 1; }},
        {CMD_FIRST_PLAYER_HIDE, [](View& v, Event) { return v.m_bombs.HideFirstPlayer(), 1; }},
        // Chat bubbles.
        {CMD_CHAT_BUBBLE_HIDE,
         [](View& v, Event e) {
             // The range is checked before the value is narrowed to int, so a value outside 0 to
             // kSeats - 1 hides no bubble.
             if (e.param1 >= 0 && e.param1 < kSeats) v.m_bubbles.Hide(int(e.param1));
             return 1;
         }},
        // The voice menu's phrases and the notice bar.
        {CMD_VOICE_MENU, [](View& v, Event) { return v.m_phrases.ToggleVoiceMenu(), 1; }},
        {CMD_VOICE_PHRASE, [](View& v, Event e) { return v.m_phrases.SendPhrase(e.param1); }},
        {CMD_VOICE_MENU_CLOSE, [](View& v, Event) { return v.m_phrases.HideVoiceMenu(), 1; }},
        {CMD_VOICE_MENU_DRAG,
         [](View& v, Event e) {
             v.m_phrases.DragVoiceMenu(reinterpret_cast<const InputState*>(e.param2));
             return 1;
         }},
        {CMD_VOICE_READY, [](View& v, Event) { return v.m_phrases.SetReady(), 1; }},
        {CMD_NOTICE_BAR, [](View& v, Event) { return v.ShowNoticeBar(), 1; }},
        // The notice boxes: the announcement, the experience gift, the level-up, the level
        // help and the two rank boxes.
        {CMD_NOTICE_BUTTON,
         [](View& v, Event) {
             v.MarkNoticeRead();
             v.ShowButtonPanel();
             v.ShowNotice();
             return 1;
         }},
        {CMD_NOTICE_OK, [](View& v, Event) { return v.m_notices.CloseNotice(), 1; }},
        {CMD_EXP_GIFT_CLOSE, [](View& v, Event) { return v.m_notices.CloseExpGift(), 1; }},
        {CMD_LEVEL_UP_OK, [](View& v, Event) { return v.m_notices.CloseLevelUp(), 1; }},
        {CMD_LEVEL_HELP_CLOSE, [](View& v, Event) { return v.m_notices.CloseLevelHelp(), 1; }},
        {CMD_RANK_REWARD_CLOSE, [](View& v, Event) { return v.m_notices.CloseRankReward(), 1; }},
        {CMD_TOP_THREE_CLOSE, [](View& v, Event) { return v.m_notices.CloseTopThree(), 1; }},
        {CMD_VIEW_RANKING,
         [](View& v, Event) {
             // Both rank boxes carry the button that sends this code, so both are closed whichever
             // one was pressed.
             v.m_notices.CloseRankBoxes();
             // This entry only opens the panel; CMD_RANKING_BUTTON is the one that also closes it.
             if (v.m_rankingPanel && !v.m_rankingPanel->IsVisible()) v.OpenRankingPanel();
             return 1;
         }},
        // The table panels: sign-in, charge, ranking and the daily task.
        {CMD_SIGN_IN_BUTTON,
         [](View& v, Event) {
             // Spectators get a message instead of the panel; for a player the same button opens
             // and closes it.
             if (v.IsSpectator()) {
                 if (CGameApp* app = v.GetApp())
                     app->ShowMessageBox2("旁观不能签到", 10, 52, "pnf抱歉");
             } else if (v.m_signInPanel) {
                 if (v.m_signInPanel->IsVisible()) {
                     v.m_signInPanel->Hide();
                     v.m_signInPanel->Invalidate();
                 } else {
                     v.ShowSignInPanel();
                 }
             }
             return 1;
         }},
        {CMD_CHARGE_BUTTON,
         [](View& v, Event) {
             CGameApp* app = v.GetApp();
             // An empty pay address is reported instead of opened. With an address, the page opens
             // only while its window does not exist, so a second press does not open it again.
             if (app && app->GetPayUrl().empty())
                 app->TellPageUnavailable("charge page not opened: [ADVERT] Pay is not set");
             else if (app && !plat::IsWindow(v.m_webCharge.GetSafeHwnd()))
                 v.m_webCharge.Open(app->GetPayUrl(), v.BaseRate());
             return 1;
         }},
        {CMD_RANKING_BUTTON,
         [](View& v, Event) {
             // A null panel also takes the else branch and reaches OpenRankingPanel.
             if (v.m_rankingPanel && v.m_rankingPanel->IsVisible()) {
                 v.m_rankingPanel->Hide();
                 v.m_rankingPanel->Invalidate();
             } else {
                 v.OpenRankingPanel();
             }
             return 1;
         }},
        {CMD_TASK_CLAIM,
         [](View& v, Event) {
             // The claim comes first, and the request follows whatever came of it, as long as the
             // client is of the expected class.
             v.m_panels.ClaimTask();
             if (CQsjpGameClient* client = QsjpClient(v.GetApp())) client->Request401006();
             return 1;
         }},
        // The silver services, the share link and the exchange activity.
        {CMD_AUTO_DEPOSIT_PANEL,
         [](View& v, Event) {
             // The visibility test turns the toggle into an open-only command: a press while the
             // panel is visible changes nothing.
             if (v.m_autoDepositPanel && !v.m_autoDepositPanel->IsVisible())
                 v.TogglePanel(v.m_autoDepositPanel, kAutoDepositZ);
             return 1;
         }},
        {CMD_AUTO_FIX_CHECK, [](View& v, Event) { return v.CheckAutoFix(), 1; }},
        {CMD_AUTO_TAKE_SILVER, [](View& v, Event e) { return v.AutoTakeSilver(int(e.param1)), 1; }},
        {CMD_SAFEBOX_PASSWORD, [](View& v, Event e) { return v.TakeSilver(1, int(e.param1)), 1; }},
        {CMD_WELFARE_CHECK, [](View& v, Event) { return v.CheckWelfare(), 1; }},
        {CMD_EXCHANGE_ACTIVITY, [](View& v, Event) { return v.OpenExchangeActivity(), 1; }},
        {CMD_SHARE,
         [](View& v, Event) {
             v.OpenShareLink();
             // For task kind 2 the share is not credited at the click. The view sends itself
             // CMD_SHARE_DONE after a delay of 5000, and that entry adds the progress.
             if (v.m_panels.TaskKind() == 2 && !v.IsSpectator()) {
                 const EventRecord done{v.GetId(), CMD_SHARE_DONE, 0, 0};
                 v.ActionDelay(5000, &done);
             }
             return 1;
         }},
        {CMD_SHARE_DONE,
         [](View& v, Event) {
             if (CQsjpGameClient* client = QsjpClient(v.GetApp())) client->Request400004();
             // The kind is read again because the task may have changed during the delay; the
             // request above goes out for any kind.
             if (v.m_panels.TaskKind() == 2) v.m_panels.AddTaskProgress(1);
             return 1;
         }},
    };
    // The search is linear and takes the first match, so a second entry with the same code would
    // not be reached.
    const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [code](const Command& c) { return c.code == code; });
    // std::find_if reports a miss with the end pointer, which must not be read as a command; null
    // tells OnEvent to use the base class.
    return found == std::end(kCommands) ? nullptr : found;
}
