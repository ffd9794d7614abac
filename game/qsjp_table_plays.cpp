// The table view's plays: own and arriving plays, the own turn, the clock, voices and the deal.
#include "game/qsjp_table_plays.h"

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

// Takes a hand from the deal to its last card: sprites are dealt tick by tick, then arriving plays
// and passes update the shared round record and hand the turn on through PassTurnTo. The own turn
// is answered by the player, by short delays or by the clock, and ends in raised cards being
// played or in a pass. Sprites, buttons and the round record belong to m_view, and methods here
// often reach each other through it. The auto-pass and the deal keep action handles, which are
// stopped when a turn or round is left and emptied once they have fired.
constexpr int kMaxPlayIds = PLAY_MAX_CARDS;
constexpr uint32_t kAutoLastHandMs = 400;
constexpr uint32_t kAutoPassMs = 1000;

bool IsBombType(int32_t type) {
    return type == CT_BOMB || type == CT_THREE_ACES;
}

}  // namespace

// ---- Own plays and passes ----

int CQsjpTablePlays::ThrowSelected(const int32_t* cards, int n) {
    // The whole hand's size goes to the rules beside the chosen cards. One choice of cards may be
    // read as several plays; a free lead takes the best reading, an answer looks for one that
    // beats the round's play, and plays[0] is sent after that selection.
    int32_t hand[CQsjpTableView::kCardSprites];
    const int handCount = m_view.GetHandCards(hand, CQsjpTableView::kCardSprites);
    std::unique_ptr<CQsjpTable> rules = MakeTableViewRules();
    PlayCandidates candidates;
    if (!rules->FindPlaysEx(m_view.OwnChair(), cards, n, candidates, CT_MASK_SELECTION,
                            handCount) ||
        candidates.count <= 0)
        return kGameDataFailed;
    if (m_view.IsFreeLead())
        rules->SelectBestCandidate(candidates);
    else
        rules->SelectCandidateBeating(m_view.RoundPlay(), candidates);
    return m_view.SendOwnPlay(candidates.plays[0]);
}

int CQsjpTablePlays::SendPass() {
    if (m_view.IsSpectator()) return 0;
    // Hiding the buttons also cancels a pending auto-pass, so a pass made by hand is not followed
    // by a second one from the timer.
    m_view.HidePlayButtons();
    m_view.LowerAll();
    const PlayStateRecord* round = m_view.GetRoundPlay();
    // The request names the chair whose play is being passed on, or -1 when there is no round
    // record.
    return m_view.SendPassRequest(round ? round->lastPlayChair : -1);
}

// ---- Plays and passes arriving ----

void CQsjpTablePlays::OnCardsThrown(const PlayCardsRecord& received) {
    const int chair = received.chair;
    if (!m_view.IsValidChair(chair)) return;
    PlayRecord play = received.play;
    // The count comes with the message, so it is held to the array's size before it bounds the
    // loops below; the clamped value is written back for the methods that receive the play.
    const int n = std::clamp(play.count, 0, kMaxPlayIds);
    play.count = n;
    // Runs show highest card first: order at level rank 0 with the suit under it.
    if ((play.type == CT_STRAIGHT || play.type == CT_PAIR_STRAIGHT || play.type == CT_AIRPLANE) &&
        m_view.m_sortMode != 4 && m_view.m_sortMode != 6) {
        int32_t keys[kMaxPlayIds];
        // The rank order weighs ten times the suit, so the suit only breaks ties: order 6 with
        // suit 0 gives 60 and stands before order 5 with suit 3, which gives 53.
        for (int i = 0; i < n; ++i)
            keys[i] = CardOrder(play.cards[i], 0) * 10 + CardSuit(play.cards[i]);
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (keys[j] > keys[i]) {
                    // Key and card change places together, as keys[i] must go on describing
                    // cards[i].
                    std::swap(keys[i], keys[j]);
                    std::swap(play.cards[i], play.cards[j]);
                }
    }
    PlayStateRecord* round = m_view.GetRoundPlay();
    // Read before the round record is overwritten below: the voice needs to know whether this play
    // opened the round, and the task count needs the type and value it was laid on.
    const bool newRound = !round || round->lastPlayChair == -1;
    const int32_t previousType = round ? round->lastPlay.type : 0;
    const int32_t previousValue = round ? round->lastPlay.value : 0;
    if (round) {
        round->lastPlayChair = chair;
        round->lastPlay = play;
    }
    // A play has arrived, so the buttons and a pending auto-pass of the earlier turn go before
    // PassTurnTo may open a new one.
    m_view.HidePlayButtons();
    m_view.m_bombs.OnPlay();

    const int seat = m_view.ChairToSeat(chair);
    for (int i = 0; i < n; ++i) {
        const int32_t id = play.cards[i];
        if (id == -1) continue;
        if (CCardSprite* card = m_view.TakePlayedCard(chair, seat, id, n, i)) card->Refresh();
    }
    // Follows the loop because the count depends on the sprites that have just left the hand.
    m_view.UpdateHandCount(chair);

    // The voice and the animation get the sorted and clamped play, with the other fields as
    // received.
    PlayCardsRecord record = received;
    record.play = play;
    if (!PlayVoicesMuted()) {
        m_view.PlayTypeVoice(newRound ? 1 : 0, record);
        // Seats below level 3 get a plain sound and the others the animation, which brings its own
        // sounds; running both would sound a play twice.
        if (ChairLevel(chair) < 3)
            m_view.PlayTypeSound(chair, play.type, n);
        else
            m_view.PlayTypeAnimation(record);
    }

    // A spectator watching from the own chair takes the other branch, so that chair's plays are
    // entered in the card counter as well.
    if (chair == m_view.OwnChair() && !m_view.IsSpectator()) {
        m_view.SortHand(m_view.m_sortMode);
        CountTaskProgress(play, newRound, previousType, previousValue);
    } else if (m_view.m_cardCounter) {
        for (int i = 0; i < n; ++i) m_view.m_cardCounter->RemoveCard(play.cards[i]);
        for (int i = 0; i < n; ++i) m_view.m_cardCounter->AddSeatCard(chair, play.cards[i]);
        if (CanvasEntity* board = m_view.m_cardCounter->GetSeatBoard(chair);
            board && board->IsVisible())
            m_view.m_cardCounter->DrawSeatBoard(chair);
    }
    // Comes last, since it may start the own turn, which reads the round record and the hand as
    // this play left them.
    PassTurnTo(received.nextChair, received.spare24[1]);
}

// Adds at most one step per play, because the tests ask for different values of k. Those using
// `old` reward what was answered and fail on a play that opens a round; the rest look at the new
// play alone.
void CQsjpTablePlays::CountTaskProgress(const PlayRecord& play, bool newRound, int32_t previousType,
                                        int32_t previousValue) {
    const int k = m_view.m_panels.TaskKind();
    const int32_t type = play.type;
    const bool bomb = type == CT_BOMB || type == CT_THREE_ACES;
    const bool old = !newRound;
    int gained = 0;
    if (k == 6 && old && previousType == CT_STRAIGHT) ++gained;
    if (k == 7 && old && previousType == CT_PAIR_STRAIGHT) ++gained;
    if (type == CT_STRAIGHT && k == 1) ++gained;
    // More than 7 means a straight of at least eight cards; the pair run below needs more than 5,
    // so three pairs or longer.
    if (type == CT_STRAIGHT && k == 9 && play.count > 7) ++gained;
    if (bomb && k == 5) ++gained;
    if (bomb && k == 18 && old && IsBombType(previousType)) ++gained;
    if (type == CT_PAIR_STRAIGHT && k == 10 && play.count > 5) ++gained;
    if (type == CT_SINGLE && k == 8) ++gained;
    // The three values are 13 apart, so each leaves 12 when divided by 13.
    if (type == CT_SINGLE && k == 16 && old &&
        (previousValue == 12 || previousValue == 25 || previousValue == 38))
        ++gained;
    if (gained > 0) m_view.m_panels.AddTaskProgress(gained);
}

void CQsjpTablePlays::PassTurnTo(int nextChair, int seconds) {
    // The current player is set first because BeginOwnTurn returns at once unless the turn is
    // already the own one.
    m_view.SetCurrentPlayer(nextChair, seconds);
    m_view.BeginOwnTurn();
    m_view.UpdateArrangeButtons();
    if (CPlayerBoard* board = m_view.IsValidChair(nextChair)
                                  ? m_view.GetBoard(m_view.ChairToSeat(nextChair))
                                  : nullptr;
        board && board->IsOffline()) {
        EventRecord pause;
        MakeEventRecord(&pause, m_view.GetId(), CMD_TURN_PAUSE, 0, 0);
        // The delay is 2 or 3 ms, depending on the lowest bit of the random number.
        m_view.ActionDelay(2 + uint32_t(CrtRand() & 1), &pause);
    }
}

void CQsjpTablePlays::OnPlayerPass(const uint8_t* body, size_t length) {
    // Word 8 is the highest one read below, so nine words of four bytes, 36 in all, must be there.
    if (!body || length < 9 * 4) return;
    const int chair = NotifyWord(body, length, 2);
    if (!m_view.IsValidChair(chair)) return;
    CQsjpApp* app = m_view.GetQsjpApp();
    if (!(app && app->GetRejectPassSound()))
        m_view.PlayVoice(chair, (CrtRand() % 2 == 0) ? "不要" : "要不起");
    m_view.HidePlayButtons();
    m_view.ShowPassMark(chair, kPassMark, 0);
    // A nonzero word 5 closes the round. The chair goes to -1 before the turn is passed on, the
    // value OnCardsThrown takes as a new round, and the cards on the table are retired.
    if (NotifyWord(body, length, 5)) {
        if (PlayStateRecord* round = m_view.GetRoundPlay()) round->lastPlayChair = -1;
        m_view.RetirePlayedCards(-1);
    }
    PassTurnTo(NotifyWord(body, length, 4), NotifyWord(body, length, 8));
}

// Gives back the place even for a mark it does not draw; without a board the point is 0, 0. Seat 0
// uses a height 50 pixels above the throw button, and the two side seats move 50 pixels towards
// the middle.
plat::POINT CQsjpTablePlays::ShowPassMark(int chair, int mark, int) {
    CQsjpPlayerBoard* board = m_view.QsjpBoardOfChair(chair);
    if (!board) return plat::POINT{};
    plat::POINT p = board->GetWordPosition();
    switch (m_view.ChairToSeat(chair)) {
        case 0:
            if (m_view.m_throwButton) p.y = int(m_view.m_throwButton->GetY()) - 50;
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
    if (mark == kPassMark) board->ShowWord(m_view.PassWordPicture(), p.x, p.y);
    return p;
}

// ---- The own turn ----

void CQsjpTablePlays::BeginOwnTurn() {
    if (!m_view.IsOwnTurn()) return;
    // The window is flashed once the turn is known to be the own one, so other players' turns do
    // not call for attention.
    FlashMainWindow();
    m_view.ShowTurnButtons();
    if (m_view.IsFreeLead()) {
        m_view.RetirePlayedCards(-1);
    } else {
        int32_t hand[CQsjpTableView::kCardSprites];
        const int n = m_view.GetHandCards(hand, CQsjpTableView::kCardSprites);
        if (n > 0) {
            PlayRecord found;
            // When no play in the hand beats the round, the pass hint blinks and a pass follows
            // after 1000 ms. An empty hand skips the search, so it schedules no pass.
            if (!m_view.FindPlayAbove(hand, n, nullptr, 0, m_view.RoundPlay(), &found,
                                      CT_MASK_SELECTION, 1)) {
                m_view.BlinkPassHint();
                EventRecord pass;
                MakeEventRecord(&pass, m_view.GetId(), CMD_AUTO_PASS, 0, 0);
                // One handle is kept, so an older delay has to be stopped before its handle is
                // overwritten; otherwise it could no longer be cancelled.
                CancelAutoPass();
                m_autoPassAction = m_view.ActionDelay(kAutoPassMs, &pass);
            }
        }
        // Hints worked out against an earlier play would not fit the one now to be beaten.
        m_view.m_hintRecord.Clear();
        m_view.m_wholeGroupHint.Clear();
    }
    EventRecord last;
    MakeEventRecord(&last, m_view.GetId(), CMD_AUTO_LAST_HAND, 0, 0);
    // The attempt to play the last hand comes at 400 ms, before the automatic pass at 1000 ms.
    m_view.ActionDelay(kAutoLastHandMs, &last);
}

void CQsjpTablePlays::ShowTurnButtons() {
    if (m_view.m_throwButton) {
        // Disabled until UpdateThrowButton, further down, has judged the cards that are raised.
        m_view.m_throwButton->EnableWithEvent(false);
        m_view.ShowButton(m_view.m_throwButton, true);
        m_view.m_throwButton->Invalidate();
    }
    if (m_view.m_hintButton) {
        m_view.m_hintButton->EnableWithEvent(true);
        m_view.m_hintButton->Invalidate();
        // A free lead has nothing to beat, so the hint button is hidden then. PlacePlayButtons
        // looks at this visibility and therefore has to run after it.
        m_view.ShowButton(m_view.m_hintButton, !m_view.IsFreeLead());
    }
    m_view.UpdateThrowButton();
    m_view.PlacePlayButtons();
}

// In a view from 0 to 1000 the centre is 500: with the hint shown the buttons go to 450 and 550,
// without it the throw button stands alone at 500. Nothing moves until the first card sprite and
// both buttons exist.
void CQsjpTablePlays::PlacePlayButtons() {
    if (!m_view.m_cards[0] || !m_view.m_throwButton || !m_view.m_hintButton) return;
    plat::RECT r{};
    m_view.GetRect(&r);
    const int centre = int(r.left + r.right) / 2;
    // With a bottom of 700, layout settings adding up to 170 and a button 40 high, y is 700 - 200
    // - 20 = 480.
    const int y =
        int(r.bottom) -
        (m_view.GetIntSetting(CFG_APP_LAYOUT_19) + m_view.GetIntSetting(CFG_APP_LAYOUT_16) + 30) -
        int(m_view.m_hintButton->GetHeight()) / 2;
    if (m_view.m_hintButton->IsVisible()) {
        m_view.m_hintButton->MoveTo(centre - 50, y);
        m_view.m_throwButton->MoveTo(centre + 50, y);
    } else {
        m_view.m_throwButton->MoveTo(centre, y);
    }
    // A button shown at its old place before the move is drawn again at the new one.
    m_view.m_hintButton->Invalidate();
    m_view.m_throwButton->Invalidate();
}

void CQsjpTablePlays::HidePlayButtons() {
    m_view.ShowButton(m_view.m_throwButton, false);
    m_view.ShowButton(m_view.m_hintButton, false);
    // The turn is over: its pending pass must not fall on a later turn, nor its hint stay.
    CancelAutoPass();
    if (m_view.m_passHint) m_view.StopActions(m_view.m_passHint->GetId());
    m_view.ShowButton(m_view.m_passHint, false);
}

void CQsjpTablePlays::CancelAutoPass() {
    m_view.StopHeldAction(&m_autoPassAction);
}

void CQsjpTablePlays::OnPassCommand() {
    // The delay has fired, so its handle is emptied before anything tries to stop it.
    m_autoPassAction = ActionHandle{};
    // The turn may have been answered while the delay ran; HidePlayButtons hides the throw button
    // then, and the late pass is dropped.
    if (m_view.IsOwnTurn() && m_view.m_throwButton && m_view.m_throwButton->IsVisible())
        m_view.SendPass();
}

void CQsjpTablePlays::AutoPlayLastHand() {
    int32_t hand[CQsjpTableView::kCardSprites];
    const int n = m_view.GetHandCards(hand, CQsjpTableView::kCardSprites);
    const bool free = m_view.IsFreeLead();
    // On a free lead a hand of any size is tried; against a play only a single remaining card is.
    if (n <= 0 || (!free && n != 1)) return;
    int32_t counts[16] = {};
    m_view.CountRanks(hand, n, counts);
    // Four cards of one rank stop the automatic play, leaving the player to decide: 3 3 3 3 is not
    // thrown unasked.
    for (int32_t count : counts)
        if (count >= 4) return;
    std::unique_ptr<CQsjpTable> rules = MakeTableViewRules();
    PlayCandidates candidates;
    // The full hand is both the choice and the hand size, so the search starts from going out in
    // one play.
    if (!rules->FindPlaysEx(m_view.OwnChair(), hand, n, candidates, CT_MASK_SELECTION, n) ||
        candidates.count <= 0)
        return;
    // A single last card that does not beat the round stays in the hand.
    if (n == 1 && !free && !rules->SelectCandidateBeating(m_view.RoundPlay(), candidates)) return;
    CCardSprite* sprites[CQsjpTableView::kCardSprites];
    const int held = m_view.GetHandSprites(sprites, CQsjpTableView::kCardSprites);
    for (int i = 0; i < held; ++i) {
        // PlayRaised takes what is raised, so the whole hand is lifted first.
        sprites[i]->Raise();
        sprites[i]->Refresh();
    }
    if (m_view.m_throwButton) m_view.m_throwButton->EnableWithEvent(true);
    m_view.PlayRaised();
}

// ---- Clock, time-out and auto-play ----

void CQsjpTablePlays::OnClockTick() {
    if (!m_view.m_clock) return;
    const int value = m_view.m_clock->GetValue();
    if (value > 0) {
        // Time is still running, so the count of ticks spent at zero starts again.
        m_view.m_timeoutTicks = 0;
        m_view.m_clock->SetValue(value - 1);
        m_view.m_clock->Invalidate();
        if (m_view.m_autoPlay && !m_view.IsSpectator()) m_view.OnAutoPlayTick();
    }
    // Read again because the value may have just dropped: the tick that takes the clock from 1 to
    // 0 already acts on the time-out.
    if (m_view.m_clock->GetValue() != 0) return;
    if (m_view.m_timeoutTicks == 0) m_view.PlayForTimeout();
    ++m_view.m_timeoutTicks;
    // The time-out is reported on the 3rd tick at zero and then on every tenth after it, the 13th,
    // the 23rd and so on. There is no test for the own turn here, so another player's expired
    // clock is reported too.
    if (m_view.m_timeoutTicks % 10 == 3) m_view.SendGameData(GD_TURN_TIMEOUT, 0, nullptr, 0);
}

void CQsjpTablePlays::OnAutoPlayTick() {
    if (!m_view.IsOwnTurn()) return;
    // With a delay of 3 the first two ticks only count and the third plays.
    if (++m_view.m_autoPlayTicks < m_view.m_autoPlayDelay) return;
    m_view.m_autoPlayTicks = 0;
    m_view.PlayForTimeout();
}

void CQsjpTablePlays::PlayForTimeout() {
    // A hidden throw button means the turn has been answered already, so an expired clock does not
    // play twice.
    if (!m_view.IsOwnTurn() || !m_view.m_throwButton || !m_view.m_throwButton->IsVisible()) return;
    if (m_view.IsFreeLead()) {
        m_view.LowerAll();
        // A next player holding one card could beat a small single and go out, so the highest card
        // is led instead. RaiseHighestCard plays it by itself, while RaiseSmallestCard only
        // raises, which is why the two branches differ.
        if (m_view.NextChairHasOneCard()) {
            m_view.RaiseHighestCard();
        } else {
            m_view.RaiseSmallestCard();
            m_view.UpdateThrowButton();
            m_view.PlayRaised();
        }
    } else {
        m_view.LowerAll();
        // The search for a play starts afresh and does not continue from a hint the player had
        // stepped through.
        m_view.m_hintRecord.Clear();
        m_view.m_wholeGroupHint.Clear();
        m_view.ChooseAutoPlay();
        // Nothing raised means that no play was chosen, and the turn is passed.
        if (m_view.CountRaised() > 0)
            m_view.PlayRaised();
        else
            m_view.SendPass();
    }
    // A player whose time ran out is put on auto-play. The test matters because OnAutoPlayTick
    // also comes here, and a toggle would then switch it off.
    if (!m_view.m_autoPlay) m_view.ToggleAutoPlay();
}

// The own hand's sprite of the card at the end of the highest-first order.
CCardSprite* CQsjpTablePlays::OwnCardAtEnd(bool highest) {
    int32_t hand[CQsjpTableView::kCardSprites];
    const int n = m_view.GetHandCards(hand, CQsjpTableView::kCardSprites);
    if (n <= 0) return nullptr;
    // Sorts a local copy of the ids, so the order of the cards on screen stays as it is.
    m_view.SortCardIds(hand, n);
    const int32_t id = highest ? hand[0] : hand[n - 1];
    for (int i = 0; i < CQsjpTableView::kCardSprites; ++i) {
        CCardSprite* card = m_view.m_cards[i];
        // The id alone is not enough: the sprite array also holds other seats' cards and those
        // already played.
        if (card && card->m_cardId == id && m_view.IsOwnHandCard(card)) return card;
    }
    return nullptr;
}

void CQsjpTablePlays::RaiseHighestCard() {
    if (CCardSprite* card = OwnCardAtEnd(true)) {
        card->Raise();
        card->Refresh();
    }
    m_view.UpdateThrowButton();
    m_view.PlayRaised();
}

void CQsjpTablePlays::RaiseSmallestCard() {
    if (CCardSprite* card = OwnCardAtEnd(false)) {
        card->Raise();
        card->Refresh();
    }
}

// ---- Between rounds ----

void CQsjpTablePlays::InitTable() {
    // A deal still running is stopped first, as its next tick would put cards back on the sprites
    // being reset.
    StopDeal();
    m_view.m_lastViewWidth = m_view.m_lastViewHeight = 0;
    m_chairCount = 3;
    m_view.m_boardCount = 3;
    m_view.m_dragAnchor = -1;
    m_view.m_tableWord = m_view.m_raisedCount = m_view.m_lastSortButton = 0;
    m_view.m_autoPlayOffTime = 0;
    m_view.m_bombs.Clear();
    m_view.m_hintRecord.Clear();
    m_view.m_wholeGroupHint.Clear();
    for (int i = 0; i < CQsjpTableView::kCardSprites; ++i) {
        CCardSprite* card = m_view.m_cards[i];
        if (!card) continue;
        card->Reset();
        card->m_index = i;
        card->Refresh();
    }
    for (CPlayerBoard* board : m_view.m_boards)
        if (board) board->ResetForGame();
    ClearRound();
    m_view.StopHeldAction(&m_view.m_clockRepeat);
    m_watchedHand = 0;
    // The arrangement and the counter belong to the round.
    for (CCardSprite* card : m_view.m_cards)
        if (auto* own = dynamic_cast<CQsjpCardSprite*>(card)) own->m_arrangeGroup = 0;
    m_view.m_hints.ClearArrangement();
    ClearCardCounter();
    ClearLastCardAlerts();
}

// Side 0 is seat 1 on the left and side 1 is seat 2 on the right. With the alert at 0
// PlaceCountNumber shows no mark and speaks no warning; the pending flag at 1 lets the warning be
// spoken once when alerts are on.
void CQsjpTablePlays::ClearLastCardAlerts() {
    for (int side = 0; side < 2; ++side) {
        m_lastCardState[side] = 1;
        m_lastCardAlert[side] = 0;
        m_lastCardVoicePending[side] = 1;
        m_lastCardMarkShown[side] = 0;
        if (m_lastCardMarks[side]) m_lastCardMarks[side]->Hide();
    }
}

void CQsjpTablePlays::ClearCardCounter() {
    if (!m_view.m_cardCounter) return;
    m_view.m_cardCounter->Reset();
    m_view.m_cardCounter->Redraw();
    m_view.m_cardCounter->Hide();
}

// Covers the repeated tick, the event that reports the deal and the delayed start of play. A tick
// that is already on its way finds m_dealing at 0 and returns.
void CQsjpTablePlays::StopDeal() {
    for (ActionHandle& action : m_dealActions) m_view.StopHeldAction(&action);
    m_dealing = 0;
}

void CQsjpTablePlays::ClearRound() {
    for (int chair = 0; chair < CQsjpTableView::kSeats; ++chair)
        if (SeatStateRecord* record = m_view.GetChairStateRecord(chair)) record->handCount = 0;
    if (PlayStateRecord* round = m_view.GetRoundPlay()) {
        // Chair -1 stands for a round without a play, so the next play counts as an opening one.
        round->lastPlayChair = -1;
        round->levelRank = 1;
    }
}

void CQsjpTablePlays::ResetTable() {
    for (int i = 0; i < CQsjpTableView::kCardSprites; ++i) {
        auto* card = dynamic_cast<CQsjpCardSprite*>(m_view.m_cards[i]);
        if (!card) continue;
        card->m_arrangeGroup = 0;
        // The sprites are marked cleared and not reset as in InitTable, so their other fields stay
        // until the next deal writes them.
        card->m_cardState = CARD_CLEARED;
        card->Refresh();
    }
    for (CPlayerBoard* board : m_view.m_boards) {
        if (!board) continue;
        board->HideStatusPicture();
        board->ResetForGame();
    }
    StopDeal();
    m_view.m_result.HideResultBox();
    m_view.ShowButton(m_view.m_gameInfoBox, false);
    m_view.HidePlayButtons();
    m_view.ShowSortButtons(0);
    if (CGameFrame* scene = GetMainScene()) {
        scene->HideMatchWaitWidgets();
        scene->HideMatchResult();
    }
    ClearCardCounter();
    // A side seat's last-card alert belongs to the round left behind: at a new table (a match's
    // next round) or before the next deal the seat holds no cards yet.
    ClearLastCardAlerts();
    m_view.m_hints.ClearArrangement();
    // Counting starts over, or aces from two deals would be added together.
    m_dealtAces = 0;
    m_view.m_notices.PlayLevelUpPending();
}

// ---- Voices ----

bool CQsjpTablePlays::PlayVoicesMuted() {
    CQsjpApp* app = m_view.GetQsjpApp();
    return app && app->GetUnlikeTip();
}

// An empty seat or a wrong chair counts as level 0, which gives it the plain sounds.
int CQsjpTablePlays::ChairLevel(int chair) {
    const PlayerRecord* seat = m_view.IsValidChair(chair) ? TableSeat(chair) : nullptr;
    return seat ? seat->levelId : 0;
}

void CQsjpTablePlays::PlayVoice(int chair, const char* phrase) {
    const PlayerRecord* seat = m_view.IsValidChair(chair) ? TableSeat(chair) : nullptr;
    // The speaker's gender picks the sound file: "不要" becomes "woman-不要" or "man-不要". A seat
    // without a player record speaks as a man.
    const std::string name = std::string(seat && seat->gender ? "woman-" : "man-") + phrase;
    m_view.PlaySoundEffect(name.c_str(), 1, nullptr);
}

void CQsjpTablePlays::PlayTypeVoice(int newRound, const PlayCardsRecord& record) {
    const int chair = record.chair;
    if (chair < 0 || chair > 2) return;
    static const char* const kRankNames[] = {"",  "2",  "3", "4", "5", "6", "7",      "8",
                                             "9", "10", "j", "q", "k", "a", "Joke_s", "Joke"};
    const PlayRecord& play = record.play;
    const int32_t first = play.count > 0 ? play.cards[0] : -1;
    const char* phrase = nullptr;
    // Declared outside the switch because phrase may point into it until PlayVoice is called at
    // the end.
    std::string twice;
    switch (play.type) {
        case CT_SINGLE:
        case CT_PAIR: {
            // Cards without a known face have no name to speak. Rank 1 is the two and rank 13 the
            // ace, so a pair of rank 9 becomes "1010".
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
            // An answer is called out with one of two general phrases at random; a play that opens
            // a round is named by its type.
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
        // Types without a phrase, such as a plane without wings, make the throwing sound and no
        // voice.
        default:
            m_view.PlaySoundEffect("Snd_Throw", 1, nullptr);
            return;
    }
    m_view.PlayVoice(chair, phrase);
}

void CQsjpTablePlays::PlayTypeSound(int, int32_t type, int) {
    m_view.PlaySoundEffect(type == CT_BOMB ? "Snd_Bomb" : "Snd_Throw", 1, nullptr);
}

void CQsjpTablePlays::PlayTypeAnimation(const PlayCardsRecord& record) {
    const int chair = record.chair;
    if (chair < 0 || chair > 2) return;
    CQsjpPlayerBoard* board = m_view.QsjpBoardOfChair(chair);
    const int32_t type = record.play.type;
    if (type == CT_STRAIGHT) {
        // The board is needed for the picture only; for planes and bombs the sound is played even
        // without one.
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
        m_view.PlaySoundEffect("Snd_feiji", 1, nullptr);
    } else if (type == CT_BOMB) {
        if (board) {
            const plat::POINT p = board->GetBombPosition();
            board->ShowWord("bomb", p.x, p.y);
        }
        m_view.PlaySoundEffect("Snd_Bomb", 1, nullptr);
    } else {
        m_view.PlaySoundEffect("Snd_Throw", 1, nullptr);
    }
}

// ---- Hand counts and the last-card alerts ----

void CQsjpTablePlays::PlaceCountNumber(int chair, int count) {
    if (!m_view.IsValidChair(chair)) return;
    const int seat = m_view.ChairToSeat(chair);
    CPlayerBoard* board = m_view.GetBoard(seat);
    if ((seat != 1 && seat != 2) || !board) return;
    // The number tells the cards the seat still holds; with none left it goes, as there is no
    // card to place it by (it kept whatever it showed last).
    const int held = m_view.CountCards(chair, CARD_IN_HAND);
    board->SetRestCards(held);
    // Seat 1 is measured from its first card and seat 2 from its last, index count - 1. With no
    // card found the number is updated but stays where it was.
    CCardSprite* reference = m_view.FindSpriteAt(chair, seat == 1 ? 0 : count - 1);
    if (!reference) return;
    EntityBase* body = reference->GetBody();
    const int x = int(reference->GetX());
    // A card at y 300 with a body 70 wide and a number 20 high gives 300 + 35 + 10 + 5 = 350.
    const int y = int(reference->GetY()) + (body ? int(body->GetWidth()) / 2 : 0) +
                  board->GetRestCardsHeight() / 2 + 5;
    const int side = seat - 1;
    if (held == 1) {
        if (m_lastCardState[side] == 1) m_lastCardState[side] = 2;
        // Stored before the mark is shown, since ShowLastCardMark places the picture by this
        // point.
        m_lastCardPoint[side] = plat::POINT{int(reference->GetX()), int(reference->GetY())};
        if (m_lastCardAlert[side]) {
            m_lastCardMarkShown[side] = 1;
            if (side == 0)
                m_view.ShowLastCardMarkLeft();
            else
                m_view.ShowLastCardMarkRight();
            // The count may be refreshed several times while one card is left, so the flag lets
            // the sound and the voice come once.
            if (m_lastCardVoicePending[side]) {
                m_view.PlaySoundEffect("alertOnlyOne", 1, nullptr);
                m_view.PlayVoice(chair, CrtRand() % 2 == 0 ? "我就剩一张牌了" : "报单报单了");
                m_lastCardVoicePending[side] = 0;
            }
        }
    } else {
        m_lastCardMarkShown[side] = 0;
        m_lastCardState[side] = 1;
    }
    board->MoveRestCards(x, y);
}

void CQsjpTablePlays::ShowLastCardMark(int side) {
    // A reference to the slot, so the picture made on first use is kept for later calls. If it
    // cannot be made the slot stays null and the next call tries again.
    EntityBase*& mark = m_lastCardMarks[side];
    if (!mark) {
        PictureView view;
        m_view.GetRes(&view, "报单", 0);
        mark = m_view.CreatePicture(&view);
        if (!mark) return;
        mark->SetTopmost();
        mark->SetZ(52000);
    }
    mark->MoveTo(m_lastCardPoint[side].x, m_lastCardPoint[side].y + 50);
    m_view.ActionAnimate(mark, 0, -1, 0, 0, nullptr);
    mark->Show();
    mark->Invalidate();
}

// ---- The deal ----

namespace {
// A full hand takes 16 ticks of 45 ms, about 0.7 seconds.
constexpr uint32_t kDealTickMs = 45;
constexpr uint32_t kDealFinishMs = 300;
constexpr int kDealHandMax = 16;  // three hands of 16 fill the 48 cards of the 52 sprites
}  // namespace

// Begins a deal by starting a repeated event; OnCommand80000107 then deals one card to each of
// three chairs per tick. Without a state holder the size is 0 and nothing starts.
void CQsjpTablePlays::OnRoundInfoHook() {
    StopDeal();
    m_view.m_tableWord = 0;
    m_dealTick = 0;
    CQsjpGameStateHolder* holder = m_view.GetGameStateHolder();
    // A hand size from outside beyond 16 would deal past the sprites; below 1 deals nothing.
    const int size = holder ? holder->GetStartRecord().handSize : 0;
    m_dealTicks = std::clamp(size, 0, kDealHandMax);
    if (m_dealTicks < 1) return;
    m_dealing = 1;
    EventRecord tick;
    MakeEventRecord(&tick, m_view.GetId(), CMD_VIEW_107, 0, 0);
    m_dealActions[0] = m_view.ActionRepeatEvent(kDealTickMs, m_dealTicks, &tick);
}

void CQsjpTablePlays::OnCommand80000107() {
    if (!m_dealing) return;
    CQsjpGameStateHolder* holder = m_view.GetGameStateHolder();
    const int tick = m_dealTick;
    // The count is checked against the hand size as well, so a surplus event cannot read past the
    // dealt cards.
    if (!holder || tick < 0 || tick >= m_dealTicks) {
        m_dealing = 0;
        return;
    }
    // With 16 ticks the sound comes on ticks 0, 4, 8 and 12, four times in all.
    if (tick % 4 == 0) m_view.PlaySoundEffect("Snd_DealCard", 1, nullptr);
    const GameStartRecord& start = holder->GetStartRecord();
    const bool player = !m_view.IsSpectator();
    for (int chair = 0; chair < 3; ++chair) {
        // Each tick uses three neighbouring sprites: tick 5 takes 15, 16 and 17, and the last one,
        // tick 15, ends at 47.
        CCardSprite* card = m_view.GetCardSprite(3 * tick + chair);
        if (!card) continue;
        card->m_ownerChair = chair;
        card->m_seatPosition = m_view.ChairToSeat(chair);
        card->m_cardState = CARD_IN_HAND;
        card->m_index = tick;
        // Cards are laid face down, and only a player's own are then turned up and given their id;
        // a spectator sees none of the faces here.
        card->m_faceUp = false;
        if (player && chair == m_view.OwnChair()) {
            const int32_t id = start.ownCards[tick];
            card->m_faceUp = true;
            card->m_cardId = id;
            if (id == 39 && m_view.m_panels.TaskKind() == 3) m_view.m_panels.AddTaskProgress(1);
            if (id >= 0 && CardRank(id) == 13) ++m_dealtAces;
        }
        card->Refresh();
        m_view.UpdateHandCount(chair);
    }
    if (m_view.m_panels.TaskKind() == 13 && m_dealtAces == 3) m_view.m_panels.AddTaskProgress(1);
    // Sorted on each tick, so the own hand stays in order while it grows.
    m_view.SortHand(m_view.m_sortMode);
    if (++m_dealTick >= m_dealTicks) {
        m_dealing = 0;
        EventRecord done;
        MakeEventRecord(&done, m_view.GetId(), CMD_DEAL_DONE, 0, 0);
        // The last tick does not report the end itself but leaves it to an event one shortest
        // period later, handled after this tick is done.
        m_dealActions[1] = m_view.ActionDelay(m_view.GetMinActionPeriod(), &done);
    }
}

void CQsjpTablePlays::ScheduleDealFinish() {
    EventRecord finish;
    MakeEventRecord(&finish, m_view.GetId(), CMD_DEAL_FINISH, 0, 0);
    // An earlier delay is stopped first, so that play is not started twice.
    m_view.StopHeldAction(&m_dealActions[2]);
    m_dealActions[2] = m_view.ActionDelay(kDealFinishMs, &finish);
}

// Opens play after the deal, called from OnDealFinish: the side seats' alerts are set back, the
// clock and the turn start, and the counter is filled once the sprites hold the dealt cards.
void CQsjpTablePlays::OnReplayStart() {
    if (m_view.m_autoPlay)
        if (CPlayerBoard* own = m_view.GetBoard(0)) own->ShowAutoPlay(true);
    for (int side = 0; side < 2; ++side) {
        m_lastCardState[side] = 1;
        m_lastCardMarkShown[side] = 0;
        m_lastCardVoicePending[side] = 1;
        if (m_lastCardMarks[side]) m_lastCardMarks[side]->Hide();
    }
    for (CPlayerBoard* board : m_view.m_boards)
        if (auto* qsjp = dynamic_cast<CQsjpPlayerBoard*>(board)) qsjp->ShowLevelIcon();
    m_view.StartClock();
    m_view.BeginOwnTurn();
    m_view.UpdateArrangeButtons();
    CQsjpGameStateHolder* holder = m_view.GetGameStateHolder();
    if (holder) {
        holder->SetStateFlags(0x101);
        // The first player and the time for the first move come from the state holder; without one
        // the current player is left as it was.
        m_view.SetCurrentPlayer(holder->GetCurrentChair(), holder->GetFirstOperateTime());
    }
    EnableLastCardAlerts();
    m_view.ShowSortButtons(1);
    m_view.PlaySoundEffect("Snd_DealOver", 1, nullptr);
    m_view.AnnounceFirstPlayer();
    m_view.RecountCards();
}

void CQsjpTablePlays::RecountCards() {
    if (!m_view.m_cardCounter) return;
    // The whole pack, less the own hand and the cards played, counted afresh; each other seat
    // lists what it was dealt: its hand face down and its plays shown, as the deal and the
    // plays arriving list them.
    m_view.m_cardCounter->Reset();
    for (int32_t id = 0; id < 52; ++id) m_view.m_cardCounter->AddCard(id);
    for (CCardSprite* card : m_view.m_cards) {
        if (!card || !m_view.IsValidChair(card->m_ownerChair)) continue;
        const int32_t id = card->m_cardId;
        // Cards of the latest play and of earlier ones both count as gone from the pack.
        const bool played =
            card->m_cardState == CARD_JUST_PLAYED || card->m_cardState == CARD_PLAYED_BEFORE;
        if (card->m_cardState == CARD_IN_HAND && m_view.IsOwnHandCard(card)) {
            // With 16 own cards and nothing played yet, 52 - 16 = 36 cards remain in the counter.
            m_view.m_cardCounter->RemoveCard(id);
        } else if (card->m_cardState == CARD_IN_HAND) {
            // Another seat's hand is listed but not taken off the counter, as those cards are
            // still to come.
            m_view.m_cardCounter->AddSeatCard(card->m_ownerChair,
                                              id == -1 ? CCardCounterPanel::kFaceDownCard : id);
        } else if (played && id >= 0) {
            m_view.m_cardCounter->RemoveCard(id);
            if (card->m_ownerChair != m_view.OwnChair() || m_view.IsSpectator()) {
                m_view.m_cardCounter->AddSeatCard(card->m_ownerChair,
                                                  CCardCounterPanel::kFaceDownCard);
                m_view.m_cardCounter->AddSeatCard(card->m_ownerChair, id);
            }
        }
    }
    if (m_view.m_cardCounter->IsVisible()) m_view.m_cardCounter->Redraw();
    // A player gets the counter opened if it was hidden; a spectator's stays as it is.
    if (!m_view.IsSpectator() && !m_view.m_cardCounter->IsVisible()) m_view.ToggleCardCounter();
}

// Hides the pictures and leaves the alert flags alone, so the next count of one card can bring a
// mark back.
void CQsjpTablePlays::HideLastCardMarks() {
    for (EntityBase* mark : m_lastCardMarks)
        if (mark) mark->Hide();
}

void CQsjpTablePlays::OnDealDone() {
    // The delay has fired, so the handle is emptied and a later StopDeal has nothing to stop here.
    m_dealActions[1] = ActionHandle{};
    // A spectator holds no hand in the deal and sends no report of its end.
    if (!m_view.IsSpectator()) m_view.SendGameData(GD_DEAL_FINISHED, 0, nullptr, 0);
}

void CQsjpTablePlays::OnDealFinish() {
    m_dealActions[2] = ActionHandle{};
    m_view.OnReplayStart();
}
