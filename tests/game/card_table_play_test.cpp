// The own hand at the card table view: dragging and releasing, hover after a raise, the group
// and order buttons, hints and the pass they fall back to, the clock's time-out messages and
// play, and auto-play's waiting line.
#include "tests/game/card_table_fixture.h"

#include "engine/picture_entity.h"
#include "engine_ui/picture_number.h"
#include "side_panel/chat_text_view.h"

namespace {

// Card ids of suit 0: id % 13 + 1 is the rank (1 the 2, 2 the 3, ... 13 the A).
const std::vector<int> kSingles = {1, 3, 5, 7, 9, 11};  // 3 5 7 9 J K: no runs, no pairs

class CardPlayTest : public CardTableTest {
protected:
    void SetUp() override {
        MakeView(800, 600);
        m_card->InitTable();
    }
    void CardEvent(int32_t code, int index, int x = 0) {
        m_state.x = x;
        m_state.y = 500;
        Send(code, reinterpret_cast<intptr_t>(m_card->GetCardSprite(index)),
             reinterpret_cast<intptr_t>(&m_state));
    }
    // Press on the card, drag to x, release.
    void DragRelease(int index, int x) {
        CardEvent(CMD_CARD_LBUTTONDOWN, index);
        CardEvent(CMD_CARD_DRAG, index, x);
        CardEvent(CMD_CARD_LBUTTONUP, index, x);
    }
    std::vector<int> Marked() {
        std::vector<int> marked;
        for (int i = 0; i < 6; ++i)
            if (m_card->GetCardSprite(i)->m_marked) marked.push_back(i);
        return marked;
    }
    InputState m_state;
};

TEST_F(CardPlayTest, DragMarksFromThePressedCardAndReleaseRaisesThenLowers) {
    DealOwn(kSingles);
    CardEvent(CMD_CARD_LBUTTONDOWN, 2);
    CardEvent(CMD_CARD_DRAG, 2, 0);  // past the left edge of the row
    EXPECT_EQ(Marked(), (std::vector<int>{0, 1, 2}));
    CardEvent(CMD_CARD_LBUTTONUP, 2);
    EXPECT_EQ(RaisedIds(), (std::vector<int>{1, 3, 5}));
    EXPECT_TRUE(Marked().empty());
    EXPECT_EQ(m_card->sounds.back(), "Snd_HitCard");
    DragRelease(2, 0);
    EXPECT_TRUE(RaisedIds().empty());
    // Right of the pressed card with no card under the pointer: up to the last one.
    DragRelease(3, 790);
    EXPECT_EQ(RaisedIds(), (std::vector<int>{7, 9, 11}));
}

TEST_F(CardPlayTest, ARightPressOnTheBareTableLowersTheSelection) {
    DealOwn(kSingles);
    m_card->GetCardSprite(0)->Raise();
    m_state.hoveredId = 7;  // over an object: that object's press
    Send(CMD_RIGHT_PRESS, 0, reinterpret_cast<intptr_t>(&m_state));
    EXPECT_EQ(RaisedIds().size(), 1u);
    m_state.hoveredId = 0;
    Send(CMD_RIGHT_PRESS, 0, reinterpret_cast<intptr_t>(&m_state));
    EXPECT_TRUE(RaisedIds().empty());
}

TEST_F(CardPlayTest, ReleaseCompletesASelectionToTheOnePlayItFits) {
    // 3 4 5 6 7 and a K: raising 4 and 6 of the straight raises the whole straight.
    DealOwn({1, 2, 3, 4, 5, 11});
    CardEvent(CMD_CARD_LBUTTONDOWN, 1);
    CardEvent(CMD_CARD_LBUTTONUP, 1);
    EXPECT_EQ(RaisedIds(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(CardPlayTest, ACardRaisedWithin300MsGetsNoHover) {
    DealOwn(kSingles);
    Frame(500);
    CardEvent(CMD_CARD_LBUTTONDOWN, 0);
    CardEvent(CMD_CARD_LBUTTONUP, 0);
    CardEvent(CMD_CARD_MOUSEENTER, 0);
    EXPECT_FALSE(m_card->GetCardSprite(0)->m_hover);
    CardEvent(CMD_CARD_MOUSELEAVE, 0);
    Frame(301);
    CardEvent(CMD_CARD_MOUSEENTER, 0);
    EXPECT_TRUE(m_card->GetCardSprite(0)->m_hover);
    // Entering another card takes the hover over.
    CardEvent(CMD_CARD_MOUSEENTER, 1);
    EXPECT_FALSE(m_card->GetCardSprite(0)->m_hover);
    EXPECT_TRUE(m_card->GetCardSprite(1)->m_hover);
}

TEST_F(CardPlayTest, ASpectatorSelectsNothing) {
    m_game.SetSeat(0, 5000, 1);
    DealOwn(kSingles);
    DragRelease(2, 0);
    EXPECT_TRUE(RaisedIds().empty());
}

TEST_F(CardPlayTest, PairButtonRaisesThePairsAndASecondPressOnlyForgets) {
    DealOwn({1, 14, 3, 5, 18, 9});  // two 3s, two 6s
    Send(CMD_SORT_PAIR);
    EXPECT_EQ(RaisedIds().size(), 4u);
    for (int id : RaisedIds()) EXPECT_TRUE(id == 1 || id == 14 || id == 5 || id == 18);
    Send(CMD_SORT_PAIR);
    EXPECT_TRUE(RaisedIds().empty());
    // The memory is gone: a third press raises them again.
    Send(CMD_SORT_PAIR);
    EXPECT_EQ(RaisedIds().size(), 4u);
}

TEST_F(CardPlayTest, OrderButtonsSwitchModes) {
    DealOwn(kSingles);
    struct Step {
        int32_t command;
        int mode;
    };
    const Step steps[] = {{CMD_SORT_BY_COUNT, 5},  {CMD_SORT_BY_COUNT, 6}, {CMD_SORT_BY_COUNT, 5},
                          {CMD_SORT_BY_SUIT, 3},   {CMD_SORT_BY_SUIT, 5},  {CMD_SORT_BIG_SMALL, 1},
                          {CMD_SORT_BIG_SMALL, 4}, {CMD_SORT_BY_SUIT, 3},  {CMD_SORT_BIG_SMALL, 1}};
    for (const Step& s : steps) {
        Send(s.command);
        EXPECT_EQ(m_card->GetSortMode(), s.mode) << s.command;
    }
    // Mode 1 puts the biggest card first, mode 4 the smallest.
    m_card->SortHand(1);
    EXPECT_EQ(m_card->GetCardSprite(5)->m_index, 0);  // the K
    m_card->SortHand(4);
    EXPECT_EQ(m_card->GetCardSprite(0)->m_index, 0);  // the 3
}

TEST_F(CardPlayTest, HintDoesNothingOnAFreeLeadAndPassesWhenNothingBeatsTheRound) {
    DealOwn(kSingles);
    OwnTurn();
    m_card->BeginOwnTurn();
    Send(CMD_HINT);
    EXPECT_TRUE(RaisedIds().empty());
    EXPECT_TRUE(m_game.client.sent.empty());

    SetRound(2, {12});  // an A: nothing in the hand beats it
    m_card->BeginOwnTurn();
    Send(CMD_HINT);
    ASSERT_EQ(m_game.client.sent.size(), 1u);
    const SentRequest& pass = m_game.client.sent[0];
    EXPECT_EQ(pass.code, REQ_PASS);
    EXPECT_EQ(pass.body.size(), 56u);
    EXPECT_EQ(pass.Word(8), 0);   // the chair
    EXPECT_EQ(pass.Word(16), 2);  // the chair of the play to beat
    EXPECT_FALSE(m_card->GetPassButton()->IsVisible());
}

TEST_F(CardPlayTest, HintCyclesUpwardsThroughThePlaysThatBeatTheRound) {
    DealOwn(kSingles);
    OwnTurn();
    SetRound(2, {4});  // a 6
    m_card->BeginOwnTurn();
    Send(CMD_HINT);
    EXPECT_EQ(RaisedIds(), std::vector<int>{5});  // the 7
    EXPECT_TRUE(m_card->GetThrowButton()->IsEnabled());
    Send(CMD_HINT);
    EXPECT_EQ(RaisedIds(), std::vector<int>{7});
    Send(CMD_THROW);
    ASSERT_EQ(m_game.client.sent.size(), 1u);
    const SentRequest& play = m_game.client.sent[0];
    EXPECT_EQ(play.code, REQ_THROW_CARDS);
    EXPECT_EQ(play.body.size(), 68u);
    EXPECT_EQ(play.Word(20), 2);  // the next chair after chair 0
    EXPECT_EQ(play.Word(48), CT_SINGLE);
    EXPECT_EQ(play.Word(64), 7);
}

TEST_F(CardPlayTest, HintFallsBackToABombOverAPlayNoneOfItsKindBeats) {
    DealOwn({4, 17, 30, 43, 1, 9});  // four 6s, a 3 and a J
    OwnTurn();
    SetRound(2, {12, 25});  // a pair of As
    m_card->BeginOwnTurn();
    Send(CMD_HINT);
    EXPECT_EQ(RaisedIds(), (std::vector<int>{4, 17, 30, 43}));
    EXPECT_TRUE(m_card->GetThrowButton()->IsEnabled());
}

TEST_F(CardPlayTest, ASpectatorsLookCardRequestWaitsFifteenSeconds) {
    m_game.SetSeat(1, 5000, 1);  // watching chair 1, "<c=255>x"
    m_game.SetPlaying(1);
    Send(CMD_ASK_LOOK_CARD);
    ASSERT_EQ(m_game.client.sent.size(), 1u);
    EXPECT_EQ(m_game.client.sent[0].code, REQ_ASK_LOOK_CARD);
    ASSERT_EQ(m_game.chat.size(), 1u);
    EXPECT_EQ(m_game.chat[0], " <c=2906200>请求" + EscapeMarkup("<c=255>x") + "给我看牌\r\n");
    EXPECT_FALSE(m_card->GetAskCardButton()->IsEnabled());
    Frame();  // the delay starts with the next frame
    Frame(14000);
    Frame(100);
    EXPECT_FALSE(m_card->GetAskCardButton()->IsEnabled());
    Frame(1000);
    Frame(100);
    EXPECT_TRUE(m_card->GetAskCardButton()->IsEnabled());
    // A player asks nothing.
    m_game.SetSeat(0, 1000, 0);
    Send(CMD_ASK_LOOK_CARD);
    EXPECT_EQ(m_game.client.sent.size(), 1u);
}

TEST_F(CardPlayTest, ThrowButtonIsEnabledOnlyForAPlayThatBeatsTheRound) {
    DealOwn(kSingles);
    OwnTurn();
    SetRound(2, {6});  // an 8
    m_card->BeginOwnTurn();
    EXPECT_FALSE(m_card->GetThrowButton()->IsEnabled());
    m_card->GetCardSprite(1)->Raise();  // a 5
    m_card->UpdateThrowButton();
    EXPECT_FALSE(m_card->GetThrowButton()->IsEnabled());
    EXPECT_EQ(m_card->PlayRaised(), 0);
    m_card->LowerAll();
    m_card->GetCardSprite(4)->Raise();  // a J
    m_card->UpdateThrowButton();
    EXPECT_TRUE(m_card->GetThrowButton()->IsEnabled());
}

TEST_F(CardPlayTest, ClockAtZeroSendsTheTimeoutOnTheThirdTickAndEveryTenth) {
    DealOwn(kSingles);
    m_game.holder.SetCurrentChair(1);  // another player's turn
    m_card->StartClock();
    m_card->SetCurrentPlayer(1, 2);
    std::vector<int> timeouts;
    for (int tick = 1; tick <= 24; ++tick) {
        Send(CMD_CLOCK_TICK);
        for (int32_t code : m_game.client.GameMessages())
            if (code == GD_TURN_TIMEOUT) timeouts.push_back(tick);
        m_game.client.sent.clear();
    }
    // Two ticks bring the clock from 2 to 0; then the 3rd, 13th and 23rd at 0.
    EXPECT_EQ(timeouts, (std::vector<int>{5, 15}));
    EXPECT_EQ(m_card->GetClock()->GetValue(), 0);
}

TEST_F(CardPlayTest, ALostConnectionStopsAndHidesTheClock) {
    DealOwn(kSingles);
    m_game.holder.SetCurrentChair(1);
    m_card->StartClock();
    m_card->SetCurrentPlayer(1, 20);
    ASSERT_TRUE(m_card->GetClock()->IsVisible());
    m_card->OnConnectionLost();
    const int value = m_card->GetClock()->GetValue();
    Frame(3000);
    EXPECT_FALSE(m_card->GetClock()->IsVisible());
    EXPECT_EQ(m_card->GetClock()->GetValue(), value);
}

TEST_F(CardPlayTest, TimeoutPlaysTheSmallestAndTurnsAutoPlayOn) {
    DealOwn(kSingles);
    OwnTurn();
    m_card->StartClock();
    m_card->SetCurrentPlayer(0, 0);
    m_card->BeginOwnTurn();
    Send(CMD_CLOCK_TICK);
    ASSERT_EQ(m_game.client.sent.size(), 2u);
    EXPECT_EQ(m_game.client.sent[0].code, REQ_THROW_CARDS);
    EXPECT_EQ(m_game.client.sent[0].Word(64), 1);  // the 3
    EXPECT_EQ(m_game.client.GameMessages(), std::vector<int32_t>{GD_AUTO_PLAY_ON});
    // Auto-play itself starts only when the server says so.
    EXPECT_EQ(m_card->GetAutoPlay(), 0);
}

TEST_F(CardPlayTest, AutoPlayCannotBeTurnedOnAgainWithinFiveSeconds) {
    m_card->OnAutoPlayStarted(0);
    EXPECT_EQ(m_card->GetAutoPlay(), 1);
    EXPECT_TRUE(m_card->GetBoard(0)->GetBadge()->IsVisible());
    m_card->OnAutoPlayStopped(0);
    Frame(3000);
    m_game.chat.clear();
    Send(CMD_TOGGLE_AUTO_PLAY);
    ASSERT_EQ(m_game.chat.size(), 1u);
    EXPECT_EQ(m_game.chat[0], " <z=kq系统通知> #b您还需要3秒才能再次开启托管功能!\r\n");
    EXPECT_TRUE(m_game.client.sent.empty());
    Frame(2001);
    Send(CMD_TOGGLE_AUTO_PLAY);
    EXPECT_EQ(m_game.client.GameMessages(), std::vector<int32_t>{GD_AUTO_PLAY_ON});
}

}  // namespace
