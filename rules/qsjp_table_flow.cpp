// The game's deal and play flow: the shuffled 48-card deck, the deal of 16 cards to each chair,
// every card's slot, the check of plays and passes sent by players, the turn moving on and the
// daily tasks the play advances.
#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "rules/crt_random.h"
#include "rules/game_helpers.h"
#include "rules/qsjp_table.h"
#include "rules/rule_settings.h"

namespace {

constexpr int32_t kShuffleKeys = 52000;

// The four ids of QSJP_LEFT_OUT_CARDS are refused, so of 0..51 exactly 48 pass, which is 16 for
// each of three chairs.
bool InDeck(int32_t id) {
    if (id < 0 || id >= QSJP_DECK_SIZE) return false;
    for (int32_t left : QSJP_LEFT_OUT_CARDS)
        if (id == left) return false;
    return true;
}

// Task ids the play advances.
enum : int32_t {
    TASK_STRAIGHT = 1,
    TASK_DEALT_TWO = 3,
    TASK_BOMB = 5,
    TASK_BEAT_STRAIGHT = 6,
    TASK_BEAT_PAIR_STRAIGHT = 7,
    TASK_SINGLE = 8,
    TASK_LONG_STRAIGHT = 9,
    TASK_LONG_PAIR_STRAIGHT = 10,
    TASK_ALL_ACES = 13,
    TASK_BEAT_ACE = 16,
    TASK_BEAT_BOMB = 18,
};

// Indexed by task id 0..18, so the order must follow the ids: TASK_SINGLE (8) has target 7 and
// TASK_BOMB (5) has target 2. Adding an id also means changing the bound 18 in GetTaskTarget and
// GetTaskRewardLevel.
constexpr int32_t kTaskTargets[19] = {3, 1, 1, 3, 5, 2, 1, 1, 7, 1, 1, 2, 5, 1, 30, 1, 5, 1, 1};

bool IsBombLike(int32_t type) {
    return type == CT_BOMB || type == CT_THREE_ACES;
}

}  // namespace

int32_t GetTaskTarget(int32_t taskId) {
    return taskId >= 0 && taskId <= 18 ? kTaskTargets[taskId] : 0;
}

// Tiers go by id range: 0..4 give 1, 5..8 give 2, 9..14 give 3 and 15..18 give 4. TASK_BEAT_ACE
// (16) is therefore in tier 4.
int32_t GetTaskRewardLevel(int32_t taskId) {
    if (taskId < 0 || taskId > 18) return -1;
    if (taskId <= 4) return 1;
    if (taskId <= 8) return 2;
    if (taskId <= 14) return 3;
    return 4;
}

// The zero fill comes first because it would wipe the values set after it. Those fields can't stay
// 0: chair 0 and card id 0 are both real, so "nobody" and "no card" have to be -1.
void InitGameStateRecord(GameStateRecord& record) {
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    record.play.lastPlayChair = -1;
    record.play.levelRank = QSJP_LEVEL_RANK;
    std::fill(std::begin(record.start.ownCards), std::end(record.start.ownCards), -1);
    for (SeatStateRecord& seat : record.seats) seat.operateTime = DEFAULT_OPERATE_TIME;
}

// The base's destructor resets what the table holds; the rest goes with the object.
CQsjpTable::~CQsjpTable() = default;

// An existing record is refilled in place, not replaced, so the object behind GetGameState stays
// the same. The score history, the totals and the last winner are cleared on a full reset only; a
// partial one keeps them for the next game.
void CQsjpTable::ResetTable(int32_t full) {
    CCardGameTable::ResetTable(full);
    if (m_gameState) InitGameStateRecord(*m_gameState);
    m_operateTime = DEFAULT_OPERATE_TIME;
    if (full) {
        std::memset(m_scoreHistory, 0, sizeof(m_scoreHistory));
        std::memset(m_scoreTotals, 0, sizeof(m_scoreTotals));
        // This has to follow InitGameStateRecord above, which zeroes the whole record including
        // resetOperateTime.
        if (m_gameState)
            for (SeatStateRecord& seat : m_gameState->seats)
                seat.resetOperateTime = DEFAULT_OPERATE_TIME;
        m_lastWinnerChair = -1;
    }
    std::memset(m_payForOthers, 0, sizeof(m_payForOthers));
    std::memset(m_bombCounter, 0, sizeof(m_bombCounter));
    m_randomCounter = 0;
    // A play that was accepted but not yet applied is dropped, so ApplyPlay answers -1 for it
    // after the reset.
    m_acceptedChair = -1;
}

void CQsjpTable::ResetGameValues() {
    CCardGameTable::ResetGameValues();
    std::memset(m_scoreHistory, 0, sizeof(m_scoreHistory));
    std::memset(m_scoreTotals, 0, sizeof(m_scoreTotals));
    m_operateTime = DEFAULT_OPERATE_TIME;
    std::memset(m_payForOthers, 0, sizeof(m_payForOthers));
    std::memset(m_bombFlag, 0, sizeof(m_bombFlag));
    std::memset(m_bombCounter, 0, sizeof(m_bombCounter));
    m_acceptedChair = -1;
}

// Calling this again is harmless: a record that exists is kept with its contents.
void CQsjpTable::CreateGameState() {
    if (m_gameState) return;
    m_gameState = std::make_unique<GameStateRecord>();
    InitGameStateRecord(*m_gameState);
}

GameStateRecord& CQsjpTable::GetGameState() {
    CreateGameState();
    return *m_gameState;
}

SeatStateRecord* CQsjpTable::GetSeatState(int32_t chair) {
    if (chair < 0 || chair >= GAME_CHAIRS) return nullptr;
    return &GetGameState().seats[chair];
}

// ---- The deal ----

void CQsjpTable::DealCards() {
    // The record is fetched first, which creates it when missing. dealtCount is the deal's cursor
    // into cardSlots, so it must be back at 0 before DealAll draws the first card.
    GameStateRecord& state = GetGameState();
    m_nRule = ReadRuleWord(m_roomId);
    m_operateTime = ReadOperateTime(m_roomId);
    for (SeatStateRecord& seat : state.seats) seat.operateTime = m_operateTime;
    state.play.dealtCount = 0;

    int32_t list[QSJP_DECK_SIZE];
    int32_t n = 0;
    // The 48 ids fill the front and four -1 entries fill the rest. They are shuffled along with
    // the cards, so gaps can end up anywhere in the list.
    for (int32_t id = 0; id < QSJP_DECK_SIZE; ++id)
        if (InDeck(id)) list[n++] = id;
    while (n < QSJP_DECK_SIZE) list[n++] = -1;

    // With nobody in chair 0 both seed words count as 0 and the tick alone gives the seed. The sum
    // is unsigned, so an overflow just wraps.
    const CTablePlayer* first = m_players[0];
    const uint32_t seed = plat::GetTickCount() + 10u * uint32_t(first ? first->m_seedWord2 : 0) +
                          uint32_t(first ? first->m_seedWord1 : 0);
    CrtSrand(seed);
    int32_t keys[QSJP_DECK_SIZE];
    for (int32_t& key : keys) key = CrtRand() % kShuffleKeys;
    // Descending keys by exchanges; equal keys keep their order.
    for (int32_t i = 0; i < QSJP_DECK_SIZE - 1; ++i)
        for (int32_t k = i + 1; k < QSJP_DECK_SIZE; ++k)
            if (keys[i] < keys[k]) {
                // Key and card move together, or the order of the keys would say nothing about the
                // cards: keys 5, 9 with cards 1, 2 become keys 9, 5 with cards 2, 1.
                std::swap(keys[i], keys[k]);
                std::swap(list[i], list[k]);
            }

    // This works on the list and so has to come before the slots are filled from it; a later
    // change to the list would not reach the deal.
    ApplyNewcomerProtection(list, QSJP_DECK_SIZE);

    for (CardSlotRecord& slot : state.play.cardSlots) slot = CardSlotRecord{};
    // The slots are filled without gaps while position keeps the index in the list. From a list
    // starting -1, 7, 3, card 7 goes to slot 0 with position 1 and card 3 to slot 1 with position
    // 2.
    int32_t next = 0;
    for (int32_t p = 0; p < QSJP_DECK_SIZE; ++p) {
        if (list[p] == -1) continue;
        CardSlotRecord& slot = state.play.cardSlots[next++];
        slot.id = list[p];
        slot.rank = CardRank(list[p]);
        slot.suit = CardSuit(list[p]);
        slot.face = CardFace(list[p]);
        slot.state = CARD_STATE_IN_DECK;
        slot.owner = -1;
        slot.position = p;
    }
    // The counters follow the slots from here on.
    std::memset(m_rankCounts, 0, sizeof(m_rankCounts));
    DealAll();
    // The banker is read after DealAll, which may have moved it in the first game. Three seconds
    // is a short start time; BeginFirstTurn later gives the full turn time.
    SetCurrentChair(m_bankerChair, 3);
    SetTurnTimer(3);
}

// One card goes to each chair per round, 16 rounds, which uses up the 48 cards. The players' ace
// and two counts start again here, since they describe the current hand.
void CQsjpTable::DealAll() {
    for (int32_t c = 0; c < GAME_CHAIRS; ++c)
        if (m_players[c]) m_players[c]->m_aceCount = m_players[c]->m_twoCount = 0;
    for (int32_t round = 0; round < QSJP_HAND_SIZE; ++round) {
        for (int32_t chair = 0; chair < GAME_CHAIRS; ++chair) {
            // The card is drawn before the check for a player, so an empty chair still takes its
            // share and the other chairs' cards don't shift.
            const int32_t id = DealNextCard(chair);
            if (id < 0) continue;
            // In the first game whoever is dealt card 40 becomes the banker; in other games the
            // banker is left as it was.
            if (m_gameCount == 1 && id == 40) m_bankerChair = chair;
            CTablePlayer* p = m_players[chair];
            if (!p) continue;
            const int32_t rank = CardRank(id);
            if (rank == RANK_TWO) {
                ++p->m_twoCount;
                p->AddTaskProgress(TASK_DEALT_TWO, 1);
            } else if (rank == RANK_ACE && ++p->m_aceCount == 3) {
                // The count goes up inside the condition, for aces alone, and the test is for
                // exactly 3, so the task advances once, when the third ace arrives. With one ace
                // left out of the deck, three is all there are.
                p->AddTaskProgress(TASK_ALL_ACES, 1);
            }
        }
    }
}

// dealtCount points at the next slot to deal. The limit is m_deckSize - 4, so 48 for a pack of 52,
// and also the size of the slot array. A refused call leaves the cursor and the counters alone, so
// nothing is lost by a bad chair.
int32_t CQsjpTable::DealNextCard(int32_t chair) {
    PlayStateRecord& play = GetPlayState();
    if (play.dealtCount < 0 || play.dealtCount >= m_deckSize - 4 ||
        play.dealtCount >= GAME_CARD_SLOTS)
        return -1;
    if (chair < 0 || chair >= GAME_CHAIRS) return -1;
    CardSlotRecord& slot = play.cardSlots[play.dealtCount];
    slot.state = CARD_STATE_IN_HAND;
    slot.owner = chair;
    slot.position = 0;
    if (slot.rank >= 0 && slot.rank < RANK_COUNTERS) ++m_rankCounts[chair][slot.rank];
    ++play.dealtCount;
    return slot.id;
}

// The first undealt card of the wanted rank is swapped into the slot at the cursor, then the
// normal deal hands it out. With the cursor at 10 and a match in slot 14, the two cards change
// places and slot 10 is dealt. With rank -1, or no such card left, the chair simply gets the next
// card.
int32_t CQsjpTable::DealNextCardOfRank(int32_t chair, int32_t rank) {
    PlayStateRecord& play = GetPlayState();
    const int32_t next = play.dealtCount;
    if (rank != -1 && next >= 0 && next < GAME_CARD_SLOTS) {
        for (int32_t i = next; i < GAME_CARD_SLOTS; ++i) {
            CardSlotRecord& other = play.cardSlots[i];
            if (other.id == -1 || other.rank != rank) continue;
            CardSlotRecord& slot = play.cardSlots[next];
            // Just the card's identity moves. State, owner and position stay with the slot, and
            // DealNextCard sets them for the one being dealt.
            std::swap(slot.id, other.id);
            std::swap(slot.rank, other.rank);
            std::swap(slot.suit, other.suit);
            std::swap(slot.face, other.face);
            break;
        }
    }
    return DealNextCard(chair);
}

// The slots are counted by face (id % 13) against what the left-out cards leave: 0, 13 and 26 have
// face 0, so one remains; 51 has face 12, so three remain; the other eleven faces keep four. That
// makes 1 + 3 + 44 = 48.
int32_t CQsjpTable::CheckDeck() {
    int32_t faces[13] = {};
    for (const CardSlotRecord& slot : GetPlayState().cardSlots)
        if (slot.id >= 0) ++faces[slot.id % 13];
    for (int32_t f = 0; f < 13; ++f) {
        const int32_t want = f == 0 ? 1 : f == 12 ? 3 : 4;
        if (faces[f] != want) return 0;
    }
    return 1;
}

// ---- Card slots ----

CardSlotRecord* CQsjpTable::FindCardSlot(int32_t card) {
    // -1 means "no card" and may stand in a slot, so without this test a search for -1 could
    // return an unused slot as if it were a card.
    if (card < 0) return nullptr;
    for (CardSlotRecord& slot : GetPlayState().cardSlots)
        if (slot.id == card) return &slot;
    return nullptr;
}

// The move happens only if from really owns the card; otherwise it answers 0 and nothing changes.
// The rank counters follow the card, except for an owner such as -1 (the deck), which has no
// counters. The slot's state is left as it was.
int32_t CQsjpTable::TransferCard(int32_t from, int32_t to, int32_t card) {
    CardSlotRecord* slot = FindCardSlot(card);
    if (!slot || slot->owner != from) return 0;
    slot->owner = to;
    if (slot->rank >= 0 && slot->rank < RANK_COUNTERS) {
        if (from >= 0 && from < TABLE_MAX_CHAIRS) --m_rankCounts[from][slot->rank];
        if (to >= 0 && to < TABLE_MAX_CHAIRS) ++m_rankCounts[to][slot->rank];
    }
    return 1;
}

// Unlike TransferCard, this leaves m_rankCounts alone, so a caller that moves a card into or out
// of a hand this way has to keep the counters right itself.
int32_t CQsjpTable::SetCardState(int32_t card, int32_t owner, int32_t state) {
    CardSlotRecord* slot = FindCardSlot(card);
    if (!slot) return 0;
    slot->state = state;
    slot->owner = owner;
    return 1;
}

// Called when the turn reaches the chair, so its previous play stops counting as lying on the
// table before it acts again. The owner is kept.
void CQsjpTable::RetireChairPlayedCards(int32_t chair) {
    for (CardSlotRecord& slot : GetPlayState().cardSlots)
        if (slot.owner == chair && slot.state == CARD_STATE_PLAYED)
            slot.state = CARD_STATE_PLAYED_EARLIER;
}

void CQsjpTable::RetireAllPlayedCards() {
    for (CardSlotRecord& slot : GetPlayState().cardSlots)
        if (slot.state == CARD_STATE_PLAYED) slot.state = CARD_STATE_PLAYED_EARLIER;
}

// Wild cards are passed over, so a hand of nothing else answers -1, as an empty one does. Among
// cards of equal order the one in the earliest slot wins, because a later one must be strictly
// higher.
int32_t CQsjpTable::GetTopCardOf(int32_t chair) {
    const int32_t level = GetLevelRank();
    int32_t best = -1, bestOrder = 0;
    for (const CardSlotRecord& slot : GetPlayState().cardSlots) {
        if (slot.owner != chair || slot.state != CARD_STATE_IN_HAND || slot.id < 0) continue;
        if (CountsAsWild(slot.id)) continue;
        const int32_t order = CardOrder(slot.id, level);
        if (best == -1 || order > bestOrder) {
            best = slot.id;
            bestOrder = order;
        }
    }
    return best;
}

// out needs room for the smaller of m_handSize and GAME_HAND_SIZE ids. They come in slot order,
// which is the order of the deal and not sorted by rank.
int32_t CQsjpTable::GetChairCards(int32_t chair, int32_t* out) {
    if (!out || chair < 0 || chair >= GAME_CHAIRS) return 0;
    int32_t n = 0;
    for (const CardSlotRecord& slot : GetPlayState().cardSlots) {
        if (n >= m_handSize || n >= GAME_HAND_SIZE) break;
        if (slot.owner == chair && slot.state == CARD_STATE_IN_HAND && slot.id >= 0)
            out[n++] = slot.id;
    }
    return n;
}

// ---- Plays and passes ----

int32_t CQsjpTable::CanPass(const PassRequest& request) {
    // The comparison with both flags matters: a plain non-zero test would also let a table through
    // that has just one of them.
    const int32_t both = TABLE_STATE_PLAYING | TABLE_STATE_THROWING;
    if ((m_stateFlags & both) != both) return 0;
    const int32_t chair = request.Chair();
    if (!IsValidChair(chair) || chair != GetCurrentChair()) return 0;
    // Whoever leads a round has nothing to pass on and must play; NextTurnAfterPass sets
    // lastPlayChair to -1 when a round ends.
    return GetPlayState().lastPlayChair != -1 ? 1 : 0;
}

int32_t CQsjpTable::CanPassFrom(uint32_t senderId, const PassRequest& request) {
    if (!IsValidChair(request.Chair()) || !IsPlayerInChair(senderId, request.Chair())) return 0;
    return CanPass(request);
}

int32_t CQsjpTable::OnPlayCardsFrom(uint32_t senderId, const PlayCardsRecord& record) {
    if (uint32_t(record.userId) != senderId) return 0;
    if (!IsValidChair(record.chair) || !IsPlayerInChair(senderId, record.chair)) return 0;
    return OnPlayCards(record);
}

bool CQsjpTable::AnalyseSentPlay(int32_t chair, const PlayRecord& sent, PlayRecord& verified) {
    int32_t cards[PLAY_MAX_CARDS];
    FillMinusOne(cards, PLAY_MAX_CARDS);
    // sent.count must already be known to be within 0..PLAY_MAX_CARDS, or this writes past the
    // array. OnPlayCards checks it before calling. The places after the count stay -1, which the
    // analysis takes as no card.
    std::copy(sent.cards, sent.cards + sent.count, cards);
    auto matches = [&](const PlayRecord& c) {
        return c.type == sent.type && c.value == sent.value && c.count == sent.count;
    };
    // Every reading of the cards the game knows: the analysis with the game's mask for a hand of
    // this size, then the two types only their own finders give.
    PlayCandidates candidates;
    // GetHandCount still includes the cards being played, since they leave the hand in ApplyPlay.
    // The forms allowed only as last cards depend on this number.
    FindPlaysEx(chair, cards, PLAY_MAX_CARDS, candidates, CT_MASK_SELECTION, GetHandCount(chair));
    // The same cards can have several readings, so the one whose type, value and count agree with
    // the sent head is taken, together with the fields that the analysis filled in.
    for (int32_t i = 0; i < candidates.count && i < PLAY_MAX_CANDIDATES; ++i) {
        if (matches(candidates.plays[i])) {
            verified = candidates.plays[i];
            return true;
        }
    }
    const int32_t valid = CountValidCards(cards, PLAY_MAX_CARDS);
    // A fresh list, so that plays[0] is the answer of this analysis and not a candidate left from
    // the one above.
    PlayCandidates aces;
    AnalyseThreeAces(cards, PLAY_MAX_CARDS, valid, aces);
    if (aces.count > 0 && matches(aces.plays[0])) {
        verified = aces.plays[0];
        return true;
    }
    // The bomb with one card is four cards plus one, so the finder is worth asking only for
    // exactly five. Its input is the sent cards themselves, not the whole hand.
    if (valid == 5) {
        int32_t counts[RANK_COUNTERS] = {};
        int32_t wild = 0;
        CountRanks(cards, PLAY_MAX_CARDS, counts, RANK_COUNTERS, wild);
        PlayRecord bomb;
        bomb.Clear();
        if (FindBombWithOne(cards, PLAY_MAX_CARDS, counts, RANK_COUNTERS, wild, bomb, 5) &&
            matches(bomb)) {
            verified = bomb;
            return true;
        }
    }
    return false;
}

// The tests come first and a refusal returns 0 before any flag, task or accepted play is touched.
// After acceptance the cards are still in the hand and the last play is still the old one;
// ApplyPlay changes those.
int32_t CQsjpTable::OnPlayCards(const PlayCardsRecord& record) {
    const int32_t both = TABLE_STATE_PLAYING | TABLE_STATE_THROWING;
    if ((m_stateFlags & both) != both) return 0;
    const int32_t chair = record.chair;
    // The GAME_CHAIRS bound is tested besides IsValidChair because the pay and bomb flags written
    // below have exactly that many entries.
    if (chair < 0 || chair >= GAME_CHAIRS || !IsValidChair(chair)) return 0;
    if (chair != GetCurrentChair()) return 0;
    const PlayRecord& sent = record.play;
    // 1..64 distinct ids before any card is read, none after the count, all in the hand now.
    if (sent.count < 1 || sent.count > PLAY_MAX_CARDS) return 0;
    if (!IsWellFormedPlay(sent)) return 0;
    if (CountValidCards(sent.cards, PLAY_MAX_CARDS) != sent.count) return 0;
    if (!AreCardsInHand(chair, sent.cards, sent.count)) return 0;

    PlayRecord play;
    if (!AnalyseSentPlay(chair, sent, play)) return 0;
    const PlayStateRecord& state = GetPlayState();
    const bool hasLast = state.lastPlayChair != -1;
    if (hasLast && !CanBeat(state.lastPlay, play)) return 0;

    // The single rule: a player who lets the next player, holding one card, go out by not
    // playing its highest single pays for the other loser.
    if (play.type == CT_SINGLE && IsNextOnLastCard(chair)) {
        int32_t hand[GAME_HAND_SIZE];
        const int32_t n = GetChairCards(chair, hand);
        // The hand still holds the card being played, so it takes part in the comparison. With the
        // next player on one card and a hand of 5, 9 and K, playing the 9 sets the flag and
        // playing the K clears it. When m_nRule is not 0 the flag is always 0.
        m_payForOthers[chair] = !IsHighestCard(play.cards[0], hand, n) && m_nRule == 0 ? 1 : 0;
    }
    // The turn moves by PrevChair, so this is the player who acts next; a flag left from that
    // player's earlier single is dropped.
    const int32_t next = PrevChair(chair);
    if (next >= 0 && next < GAME_CHAIRS) m_payForOthers[next] = 0;
    if (play.type == CT_BOMB) {
        // After a bomb the flag belongs to its player alone: one from chair 1 gives 0, 1, 0.
        // Another play clears the flag of its own chair only, and three aces count as such a play
        // here.
        for (int32_t c = 0; c < GAME_CHAIRS; ++c) m_bombFlag[c] = c == chair ? 1 : 0;
    } else {
        m_bombFlag[chair] = 0;
    }
    // This has to run before ApplyPlay replaces the last play, because several tasks depend on
    // what was beaten.
    AdvancePlayTasks(chair, play);

    // The analysed head with the cards in the order they were sent.
    m_acceptedPlay = play;
    // ApplyPlay compares the cards place by place with the record it is given, so the accepted
    // play must keep the sent order and not the one the analysis chose.
    m_acceptedPlay.ClearCards();
    std::copy(sent.cards, sent.cards + sent.count, m_acceptedPlay.cards);
    m_acceptedChair = chair;
    return 1;
}

void CQsjpTable::AdvancePlayTasks(int32_t chair, const PlayRecord& play) {
    CTablePlayer* p = m_players[chair];
    if (!p) return;
    const PlayStateRecord& state = GetPlayState();
    const bool hasLast = state.lastPlayChair != -1;
    // 0 stands for "nothing to beat" when the player leads.
    const int32_t lastType = hasLast ? state.lastPlay.type : 0;
    switch (play.type) {
        case CT_SINGLE:
            p->AddTaskProgress(TASK_SINGLE, 1);
            if (lastType == CT_SINGLE && CardOrder(state.lastPlay.cards[0], GetLevelRank()) == 13)
                p->AddTaskProgress(TASK_BEAT_ACE, 1);
            break;
        case CT_STRAIGHT:
            p->AddTaskProgress(TASK_STRAIGHT, 1);
            if (hasLast) p->AddTaskProgress(TASK_BEAT_STRAIGHT, 1);
            if (play.count >= 8) p->AddTaskProgress(TASK_LONG_STRAIGHT, 1);
            break;
        case CT_PAIR_STRAIGHT:
            // count is in cards, not pairs: three pairs make 6 and advance the task, two pairs
            // make 4 and don't.
            if (play.count > 5) p->AddTaskProgress(TASK_LONG_PAIR_STRAIGHT, 1);
            if (hasLast) p->AddTaskProgress(TASK_BEAT_PAIR_STRAIGHT, 1);
            break;
        case CT_BOMB:
        case CT_THREE_ACES:
            p->AddTaskProgress(TASK_BOMB, 1);
            if (IsBombLike(lastType)) p->AddTaskProgress(TASK_BEAT_BOMB, 1);
            // A bomb can beat plays of other types, so it may advance two tasks at once: laid on a
            // straight it counts for TASK_BOMB and for TASK_BEAT_STRAIGHT.
            if (lastType == CT_STRAIGHT) p->AddTaskProgress(TASK_BEAT_STRAIGHT, 1);
            if (lastType == CT_PAIR_STRAIGHT) p->AddTaskProgress(TASK_BEAT_PAIR_STRAIGHT, 1);
            break;
        default:
            break;
    }
}

int32_t CQsjpTable::ApplyPlay(const PlayCardsRecord& record) {
    const PlayRecord& sent = record.play;
    const int32_t chair = record.chair;
    // The counts are compared before the cards, which keeps std::equal inside both arrays, since
    // the accepted count was already checked. A different chair, head or card order is refused.
    if (m_acceptedChair < 0 || chair != m_acceptedChair || sent.count != m_acceptedPlay.count ||
        sent.type != m_acceptedPlay.type || sent.value != m_acceptedPlay.value ||
        !std::equal(sent.cards, sent.cards + sent.count, m_acceptedPlay.cards))
        return -1;
    // Acceptance is used up here, so the same record can't be applied a second time.
    m_acceptedChair = -1;
    PlayStateRecord& state = GetPlayState();
    SeatStateRecord* seat = GetSeatState(chair);
    if (seat) ++seat->playsMade;
    state.lastPlayChair = chair;
    state.lastPlay = m_acceptedPlay;
    for (int32_t i = 0; i < m_acceptedPlay.count && m_acceptedPlay.cards[i] != -1; ++i) {
        CardSlotRecord* slot = FindCardSlot(m_acceptedPlay.cards[i]);
        if (!slot) continue;
        slot->state = CARD_STATE_PLAYED;
        slot->owner = chair;
        slot->position = i;
        slot->playCount = m_acceptedPlay.count;
        // The rank counters describe cards in hand, so each card laid down comes off its player's
        // count.
        if (slot->rank >= 0 && slot->rank < RANK_COUNTERS) --m_rankCounts[chair][slot->rank];
    }
    // The used time is measured from m_stateTick, the last change of state, so it is taken before
    // SetState below.
    ResetSeatTimer(chair);
    if (seat && (IsChairAway(chair) || IsChairFlag10(chair))) ++seat->awayPlays;
    SetState(TABLE_STATE_PLAYING | TABLE_STATE_THROWING);
    return 0;
}

int32_t CQsjpTable::ResetSeatTimer(int32_t chair) {
    SeatStateRecord* seat = GetSeatState(chair);
    if (!seat) return m_operateTime;
    // Whole seconds are added and the rest is dropped: 2999 ms count as 2.
    seat->usedSeconds += int32_t((plat::GetTickCount() - m_stateTick) / 1000);
    seat->operateTime = m_operateTime;
    return m_operateTime;
}

// ---- The turn ----

int32_t CQsjpTable::NextTurnAfterPlay(int32_t* out) {
    const int32_t current = GetCurrentChair();
    if (GetHandCount(current) == 0) {
        m_endReason = END_REASON_SHED;
        out[5] = PrevChair(current);
        return 1;
    }
    for (int32_t step = 0; step < m_chairCount; ++step) {
        // The current chair is read again in each step because SetCurrentChair has just moved it;
        // this is how empty hands are skipped. The step limit ends the loop even if nobody holds
        // cards.
        const int32_t c = PrevChair(GetCurrentChair());
        const SeatStateRecord* seat = GetSeatState(c);
        SetCurrentChair(c, seat ? seat->operateTime : m_operateTime);
        RetireChairPlayedCards(c);
        if (GetHandCount(c) > 0) break;
    }
    out[5] = GetCurrentChair();
    return 0;
}

// The turn moves on until it finds a chair with cards or returns to the one that made the last
// play, which ends the round. With PrevChair going 2, 1, 0, 2 and a play by chair 2, a pass by 1
// gives out[4] = 0 and out[5] = 0; a pass by 0 then gives out[4] = 2, out[5] = 1 and out[6] = 2.
int32_t CQsjpTable::NextTurnAfterPass(int32_t* out) {
    PlayStateRecord& state = GetPlayState();
    bool roundOver = false;
    for (int32_t step = 0; step < m_chairCount && !roundOver; ++step) {
        const int32_t c = PrevChair(GetCurrentChair());
        const SeatStateRecord* seat = GetSeatState(c);
        SetCurrentChair(c, seat ? seat->operateTime : m_operateTime);
        RetireChairPlayedCards(c);
        // Tested before the hand count, so the round also ends at a last player who has no cards
        // left.
        if (c == state.lastPlayChair) {
            roundOver = true;
        } else if (GetHandCount(c) > 0) {
            out[4] = c;
            out[5] = 0;
            return 0;
        }
    }
    // Saved before the next line clears it. out[6] is written only when the round is over, so
    // callers should look at out[5] first.
    out[6] = state.lastPlayChair;
    state.lastPlayChair = -1;
    std::memset(static_cast<void*>(&state.lastPlay), 0, sizeof(state.lastPlay));
    RetireAllPlayedCards();
    out[5] = 1;
    if (GetHandCount(GetCurrentChair()) > 0) {
        out[4] = GetCurrentChair();
        return 0;
    }
    // The chair due to lead has no cards; out[4] is not written in this case.
    return 1;
}

int32_t CQsjpTable::BeginFirstTurn() {
    SetCurrentChair(m_bankerChair, m_operateTime);
    return GetCurrentChair();
}

int32_t CQsjpTable::ChooseFirstPlayer() {
    return RandomBelow(m_chairCount);
}

int32_t CQsjpTable::ChooseNextFirstPlayer(intptr_t, int32_t) {
    return IsValidChair(m_lastWinnerChair) ? m_lastWinnerChair : m_bankerChair;
}

int32_t CQsjpTable::IsGameMessageCode(int32_t code) {
    // The codes are three ranges with gaps: 19840333, 19840334 and 19840338 are not the game's.
    return (code >= 19840324 && code <= 19840332) || (code >= 19840335 && code <= 19840337) ||
                   (code >= 19840339 && code <= 19840346)
               ? 1
               : 0;
}

void CQsjpTable::SetTurnTimer(int32_t seconds) {
    m_dealTick = plat::GetTickCount();
    // One second is added to the time asked for, so the 3 seconds of DealCards become 4000 ms.
    m_dealMs = uint32_t(seconds) * 1000u + 1000u;
}
