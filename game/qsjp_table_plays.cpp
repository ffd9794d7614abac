// CQsjpTableView: the own plays and passes, the other players' plays and passes arriving, the
// own turn with its buttons, the turn clock with the time-out and auto-play moves, and clearing
// the table between rounds.
#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/picture_number.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/game_frame.h"
#include "framework/player_records.h"
#include "game/card_counter_panel.h"
#include "game/card_notify_handler.h"
#include "game/qsjp_app.h"
#include "game/qsjp_card_sprite.h"
#include "game/qsjp_player_board.h"
#include "game/qsjp_table_view.h"
#include "game/table_links.h"
#include "rules/cards.h"
#include "rules/crt_random.h"
#include "rules/game_state_holder.h"
#include "rules/qsjp_table.h"

namespace {

constexpr int kMaxPlayIds = PLAY_MAX_CARDS;
constexpr uint32_t kAutoLastHandMs = 400;
constexpr uint32_t kAutoPassMs = 1000;

bool IsBombType(int32_t type) {
    return type == CT_BOMB || type == CT_THREE_ACES;
}

}  // namespace

CQsjpPlayerBoard* CQsjpTableView::QsjpBoardOfChair(int chair) {
    if (!IsValidChair(chair)) return nullptr;
    return dynamic_cast<CQsjpPlayerBoard*>(GetBoard(ChairToSeat(chair)));
}

bool CQsjpTableView::IsOwnTurn() {
    CGameStateHolder* holder = GetHolder();
    return !IsSpectator() && holder && holder->GetCurrentChair() == OwnChair();
}

// ---- Own plays and passes ----

int CQsjpTableView::ThrowSelected(const int32_t* cards, int n) {
    int32_t hand[kCardSprites];
    const int handCount = GetHandCards(hand, kCardSprites);
    std::unique_ptr<CQsjpTable> rules = MakeTableViewRules();
    PlayCandidates candidates;
    if (!rules->FindPlaysEx(OwnChair(), cards, n, candidates, CT_MASK_SELECTION, handCount) ||
        candidates.count <= 0)
        return kGameDataFailed;
    if (IsFreeLead())
        rules->SelectBestCandidate(candidates);
    else
        rules->SelectCandidateBeating(RoundPlay(), candidates);
    return SendOwnPlay(candidates.plays[0]);
}

int CQsjpTableView::SendPass() {
    if (IsSpectator()) return 0;
    HidePlayButtons();
    LowerAll();
    const PlayStateRecord* round = GetRoundPlay();
    return SendPassRequest(round ? round->lastPlayChair : -1);
}

// ---- Plays and passes arriving ----

void CQsjpTableView::OnCardsThrown(const PlayCardsRecord& received) {
    const int chair = received.chair;
    if (!IsValidChair(chair)) return;
    PlayRecord play = received.play;
    const int n = std::clamp(play.count, 0, kMaxPlayIds);
    play.count = n;
    // Runs show highest card first: order at level rank 0 with the suit under it.
    if ((play.type == CT_STRAIGHT || play.type == CT_PAIR_STRAIGHT || play.type == CT_AIRPLANE) &&
        m_sortMode != 4 && m_sortMode != 6) {
        int32_t keys[kMaxPlayIds];
        for (int i = 0; i < n; ++i) keys[i] = CardOrder(play.cards[i], 0) * 10 + CardSuit(play.cards[i]);
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (keys[j] > keys[i]) {
                    std::swap(keys[i], keys[j]);
                    std::swap(play.cards[i], play.cards[j]);
                }
    }
    PlayStateRecord* round = GetRoundPlay();
    const bool newRound = !round || round->lastPlayChair == -1;
    const int32_t previousType = round ? round->lastPlay.type : 0;
    const int32_t previousValue = round ? round->lastPlay.value : 0;
    if (round) {
        round->lastPlayChair = chair;
        round->lastPlay = play;
    }
    HidePlayButtons();
    m_bombs.HideFirstPlayer();

    const int seat = ChairToSeat(chair);
    for (int i = 0; i < n; ++i) {
        const int32_t id = play.cards[i];
        if (id == -1) continue;
        if (CCardSprite* card = TakePlayedCard(chair, seat, id, n, i)) card->Refresh();
    }
    UpdateHandCount(chair);

    PlayCardsRecord record = received;
    record.play = play;
    if (!PlayVoicesMuted()) {
        PlayTypeVoice(newRound ? 1 : 0, record);
        if (ChairLevel(chair) < 3)
            PlayTypeSound(chair, play.type, n);
        else
            PlayTypeAnimation(record);
    }

    if (chair == OwnChair() && !IsSpectator()) {
        SortHand(m_sortMode);
        CountTaskProgress(play, newRound, previousType, previousValue);
    } else if (m_cardCounter) {
        for (int i = 0; i < n; ++i) m_cardCounter->RemoveCard(play.cards[i]);
        for (int i = 0; i < n; ++i) m_cardCounter->AddSeatCard(chair, play.cards[i]);
        if (CanvasEntity* board = m_cardCounter->GetSeatBoard(chair); board && board->IsVisible())
            m_cardCounter->DrawSeatBoard(chair);
    }
    PassTurnTo(received.nextChair, received.spare24[1]);
}

void CQsjpTableView::CountTaskProgress(const PlayRecord& play, bool newRound, int32_t previousType,
                                       int32_t previousValue) {
    const int k = m_panels.TaskKind();
    const int32_t type = play.type;
    const bool bomb = type == CT_BOMB || type == CT_THREE_ACES;
    const bool old = !newRound;
    int gained = 0;
    if (k == 6 && old && previousType == CT_STRAIGHT) ++gained;
    if (k == 7 && old && previousType == CT_PAIR_STRAIGHT) ++gained;
    if (type == CT_STRAIGHT && k == 1) ++gained;
    if (type == CT_STRAIGHT && k == 9 && play.count > 7) ++gained;
    if (bomb && k == 5) ++gained;
    if (bomb && k == 18 && old && IsBombType(previousType)) ++gained;
    if (type == CT_PAIR_STRAIGHT && k == 10 && play.count > 5) ++gained;
    if (type == CT_SINGLE && k == 8) ++gained;
    if (type == CT_SINGLE && k == 16 && old &&
        (previousValue == 12 || previousValue == 25 || previousValue == 38))
        ++gained;
    if (gained > 0) m_panels.AddTaskProgress(gained);
}

void CQsjpTableView::PassTurnTo(int nextChair, int seconds) {
    SetCurrentPlayer(nextChair, seconds);
    BeginOwnTurn();
    UpdateArrangeButtons();
    if (CPlayerBoard* board = IsValidChair(nextChair) ? GetBoard(ChairToSeat(nextChair)) : nullptr;
        board && board->IsOffline()) {
        EventRecord pause;
        MakeEventRecord(&pause, GetId(), CMD_TURN_PAUSE, 0, 0);
        ActionDelay(2 + uint32_t(CrtRand() & 1), &pause);
    }
}

void CQsjpTableView::OnPlayerPass(const uint8_t* body, size_t length) {
    if (!body || length < 9 * 4) return;
    const int chair = NotifyWord(body, length, 2);
    if (!IsValidChair(chair)) return;
    CQsjpApp* app = GetQsjpApp();
    if (!(app && app->GetRejectPassSound()))
        PlayVoice(chair, (CrtRand() % 2 == 0) ? "不要" : "要不起");
    HidePlayButtons();
    ShowPassMark(chair, kPassMark, 0);
    if (NotifyWord(body, length, 5)) {
        if (PlayStateRecord* round = GetRoundPlay()) round->lastPlayChair = -1;
        RetirePlayedCards(-1);
    }
    PassTurnTo(NotifyWord(body, length, 4), NotifyWord(body, length, 8));
}

plat::POINT CQsjpTableView::ShowPassMark(int chair, int mark, int) {
    CQsjpPlayerBoard* board = QsjpBoardOfChair(chair);
    if (!board) return plat::POINT{};
    plat::POINT p = board->GetWordPosition();
    switch (ChairToSeat(chair)) {
        case 0:
            if (m_throwButton) p.y = int(m_throwButton->GetY()) - 50;
            break;
        case 1:
            p.x += 50;
            break;
        case 2:
            p.x -= 50;
            break;
        default:
            break;
    }
    if (mark == kPassMark) board->ShowWord(PassWordPicture(), p.x, p.y);
    return p;
}

// ---- The own turn ----

void CQsjpTableView::BeginOwnTurn() {
    if (!IsOwnTurn()) return;
    FlashMainWindow();
    ShowTurnButtons();
    if (IsFreeLead()) {
        RetirePlayedCards(-1);
    } else {
        int32_t hand[kCardSprites];
        const int n = GetHandCards(hand, kCardSprites);
        if (n > 0) {
            PlayRecord found;
            if (!FindPlayAbove(hand, n, nullptr, 0, RoundPlay(), &found, CT_MASK_SELECTION, 1)) {
                BlinkPassHint();
                EventRecord pass;
                MakeEventRecord(&pass, GetId(), CMD_AUTO_PASS, 0, 0);
                CancelAutoPass();
                m_autoPassAction = ActionDelay(kAutoPassMs, &pass);
            }
        }
        m_hintRecord.Clear();
        m_wholeGroupHint.Clear();
    }
    EventRecord last;
    MakeEventRecord(&last, GetId(), CMD_AUTO_LAST_HAND, 0, 0);
    ActionDelay(kAutoLastHandMs, &last);
}

void CQsjpTableView::ShowTurnButtons() {
    if (m_throwButton) {
        m_throwButton->EnableWithEvent(false);
        ShowButton(m_throwButton, true);
        m_throwButton->Invalidate();
    }
    if (m_hintButton) {
        m_hintButton->EnableWithEvent(true);
        m_hintButton->Invalidate();
        ShowButton(m_hintButton, !IsFreeLead());
    }
    UpdateThrowButton();
    PlacePlayButtons();
}

void CQsjpTableView::PlacePlayButtons() {
    if (!m_cards[0] || !m_throwButton || !m_hintButton) return;
    plat::RECT r{};
    GetRect(&r);
    const int centre = int(r.left + r.right) / 2;
    const int y = int(r.bottom) -
                  (GetIntSetting(CFG_APP_LAYOUT_19) + GetIntSetting(CFG_APP_LAYOUT_16) + 30) -
                  int(m_hintButton->GetHeight()) / 2;
    if (m_hintButton->IsVisible()) {
        m_hintButton->MoveTo(centre - 50, y);
        m_throwButton->MoveTo(centre + 50, y);
    } else {
        m_throwButton->MoveTo(centre, y);
    }
    // A button shown at its old place before the move is drawn again at the new one.
    m_hintButton->Invalidate();
    m_throwButton->Invalidate();
}

void CQsjpTableView::HidePlayButtons() {
    ShowButton(m_throwButton, false);
    ShowButton(m_hintButton, false);
    // The turn is over: its pending pass must not fall on a later turn, nor its hint stay.
    CancelAutoPass();
    if (m_passHint) StopActions(m_passHint->GetId());
    ShowButton(m_passHint, false);
}

void CQsjpTableView::CancelAutoPass() {
    StopHeldAction(&m_autoPassAction);
}

void CQsjpTableView::OnPassCommand() {
    m_autoPassAction = ActionHandle{};
    if (IsOwnTurn() && m_throwButton && m_throwButton->IsVisible()) SendPass();
}

void CQsjpTableView::AutoPlayLastHand() {
    int32_t hand[kCardSprites];
    const int n = GetHandCards(hand, kCardSprites);
    const bool free = IsFreeLead();
    if (n <= 0 || (!free && n != 1)) return;
    int32_t counts[16] = {};
    CountRanks(hand, n, counts);
    for (int32_t count : counts)
        if (count >= 4) return;
    std::unique_ptr<CQsjpTable> rules = MakeTableViewRules();
    PlayCandidates candidates;
    if (!rules->FindPlaysEx(OwnChair(), hand, n, candidates, CT_MASK_SELECTION, n) ||
        candidates.count <= 0)
        return;
    if (n == 1 && !free && !rules->SelectCandidateBeating(RoundPlay(), candidates)) return;
    CCardSprite* sprites[kCardSprites];
    const int held = GetHandSprites(sprites, kCardSprites);
    for (int i = 0; i < held; ++i) {
        sprites[i]->Raise();
        sprites[i]->Refresh();
    }
    if (m_throwButton) m_throwButton->EnableWithEvent(true);
    PlayRaised();
}

// ---- Clock, time-out and auto-play ----

void CQsjpTableView::OnClockTick() {
    if (!m_clock) return;
    const int value = m_clock->GetValue();
    if (value > 0) {
        m_timeoutTicks = 0;
        m_clock->SetValue(value - 1);
        m_clock->Invalidate();
        if (m_autoPlay && !IsSpectator()) OnAutoPlayTick();
    }
    if (m_clock->GetValue() != 0) return;
    if (m_timeoutTicks == 0) PlayForTimeout();
    ++m_timeoutTicks;
    if (m_timeoutTicks % 10 == 3) SendGameData(GD_TURN_TIMEOUT, 0, nullptr, 0);
}

void CQsjpTableView::OnAutoPlayTick() {
    if (!IsOwnTurn()) return;
    if (++m_autoPlayTicks < m_autoPlayDelay) return;
    m_autoPlayTicks = 0;
    PlayForTimeout();
}

void CQsjpTableView::PlayForTimeout() {
    if (!IsOwnTurn() || !m_throwButton || !m_throwButton->IsVisible()) return;
    if (IsFreeLead()) {
        LowerAll();
        if (NextChairHasOneCard()) {
            RaiseHighestCard();
        } else {
            RaiseSmallestCard();
            UpdateThrowButton();
            PlayRaised();
        }
    } else {
        LowerAll();
        m_hintRecord.Clear();
        m_wholeGroupHint.Clear();
        ChooseAutoPlay();
        if (CountRaised() > 0)
            PlayRaised();
        else
            SendPass();
    }
    if (!m_autoPlay) ToggleAutoPlay();
}

// The own hand's sprite of the card at the end of the highest-first order.
CCardSprite* CQsjpTableView::OwnCardAtEnd(bool highest) {
    int32_t hand[kCardSprites];
    const int n = GetHandCards(hand, kCardSprites);
    if (n <= 0) return nullptr;
    SortCardIds(hand, n);
    const int32_t id = highest ? hand[0] : hand[n - 1];
    for (int i = 0; i < kCardSprites; ++i) {
        CCardSprite* card = m_cards[i];
        if (card && card->m_cardId == id && IsOwnHandCard(card)) return card;
    }
    return nullptr;
}

void CQsjpTableView::RaiseHighestCard() {
    if (CCardSprite* card = OwnCardAtEnd(true)) {
        card->Raise();
        card->Refresh();
    }
    UpdateThrowButton();
    PlayRaised();
}

void CQsjpTableView::RaiseSmallestCard() {
    if (CCardSprite* card = OwnCardAtEnd(false)) {
        card->Raise();
        card->Refresh();
    }
}

// ---- Between rounds ----

void CQsjpTableView::InitTable() {
    StopDeal();
    m_lastViewWidth = m_lastViewHeight = 0;
    m_chairCount = 3;
    m_boardCount = 3;
    m_dragAnchor = -1;
    m_tableWord = m_raisedCount = m_lastSortButton = 0;
    m_autoPlayOffTime = 0;
    m_bombs.Clear();
    m_hintRecord.Clear();
    m_wholeGroupHint.Clear();
    for (int i = 0; i < kCardSprites; ++i) {
        CCardSprite* card = m_cards[i];
        if (!card) continue;
        card->Reset();
        card->m_index = i;
        card->Refresh();
    }
    for (CPlayerBoard* board : m_boards)
        if (board) board->ResetForGame();
    ClearRound();
    StopHeldAction(&m_clockRepeat);
    m_watchedHand = 0;
    // The arrangement and the counter belong to the round.
    for (CCardSprite* card : m_cards)
        if (auto* own = dynamic_cast<CQsjpCardSprite*>(card)) own->m_arrangeGroup = 0;
    m_hints.ClearArrangement();
    ClearCardCounter();
    for (int side = 0; side < 2; ++side) {
        m_lastCardState[side] = 1;
        m_lastCardAlert[side] = 0;
        m_lastCardVoicePending[side] = 1;
        m_lastCardMarkShown[side] = 0;
        if (m_lastCardMarks[side]) m_lastCardMarks[side]->Hide();
    }
}

void CQsjpTableView::ClearCardCounter() {
    if (!m_cardCounter) return;
    m_cardCounter->Reset();
    m_cardCounter->Redraw();
    m_cardCounter->Hide();
}

void CQsjpTableView::StopDeal() {
    for (ActionHandle& action : m_dealActions) StopHeldAction(&action);
    m_dealing = 0;
}

void CQsjpTableView::ClearRound() {
    for (int chair = 0; chair < kSeats; ++chair)
        if (SeatStateRecord* record = GetChairStateRecord(chair)) record->handCount = 0;
    if (PlayStateRecord* round = GetRoundPlay()) {
        round->lastPlayChair = -1;
        round->levelRank = 1;
    }
}

void CQsjpTableView::ResetTable() {
    for (int i = 0; i < kCardSprites; ++i) {
        auto* card = dynamic_cast<CQsjpCardSprite*>(m_cards[i]);
        if (!card) continue;
        card->m_arrangeGroup = 0;
        card->m_cardState = CARD_CLEARED;
        card->Refresh();
    }
    for (CPlayerBoard* board : m_boards) {
        if (!board) continue;
        board->HideStatusPicture();
        board->ResetForGame();
    }
    StopDeal();
    m_result.HideResultBox();
    ShowButton(m_gameInfoBox, false);
    HidePlayButtons();
    ShowSortButtons(0);
    if (CGameFrame* scene = GetMainScene()) {
        scene->HideMatchWaitWidgets();
        scene->HideMatchResult();
    }
    ClearCardCounter();
    m_hints.ClearArrangement();
    m_dealtAces = 0;
    m_notices.PlayLevelUpPending();
}

// ---- Voices ----

bool CQsjpTableView::PlayVoicesMuted() {
    CQsjpApp* app = GetQsjpApp();
    return app && app->GetUnlikeTip();
}

int CQsjpTableView::ChairLevel(int chair) {
    const PlayerRecord* seat = IsValidChair(chair) ? TableSeat(chair) : nullptr;
    return seat ? seat->levelId : 0;
}

void CQsjpTableView::PlayVoice(int chair, const char* phrase) {
    const PlayerRecord* seat = IsValidChair(chair) ? TableSeat(chair) : nullptr;
    const std::string name = std::string(seat && seat->gender ? "woman-" : "man-") + phrase;
    PlaySoundEffect(name.c_str(), 1, nullptr);
}

void CQsjpTableView::PlayTypeVoice(int newRound, const PlayCardsRecord& record) {
    const int chair = record.chair;
    if (chair < 0 || chair > 2) return;
    static const char* const kRankNames[] = {"",  "2", "3", "4", "5", "6",      "7",   "8",
                                             "9", "10", "j", "q", "k", "a", "Joke_s", "Joke"};
    const PlayRecord& play = record.play;
    const int32_t first = play.count > 0 ? play.cards[0] : -1;
    const char* phrase = nullptr;
    std::string twice;
    switch (play.type) {
        case CT_SINGLE:
        case CT_PAIR: {
            if (first < 0 || first > 51) return;
            const int rank = CardRank(first);
            if (rank < 1 || rank > 15) return;
            phrase = kRankNames[rank];
            if (play.count == 2) {
                twice = std::string(phrase) + phrase;
                phrase = twice.c_str();
            }
            break;
        }
        case CT_THREE_WITH_ONE:
        case CT_THREE_WITH_TWO:
        case CT_STRAIGHT:
        case CT_PAIR_STRAIGHT:
        case CT_AIRPLANE_WITH_WINGS:
            if (!newRound) {
                phrase = CrtRand() % 2 == 0 ? "压你" : "大你";
            } else {
                phrase = play.type == CT_THREE_WITH_ONE   ? "D31"
                         : play.type == CT_THREE_WITH_TWO ? "三带二"
                         : play.type == CT_STRAIGHT       ? "顺子"
                         : play.type == CT_PAIR_STRAIGHT  ? "连对"
                                                          : "飞机带翅膀";
            }
            break;
        case CT_BOMB:
        case CT_THREE_ACES:
            phrase = "炸弹";
            break;
        default:
            PlaySoundEffect("Snd_Throw", 1, nullptr);
            return;
    }
    PlayVoice(chair, phrase);
}

void CQsjpTableView::PlayTypeSound(int, int32_t type, int) {
    PlaySoundEffect(type == CT_BOMB ? "Snd_Bomb" : "Snd_Throw", 1, nullptr);
}

void CQsjpTableView::PlayTypeAnimation(const PlayCardsRecord& record) {
    const int chair = record.chair;
    if (chair < 0 || chair > 2) return;
    CQsjpPlayerBoard* board = QsjpBoardOfChair(chair);
    const int32_t type = record.play.type;
    if (type == CT_STRAIGHT) {
        if (board) {
            const plat::POINT p = board->GetStraightPosition();
            board->ShowWord("sunzi", p.x, p.y);
        }
    } else if (type == CT_AIRPLANE || type == CT_AIRPLANE_WITH_WINGS) {
        if (board) {
            plat::POINT from{}, to{};
            board->GetPlanePath(&from, &to);
            board->FlyEffect("feiji", from.x, from.y, to.x, to.y);
        }
        PlaySoundEffect("Snd_feiji", 1, nullptr);
    } else if (type == CT_BOMB) {
        if (board) {
            const plat::POINT p = board->GetBombPosition();
            board->ShowWord("bomb", p.x, p.y);
        }
        PlaySoundEffect("Snd_Bomb", 1, nullptr);
    } else {
        PlaySoundEffect("Snd_Throw", 1, nullptr);
    }
}

// ---- Hand counts and the last-card alerts ----

void CQsjpTableView::PlaceCountNumber(int chair, int count) {
    if (!IsValidChair(chair)) return;
    const int seat = ChairToSeat(chair);
    CPlayerBoard* board = GetBoard(seat);
    if ((seat != 1 && seat != 2) || !board) return;
    // The number tells the cards the seat still holds; with none left it goes, as there is no
    // card to place it by (it kept whatever it showed last).
    const int held = CountCards(chair, CARD_IN_HAND);
    board->SetRestCards(held);
    CCardSprite* reference = FindSpriteAt(chair, seat == 1 ? 0 : count - 1);
    if (!reference) return;
    EntityBase* body = reference->GetBody();
    const int x = int(reference->GetX());
    const int y = int(reference->GetY()) + (body ? int(body->GetWidth()) / 2 : 0) +
                  board->GetRestCardsHeight() / 2 + 5;
    const int side = seat - 1;
    if (held == 1) {
        if (m_lastCardState[side] == 1) m_lastCardState[side] = 2;
        m_lastCardPoint[side] = plat::POINT{int(reference->GetX()), int(reference->GetY())};
        if (m_lastCardAlert[side]) {
            m_lastCardMarkShown[side] = 1;
            if (side == 0)
                ShowLastCardMarkLeft();
            else
                ShowLastCardMarkRight();
            if (m_lastCardVoicePending[side]) {
                PlaySoundEffect("alertOnlyOne", 1, nullptr);
                PlayVoice(chair, CrtRand() % 2 == 0 ? "我就剩一张牌了" : "报单报单了");
                m_lastCardVoicePending[side] = 0;
            }
        }
    } else {
        m_lastCardMarkShown[side] = 0;
        m_lastCardState[side] = 1;
    }
    board->MoveRestCards(x, y);
}

void CQsjpTableView::ShowLastCardMark(int side) {
    EntityBase*& mark = m_lastCardMarks[side];
    if (!mark) {
        PictureView view;
        GetRes(&view, "报单", 0);
        mark = CreatePicture(&view);
        if (!mark) return;
        mark->SetTopmost();
        mark->SetZ(52000);
    }
    mark->MoveTo(m_lastCardPoint[side].x, m_lastCardPoint[side].y + 50);
    ActionAnimate(mark, 0, -1, 0, 0, nullptr);
    mark->Show();
    mark->Invalidate();
}

void CQsjpTableView::ShowLastCardMarkLeft() {
    ShowLastCardMark(0);
}

void CQsjpTableView::ShowLastCardMarkRight() {
    ShowLastCardMark(1);
}

// ---- The deal ----

namespace {
constexpr uint32_t kDealTickMs = 45;
constexpr uint32_t kDealFinishMs = 300;
constexpr int kDealHandMax = 16;  // three hands of 16 fill the 48 cards of the 52 sprites
}  // namespace

void CQsjpTableView::OnRoundInfoHook() {
    StopDeal();
    m_tableWord = 0;
    m_dealTick = 0;
    CQsjpGameStateHolder* holder = GetGameStateHolder();
    // A hand size from outside beyond 16 would deal past the sprites; below 1 deals nothing.
    const int size = holder ? holder->GetStartRecord().handSize : 0;
    m_dealTicks = std::clamp(size, 0, kDealHandMax);
    if (m_dealTicks < 1) return;
    m_dealing = 1;
    EventRecord tick;
    MakeEventRecord(&tick, GetId(), CMD_VIEW_107, 0, 0);
    m_dealActions[0] = ActionRepeatEvent(kDealTickMs, m_dealTicks, &tick);
}

void CQsjpTableView::OnCommand80000107() {
    if (!m_dealing) return;
    CQsjpGameStateHolder* holder = GetGameStateHolder();
    const int tick = m_dealTick;
    if (!holder || tick < 0 || tick >= m_dealTicks) {
        m_dealing = 0;
        return;
    }
    if (tick % 4 == 0) PlaySoundEffect("Snd_DealCard", 1, nullptr);
    const GameStartRecord& start = holder->GetStartRecord();
    const bool player = !IsSpectator();
    for (int chair = 0; chair < 3; ++chair) {
        CCardSprite* card = GetCardSprite(3 * tick + chair);
        if (!card) continue;
        card->m_ownerChair = chair;
        card->m_seatPosition = ChairToSeat(chair);
        card->m_cardState = CARD_IN_HAND;
        card->m_index = tick;
        card->m_faceUp = false;
        if (player && chair == OwnChair()) {
            const int32_t id = start.ownCards[tick];
            card->m_faceUp = true;
            card->m_cardId = id;
            if (id == 39 && m_panels.TaskKind() == 3) m_panels.AddTaskProgress(1);
            if (id >= 0 && CardRank(id) == 13) ++m_dealtAces;
        }
        card->Refresh();
        UpdateHandCount(chair);
    }
    if (m_panels.TaskKind() == 13 && m_dealtAces == 3) m_panels.AddTaskProgress(1);
    SortHand(m_sortMode);
    if (++m_dealTick >= m_dealTicks) {
        m_dealing = 0;
        EventRecord done;
        MakeEventRecord(&done, GetId(), CMD_DEAL_DONE, 0, 0);
        m_dealActions[1] = ActionDelay(GetMinActionPeriod(), &done);
    }
}

void CQsjpTableView::ScheduleDealFinish() {
    EventRecord finish;
    MakeEventRecord(&finish, GetId(), CMD_DEAL_FINISH, 0, 0);
    StopHeldAction(&m_dealActions[2]);
    m_dealActions[2] = ActionDelay(kDealFinishMs, &finish);
}

void CQsjpTableView::OnReplayStart() {
    if (m_autoPlay)
        if (CPlayerBoard* own = GetBoard(0)) own->ShowAutoPlay(true);
    for (int side = 0; side < 2; ++side) {
        m_lastCardState[side] = 1;
        m_lastCardMarkShown[side] = 0;
        m_lastCardVoicePending[side] = 1;
        if (m_lastCardMarks[side]) m_lastCardMarks[side]->Hide();
    }
    for (CPlayerBoard* board : m_boards)
        if (auto* qsjp = dynamic_cast<CQsjpPlayerBoard*>(board)) qsjp->ShowLevelIcon();
    StartClock();
    BeginOwnTurn();
    UpdateArrangeButtons();
    CQsjpGameStateHolder* holder = GetGameStateHolder();
    if (holder) {
        holder->SetStateFlags(0x101);
        SetCurrentPlayer(holder->GetCurrentChair(), holder->GetFirstOperateTime());
    }
    EnableLastCardAlerts();
    ShowSortButtons(1);
    PlaySoundEffect("Snd_DealOver", 1, nullptr);
    AnnounceFirstPlayer();
    RecountCards();
}

void CQsjpTableView::RecountCards() {
    if (!m_cardCounter) return;
    // The whole pack, less the own hand and the cards played, counted afresh; each other seat
    // lists what it was dealt: its hand face down and its plays shown, as the deal and the
    // plays arriving list them.
    m_cardCounter->Reset();
    for (int32_t id = 0; id < 52; ++id) m_cardCounter->AddCard(id);
    for (CCardSprite* card : m_cards) {
        if (!card || !IsValidChair(card->m_ownerChair)) continue;
        const int32_t id = card->m_cardId;
        const bool played =
            card->m_cardState == CARD_JUST_PLAYED || card->m_cardState == CARD_PLAYED_BEFORE;
        if (card->m_cardState == CARD_IN_HAND && IsOwnHandCard(card)) {
            m_cardCounter->RemoveCard(id);
        } else if (card->m_cardState == CARD_IN_HAND) {
            m_cardCounter->AddSeatCard(card->m_ownerChair,
                                       id == -1 ? CCardCounterPanel::kFaceDownCard : id);
        } else if (played && id >= 0) {
            m_cardCounter->RemoveCard(id);
            if (card->m_ownerChair != OwnChair() || IsSpectator()) {
                m_cardCounter->AddSeatCard(card->m_ownerChair, CCardCounterPanel::kFaceDownCard);
                m_cardCounter->AddSeatCard(card->m_ownerChair, id);
            }
        }
    }
    if (m_cardCounter->IsVisible()) m_cardCounter->Redraw();
    if (!IsSpectator() && !m_cardCounter->IsVisible()) ToggleCardCounter();
}
