// The game's deal and play flow: the shuffled deal, the first leader, plays and passes with the
// turn moving on, the end by shedding, the checks of what a player sends, the single rule and
// the daily tasks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <set>

#include "rules/qsjp_table.h"
#include "tests/rules/card_text.h"
#include "tests/rules/qsjp_fixture.h"
#include "tests/rules/scripted_rand.h"

namespace {

using cardtext::Game;

using QsjpFlow = QsjpFixture;

// Counts the slots themselves, so the result can be held against GetHandCount as a second source.
int32_t HandOf(CQsjpTable& t, int32_t chair) {
    int32_t n = 0;
    for (const CardSlotRecord& s : t.GetPlayState().cardSlots)
        if (s.owner == chair && s.state == CARD_STATE_IN_HAND) ++n;
    return n;
}

TEST_F(QsjpFlow, SeededDealGivesSixteenEachFromTheWholeDeck) {
    // Equal keys leave the deck in ascending order: position p goes to chair p mod 3.
    ScriptedRand rand({7});
    // Chair 0's seed words go into the shuffle seed checked below, which is the clock's 5000 plus
    // ten times word 2 plus word 1.
    m_players[0]->m_seedWord1 = 3;
    m_players[0]->m_seedWord2 = 7;
    m_players[0]->m_taskId = 3;   // dealt the 2: id 39, position 36
    m_players[2]->m_taskId = 13;  // all three aces: positions 11, 23 and 35
    m_table.m_gameCount = 1;
    m_table.DealCards();

    // One deal must seed the generator exactly once.
    ASSERT_EQ(rand.seeds.size(), 1u);
    EXPECT_EQ(rand.seeds[0], 5000u + 70u + 3u);
    const PlayStateRecord& play = m_table.GetPlayState();
    // Sixteen cards for each of three chairs.
    EXPECT_EQ(play.dealtCount, 48);
    EXPECT_EQ(m_table.CheckDeck(), 1);
    std::set<int32_t> ids;
    const std::vector<int32_t> deck = cardtext::GameDeck();
    for (int32_t i = 0; i < 48; ++i) {
        const CardSlotRecord& s = play.cardSlots[i];
        // The slots stay in deal order, so slot i holds the card at position i of the unshuffled
        // deck.
        EXPECT_EQ(s.id, deck[size_t(i)]);
        EXPECT_EQ(s.owner, i % 3);
        EXPECT_EQ(s.state, CARD_STATE_IN_HAND);
        EXPECT_EQ(s.position, 0);
        ids.insert(s.id);
    }
    EXPECT_EQ(ids.size(), 48u);
    // Slots past the 48 dealt are marked empty by the id -1.
    for (int32_t i = 48; i < 52; ++i) EXPECT_EQ(play.cardSlots[i].id, -1);
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_EQ(m_table.GetHandCount(c), 16);
        EXPECT_EQ(HandOf(m_table, c), 16);
    }
    // With the whole deck dealt there is no next card, and the failed call must not raise the
    // chair's count.
    EXPECT_EQ(m_table.DealNextCard(0), -1);
    EXPECT_EQ(m_table.GetHandCount(0), 16);

    // The first game's leader holds id 40 (position 37); it has the turn for 3 seconds.
    EXPECT_EQ(m_table.m_bankerChair, 1);
    EXPECT_EQ(m_table.GetCurrentChair(), 1);
    // The same extra second as for any turn: (3 + 1) * 1000.
    EXPECT_EQ(m_table.m_turnLimitMs, 4000u);
    EXPECT_EQ(m_table.m_dealMs, 4000u);
    EXPECT_EQ(m_players[0]->m_twoCount, 1);
    EXPECT_EQ(m_players[0]->m_taskProgress, 1);
    // Positions 11, 23 and 35 all leave 2 when divided by 3, so chair 2 gets every ace.
    EXPECT_EQ(m_players[2]->m_aceCount, 3);
    EXPECT_EQ(m_players[2]->m_taskProgress, 1);
}

TEST_F(QsjpFlow, RealShufflesDealTheDeckAndLaterGamesKeepTheirLeader) {
    // The generator is not scripted here. Each tick gives another shuffle, so only properties that
    // hold for any order are checked.
    for (uint32_t tick : {1u, 77u, 123456u}) {
        m_clock.SetTick(tick);
        m_table.m_gameCount = 2;
        // From the second game on, the leader is the banker already set and not the holder of a
        // certain card.
        m_table.m_bankerChair = 2;
        m_table.DealCards();
        EXPECT_EQ(m_table.CheckDeck(), 1);
        for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(HandOf(m_table, c), 16);
        EXPECT_EQ(m_table.GetCurrentChair(), 2);
    }
    // A broken deck fails the check.
    m_table.GetPlayState().cardSlots[0].id = 0;
    // Id 0 does not belong to this game's deck, so one foreign id is enough to fail it.
    EXPECT_EQ(m_table.CheckDeck(), 0);
}

TEST_F(QsjpFlow, DealingOfARankSwapsTheNextSlot) {
    ScriptedRand rand({1});
    m_table.DealCards();
    // Rewinds the deal so that the same slots can be dealt again. The rank counters have to be
    // cleared with it, or the ace count below would include the first deal.
    m_table.GetPlayState().dealtCount = 0;
    std::memset(m_table.m_rankCounts, 0, sizeof(m_table.m_rankCounts));
    // The ace is brought into the next slot to be dealt, so slots before dealtCount always hold
    // exactly the cards given out.
    const int32_t id = m_table.DealNextCardOfRank(2, RANK_ACE);
    EXPECT_EQ(CardRank(id), RANK_ACE);
    EXPECT_EQ(m_table.m_rankCounts[2][RANK_ACE], 1);
    // Rank -1 asks for no particular rank and takes the next slot as it is. Slot 0 went to the
    // ace, so this is slot 1.
    EXPECT_EQ(m_table.DealNextCardOfRank(0, -1), m_table.GetPlayState().cardSlots[1].id);
}

TEST_F(QsjpFlow, PlayPassPassClearsTheRound) {
    SetHands("34", "67", "89");
    ASSERT_TRUE(PlayCards(0, Cards(0, 0, 1)));
    // Turns walk down the chairs, the direction of PrevChair, so chair 2 answers before chair 1.
    EXPECT_EQ(m_table.GetCurrentChair(), 2);  // play runs 0 -> 2 -> 1
    EXPECT_EQ(m_table.GetPlayState().lastPlayChair, 0);
    const CardSlotRecord* slot = m_table.FindCardSlot(m_hands[0][0]);
    EXPECT_EQ(slot->state, CARD_STATE_PLAYED);
    EXPECT_EQ(slot->playCount, 1);
    EXPECT_EQ(m_table.GetSeatState(0)->playsMade, 1);

    int32_t out[8] = {};
    // After a first pass the round is still open, because chair 1 has yet to answer chair 0's
    // play.
    ASSERT_TRUE(Pass(2, out));
    EXPECT_EQ(out[4], 1);
    EXPECT_EQ(out[5], 0);
    // Filled with a value no result uses, so that words left over from the first pass cannot
    // satisfy the checks below.
    std::fill(out, out + 8, -9);
    ASSERT_TRUE(Pass(1, out));
    EXPECT_EQ(out[6], 0);  // the round goes to the last player
    EXPECT_EQ(out[5], 1);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(m_table.GetCurrentChair(), 0);
    EXPECT_EQ(m_table.GetPlayState().lastPlayChair, -1);
    // An empty table is told by type 0 and lastPlayChair -1. The cleared cards are 0 and not -1,
    // so they must not be read as ids.
    EXPECT_EQ(m_table.GetPlayState().lastPlay.type, 0);
    EXPECT_EQ(m_table.GetPlayState().lastPlay.cards[0], 0);
    // The end of a round moves the cards on the table to the earlier state; slot still points to
    // the same entry of the deck.
    EXPECT_EQ(slot->state, CARD_STATE_PLAYED_EARLIER);
    // The leader of a new round cannot pass.
    EXPECT_FALSE(Pass(0, out));
}

TEST_F(QsjpFlow, TheLastCardEndsTheGame) {
    SetHands("3", "67", "89");
    int32_t over = 0;
    ASSERT_TRUE(PlayCards(0, Cards(0, 0, 1), &over));
    // The game ends when the turn is moved after the play, not in the play itself, so the answer
    // comes from NextTurnAfterPlay.
    EXPECT_EQ(over, 1);
    EXPECT_EQ(m_table.m_endReason, END_REASON_SHED);
    EXPECT_EQ(m_table.GetHandCount(0), 0);
}

TEST_F(QsjpFlow, AStraightFollowsOnlyOneOfItsLength) {
    SetHands("34567Q", "456789K", "TT");
    ASSERT_TRUE(PlayCards(0, Cards(0, 0, 5)));
    // The turn record is not needed here; the temporary array lives until the whole statement is
    // done.
    ASSERT_TRUE(Pass(2, std::array<int32_t, 8>{}.data()));
    // Six cards, 4 to 9, are higher than 3 to 7 but one card too long. The next line plays 5 to 9,
    // which has the right length.
    EXPECT_FALSE(PlayCards(1, Cards(1, 0, 6)));
    EXPECT_TRUE(PlayCards(1, Cards(1, 1, 5)));
}

// What a player sends is outside input: every request that is not a legal play of the sender's
// own cards is refused, and a refused request changes nothing.
TEST_F(QsjpFlow, PlayRequestsAreCheckedAgainstTheCardsThemselves) {
    SetHands("3345678", "99TTJ", "QQKKA");
    const std::vector<int32_t> pair = Cards(0, 0, 2);
    struct Case {
        const char* what;
        std::function<void(PlayCardsRecord&)> edit;
    };
    const Case cases[] = {
        {"type that is not the cards'", [](PlayCardsRecord& r) { r.play.type = CT_SINGLE; }},
        {"higher value", [](PlayCardsRecord& r) { r.play.value += 1; }},
        {"bomb claimed", [](PlayCardsRecord& r) { r.play.type = CT_BOMB; }},
        {"count without its cards", [](PlayCardsRecord& r) { r.play.count = 3; }},
        {"count 0", [](PlayCardsRecord& r) { r.play.count = 0; }},
        {"count above 64", [](PlayCardsRecord& r) { r.play.count = 65; }},
        {"negative count", [](PlayCardsRecord& r) { r.play.count = -1; }},
        {"one id twice", [](PlayCardsRecord& r) { r.play.cards[1] = r.play.cards[0]; }},
        {"id outside the deck", [](PlayCardsRecord& r) { r.play.cards[1] = 99; }},
        {"no card in the count", [](PlayCardsRecord& r) { r.play.cards[1] = -1; }},
        {"a card after the count", [this](PlayCardsRecord& r) { r.play.cards[2] = m_hands[0][2]; }},
        {"another chair's card", [this](PlayCardsRecord& r) { r.play.cards[1] = m_hands[1][0]; }},
        {"another chair's turn", [](PlayCardsRecord& r) { r.chair = 1; }},
    };
    for (const Case& c : cases) {
        PlayCardsRecord r = Request(0, pair);
        // Makes sure the request is a proper pair of threes before the edit, so a refusal can only
        // come from the edit.
        ASSERT_EQ(r.play.type, CT_PAIR);
        c.edit(r);
        // The id follows the edited chair. Otherwise the case of another chair's turn would fail
        // for a wrong user id and would not test the turn.
        r.userId = int32_t(Id(r.chair >= 0 && r.chair < 3 ? r.chair : 0));
        EXPECT_EQ(m_table.OnPlayCards(r), 0) << c.what;
        // ApplyPlay has to refuse by itself, since it can be called without OnPlayCards before it.
        EXPECT_EQ(m_table.ApplyPlay(r), -1) << c.what;
    }
    EXPECT_EQ(m_table.GetPlayState().lastPlayChair, -1);
    EXPECT_EQ(m_table.GetHandCount(0), 7);

    // Only the player seated in the chair may play for it, under its own id.
    PlayCardsRecord r = Request(0, pair);
    // Three separate mismatches: the wrong connection with chair 0's id, a connection using its
    // own id for another's chair, and a user who is not seated at all.
    EXPECT_EQ(m_table.OnPlayCardsFrom(Id(1), r), 0);
    r.userId = int32_t(Id(1));
    EXPECT_EQ(m_table.OnPlayCardsFrom(Id(1), r), 0);
    EXPECT_EQ(m_table.OnPlayCardsFrom(999, r), 0);
    PassRequest pass;
    pass.words[2] = 0;
    EXPECT_EQ(m_table.CanPassFrom(Id(1), pass), 0);

    // Outside the throwing state nothing is taken.
    m_table.SetState(TABLE_STATE_PLAYING);
    // The same pair is accepted further down, so the missing throwing bit is the only reason for
    // this refusal.
    EXPECT_FALSE(PlayCards(0, pair));
    m_table.SetState(TABLE_STATE_PLAYING | TABLE_STATE_THROWING);

    // The beat mask on the table is the analysed one, whatever the sender wrote.
    r = Request(0, pair);
    // -1 has every bit set, which as a beat mask would claim to beat every type.
    r.play.beatMask = -1;
    ASSERT_TRUE(Send(r));
    EXPECT_EQ(m_table.GetPlayState().lastPlay.beatMask, CT_PAIR);
    // A single ace against the pair: its claimed mask would match any type, so the refusal shows
    // that the mask is not taken from the sender.
    PlayCardsRecord single = Request(2, Cards(2, 4, 1));
    single.play.beatMask = -1;
    EXPECT_FALSE(Send(single));

    // Played cards are no longer in the hand.
    int32_t out[8] = {};
    // Two passes clear the table first. Chair 0 is free to lead again, so the refusals below are
    // about the cards and not about a play to beat.
    ASSERT_TRUE(Pass(2, out));
    ASSERT_TRUE(Pass(1, out));
    EXPECT_FALSE(PlayCards(0, pair));
    EXPECT_FALSE(PlayCards(0, {m_hands[0][0]}));
}

TEST_F(QsjpFlow, ThreeAcesAndTheBombWithOneAreFoundByTheirOwnFinders) {
    SetHands("AAA4", "5555K", "99");
    PlayCardsRecord aces = Request(0, Cards(0, 0, 3));
    // The head is replaced with the special reading, since the same cards can have more than one
    // and the player chooses which to claim.
    aces.play.type = CT_THREE_ACES;
    aces.play.value = 1;
    ASSERT_TRUE(Send(aces));
    EXPECT_EQ(m_table.GetPlayState().lastPlay.beatMask, CT_MASK_THREE_ACES);

    SetHands("44", "5555K", "99", 1);
    PlayCardsRecord bomb = Request(1, Cards(1, 0, 5));
    // Four fives and a king are read first as three with two; the bomb is a second reading of the
    // same five cards.
    EXPECT_EQ(bomb.play.type, CT_THREE_WITH_TWO);
    bomb.play.type = CT_BOMB;
    // Ranks start at 1 for the deuce, so rank 4 is the five. Only the four equal cards give the
    // value, not the king beside them.
    bomb.play.value = RankOrder(4, 1);
    ASSERT_TRUE(Send(bomb));
    EXPECT_EQ(m_table.GetPlayState().lastPlay.type, CT_BOMB);
    // The extra card counts as played, so five cards leave the hand.
    EXPECT_EQ(m_table.GetPlayState().lastPlay.count, 5);
    EXPECT_EQ(m_table.m_bombFlag[1], 1);
}

TEST_F(QsjpFlow, ALowSingleBeforeTheLastCardMakesThePlayerPay) {
    // Chair 2 moves after chair 0 and holds one card.
    SetHands("3K", "58", "9");
    ASSERT_TRUE(PlayCards(0, Cards(0, 0, 1)));
    // Chair 0 led the 3 while holding a king, and the next player had one card left, so chair 0
    // becomes liable.
    EXPECT_EQ(m_table.m_payForOthers[0], 1);
    int32_t out[8] = {};
    ASSERT_TRUE(Pass(2, out));
    ASSERT_TRUE(PlayCards(1, Cards(1, 0, 1)));
    EXPECT_EQ(m_table.m_payForOthers[0], 0);  // chair 1 clears chair 0's flag

    // The highest single, or the rule switched off, sets no flag.
    SetHands("3K", "58", "9");
    ASSERT_TRUE(PlayCards(0, Cards(0, 1, 1)));
    EXPECT_EQ(m_table.m_payForOthers[0], 0);
    SetHands("3K", "58", "9");
    // SetHands does not touch the rule word, so it would stay switched off for anything added
    // after this.
    m_table.m_nRule = 1;
    ASSERT_TRUE(PlayCards(0, Cards(0, 0, 1)));
    EXPECT_EQ(m_table.m_payForOthers[0], 0);
}

TEST_F(QsjpFlow, PlaysAdvanceTheDailyTasks) {
    struct Case {
        const char* hand;
        size_t count;
        int32_t task;
        int32_t progress;
    };
    const Case cases[] = {
        {"334455", 6, 10, 1},   // a pair straight of three pairs
        {"3344", 4, 10, 0},     // two pairs are not enough
        {"3", 1, 8, 1},         // a single
        {"34567", 5, 1, 1},     // a straight
        {"3456789T", 8, 9, 1},  // a long straight
        {"4444", 4, 5, 1},      // a bomb
    };
    for (const Case& c : cases) {
        // The queen is never played. Without it the play would empty the hand and end the game.
        SetHands(c.hand + std::string("Q"), "9", "TJ");
        m_players[0]->m_taskId = c.task;
        // The players outlive each round of the loop, so progress from one case would otherwise
        // carry into the next.
        m_players[0]->m_taskProgress = 0;
        ASSERT_TRUE(PlayCards(0, Cards(0, 0, c.count))) << c.hand;
        EXPECT_EQ(m_players[0]->m_taskProgress, c.progress) << c.hand;
    }
    EXPECT_EQ(GetTaskTarget(8), 7);
    // A task number outside the table gives a target of 0, while an unknown reward level gives -1.
    EXPECT_EQ(GetTaskTarget(19), 0);
    EXPECT_EQ(GetTaskRewardLevel(4), 1);
    EXPECT_EQ(GetTaskRewardLevel(18), 4);
    EXPECT_EQ(GetTaskRewardLevel(-1), -1);
}

TEST_F(QsjpFlow, SlotOperationsKeepTheCountersWithTheCards) {
    SetHands("3A", "67", "89");
    const int32_t ace = m_hands[0][1];
    EXPECT_EQ(m_table.GetTopCardOf(0), ace);
    EXPECT_EQ(m_table.GetTopCardOf(5), -1);
    // The card must belong to the chair it is taken from; a refused transfer leaves owner and
    // counters alone.
    EXPECT_EQ(m_table.TransferCard(1, 2, ace), 0);  // not chair 1's card
    ASSERT_EQ(m_table.TransferCard(0, 1, ace), 1);
    EXPECT_EQ(m_table.GetHandCount(0), 1);
    EXPECT_EQ(m_table.GetHandCount(1), 3);
    EXPECT_EQ(m_table.GetTopCardOf(1), ace);
    // The call sets owner and state together: the ace was chair 1's and is now chair 2's played
    // card.
    EXPECT_EQ(m_table.SetCardState(ace, 2, CARD_STATE_PLAYED), 1);
    EXPECT_EQ(m_table.FindCardSlot(ace)->owner, 2);
    EXPECT_EQ(m_table.SetCardState(0, 2, CARD_STATE_PLAYED), 0);  // id 0 is not in the deck
    // Retiring goes by owner, so clearing chair 1 leaves the ace of chair 2 on the table.
    m_table.RetireChairPlayedCards(1);
    EXPECT_EQ(m_table.FindCardSlot(ace)->state, CARD_STATE_PLAYED);
    m_table.RetireAllPlayedCards();
    EXPECT_EQ(m_table.FindCardSlot(ace)->state, CARD_STATE_PLAYED_EARLIER);
}

TEST_F(QsjpFlow, APlayAccountsTheSeatsTime) {
    SetHands("34", "67", "89");
    m_table.m_chairState[0] = CHAIR_STATE_AWAY_8;
    m_table.m_operateTime = 15;
    m_clock.Advance(4200);
    ASSERT_TRUE(PlayCards(0, Cards(0, 0, 1)));
    const SeatStateRecord* seat = m_table.GetSeatState(0);
    // 4200 ms count as 4, because only whole seconds are kept.
    EXPECT_EQ(seat->usedSeconds, 4);
    EXPECT_EQ(seat->operateTime, 15);
    // The chair was marked away when the play came, so the play is counted as one made while away.
    EXPECT_EQ(seat->awayPlays, 1);
    EXPECT_EQ(m_table.m_stateFlags, TABLE_STATE_PLAYING | TABLE_STATE_THROWING);
    EXPECT_EQ(m_table.GetSeatState(3), nullptr);

    m_table.SetState(0);
    // The playing bit 0x1 comes together with 0x8000 here.
    EXPECT_EQ(m_table.SetPlayingState(), 0x8001);
    m_table.m_bankerChair = 2;
    EXPECT_EQ(m_table.BeginFirstTurn(), 2);
    // The first turn takes its length from the operate time of 15 set above, plus the usual
    // second.
    EXPECT_EQ(m_table.m_turnLimitMs, 16000u);
}

TEST_F(QsjpFlow, MessageCodesAndSizes) {
    EXPECT_TRUE(m_table.IsGameMessageCode(19840324));
    // The accepted codes are not one unbroken range: 19840333 and 19840338 lie between two
    // accepted ones and are refused.
    EXPECT_FALSE(m_table.IsGameMessageCode(19840333));
    EXPECT_FALSE(m_table.IsGameMessageCode(19840338));
    EXPECT_TRUE(m_table.IsGameMessageCode(19840346));
    EXPECT_FALSE(m_table.IsGameMessageCode(19840347));
    // Fixed byte counts: a field added to one of these records changes its size and must fail here
    // first.
    EXPECT_EQ(m_table.GetGameStateSize(), 4084);
    EXPECT_EQ(m_table.GetGameStartSize(), 912);
    EXPECT_EQ(m_table.GetGameResultSize(), 704);
    EXPECT_EQ(m_table.GetTableInfoSize(), 1096);
}

}  // namespace
