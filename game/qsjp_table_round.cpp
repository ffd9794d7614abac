// CQsjpTableView: a round announced (the chat line, the day's round counter), the table rebuilt
// from a whole game state, the turn clock moving between players, the start button and the
// wait picture, and the round's end: the winner's voice, the summary in the chat, the result
// box with its button to a higher room and its level tips, and the clean-up when it closes.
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
#include "framework/chat_line.h"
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
#include "platform/text.h"
#include "rules/crt_random.h"
#include "rules/game_state_holder.h"
#include "side_panel/advert_bar.h"

namespace {

constexpr double kResultBoxZ = 60000;
constexpr double kLevelTipZ = 60010;
constexpr uint32_t kNoticeBarDelayMs = 5000;
constexpr uint32_t kAutoFixDelayMs = 200;
constexpr int32_t kOfflineFlags = 0x20 | 0x8;
constexpr int kNamePadding = 19;  // a name of n <= 18 bytes is followed by 19 - n spaces
constexpr int kLevelTipWon = 4, kLevelTipLost = 7;  // frames of the level icon
constexpr int kResultRowY[3] = {163, 207, 251};
constexpr int kResultNameX = 124, kResultSilverX = 270, kResultLevelX = 362;
constexpr uint32_t kOwnRowPen = 35314, kOtherRowPen = 2325339, kLevelTipPen = 3355443;

bool HasText(const char* field, size_t size) {
    return size > 0 && field[0] != '\0';
}

// The own seat's rank text (the player record's level name) is set.
bool HasRankText(CGameApp* app, int chair) {
    const PlayerRecord* own = app ? app->GetSeat(chair) : nullptr;
    return own && HasText(own->levelName, sizeof own->levelName);
}

void RefreshRanking(CGameApp* app, int chair) {
    if (!HasRankText(app, chair)) return;
    if (auto* bar = dynamic_cast<CAdvertBar*>(app->FindSidePanelObject("AdvertBar")))
        bar->ClickPageLink("刷新排名");
}

}  // namespace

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
    RefreshRanking(app, OwnChair());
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
    for (int chair = 0; chair < kSeats; ++chair) m_bombs.SetCount(chair, state.play.chairExtra[chair]);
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
    if (IsSpectator() && chair == OwnChair()) m_watchedHand = 1;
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
    const char* large = width <= 1000 ? "牌背面71x96" : width > 1024 ? "牌背面98x132" : "牌背面82x110";
    const char* small = width > 1024 ? "牌背面71x96" : "牌背面50x68";
    PictureView big, little;
    GetRes(&big, large, 0);
    GetRes(&little, small, 0);
    SetIntSetting(CFG_APP_LAYOUT_18, big.width);
    SetIntSetting(CFG_APP_LAYOUT_19, big.height);
    SetIntSetting(CFG_APP_LAYOUT_20, little.width);
    SetIntSetting(CFG_APP_LAYOUT_21, little.height);
}

// ---- The round's end ----

namespace {

// The chair's silver change: the sum of its two silver words.
int32_t SilverChange(const QsjpGameResultRecord& result, int chair) {
    return int32_t(int64_t(result.depositDelta[chair]) + result.fee[chair]);
}

// What the room settles: the silver change in silver rooms, the score change in others.
int32_t RoomAmount(const QsjpGameResultRecord& result, int chair, bool silverRoom) {
    return silverRoom ? SilverChange(result, chair) : result.scoreDelta[chair];
}

}  // namespace

void CQsjpTableView::OnGameEnd() {
    CGameApp* app = GetApp();
    CQsjpGameStateHolder* holder = GetGameStateHolder();
    if (!app || !holder) return;
    const QsjpGameResultRecord& result = holder->GetResultRecord();
    // A forced end leaves no chair without cards: no winner's voice then.
    for (int chair = 0; chair < kSeats; ++chair)
        if (result.game.cardsLeftCount[chair] == 0) {
            PlayVoice(chair, CrtRand() % 2 == 0 ? "哈哈，我赢了" : "出完收工了");
            break;
        }
    const bool player = !IsSpectator();
    if (player) FlashMainWindow();
    StopClock();
    HidePlayButtons();
    ShowSortButtons(0);
    UpdateArrangeButtons();
    // The side seats' last-card marks and the pass words belonged to the turns.
    for (EntityBase* mark : m_lastCardMarks) ShowButton(mark, false);
    for (int chair = 0; chair < kSeats; ++chair)
        if (CQsjpPlayerBoard* board = QsjpBoardOfChair(chair)) board->HideWord();

    WriteChat("\r\n");
    WriteChat(FormatText(" <c=%d><size=14>===本局结束===\r\n", 0));
    const bool silver = app->IsSilverRoom();
    for (int chair = 0; chair < kSeats; ++chair) {
        if (!player || ChairToSeat(chair) != 0) {
            const int count = std::clamp(result.game.cardsLeftCount[chair], 0, GAME_HAND_SIZE);
            ShowChairCards(chair, result.game.cardsLeftIds[chair], count);
            UpdateHandCount(chair);
        }
        if (CQsjpPlayerBoard* board = QsjpBoardOfChair(chair)) {
            board->HideBadge();
            board->HideLevelIcon();
        }
        WriteChat(SummaryRow(chair, RoomAmount(result, chair, silver), silver ? "两" : "分"));
    }
    WriteChat("\r\n");
    ShowResultBox();

    for (int chair = 0; chair < kSeats; ++chair) {
        CQsjpPlayerBoard* board = QsjpBoardOfChair(chair);
        if (!board) continue;
        board->UpdateLevelIcon();
        if (player && chair == OwnChair()) board->AddExperience(result.game.levelPointChange[chair]);
    }
    RefreshRanking(app, OwnChair());
    ShowTaskPanel();
    ShowLevelUp(1);
    const PlayerRecord* own = app->GetSeat(OwnChair());
    EnableRankButtons(own && own->levelId > 1);
    StartIdleTimer();
}

std::string CQsjpTableView::SummaryRow(int chair, int32_t amount, const char* unit) {
    CGameApp* app = GetApp();
    const std::string name = app ? app->GetChairUserName(chair) : std::string();
    const int colour = chair == OwnChair() ? 255 : 2302755;
    std::string row = FormatChatLine(" <c=%d>[%s]", colour, name);
    // The padding lines the amounts up under each other; it counts the name's own bytes.
    if (name.size() < size_t(kNamePadding)) row.append(kNamePadding - name.size(), ' ');
    row += FormatText(amount >= 0 ? "<c=%d>+%d %s\r\n" : "<c=%d>%d %s\r\n", colour, amount, unit);
    return row;
}

void CQsjpTableView::CreateResultBox() {
    m_resultBox = MakeNoticeBox("结算框胜利", kResultBoxZ, false);
    if (!m_resultBox) return;
    m_resultBox->BindEventTo(EVT_DRAG, GetId(), CMD_RESULT_BOARD_MOVE, 0, 0);
    SetResultBoard(m_resultBox, nullptr);
    auto button = [this](const char* picture, int32_t command) {
        EventRecord click;
        MakeEventRecord(&click, GetId(), command, 0, 0);
        PictureButton* b = CreateButton(picture, &click, nullptr, 1, 0, 0);
        b->SetTopmost();
        b->SetZ(kResultBoxZ + 1);
        m_resultBox->AddChild(b, LINK_PART);
        return b;
    };
    m_resultOk = button("确定按钮", CMD_RESULT_CLOSED);
    m_resultHigher = button("去高级房", CMD_HIGHER_ROOM);
    m_resultClose = button("结算框关闭", CMD_RESULT_CLOSED);
    m_resultFullClose = MakeRewardPicture("全关", kResultBoxZ + 0.1);
    if (m_resultFullClose) m_resultBox->AddChild(m_resultFullClose, LINK_PART);
    for (int row = 0; row < kSeats; ++row) {
        PictureView view;
        GetRes(&view, "等级图标小", 0);
        auto* icon = dynamic_cast<PictureEntity*>(CreatePicture(&view));
        if (!icon) continue;
        icon->SetTopmost();
        icon->SetZ(kResultBoxZ + 0.1);
        icon->Hide();
        icon->BindEventTo(EVT_MOUSEENTER, GetId(), CMD_LEVEL_TIP_SHOW, row, 0);
        icon->BindEventTo(EVT_MOUSELEAVE, GetId(), CMD_LEVEL_TIP_HIDE, row, 0);
        m_resultBox->AddChild(icon, LINK_PART);
        m_levelIcons[row] = icon;
    }
    m_levelTip = dynamic_cast<CanvasEntity*>(CreateCanvas(140, 40, 0xffffff));
    if (m_levelTip) {
        m_levelTip->SetTopmost();
        m_levelTip->SetZ(kLevelTipZ);
        m_levelTip->Hide();
    }
}

// Moves the result box's parts to their places on the box as it stands now.
void CQsjpTableView::PlaceResultBoxParts() {
    if (!m_resultBox) return;
    const int left = int(m_resultBox->GetLeft()), top = int(m_resultBox->GetTop());
    const int right = left + int(m_resultBox->GetWidth());
    const int bottom = top + int(m_resultBox->GetHeight());
    const int centre = (left + right) / 2;
    if (m_resultOk) {
        const bool higher = m_resultHigher && m_resultHigher->IsVisible();
        const int half = int(m_resultOk->GetWidth()) / 2;
        m_resultOk->MoveTo(higher ? centre - half - 10 : centre, bottom - 32);
    }
    if (m_resultHigher)
        m_resultHigher->MoveTo(centre + int(m_resultHigher->GetWidth()) / 2 + 10, bottom - 32);
    if (m_resultClose) m_resultClose->MoveTo(right - 47, top + 102);
    if (m_resultFullClose) m_resultFullClose->MoveTo(right - 123, bottom - 120);
    for (int row = 0; row < kSeats; ++row)
        if (PictureEntity* icon = m_levelIcons[row])
            icon->MoveTo(right - 44 - int(icon->GetWidth()) / 2, top + kResultRowY[row]);
}

void CQsjpTableView::ShowResultBox() {
    ResetBombScoreAnimation();
    if (!m_resultBox) CreateResultBox();
    CQsjpGameStateHolder* holder = GetGameStateHolder();
    if (!m_resultBox || !holder) return;
    const QsjpGameResultRecord& result = holder->GetResultRecord();

    const int ownChair = IsValidChair(OwnChair()) ? OwnChair() : 0;
    // Won or lost by what the room settles: a score room moves no silver, and its winner is
    // no loser.
    CGameApp* app = GetApp();
    const bool silverRoom = app && app->IsSilverRoom();
    m_resultBox->Clear();
    PictureView back;
    GetRes(&back, RoomAmount(result, ownChair, silverRoom) < 1 ? "结算框失败" : "结算框胜利", 0);
    if (back.record) m_resultBox->DrawPicture(&back, 0, 0, -1, -1, 0, 1.0);

    // The own row first, then the other two chairs in chair order.
    int rows[kSeats] = {ownChair, -1, -1};
    for (int chair = 0, next = 1; chair < kSeats; ++chair)
        if (chair != ownChair) rows[next++] = chair;
    bool marked[kSeats] = {};
    m_resultBox->SetFont(16, 400, "宋体");
    for (int row = 0; row < kSeats; ++row) {
        const int chair = rows[row];
        const int32_t silver = SilverChange(result, chair);
        m_resultBox->SetPen(row == 0 ? kOwnRowPen : kOtherRowPen, 1.0);
        const int y = kResultRowY[row];
        const std::string name = app ? app->GetChairUserName(chair) : std::string();
        m_resultBox->DrawTextAt(kResultNameX, y, plat::GbkCut(name, 16).c_str());
        m_resultBox->DrawTextAt(kResultSilverX, y, std::to_string(silver).c_str());
        m_resultBox->DrawTextAt(kResultLevelX, y,
                                std::to_string(result.game.levelPointChange[chair]).c_str());
        if (result.game.levelRuleFlag[chair] > 0 && m_levelIcons[row]) {
            m_levelIcons[row]->SetFrame(RoomAmount(result, chair, silverRoom) < 1 ? kLevelTipLost
                                                                                  : kLevelTipWon);
            marked[row] = true;
        }
    }
    m_resultBox->Invalidate();

    PlaySoundEffect(result.scoreDelta[ownChair] < 1 ? "Snd_lose" : "Snd_win", 1, nullptr);
    const plat::POINT centre = ViewCentre();
    m_resultBox->MoveTo(centre.x, centre.y - 40);
    // Showing the box shows its parts: those that depend on the result are set afterwards.
    m_resultBox->Show();
    m_resultBox->Invalidate();
    ShowButton(m_levelTip, false);
    m_higherRoomId = IsSpectator() ? -1 : FindHigherRoom();
    ShowButton(m_resultHigher, m_higherRoomId >= 1);
    PlaceResultBoxParts();
    for (int row = 0; row < kSeats; ++row) ShowButton(m_levelIcons[row], marked[row]);
    // The doubling belongs to a full close the own player won; an earlier round's doubling
    // still showing goes.
    const bool fullClose = result.game.closedFlag != 0;
    ShowButton(m_resultFullClose, fullClose);
    if (m_fullCloseShown) m_bombs.HideFullCloseDouble();
    m_fullCloseShown = 0;
    if (fullClose && result.scoreDelta[ownChair] > 0) {
        ShowFullCloseDouble();
        m_fullCloseShown = 1;
    }
}

int CQsjpTableView::FindHigherRoom() {
    CGameApp* app = GetApp();
    const PlayerRecord* own = app ? app->GetSeat(OwnChair()) : nullptr;
    if (!own) return -1;
    const std::vector<MatchItem>& rooms = app->GetMatchItems();
    const int32_t current = app->GetHallItemID();
    int32_t floor = 0;
    for (const MatchItem& room : rooms)
        if (room.itemId == current) floor = room.silverLow;
    int32_t best = -1, bestMinimum = 0;
    for (const MatchItem& room : rooms) {
        if (room.itemId == current) continue;
        const int32_t d = room.silverLow;
        if (d < own->silver && d > floor && (best == -1 || d > bestMinimum)) {
            best = room.itemId;
            bestMinimum = d;
        }
    }
    return best;
}

void CQsjpTableView::ShowLevelTip(int row) {
    if (row < 0 || row >= kSeats || !m_levelIcons[row] || !m_levelTip) return;
    PictureEntity* icon = m_levelIcons[row];
    const int frame = icon->GetCurrentFrame();
    if (frame != kLevelTipWon && frame != kLevelTipLost) return;
    const bool won = frame == kLevelTipWon;
    m_levelTip->Clear();
    m_levelTip->SetPen(kLevelTipPen, 1.0);
    m_levelTip->SetFont(14, 400, "宋体");
    m_levelTip->SetSpacing(1, won ? 4 : 3);
    m_levelTip->DrawTextAt(2, won ? 3 : 2,
                           won ? "等级大于等于Lv.05赢了多加1点经验值"
                               : "等级大于等于Lv.08输了少扣1点经验值");
    m_levelTip->MoveTo(int(icon->GetX()) + (won ? 90 : 78), int(icon->GetY()));
    m_levelTip->Show();
    m_levelTip->Invalidate();
}

void CQsjpTableView::OnResultClosed() {
    HidePlayButtons();
    m_bombs.HideCounters();
    ShowButton(m_resultBox, false);
    for (PictureEntity* icon : m_levelIcons) ShowButton(icon, false);
    ShowButton(m_levelTip, false);
    ShowButton(m_resultFullClose, false);
    ShowButton(m_resultHigher, false);
    if (m_fullCloseShown) {
        m_bombs.HideFullCloseDouble();
        m_fullCloseShown = 0;
    }
    CGameApp* app = GetApp();
    if (!app || app->IsPlaying() || IsSpectator()) return;
    // The next round waits on a clear table: the start button, its slogan and the ready marks
    // stand where the round's plays and left-over hands lay.
    ClearTableCards();
    ShowStartButton();
    if (CGameStateHolder* holder = GetHolder())
        for (int chair = 0; chair < kSeats; ++chair)
            if (holder->IsSeatMarked(chair))
                if (CPlayerBoard* board = GetBoard(ChairToSeat(chair))) board->ShowReady();
    const EventRecord check{GetId(), CMD_AUTO_FIX_CHECK, 0, 0};
    ActionDelay(kAutoFixDelayMs, &check);
    m_notices.PlayLevelUpPending();
}
