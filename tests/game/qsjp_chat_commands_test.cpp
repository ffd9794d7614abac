// The offline chat commands on the game's table view: none is taken outside offline mode, each
// one offline, and what the commands with a result of their own do (quit, the game-win message,
// the card counter, the sample result, the sample hand, the deal of a sample hand).
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "game/card_counter_panel.h"
#include "game/card_sprite.h"
#include "platform/window.h"
#include "tests/game/qsjp_view_fixture.h"

namespace {

const char* const kCommands[] = {
    "/QuitGame", "/cardmaster", "/chat",      "/pgl",           "/showgamewin",
    "/test",     "/DealCard",   "/MoveClock", "/ShowSystem",    "/ReMindPass",
    "/AutoPlay", "/FreshCard",  "/GameWin",   "/FreshRankList", "/clearface",
};

class ChatCommandTest : public QsjpViewTest {
protected:
    void SetUp() override {
        MakeQsjpView();
        m_game.gameView = m_qsjp;
    }
    void TearDown() override { DropQuit(); }
    void GoOffline() { m_game.SetReplayMode(1); }
    CQsjpGameStateHolder& Holder() {
        return *dynamic_cast<CQsjpGameStateHolder*>(m_game.GetGameStateHolder());
    }
    // Takes the thread's WM_QUIT, if one was posted.
    static bool DropQuit() {
        plat::MSG msg;
        return plat::PeekMessage(&msg, 0, plat::WM_QUIT, plat::WM_QUIT, plat::PM_REMOVE) != 0;
    }
    int CountInOwnHand(bool faceUp) {
        int n = 0;
        for (int i = 0; i < 52; ++i) {
            const CCardSprite* card = m_qsjp->GetCardSprite(i);
            n += card->m_cardState == CARD_IN_HAND && card->m_ownerChair == 0 &&
                 card->m_faceUp == faceUp;
        }
        return n;
    }
};

TEST_F(ChatCommandTest, OnlyOfflineAreTheFifteenCommandsTaken) {
    for (const char* command : kCommands) {
        EXPECT_EQ(m_game.OnChatCommand(command), 0) << command;
    }
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(DropQuit());
    EXPECT_EQ(m_game.IsExtraOptionBit18(), 0);
    EXPECT_EQ(m_qsjp->GetCardCounter(), nullptr);

    GoOffline();
    for (const char* command : kCommands) {
        EXPECT_EQ(m_game.OnChatCommand(command), 1) << command;
    }
    // Anything else is chat, also a command in other letters or with a blank after it.
    for (const char* chat : {"/quitgame", "/QuitGame ", "QuitGame", "/", "", "你好"})
        EXPECT_EQ(m_game.OnChatCommand(chat), 0) << chat;
}

TEST_F(ChatCommandTest, QuitGamePostsTheQuitMessage) {
    GoOffline();
    EXPECT_FALSE(DropQuit());
    m_game.OnChatCommand("/QuitGame");
    EXPECT_TRUE(DropQuit());
}

TEST_F(ChatCommandTest, GameWinSendsItsGameMessageWithoutPayload) {
    GoOffline();
    m_game.OnChatCommand("/GameWin");
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].code, REQ_GAME_DATA);
    ASSERT_EQ(Sent()[0].body.size(), 20u);
    EXPECT_EQ(Sent()[0].Word(8), GD_GAME_WIN);
    EXPECT_EQ(Sent()[0].Word(16), 0);  // n
}

TEST_F(ChatCommandTest, CardMasterSetsTheOptionBitAndShowsTheCounter) {
    GoOffline();
    ASSERT_EQ(m_qsjp->GetCardCounter(), nullptr);
    m_game.OnChatCommand("/cardmaster");
    EXPECT_EQ(m_game.IsExtraOptionBit18(), 1);
    ASSERT_NE(m_qsjp->GetCardCounter(), nullptr);
    EXPECT_TRUE(m_qsjp->GetCardCounter()->IsVisible());
    // Again: it stays shown, no second counter.
    CCardCounterPanel* counter = m_qsjp->GetCardCounter();
    m_game.OnChatCommand("/cardmaster");
    EXPECT_EQ(m_qsjp->GetCardCounter(), counter);
    EXPECT_TRUE(counter->IsVisible());
}

TEST_F(ChatCommandTest, ShowGameWinWritesAWholeResultIntoTheState) {
    GoOffline();
    for (int run = 0; run < 20; ++run) {
        m_game.OnChatCommand("/showgamewin");
        const QsjpGameResultRecord& r = Holder().GetResultRecord();
        const int winner = r.game.winnerChair;
        ASSERT_GE(winner, 0);
        ASSERT_LT(winner, 3);
        EXPECT_EQ(r.chairCount, 3);
        EXPECT_EQ(std::accumulate(r.scoreDelta, r.scoreDelta + 3, 0), 0);
        EXPECT_GT(r.scoreDelta[winner], 0);
        std::vector<int32_t> seen;
        for (int chair = 0; chair < 3; ++chair) {
            const int left = r.game.cardsLeftCount[chair];
            EXPECT_EQ(left == 0, chair == winner);
            EXPECT_LE(left, 16);
            for (int k = 0; k < 16; ++k) {
                const int32_t id = r.game.cardsLeftIds[chair][k];
                EXPECT_EQ(id >= 0, k < left);
                if (id >= 0) seen.push_back(id);
            }
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());  // no card twice
    }
}

TEST_F(ChatCommandTest, PglLaysOutTwentySevenFaceDownCardsInTheOwnHand) {
    GoOffline();
    m_qsjp->GetCardSprite(40)->m_cardState = CARD_IN_HAND;  // a card left from before
    m_game.OnChatCommand("/pgl");
    EXPECT_EQ(CountInOwnHand(false), 27);
    EXPECT_EQ(CountInOwnHand(true), 0);
    EXPECT_NE(m_qsjp->GetCardSprite(40)->m_cardState, CARD_IN_HAND);
    EXPECT_EQ(m_qsjp->GetCardSprite(26)->m_count, 27);
}

TEST_F(ChatCommandTest, DealCardDealsTheStatesHandOrASampleOne) {
    GoOffline();
    m_game.SetSeat(0, 1000, 0);
    // No hand in the state: sixteen cards of the pack, each once.
    m_game.OnChatCommand("/DealCard");
    for (int t = 0; t < 20; ++t) Command(CMD_VIEW_107);
    EXPECT_EQ(CountInOwnHand(true), 16);
    std::vector<int32_t> ids;
    for (int i = 0; i < 52; ++i) {
        const CCardSprite* card = m_qsjp->GetCardSprite(i);
        if (card->m_ownerChair == 0 && card->m_cardState == CARD_IN_HAND)
            ids.push_back(card->m_cardId);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    for (int32_t id : {0, 13, 26, 51})  // the cards the game leaves out
        EXPECT_FALSE(std::binary_search(ids.begin(), ids.end(), id)) << id;
    // The state's own hand of three is dealt as it is.
    GameStartRecord& start = Holder().GetStartRecord();
    start.handSize = 3;
    start.ownCards[0] = 5, start.ownCards[1] = 6, start.ownCards[2] = 7;
    m_game.OnChatCommand("/DealCard");
    for (int t = 0; t < 20; ++t) Command(CMD_VIEW_107);
    EXPECT_EQ(CountInOwnHand(true), 3);
}

}  // namespace
