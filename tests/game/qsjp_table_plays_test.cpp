// The game's table view in play: the own play's request, plays and passes arriving, the pass
// that ends a round, the clock's time-out play and messages, the last hand going out by itself,
// and the voices, sounds and last-card alerts of the plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/picture_entity.h"
#include "engine_ui/picture_number.h"
#include "game/card_counter_panel.h"
#include "game/qsjp_card_sprite.h"
#include "game/qsjp_player_board.h"
#include "rules/crt_random.h"
#include "rules/qsjp_table.h"
#include "tests/game/qsjp_view_fixture.h"

namespace {

// Stock card ids: id % 13 + 1 is the rank (1 the 2, 2 the 3, ... 9 the 10, 13 the A); id / 13
// the suit.
constexpr int kTen = 8, kTenOther = 21, kAce = 12;

// Random numbers in the order the test gives them.
class ScriptedRand : public RandSource {
public:
    explicit ScriptedRand(std::vector<int32_t> values) : m_values(std::move(values)) {}
    void Seed(uint32_t) override {}
    int32_t Next() override {
        const int32_t v = m_values.empty() ? 0 : m_values[m_next % m_values.size()];
        ++m_next;
        return v;
    }

private:
    std::vector<int32_t> m_values;
    size_t m_next = 0;
};

class QsjpPlaysTest : public QsjpViewTest {
protected:
    void SetUp() override {
        MakeQsjpView();
        m_qsjp->InitTable();
        Holder().SetStateFlags(0x101);
    }
    void TearDown() override { SetRandSource(nullptr); }

    CQsjpGameStateHolder& Holder() {
        return *dynamic_cast<CQsjpGameStateHolder*>(m_game.GetGameStateHolder());
    }
    PlayStateRecord& Round() { return Holder().GetStateRecord().play; }

    // Sprites from `first` on take the chair's hand, in order.
    void Deal(int chair, const std::vector<int>& ids, int first) {
        for (size_t i = 0; i < ids.size(); ++i) {
            CCardSprite* card = m_qsjp->GetCardSprite(first + int(i));
            card->Reset();
            card->m_cardId = ids[i];
            card->m_ownerChair = chair;
            card->m_seatPosition = m_qsjp->ChairToSeat(chair);
            card->m_cardState = CARD_IN_HAND;
            card->m_index = int(i);
            card->m_count = int(ids.size());
            card->m_faceUp = chair == 0;
            card->m_raised = false;
            card->Refresh();
        }
    }
    // The own hand from sprite 0, chair 1's cards from sprite 20, chair 2's from sprite 40.
    void DealTable(const std::vector<int>& own, const std::vector<int>& left = {40},
                   const std::vector<int>& right = {41, 42}) {
        Deal(0, own, 0);
        Deal(1, right, 20);
        Deal(2, left, 40);
    }
    void OwnTurn() { Holder().SetCurrentChair(0); }
    PlayCardsRecord Play(int chair, int next, std::vector<int32_t> ids, int32_t type,
                         int32_t value = 0) {
        PlayCardsRecord r;
        r.chair = chair;
        r.nextChair = next;
        r.spare24[1] = 15;
        r.play.type = type;
        r.play.value = value;
        r.play.count = int32_t(ids.size());
        for (size_t i = 0; i < ids.size(); ++i) r.play.cards[i] = ids[i];
        return r;
    }
    void Pass(int chair, int next, int roundOver) {
        int32_t body[9] = {};
        body[2] = chair;
        body[4] = next;
        body[5] = roundOver;
        body[8] = 15;
        m_qsjp->OnPlayerPass(reinterpret_cast<const uint8_t*>(body), sizeof body);
    }
    std::vector<int32_t> GameMessages() {
        std::vector<int32_t> codes;
        for (const SentRequest& r : Sent())
            if (r.code == REQ_GAME_DATA) codes.push_back(r.Word(8));
        return codes;
    }
    std::vector<std::string> Played() { return m_qsjp->played; }
};

TEST_F(QsjpPlaysTest, OwnPlaySendsItsThrowRecord) {
    DealTable({1, 3, 5});
    OwnTurn();
    m_qsjp->BeginOwnTurn();
    m_qsjp->GetCardSprite(1)->Raise();
    m_qsjp->GetThrowButton()->EnableWithEvent(true);
    Sent().clear();
    m_qsjp->PlayRaised();
    ASSERT_EQ(Sent().size(), 1u);
    const SentRequest& r = Sent()[0];
    EXPECT_EQ(r.code, REQ_THROW_CARDS);
    ASSERT_GE(r.body.size(), 68u);
    EXPECT_EQ(r.Word(0), 1000);                      // own user
    EXPECT_EQ(r.Word(12), 0);                        // own chair
    EXPECT_EQ(r.Word(20), m_qsjp->GetNextChair(0));  // the next chair
    EXPECT_EQ(r.Word(48), CT_SINGLE);
    EXPECT_EQ(r.Word(60), 1);
    EXPECT_EQ(r.Word(64), 3);
    EXPECT_FALSE(m_qsjp->GetThrowButton()->IsVisible());

    // Cards that form no play send nothing.
    Sent().clear();
    const int32_t mixed[] = {1, 3};
    EXPECT_EQ(m_qsjp->ThrowSelected(mixed, 2), kGameDataFailed);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(QsjpPlaysTest, ArrivingRunIsShownHighestFirstAndLeavesTheCounter) {
    DealTable({0, 13});
    m_qsjp->CreateCardCounter();
    CCardCounterPanel* counter = m_qsjp->GetCardCounter();
    ASSERT_NE(counter, nullptr);
    for (int id : {3, 4, 5, 6, 7}) counter->AddCard(id);
    const int before = counter->GetCount();
    // A straight 4-8 of the right seat arriving out of order.
    Deal(1, {5, 3, 7, 4, 6}, 20);
    m_qsjp->OnCardsThrown(Play(1, 2, {5, 3, 7, 4, 6}, CT_STRAIGHT));
    std::vector<int> shown(5, -1);
    for (int i = 20; i < 25; ++i) {
        CCardSprite* card = m_qsjp->GetCardSprite(i);
        EXPECT_EQ(card->m_cardState, CARD_JUST_PLAYED);
        ASSERT_GE(card->m_index, 0);
        ASSERT_LT(card->m_index, 5);
        shown[card->m_index] = card->m_cardId;
    }
    EXPECT_EQ(shown, (std::vector<int>{7, 6, 5, 4, 3}));
    EXPECT_EQ(Round().lastPlayChair, 1);
    EXPECT_EQ(Round().lastPlay.cards[0], 7);
    EXPECT_EQ(counter->GetCount(), before - 5);
    EXPECT_EQ(counter->GetSeatCards(1)[0], 7);
    EXPECT_EQ(Holder().GetCurrentChair(), 2);
}

TEST_F(QsjpPlaysTest, SideSeatsCountTheCardsTheyStillHold) {
    DealTable({0, 13}, {40, 41, 42, 43}, {kTen, kTenOther, 22});
    const int right = m_qsjp->ChairToSeat(1), left = m_qsjp->ChairToSeat(2);
    m_qsjp->UpdateHandCount(1);
    m_qsjp->UpdateHandCount(2);
    ASSERT_NE(m_qsjp->GetBoard(right)->GetRestCards(), nullptr);
    EXPECT_EQ(m_qsjp->GetBoard(right)->GetRestCards()->GetValue(), 3);
    EXPECT_EQ(m_qsjp->GetBoard(left)->GetRestCards()->GetValue(), 4);
    EXPECT_TRUE(m_qsjp->GetBoard(left)->GetRestCards()->IsVisible());
    // Two of the right seat's three go out: one is left.
    m_qsjp->OnCardsThrown(Play(1, 2, {kTen, kTenOther}, CT_PAIR));
    EXPECT_EQ(m_qsjp->GetBoard(right)->GetRestCards()->GetValue(), 1);
}

TEST_F(QsjpPlaysTest, ASideSeatThatPlaysItsLastCardShowsNoCount) {
    DealTable({0, 13}, {40, 41}, {kTen});
    const int right = m_qsjp->ChairToSeat(1);
    const ShownFrame before = Shown();
    m_qsjp->UpdateHandCount(1);
    EntityBase* count = m_qsjp->GetBoard(right)->GetRestCards();
    ASSERT_TRUE(count->IsVisible());
    const plat::RECT area{int(count->GetLeft()), int(count->GetTop()), int(count->GetRight()),
                          int(count->GetBottom())};
    ASSERT_GT(Changed(before, Shown(), area, true), 0) << "\"1张\" is drawn";

    m_qsjp->OnCardsThrown(Play(1, 2, {kTen}, CT_SINGLE));
    EXPECT_FALSE(count->IsVisible());
    for (int i = 0; i < 50; ++i) Frame();  // the played card has landed
    EXPECT_EQ(Changed(before, Shown(), area, true), 0) << "the count's place is clear again";
}

TEST_F(QsjpPlaysTest, PassEndingTheRoundGivesTheNextPlayerAFreeLead) {
    DealTable({1, 3, 5});
    Deal(2, {9}, 40);
    m_qsjp->OnCardsThrown(Play(2, 1, {9}, CT_SINGLE, 9));
    Pass(1, 0, 0);
    EXPECT_EQ(Round().lastPlayChair, 2);
    EXPECT_TRUE(m_qsjp->GetHintButton()->IsVisible());  // the own turn against the play
    Pass(0, 2, 0);
    Pass(1, 2, 1);
    EXPECT_EQ(Round().lastPlayChair, -1);
    EXPECT_EQ(m_qsjp->GetCardSprite(40)->m_cardState, CARD_PLAYED_BEFORE);
    // Round over, then the own free lead: no hint button.
    Round().lastPlayChair = 1;
    Pass(2, 0, 1);
    EXPECT_EQ(Round().lastPlayChair, -1);
    EXPECT_EQ(Holder().GetCurrentChair(), 0);
    EXPECT_TRUE(m_qsjp->GetThrowButton()->IsVisible());
    EXPECT_FALSE(m_qsjp->GetHintButton()->IsVisible());
}

TEST_F(QsjpPlaysTest, TurnComingBackTakesAwayTheChairsEarlierPlayAndPassWord) {
    DealTable({1, 3, 5}, {40, 41}, {42, 43});
    Holder().SetCurrentChair(2);
    // Chair 2 plays, chair 1 beats it, the own chair beats that: chair 2 acts again.
    m_qsjp->OnCardsThrown(Play(2, 1, {40}, CT_SINGLE, 40));
    m_qsjp->OnCardsThrown(Play(1, 0, {42}, CT_SINGLE, 42));
    Pass(0, 2, 0);
    auto* own = dynamic_cast<CQsjpPlayerBoard*>(m_qsjp->GetBoard(0));
    ASSERT_NE(own->GetWord(), nullptr);
    EXPECT_TRUE(own->GetWord()->IsVisible());
    EXPECT_EQ(m_qsjp->GetCardSprite(40)->m_cardState, CARD_PLAYED_BEFORE);  // chair 2's 40
    EXPECT_EQ(m_qsjp->GetCardSprite(20)->m_cardState, CARD_JUST_PLAYED);    // the play to beat
    // Chair 2 passes too (the round is over), chair 1 leads: the own pass word goes as the
    // turn comes back.
    Pass(2, 1, 1);
    m_qsjp->OnCardsThrown(Play(1, 0, {43}, CT_SINGLE, 43));
    EXPECT_FALSE(own->GetWord()->IsVisible());
    EXPECT_EQ(m_qsjp->GetCardSprite(20)->m_cardState, CARD_PLAYED_BEFORE);
    EXPECT_EQ(m_qsjp->GetCardSprite(21)->m_cardState, CARD_JUST_PLAYED);
}

TEST_F(QsjpPlaysTest, PassOfATurnWithNothingToBeatFallsOnThatTurnOnly) {
    DealTable({1, 3, 5});
    Deal(2, {39}, 40);
    // The right seat's 2, the pack's highest single: nothing in the own hand beats it.
    const int32_t two[] = {39};
    PlayCandidates candidates;
    ASSERT_TRUE(MakeTableViewRules()->FindPlaysEx(2, two, 1, candidates, CT_MASK_SELECTION, 16));
    PlayCardsRecord record = Play(2, 0, {39}, CT_SINGLE);
    record.play = candidates.plays[0];
    m_qsjp->delays.clear();
    m_qsjp->delayHandles.clear();
    m_qsjp->OnCardsThrown(record);
    ActionHandle autoPass{};
    for (size_t i = 0; i < m_qsjp->delays.size(); ++i)
        if (m_qsjp->delays[i] == std::make_pair(1000u, int32_t(CMD_AUTO_PASS)))
            autoPass = m_qsjp->delayHandles[i];
    ASSERT_NE(autoPass.counter, 0u);
    // The player passes first: the pending pass goes with the turn.
    Sent().clear();
    m_qsjp->SendPass();
    EXPECT_EQ(std::count(m_qsjp->stoppedActions.begin(), m_qsjp->stoppedActions.end(), autoPass),
              1);
    // A pass arriving once the turn is another's sends nothing.
    Pass(0, 2, 0);
    Sent().clear();
    Command(CMD_AUTO_PASS);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(QsjpPlaysTest, ClockAtZeroPlaysOnceThenSendsTheTimeoutOnTheThirdAndThirteenthTick) {
    DealTable({1, 3, 5}, {40, 41}, {42, 43});
    OwnTurn();
    m_qsjp->SetCurrentPlayer(0, 1);
    m_qsjp->BeginOwnTurn();
    Sent().clear();
    std::vector<int> timeouts, throws;
    for (int tick = 1; tick <= 14; ++tick) {
        Command(CMD_CLOCK_TICK);
        for (const SentRequest& r : Sent()) {
            if (r.code == REQ_THROW_CARDS) throws.push_back(tick);
            if (r.code == REQ_GAME_DATA && r.Word(8) == GD_TURN_TIMEOUT) timeouts.push_back(tick);
        }
        if (tick == 1) {
            // The tick that brings the clock to 0 plays the smallest and asks for auto-play.
            ASSERT_FALSE(Sent().empty());
            EXPECT_EQ(Sent()[0].Word(64), 1);
            std::vector<int32_t> messages = GameMessages();
            EXPECT_NE(std::find(messages.begin(), messages.end(), GD_AUTO_PLAY_ON), messages.end());
        }
        Sent().clear();
    }
    EXPECT_EQ(throws, std::vector<int>{1});
    EXPECT_EQ(timeouts, (std::vector<int>{3, 13}));
}

TEST_F(QsjpPlaysTest, TimeoutLeadAgainstAPlayerOnOneCardThrowsTheHighestSingle) {
    DealTable({1, 3, 12}, {42}, {40, 41});  // the next chair holds one card
    ASSERT_EQ(m_qsjp->GetNextChair(0), 2);
    OwnTurn();
    m_qsjp->SetCurrentPlayer(0, 0);
    m_qsjp->BeginOwnTurn();
    Sent().clear();
    m_qsjp->PlayForTimeout();
    ASSERT_FALSE(Sent().empty());
    EXPECT_EQ(Sent()[0].code, REQ_THROW_CARDS);
    EXPECT_EQ(Sent()[0].Word(64), kAce);
}

TEST_F(QsjpPlaysTest, LastHandGoesOutByItselfUnlessItHoldsFourOfAKind) {
    const struct {
        std::vector<int> hand;
        bool roundPlay;  // a single 3 of the left seat to beat
        bool thrown;
    } cases[] = {
        {{kAce}, true, true},             // one card that beats the round
        {{1}, true, false},               // one card that does not
        {{3, 16}, false, true},           // a pair on a free lead
        {{3, 16, 29, 42}, false, false},  // four of a kind never
        {{1, 3}, false, false},           // two plays
    };
    for (const auto& c : cases) {
        m_qsjp->InitTable();
        DealTable(c.hand);
        if (c.roundPlay) {
            Round().lastPlayChair = 2;
            Round().lastPlay.type = CT_SINGLE;
            Round().lastPlay.count = 1;
            Round().lastPlay.cards[0] = 2;
            Round().lastPlay.value = 2;
        }
        OwnTurn();
        m_qsjp->BeginOwnTurn();
        Sent().clear();
        Command(CMD_AUTO_LAST_HAND);
        bool thrown = false;
        for (const SentRequest& r : Sent()) thrown |= r.code == REQ_THROW_CARDS;
        EXPECT_EQ(thrown, c.thrown) << c.hand.size() << " cards, first " << c.hand[0];
    }
}

TEST_F(QsjpPlaysTest, PlayVoicesFollowTheTypeTheRoundAndTheSex) {
    m_game.GetPlayerTable().seats[1].gender = 1;
    ScriptedRand rand({0, 1});
    SetRandSource(&rand);
    const struct {
        int chair;
        bool newRound;
        std::vector<int32_t> ids;
        int32_t type;
        std::string voice;
    } cases[] = {
        {1, true, {kTen, kTenOther}, CT_PAIR, "woman-1010"},
        {0, false, {kAce}, CT_SINGLE, "man-a"},
        {0, true, {3, 4, 5, 6, 7}, CT_STRAIGHT, "man-顺子"},
        {0, false, {4, 5, 6, 7, 8}, CT_STRAIGHT, "man-压你"},  // rand 0: even
        {0, false, {4, 5, 6, 7, 8}, CT_STRAIGHT, "man-大你"},  // rand 1: odd
        {1, true, {3, 16, 29, 42}, CT_BOMB, "woman-炸弹"},
        {0, true, {3, 16, 29, 4, 17, 30}, CT_AIRPLANE, "Snd_Throw"},
    };
    for (const auto& c : cases) {
        m_qsjp->played.clear();
        m_qsjp->PlayTypeVoice(c.newRound ? 1 : 0, Play(c.chair, 0, c.ids, c.type));
        EXPECT_EQ(Played(), std::vector<std::string>{c.voice + "*1"}) << c.voice;
    }
    m_qsjp->played.clear();
    m_qsjp->PlayTypeVoice(1, Play(3, 0, {kAce}, CT_SINGLE));  // no such chair
    EXPECT_TRUE(Played().empty());
}

TEST_F(QsjpPlaysTest, ArrivingPlaysSoundOrAnimateByLevelUnlessSwitchedOff) {
    DealTable({0, 13});
    Deal(1, {3, 16, 29, 42, 9}, 20);
    m_qsjp->OnCardsThrown(Play(1, 2, {3, 16, 29, 42}, CT_BOMB));
    EXPECT_EQ(Played(), (std::vector<std::string>{"man-炸弹*1", "Snd_Bomb*1"}));

    m_game.GetPlayerTable().seats[2].levelId = 3;
    Deal(2, {4, 5, 6, 7, 8, 10}, 40);
    m_qsjp->played.clear();
    m_qsjp->OnCardsThrown(Play(2, 0, {4, 5, 6, 7, 8}, CT_STRAIGHT));
    // Level 3 and up: the straight's word instead of the throw sound.
    ASSERT_EQ(Played().size(), 1u);
    EXPECT_TRUE(Played()[0] == "man-压你*1" || Played()[0] == "man-大你*1") << Played()[0];

    m_game.SetGameSettings(1, 0, 0, 0, 1);  // "屏蔽出牌时牌型声音动画"
    m_qsjp->played.clear();
    Deal(1, {11}, 30);
    m_qsjp->OnCardsThrown(Play(1, 2, {11}, CT_SINGLE));
    EXPECT_TRUE(Played().empty());
}

TEST_F(QsjpPlaysTest, SideSeatsLastCardVoicePlaysOncePerRound) {
    ScriptedRand rand({1});
    SetRandSource(&rand);
    m_qsjp->Plays().EnableLastCardAlerts();
    Deal(1, {3, 4}, 20);
    m_qsjp->PlaceCountNumber(1, 2);
    EXPECT_TRUE(Played().empty());
    Deal(1, {3}, 20);
    m_qsjp->GetCardSprite(21)->Reset();
    m_qsjp->PlaceCountNumber(1, 1);
    EXPECT_EQ(Played(), (std::vector<std::string>{"alertOnlyOne*1", "man-报单报单了*1"}));
    // Back to two and down to one again: the mark shows, the voice does not repeat.
    Deal(1, {3, 4}, 20);
    m_qsjp->PlaceCountNumber(1, 2);
    Deal(1, {3}, 20);
    m_qsjp->GetCardSprite(21)->Reset();
    m_qsjp->PlaceCountNumber(1, 1);
    EXPECT_EQ(Played().size(), 2u);
    EntityBase* mark = m_qsjp->Plays().LastCardMark(0);
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->IsVisible());
}

// The round's last-card mark goes with the table it was shown at: a match's new table (the
// arrangement), the reset before a game and the closed result box leave none on a seat, in the
// presented frame too.
TEST_F(QsjpPlaysTest, LastCardMarkGoesWithTheTable) {
    AddPicture("报单", Animated(Strip(60, 30, 1)));
    ScriptedRand rand({1, 1});
    SetRandSource(&rand);
    for (const int32_t command : std::initializer_list<int32_t>{
             CMD_ARRANGE_TABLE, CMD_REFRESH_TABLE, int32_t(CMD_RESULT_CLOSED)}) {
        SCOPED_TRACE(command);
        m_qsjp->InitTable();
        m_qsjp->Plays().EnableLastCardAlerts();
        Deal(1, {3}, 20);
        m_qsjp->PlaceCountNumber(1, 1);
        EntityBase* mark = m_qsjp->Plays().LastCardMark(0);
        ASSERT_NE(mark, nullptr);
        ASSERT_TRUE(mark->IsVisible());
        Command(command);
        EXPECT_FALSE(mark->IsVisible());
        // Not drawn: showing it again changes the frame.
        const ShownFrame after = Shown();
        mark->Show();
        mark->Invalidate();
        EXPECT_GT(Changed(after, Shown()), 0) << "the mark is still drawn";
        mark->Hide();
        mark->Invalidate();
        // The next round's single card alerts only once its deal is over.
        Deal(1, {3}, 20);
        m_qsjp->PlaceCountNumber(1, 1);
        EXPECT_FALSE(mark->IsVisible()) << "the old round's alert carried over";
    }
}

TEST_F(QsjpPlaysTest, DealGivesSixteenTicksAtMostWithTheOwnCardsFaceUp) {
    const struct {
        int32_t handSize;
        int ticks;
    } cases[] = {{16, 16}, {99, 16}, {0, 0}, {-5, 0}};
    for (const auto& c : cases) {
        m_qsjp->InitTable();
        GameStartRecord& start = Holder().GetStartRecord();
        start.handSize = c.handSize;
        for (int i = 0; i < 16; ++i) start.ownCards[i] = 16 * 3 - 1 - i;
        m_qsjp->played.clear();
        m_qsjp->OnRoundInfoHook();
        for (int t = 0; t < 20; ++t) Command(CMD_VIEW_107);
        int dealSounds = 0, inHand = 0;
        for (const std::string& s : Played()) dealSounds += s == "Snd_DealCard*1";
        for (int i = 0; i < 52; ++i)
            inHand += m_qsjp->GetCardSprite(i)->m_cardState == CARD_IN_HAND;
        EXPECT_EQ(inHand, 3 * c.ticks) << c.handSize;
        EXPECT_EQ(dealSounds, (c.ticks + 3) / 4) << c.handSize;  // ticks 0, 4, 8, 12
        if (c.ticks == 0) continue;
        EXPECT_EQ(m_qsjp->GetCardSprite(3)->m_cardId, 46);  // the own chair's second card
        EXPECT_TRUE(m_qsjp->GetCardSprite(3)->m_faceUp);
        EXPECT_FALSE(m_qsjp->GetCardSprite(4)->m_faceUp);
    }
}

TEST_F(QsjpPlaysTest, AutoPlayMovesOnTheTickItsDelayEnds) {
    DealTable({1, 3, 5});
    Round().lastPlayChair = -1;
    OwnTurn();
    m_qsjp->BeginOwnTurn();
    m_qsjp->SetAutoPlay(1);
    m_qsjp->GetClock()->SetValue(15);
    Sent().clear();
    std::vector<long> throws;
    for (int tick = 0; tick < 3; ++tick) {
        m_qsjp->OnClockTick();
        throws.push_back(std::count_if(Sent().begin(), Sent().end(), [](const SentRequest& r) {
            return r.code == REQ_THROW_CARDS;
        }));
    }
    EXPECT_EQ(throws, (std::vector<long>{0, 1, 1}));  // the delay is two ticks
}

TEST_F(QsjpPlaysTest, SideSeatCountsStandBelowTheirColumns) {
    // Laid open, as at the game's end, the side hands fan out along their columns; each count
    // stands below its column's lowest card (the left seat's first, the right seat's last).
    DealTable({1, 3, 5}, {30, 31, 32, 33, 34, 35, 36, 37}, {9, 10, 11, 14, 15, 16, 17, 18});
    for (int i = 20; i < 48; ++i) m_qsjp->GetCardSprite(i)->m_faceUp = true;
    for (int chair = 1; chair < 3; ++chair) {
        m_qsjp->UpdateHandCount(chair);
        PictureNumber* number = m_qsjp->GetBoard(m_qsjp->ChairToSeat(chair))->GetRestCards();
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->GetValue(), 8);
        for (int index = 0; index < 8; ++index)
            EXPECT_GT(number->GetY(), m_qsjp->FindSpriteAt(chair, index)->GetY())
                << "chair " << chair << ", card " << index;
    }
}

// ---- The round's state: the deal, resets, the next round ----

class QsjpRoundStateTest : public QsjpPlaysTest {
protected:
    void SetUp() override {
        QsjpPlaysTest::SetUp();
        m_game.SetPlaying();
        m_game.GetPlayerTable().seats[0].levelId = 2;  // the arrangement unlocked
    }
    // A 16-card deal started as the round's notice starts it, the own cards 47 down to 32.
    void StartDeal() {
        GameStartRecord& start = Holder().GetStartRecord();
        start.handSize = 16;
        for (int i = 0; i < 16; ++i) start.ownCards[i] = 47 - i;
        m_qsjp->OnRoundInfoHook();
    }
    void RunFor(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 15) Frame(15);
    }
    int InHand(int chair = -1) { return m_qsjp->CountCards(chair, CARD_IN_HAND); }
    int DealFinishedMessages() {
        const std::vector<int32_t> codes = GameMessages();
        return int(std::count(codes.begin(), codes.end(), GD_DEAL_FINISHED));
    }
    int Played(const char* sound) {
        return int(std::count(m_qsjp->played.begin(), m_qsjp->played.end(), sound));
    }
};

TEST_F(QsjpRoundStateTest, ResetOrNewRoundDuringTheDealStopsIt) {
    const struct {
        const char* name;
        void (CQsjpTableView::*clear)();
    } cases[] = {{"reset", &CQsjpTableView::ResetTable}, {"new round", &CQsjpTableView::InitTable}};
    for (const auto& c : cases) {
        m_qsjp->InitTable();
        Sent().clear();
        StartDeal();
        RunFor(4 * 45 + 10);
        EXPECT_GT(InHand(), 0) << c.name;
        (m_qsjp->*c.clear)();
        RunFor(1500);
        EXPECT_EQ(InHand(), 0) << c.name;
        EXPECT_EQ(DealFinishedMessages(), 0) << c.name;
    }
    // Left alone the deal fills the three hands and tells the server once.
    m_qsjp->InitTable();
    Sent().clear();
    StartDeal();
    RunFor(1500);
    EXPECT_EQ(InHand(), 48);
    EXPECT_EQ(DealFinishedMessages(), 1);
    // Its done message still pending when the table is reset goes with the deal.
    m_qsjp->InitTable();
    Sent().clear();
    StartDeal();
    for (int frames = 0; frames < 400 && InHand() < 48; ++frames) Frame(5);
    ASSERT_EQ(InHand(), 48);
    m_qsjp->ResetTable();
    RunFor(300);
    EXPECT_EQ(DealFinishedMessages(), 0);
    // The finish the server asked for does not fall on a cleared table either.
    m_qsjp->played.clear();
    m_qsjp->ScheduleDealFinish();
    m_qsjp->ResetTable();
    RunFor(600);
    EXPECT_EQ(Played("Snd_DealOver*1"), 0);
    m_qsjp->ScheduleDealFinish();
    RunFor(600);
    EXPECT_EQ(Played("Snd_DealOver*1"), 1);
}

TEST_F(QsjpRoundStateTest, NextRoundWithoutAResetStartsUnarrangedWithAFreshCounter) {
    m_game.SetExtraOptions(1 << 18);
    m_qsjp->CreateCardCounter();
    CCardCounterPanel* counter = m_qsjp->GetCardCounter();
    ASSERT_NE(counter, nullptr);
    for (int round = 0; round < 2; ++round) {
        m_qsjp->InitTable();
        EXPECT_EQ(m_qsjp->Hints().IsArranged(), 0) << round;
        for (int i = 0; i < 52; ++i)
            EXPECT_EQ(dynamic_cast<CQsjpCardSprite*>(m_qsjp->GetCardSprite(i))->m_arrangeGroup, 0)
                << round;
        StartDeal();
        RunFor(1000);
        Holder().SetCurrentChair(1);
        m_qsjp->OnReplayStart();
        // The counter holds the 36 cards the own hand does not: each once.
        EXPECT_EQ(counter->GetCount(), 36) << round;
        std::vector<int32_t> left(counter->GetCards(), counter->GetCards() + counter->GetCount());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(std::adjacent_find(left.begin(), left.end()), left.end()) << round;
        EXPECT_TRUE(std::none_of(left.begin(), left.end(),
                                 [](int32_t id) { return id >= 32 && id <= 47; }));
        // The deal's end shows "理牌" at once; arranging shows "恢复" for the rest of the round.
        EXPECT_TRUE(Button("理牌")->IsVisible()) << round;
        m_qsjp->GetCardSprite(0)->Raise();
        Command(CMD_ARRANGE);
        EXPECT_EQ(m_qsjp->Hints().IsArranged(), 1);
        EXPECT_TRUE(Button("恢复")->IsVisible());
    }
}

TEST_F(QsjpRoundStateTest, TaskCountFromTheServerMovesOnWithoutWrapping) {
    m_qsjp->SetRankValues(3, INT32_MAX);  // the task counts the 2s dealt; card 39 is dealt
    StartDeal();
    RunFor(1000);
    EXPECT_EQ(m_qsjp->Panels().TaskProgress(), INT32_MAX);
    m_qsjp->SetRankValues(3, 4);
    m_qsjp->InitTable();
    StartDeal();
    RunFor(1000);
    EXPECT_EQ(m_qsjp->Panels().TaskProgress(), 5);
}

TEST_F(QsjpRoundStateTest, TableRebuiltFromTheGameStateCountsItsCardsAfresh) {
    m_game.SetExtraOptions(1 << 18);
    m_qsjp->CreateCardCounter();
    CCardCounterPanel* counter = m_qsjp->GetCardCounter();
    counter->AddCard(7);  // last round's leftovers, gone once the table is rebuilt
    // The own 3 and 5 in hand and its 1 played; chair 1 holds a hidden card and played 42.
    const struct {
        int32_t id, owner, state;
    } slots[] = {{3, 0, CARD_STATE_IN_HAND},
                 {5, 0, CARD_STATE_IN_HAND},
                 {1, 0, CARD_STATE_PLAYED},
                 {-1, 1, CARD_STATE_IN_HAND},
                 {42, 1, CARD_STATE_PLAYED}};
    GameStateRecord& state = Holder().GetStateRecord();
    for (size_t i = 0; i < std::size(slots); ++i) {
        state.play.cardSlots[i] = CardSlotRecord{};
        state.play.cardSlots[i].id = slots[i].id;
        state.play.cardSlots[i].owner = slots[i].owner;
        state.play.cardSlots[i].state = slots[i].state;
    }
    m_qsjp->InitTable();
    m_qsjp->OnGameStart();
    std::vector<int32_t> left(counter->GetCards(), counter->GetCards() + counter->GetCount());
    EXPECT_EQ(left.size(), 48u);
    for (int32_t gone : {1, 3, 5, 42})
        EXPECT_EQ(std::count(left.begin(), left.end(), gone), 0) << gone;
    EXPECT_EQ(std::count(left.begin(), left.end(), 7), 1);
    const int32_t* seat = counter->GetSeatCards(m_qsjp->ChairToSeat(1));
    EXPECT_EQ(std::count(seat, seat + CCardCounterPanel::kSeatCards, 42), 1);
    EXPECT_EQ(
        std::count(seat, seat + CCardCounterPanel::kSeatCards, CCardCounterPanel::kFaceDownCard),
        1);
    EXPECT_TRUE(counter->IsVisible());
}

TEST_F(QsjpRoundStateTest, TurnPassingOnShowsTheArrangeButtons) {
    DealTable({1, 3, 5});
    Button("理牌")->Hide();
    Pass(1, 2, 0);
    EXPECT_TRUE(Button("理牌")->IsVisible());
    Button("理牌")->Hide();
    m_qsjp->OnCardsThrown(Play(2, 0, {40}, CT_SINGLE));
    EXPECT_TRUE(Button("理牌")->IsVisible());
}

TEST_F(QsjpRoundStateTest, OwnHandLosesOnlyTheCardsItHolds) {
    DealTable({1, 3, 5});
    // A reported own play of a card the hand does not hold takes nothing from it.
    m_qsjp->OnCardsThrown(Play(0, 1, {7}, CT_SINGLE));
    EXPECT_EQ(InHand(0), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m_qsjp->GetCardSprite(i)->m_cardState, CARD_IN_HAND);
    m_qsjp->OnCardsThrown(Play(0, 1, {3}, CT_SINGLE));
    EXPECT_EQ(InHand(0), 2);
    EXPECT_EQ(m_qsjp->GetCardSprite(1)->m_cardState, CARD_JUST_PLAYED);
    // A face-down hand gives up any of its cards for the one shown.
    m_qsjp->OnCardsThrown(Play(1, 2, {30}, CT_SINGLE));
    EXPECT_EQ(InHand(1), 1);
    EXPECT_EQ(m_qsjp->GetCardSprite(20)->m_cardId, 30);
    EXPECT_EQ(m_qsjp->GetCardSprite(20)->m_cardState, CARD_JUST_PLAYED);
}

TEST_F(QsjpRoundStateTest, RefusedOrFailedThrowGivesTheTurnItsButtonsBack) {
    for (const int32_t answer : {ERR_BAD_PARAM, ERR_SEND_FAILED, ERR_SUCCESS}) {
        DealTable({1, 3, 5});
        Round().lastPlayChair = -1;
        OwnTurn();
        m_qsjp->BeginOwnTurn();
        m_game.qsjpClient.throwAnswer = answer;
        m_qsjp->GetCardSprite(1)->Raise();
        m_qsjp->UpdateThrowButton();
        m_qsjp->PlayRaised();
        EXPECT_EQ(m_qsjp->GetThrowButton()->IsVisible(), answer != ERR_SUCCESS) << answer;
        if (answer == ERR_SUCCESS) continue;
        EXPECT_TRUE(m_qsjp->GetThrowButton()->IsEnabled()) << answer;
        // The clock's time-out still plays for the player.
        Sent().clear();
        m_qsjp->PlayForTimeout();
        EXPECT_EQ(std::count_if(Sent().begin(), Sent().end(),
                                [](const SentRequest& r) { return r.code == REQ_THROW_CARDS; }),
                  1)
            << answer;
        m_qsjp->SetAutoPlay(0);
    }
}

}  // namespace
