// CQsjpTableView: a round announced (the chat line, the day's round counter), the table rebuilt
// from a whole game state, the turn clock moving between players, the start button and the
// wait picture. The round's end is the result part's (qsjp_table_result.cpp).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/canvas_entity.h"
#include "engine/event_record.h"
#include "engine/picture_entity.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/picture_number.h"
#include "engine_ui/rich_text.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/player_records.h"
#include "game/qsjp_app.h"
#include "game/qsjp_card_sprite.h"
#include "game/qsjp_player_board.h"
#include "game/qsjp_table_view.h"
#include "game/table_links.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/record_io.h"
#include "rules/game_state_holder.h"
#include "side_panel/advert_bar.h"

namespace {

constexpr uint32_t kNoticeBarDelayMs = 5000;
constexpr int32_t kOfflineFlags = 0x20 | 0x8;

bool HasText(const char* field, size_t size) {
    return size > 0 && field[0] != '\0';
}

// The own seat's rank text (the player record's level name) is set.
bool HasRankText(CGameApp* app, int chair) {
    const PlayerRecord* own = app ? app->GetSeat(chair) : nullptr;
    return own && HasText(own->levelName, sizeof own->levelName);
}

}  // namespace

// The advert bar's ranking page refreshed, when the own seat has a rank text.
void CQsjpTableView::RefreshRanking() {
    CGameApp* app = GetApp();
    if (!HasRankText(app, OwnChair())) return;
    if (auto* bar = dynamic_cast<CAdvertBar*>(app->FindSidePanelObject("AdvertBar")))
        bar->ClickPageLink("刷新排名");
}

// ---- The round announced ----

void CQsjpTableView::OnRoundInfo(const uint8_t*, size_t) {
    CGameApp* app = GetApp();
    CQsjpGameStateHolder* holder = GetGameStateHolder();
    if (!app || !holder) return;
    const GameStartRecord& start = holder->GetStartRecord();
    ShowButton(m_shareButton, HasText(start.shareInfo, sizeof start.shareInfo));
    SetAutoPlay(0);
    for (CPlayerBoard* board : m_boards) {
        if (!board) continue;
        board->HideCharacter();
        board->ShowAutoPlay(false);
    }
    // Silver rooms show the base silver, others the base score.
    if (app->IsSilverRoom())
        WriteChat(FormatText("\r\n<size=12>【第%d局】基础银：<c=255>%d<>两\r\n", start.gameCount,
                             start.baseDeposit));
    else
        WriteChat(FormatText("\r\n<size=12>【第%d局】基础分：<c=255>%d<>分\r\n", start.gameCount,
                             start.baseScore));
    StopClock();
    HidePlayButtons();
    ShowSortButtons(0);
    InitTable();
    ShowGameInfo();
    HideWaitPicture();
    if (IsSpectator()) {
        OnResultClosed();
    } else {
        // The start record's word after the welfare act id is the running exchange activity.
        const int32_t activity = start.levelFloorWord;
        m_silver.SetExchangeActivity(activity >= 1 ? activity : -1);
        ShowButton(m_exchangeButton, activity >= 1);
    }
    OnRoundInfoHook();
    RefreshRanking();
    if (!IsSpectator()) CountDailyRound();
}

void CQsjpTableView::CountDailyRound() {
    CGameApp* app = GetApp();
    const std::string file = NotifyMsgPath();
    if (!app || file.empty()) return;
    const plat::SYSTEMTIME now = plat::GetLocalTime();
    char key[64];
    std::snprintf(key, sizeof key, "%d_%04d%02d%02d", app->GetUserID(), int(now.wYear),
                  int(now.wMonth), int(now.wDay));
    const int rounds = plat::GetPrivateProfileInt("broadcast", key, 0, file.c_str());
    plat::WritePrivateProfileString(
        "broadcast", key, std::to_string(ClampToInt32(int64_t(rounds) + 1)).c_str(), file.c_str());
    // The day's 1st, 20th and 50th rounds bring the notice bar.
    if (rounds == 0 || rounds == 19 || rounds == 49) {
        const EventRecord bar{GetId(), CMD_NOTICE_BAR, 0, 0};
        ActionDelay(kNoticeBarDelayMs, &bar);
    }
}

// ---- The table rebuilt from a whole game state ----

void CQsjpTableView::OnGameStart() {
    CGameApp* app = GetApp();
    CQsjpGameStateHolder* holder = GetGameStateHolder();
    if (!app || !holder) return;
    GameStateRecord& state = holder->GetStateRecord();
    const GameStartRecord& start = state.start;
    ShowButton(m_shareButton, HasText(start.shareInfo, sizeof start.shareInfo));
    // A table entered in play shows the play's buttons only: what waits for a round goes.
    ShowButton(m_startButton, false);
    HideWaitPicture();
    for (CPlayerBoard* board : m_boards)
        if (board) {
            board->HideCharacter();
            board->HideReady();
        }
    const bool player = !IsSpectator();
    SeatStateRecord* own = GetChairStateRecord(OwnChair());
    if (player) {
        SendGameData(GD_PRESENT, 0, nullptr, 0);
        if (holder->GetStateFlags() < 0) SendGameData(GD_DEAL_FINISHED, 0, nullptr, 0);
        if (own) own->chairWord = holder->GetForceQuitCount();
    }
    RestoreCardSlots(state.play);
    for (int chair = 0; chair < kSeats; ++chair) UpdateHandCount(chair);
    RecountCards();
    if (player && own) {
        m_panels.SetTask(own->taskId, own->taskProgress);
    }

    StartClock();
    SortHand(1);
    ShowSortButtons(1);
    UpdateArrangeButtons();
    ShowGameInfo();
    ShowButtonPanel();
    ShowTaskPanel();
    SetCurrentPlayer(holder->GetCurrentChair(), start.remainingSeconds);
    BeginOwnTurn();
    for (int chair = 0; chair < kSeats; ++chair) {
        if (player && chair == OwnChair()) continue;
        if (!(state.play.chairState[chair] & kOfflineFlags)) continue;
        if (CPlayerBoard* board = GetBoard(ChairToSeat(chair))) board->ShowOffline(true);
    }
    for (int chair = 0; chair < kSeats; ++chair)
        m_bombs.SetCount(chair, state.play.chairExtra[chair]);
    app->RefreshAdvertBar();
    RestoreBombCounters();
    if (player && start.levelFloorWord > 0) {
        m_silver.SetExchangeActivity(start.levelFloorWord);
        ShowButton(m_exchangeButton, true);
    }
    if (app->IsPlaying()) {
        for (int chair = 0; chair < kSeats; ++chair) {
            CQsjpPlayerBoard* board = QsjpBoardOfChair(chair);
            if (!board) continue;
            if (ChairToSeat(chair) == 0)
                board->SetExperience(start.levelPoints[chair]);
            else
                board->ShowLevelIcon();
        }
    }
}

void CQsjpTableView::RestoreCardSlots(const PlayStateRecord& play) {
    for (int i = 0; i < kCardSprites; ++i) {
        CCardSprite* card = m_cards[i];
        if (!card) continue;
        card->Reset();
        const CardSlotRecord& slot = play.cardSlots[i];
        // A slot naming a chair outside the table or a card outside the pack stays reset.
        if (IsValidChair(slot.owner) && slot.id >= -1 && slot.id <= 51) {
            card->m_ownerChair = slot.owner;
            card->m_seatPosition = ChairToSeat(slot.owner);
            card->m_cardId = slot.id;
            card->m_faceUp = slot.id != -1;
            card->m_cardState = slot.state;
            card->m_index = slot.position;
            card->m_count = slot.playCount;
        }
        card->Refresh();
    }
}

// ---- Turns ----

void CQsjpTableView::SetCurrentPlayer(int chair, int seconds) {
    if (!IsValidChair(chair)) return;
    if (CPlayerBoard* board = GetBoard(ChairToSeat(chair)))
        board->GetDetailPosition(&m_firstPlayerPoint, IsFreeLead() ? 1 : 0);
    CGameStateHolder* holder = GetHolder();
    const bool moving = holder && (holder->GetStateFlags() & 0x100) &&
                        IsValidChair(holder->GetCurrentChair()) &&
                        holder->GetCurrentChair() != chair;
    CCardTableView::SetCurrentPlayer(chair, seconds);
    // The chair whose turn it is now acts again: its play and pass word of the time before go,
    // while the play to beat and the others' words stay.
    if (moving) RetirePlayedCards(chair);
    if (m_clock) {
        m_clock->MoveTo(m_firstPlayerPoint.x, m_firstPlayerPoint.y);
        m_clock->Invalidate();
    }
    CGameApp* app = GetApp();
    const int seated = app ? app->GetSeatedCount() : kSeats;
    for (CPlayerBoard* board : m_boards)
        if (board && board->GetChair() >= 0 && board->GetChair() < seated)
            board->SetActive(board->GetChair() == chair);
}

// The game's boards show a pass as a word picture: it goes with the chair's played cards.
void CQsjpTableView::RetirePlayedCards(int chair) {
    CCardTableView::RetirePlayedCards(chair);
    for (int c = 0; c < kSeats; ++c)
        if (chair < 0 || c == chair)
            if (CQsjpPlayerBoard* board = QsjpBoardOfChair(c)) board->HideWord();
}

void CQsjpTableView::OnShowHandCards(const uint8_t* body, size_t length) {
    if (!body || length < 12) return;
    int32_t chair = -1;
    plat::ByteCursor(body, length).ReadI32At(4, chair);
    if (!IsValidChair(chair)) return;
    CCardTableView::OnShowHandCards(body, length);
    if (IsSpectator() && chair == OwnChair()) m_plays.WatchHand();
    PlaySoundEffect("Snd_kanpai", 1, nullptr);
}

void CQsjpTableView::OnMatchState11() {
    CCardTableView::OnMatchState11();
    if (CGameApp* app = GetApp()) app->RefreshAdvertBar();
}

// ---- Waiting for the next round ----

void CQsjpTableView::PlaceGameStartButton(int characterDx) {
    if (!m_startButton) return;
    plat::RECT r;
    GetRect(&r);
    const int L = r.left, T = r.top, W = r.right - L, H = r.bottom - T;
    CPlayerBoard* own = GetBoard(0);
    if (own && own->IsCharacterShown()) {
        PictureView plate;
        GetRes(&plate, "MyPlayerBoard", 0);
        m_startButton->MoveTo(L + W / 2 + characterDx, T + H - plate.height - 165);
    } else {
        m_startButton->MoveTo(L + W / 2, T + 3 * H / 4 - 30);
    }
    m_startButton->Invalidate();
}

void CQsjpTableView::ShowStartButton() {
    if (!m_startButton) return;
    PlaceGameStartButton(125);
    CGameApp* app = GetApp();
    if (app && app->IsRoomOptionBit6()) StartIdleTimer();
    ShowButton(m_startButton, true);
    StartIdleTimer();
}

// The card layer's wait picture ("waitsolo", z 52000, animated in a loop) stands at the view's
// centre here.
void CQsjpTableView::PlaceWaitPicture() {
    if (!m_waitPicture) return;
    const plat::POINT centre = ViewCentre();
    m_waitPicture->MoveTo(centre.x, centre.y);
    m_waitPicture->Invalidate();
}

void CQsjpTableView::SetCardSizeSettings(int width, int) {
    PictureView board;
    GetRes(&board, "MyPlayerBoard", 0);
    SetIntSetting(CFG_APP_LAYOUT_16, board.height);
    SetIntSetting(CFG_APP_LAYOUT_22, board.width);
    SetIntSetting(CFG_APP_TEXT_COLOR_1, 0x408000);
    SetIntSetting(CFG_APP_TEXT_COLOR_2, 0xf67130);
    SetIntSetting(CFG_APP_TEXT_COLOR_3, 0x404040);
    const char* large = width <= 1000  ? "牌背面71x96"
                        : width > 1024 ? "牌背面98x132"
                                       : "牌背面82x110";
    const char* small = width > 1024 ? "牌背面71x96" : "牌背面50x68";
    PictureView big, little;
    GetRes(&big, large, 0);
    GetRes(&little, small, 0);
    SetIntSetting(CFG_APP_LAYOUT_18, big.width);
    SetIntSetting(CFG_APP_LAYOUT_19, big.height);
    SetIntSetting(CFG_APP_LAYOUT_20, little.width);
    SetIntSetting(CFG_APP_LAYOUT_21, little.height);
}
