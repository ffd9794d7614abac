// The game's table view around a round: the round's chat line and the day's round counter, the
// table rebuilt from a game state with bad card slots, the summary of the round's end with its
// name padding and signs, the result box (its sound, the full-close doubling, the button to a
// higher room, the level tip) and what closing it brings back.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "game/qsjp_card_sprite.h"
#include "net/hall_records.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "rules/crt_random.h"
#include "tests/game/qsjp_view_fixture.h"

namespace {

// Fixture for driving the table view without a server. A test writes the holder's records
// directly, calls the view's handler or sends a command, then reads what the view left behind:
// chat lines, delayed commands, played sounds, sent requests and the state of its pictures. These
// logs keep growing, so a test that counts entries from one call clears the log just before it.
class QsjpRoundTest : public QsjpViewTest {
protected:
    void SetUp() override {
        const struct {
            const char* name;
            int w, h, frames;
        } art[] = {
            // The loser's box is smaller: its corner stays clear where the winner's is drawn.
            {"结算框胜利", 460, 330, 1}, {"结算框失败", 100, 100, 1}, {"去高级房", 100, 32, 4},
            {"结算框关闭", 24, 24, 4},   {"全关", 90, 44, 1},
        };
        for (const auto& a : art) AddPicture(a.name, Animated(Strip(a.w, a.h, a.frames)));
        // The notice file lives in a program folder of the test's own.
        std::snprintf(m_folder, sizeof m_folder, "/tmp/qsjp_round_XXXXXX");
        // mkdtemp writes the real name over the X's in m_folder, so the path is usable only after
        // this call and must be passed to setenv afterwards. If it fails, the fatal assert ends
        // SetUp and the test body does not run.
        ASSERT_NE(::mkdtemp(m_folder), nullptr);
        ::setenv("QSJP_PROGRAM_DIR", m_folder, 1);
        plat::ResetProgramDir();
        MakeQsjpView();
        m_qsjp->InitTable();
        const char* names[3] = {"自己", "<c=255>左边", "右边"};
        for (int chair = 0; chair < 3; ++chair)
            std::snprintf(Seat(chair).name, sizeof Seat(chair).name, "%s", names[chair]);
    }
    void TearDown() override {
        SetRandSource(nullptr);
        // rmdir removes only an empty folder, so the file has to go first. Where a test never
        // produced it, remove fails harmlessly and its result is ignored.
        std::remove((std::string(m_folder) + "/NotifyMsg.ini").c_str());
        ::rmdir(m_folder);
        ::unsetenv("QSJP_PROGRAM_DIR");
        plat::ResetProgramDir();
    }
    CQsjpGameStateHolder& Holder() {
        return *dynamic_cast<CQsjpGameStateHolder*>(m_game.GetGameStateHolder());
    }
    PlayerRecord& Seat(int chair) { return m_game.GetPlayerTable().seats[chair]; }
    QsjpGameResultRecord& Result() { return Holder().GetResultRecord(); }
    // Counts the delayed commands that match both the code and the exact wait in milliseconds; the
    // same command queued with another wait does not count.
    int Delays(int32_t code, uint32_t ms) {
        int n = 0;
        for (const auto& d : m_qsjp->delays) n += d.first == ms && d.second == code;
        return n;
    }
    // The log entries carry a "*1" suffix after the sound's name. The comparison is on the whole
    // string, so a longer name that starts the same is not counted.
    int PlayedCount(const std::string& sound) {
        int n = 0;
        for (const std::string& s : m_qsjp->played) n += s == sound + "*1";
        return n;
    }
    // A result: own chair 0 with the score and silver changes, the others the opposite; no cards
    // left for the chair that went out (-1: none did).
    void SetResult(int32_t ownScore, int32_t ownSilver, int winner) {
        QsjpGameResultRecord& r = Result();
        // The whole record is reset first, so flags such as closedFlag or levelRuleFlag must be
        // set after SetResult, or they are lost.
        r = QsjpGameResultRecord{};
        for (int chair = 0; chair < 3; ++chair) {
            r.scoreDelta[chair] = chair == 0 ? ownScore : -ownScore;
            // The own silver is split into change and fee: for 150 the record holds 147 and a fee
            // of 3, which together give the 150 the summary is expected to show. The other chairs
            // pay no fee and get -150 directly.
            r.depositDelta[chair] = chair == 0 ? ownSilver - 3 : -ownSilver;
            r.fee[chair] = chair == 0 ? 3 : 0;
            // A winner of -1 equals no chair, so all three keep 2 cards and nobody counts as
            // having gone out.
            r.game.cardsLeftCount[chair] = chair == winner ? 0 : 2;
            for (int i = 0; i < 16; ++i) r.game.cardsLeftIds[chair][i] = -1;
        }
    }

    char m_folder[64] = {};
};

TEST_F(QsjpRoundTest, RoundLineShowsBaseSilverInSilverRoomsAndBaseScoreElsewhere) {
    GameStartRecord& start = Holder().GetStartRecord();
    start.gameCount = 7;
    // The two base values differ, so a line that took the wrong one for the room would not match.
    start.baseDeposit = 36;
    start.baseScore = 40;
    const struct {
        bool silver;
        const char* share;
        int32_t activity;
        std::string line;
    } cases[] = {
        {true, "来玩", 5, "\r\n<size=12>【第7局】基础银：<c=255>36<>两\r\n"},
        {false, "", 0, "\r\n<size=12>【第7局】基础分：<c=255>40<>分\r\n"},
    };
    // Both cases run on the same view, so the second also checks that the two buttons shown by the
    // first are hidden again and that the activity id returns to -1.
    for (const auto& c : cases) {
        m_game.SetSilverRoom(c.silver);
        std::snprintf(start.shareInfo, sizeof start.shareInfo, "%s", c.share);
        start.levelFloorWord = c.activity;  // the exchange activity's word
        m_game.chat.clear();
        m_qsjp->OnRoundInfo(nullptr, 0);
        ASSERT_FALSE(m_game.chat.empty());
        EXPECT_EQ(m_game.chat[0], c.line);
        EXPECT_EQ(Button("分享按钮")->IsVisible(), c.share[0] != '\0');
        EXPECT_EQ(Button("兑换活动按钮")->IsVisible(), c.activity >= 1);
        EXPECT_EQ(m_qsjp->Silver().ExchangeActivityId(), c.activity >= 1 ? c.activity : -1);
    }
}

TEST_F(QsjpRoundTest, NoticeBarFollowsTheDaysFirstTwentiethAndFiftiethRoundOnly) {
    std::vector<int> barRounds;
    // Going on to 51 shows that the bar stays away in the round right after the fiftieth as well.
    for (int round = 1; round <= 51; ++round) {
        m_qsjp->delays.clear();
        m_qsjp->OnRoundInfo(nullptr, 0);
        if (Delays(CMD_NOTICE_BAR, 5000) == 1) barRounds.push_back(round);
    }
    EXPECT_EQ(barRounds, (std::vector<int>{1, 20, 50}));
    // A spectator's rounds are not counted.
    m_game.SetSeat(0, 1000, 1);
    m_qsjp->delays.clear();
    m_qsjp->OnRoundInfo(nullptr, 0);
    EXPECT_EQ(Delays(CMD_NOTICE_BAR, 5000), 0);
}

TEST_F(QsjpRoundTest, GameStateRestoresCardSlotsAndLeavesBadOnesReset) {
    GameStateRecord& state = Holder().GetStateRecord();
    state.start.stateFlags = -1;  // the deal already finished
    state.start.currentChair = 1;
    state.seats[0].taskId = 13;
    state.seats[0].taskProgress = 2;
    Holder().SetForceQuitCount(2);
    // A slot is restored when its id lies in -1 to 51 and its owner in 0 to 2. Id -1 is a valid
    // card whose face is unknown, so it keeps its owner but lies face down. The bad rows each step
    // just outside one limit: owners 3 and -1, ids 52 and -2.
    const struct {
        int32_t id, owner, state;
        bool restored;
    } slots[] = {
        {5, 0, CARD_STATE_IN_HAND, true},   {-1, 1, CARD_STATE_IN_HAND, true},
        {51, 2, CARD_STATE_PLAYED, true},   {7, 3, CARD_STATE_IN_HAND, false},
        {8, -1, CARD_STATE_IN_HAND, false}, {52, 0, CARD_STATE_IN_HAND, false},
        {-2, 0, CARD_STATE_IN_HAND, false},
    };
    for (size_t i = 0; i < std::size(slots); ++i) {
        CardSlotRecord& slot = state.play.cardSlots[i];
        slot.id = slots[i].id;
        slot.owner = slots[i].owner;
        slot.state = slots[i].state;
        slot.position = int32_t(i);
        slot.playCount = 1;
    }
    // Drops the requests sent during set-up, so that the first two game data messages found below
    // come from OnGameStart.
    Sent().clear();
    m_qsjp->OnGameStart();
    for (size_t i = 0; i < std::size(slots); ++i) {
        const CCardSprite* card = m_qsjp->GetCardSprite(int(i));
        if (slots[i].restored) {
            EXPECT_EQ(card->m_ownerChair, slots[i].owner) << i;
            EXPECT_EQ(card->m_cardId, slots[i].id) << i;
            EXPECT_EQ(card->m_cardState, slots[i].state) << i;
            EXPECT_EQ(card->m_faceUp, slots[i].id != -1) << i;
        } else {
            // As a reset sprite: nobody's, no card, off the table.
            EXPECT_EQ(card->m_ownerChair, -1) << i;
            EXPECT_EQ(card->m_cardId, -1) << i;
            EXPECT_EQ(card->m_cardState, CARD_PLAYED_BEFORE) << i;
        }
    }
    EXPECT_EQ(m_qsjp->Panels().TaskKind(), 13);
    EXPECT_EQ(m_qsjp->Panels().TaskProgress(), 2);
    EXPECT_EQ(state.seats[0].chairWord, 2);
    std::vector<int32_t> messages;
    for (const SentRequest& r : Sent())
        if (r.code == REQ_GAME_DATA) messages.push_back(r.Word(8));
    // Fatal, because the next two lines index the list. Their order matters too: presence is
    // reported before the finished deal.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0], GD_PRESENT);
    EXPECT_EQ(messages[1], GD_DEAL_FINISHED);
    EXPECT_EQ(Holder().GetCurrentChair(), 1);
}

TEST_F(QsjpRoundTest, RoundSummaryPadsNamesAndSignsTheAmounts) {
    m_game.SetSilverRoom(true);
    std::snprintf(Seat(1).name, sizeof Seat(1).name, "%s", "<b>eighteen-bytes!");  // 18 bytes
    std::snprintf(Seat(2).name, sizeof Seat(2).name, "%s", "nineteen-bytes-long");
    SetResult(20, 150, 0);
    m_qsjp->OnGameEnd();
    const std::vector<std::string>& chat = m_game.chat;
    ASSERT_EQ(chat.size(), 6u);
    EXPECT_EQ(chat[0], "\r\n");
    EXPECT_EQ(chat[1], " <c=0><size=14>===本局结束===\r\n");
    // Names are padded to 19 bytes, counting each Chinese character as two: the own name takes 4,
    // which leaves 15 spaces.
    EXPECT_EQ(chat[2], " <c=255>[自己]" + std::string(15, ' ') + "<c=255>+150 两\r\n");
    // The padding is measured on the raw name, before its angle brackets are escaped with #. The
    // raw 18 bytes leave one space, although the escaped text is 20 bytes long.
    EXPECT_EQ(chat[3], " <c=2302755>[#<b#>eighteen-bytes!] <c=2302755>-150 两\r\n");
    // At 19 bytes the name fills the column, so no space follows the bracket.
    EXPECT_EQ(chat[4], " <c=2302755>[nineteen-bytes-long]<c=2302755>-150 两\r\n");
    EXPECT_EQ(chat[5], "\r\n");
}

TEST_F(QsjpRoundTest, RoundSummarySignsAZeroResult) {
    m_game.SetSilverRoom(false);
    // Zero takes the plus sign. The record's silver change is -3 here, so the line also shows that
    // a room without silver reports the score.
    SetResult(0, 0, 0);
    m_qsjp->OnGameEnd();
    ASSERT_EQ(m_game.chat.size(), 6u);
    EXPECT_EQ(m_game.chat[2], " <c=255>[自己]" + std::string(15, ' ') + "<c=255>+0 分\r\n");
}

TEST_F(QsjpRoundTest, WinnerVoicePlaysOnlyWhenAChairWentOut) {
    const struct {
        int winner;
        int voices;
    } cases[] = {{2, 1}, {-1, 0}};
    for (const auto& c : cases) {
        // Score and silver are both -10, so the round is lost whichever of them the room settles.
        SetResult(-10, -10, c.winner);
        m_qsjp->played.clear();
        m_qsjp->OnGameEnd();
        int voices = 0;
        // Either phrase counts as the winner's voice, so the test does not depend on which one is
        // picked.
        for (const std::string& s : m_qsjp->played)
            voices += s.find("我赢了") != std::string::npos || s.find("收工") != std::string::npos;
        EXPECT_EQ(voices, c.voices) << c.winner;
        // The score below 1: the loser's box and sound.
        EXPECT_EQ(PlayedCount("Snd_lose"), 1);
        EXPECT_TRUE(m_qsjp->Result().ResultBox()->IsVisible());
    }
}

TEST_F(QsjpRoundTest, FullCloseDoublesOnlyWithTheWordSetAndAPositiveOwnScore) {
    // The mark needs only the word, while doubling also needs a positive own score: the second row
    // loses with the word set and shows the mark undoubled. The last row must also clear the mark
    // left by the rows before it.
    const struct {
        int32_t closed, ownScore;
        bool mark, doubled;
    } cases[] = {{1, 30, true, true}, {1, -30, true, false}, {0, 30, false, false}};
    for (const auto& c : cases) {
        SetResult(c.ownScore, c.ownScore, c.ownScore > 0 ? 0 : 1);
        Result().game.closedFlag = c.closed;
        m_qsjp->played.clear();
        m_qsjp->ShowResultBox();
        EXPECT_EQ(m_qsjp->Result().FullCloseMark()->IsVisible(), c.mark) << c.ownScore;
        EXPECT_EQ(m_qsjp->Result().IsFullCloseShown(), c.doubled ? 1 : 0) << c.ownScore;
        EXPECT_EQ(PlayedCount(c.ownScore > 0 ? "Snd_win" : "Snd_lose"), 1);
    }
}

TEST_F(QsjpRoundTest, ResultBoxWinsAndLosesByWhatTheRoomSettles) {
    const struct {
        bool silverRoom;
        int32_t score, silver;
        // In a silver room the silver decides and the score is ignored: score 20 with silver 0 is
        // a loss, score -5 with silver 30 a win. Zero does not count as won.
        bool won;
    } cases[] = {
        {false, 20, 0, true}, {true, 20, 0, false}, {true, -5, 30, true}, {false, -20, 0, false}};
    std::vector<uint32_t> corner;
    for (const auto& c : cases) {
        m_game.SetSilverRoom(c.silverRoom);
        SetResult(c.score, c.silver, 0);
        m_qsjp->ShowResultBox();
        // The point (440, 310) lies inside the 460 by 330 winner's picture but outside the 100 by
        // 100 loser's one, so its pixel tells which was drawn.
        corner.push_back(m_qsjp->Result().ResultBox()->GetPixel(440, 310));
    }
    // The first case is a known win, so its pixel serves as the reference and no colour has to be
    // written here.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(corner[i] == corner[0], cases[i].won) << i;
}

TEST_F(QsjpRoundTest, HigherRoomButtonOnlyForAnAffordableRicherRoom) {
    Seat(0).silver = 5000;
    m_game.SetMatchItems(1);
    // The current hall item is 0; its minimum 100.
    for (const MatchItem& item : {MatchItem{0, 100}, MatchItem{7, 50}, MatchItem{8, 2000},
                                  MatchItem{9, 4000}, MatchItem{10, 6000}})
        m_game.AddMatchItem(item);
    // With 5000 silver, room 10 is too dear and room 7 asks less than the current 100. Rooms 8 and
    // 9 both qualify, and the one with the higher minimum, 4000, is chosen.
    EXPECT_EQ(m_qsjp->FindHigherRoom(), 9);
    SetResult(10, 10, 0);
    m_qsjp->ShowResultBox();
    PictureButton* ok = m_qsjp->Result().OkButton();
    CanvasEntity* box = m_qsjp->Result().ResultBox();
    EXPECT_TRUE(m_qsjp->Result().HigherRoomButton()->IsVisible());
    // The OK button moves left while the higher room button is shown; otherwise it sits at the
    // box's own x, as checked at the end.
    EXPECT_LT(ok->GetX(), box->GetX());
    EXPECT_EQ(m_qsjp->Result().HigherRoomId(), 9);

    Seat(0).silver = 1000;  // only rooms at or below the current one's minimum are affordable
    // The box is shown again without being closed, so this call has to undo the earlier offer: the
    // id, the second button and the shifted OK button.
    m_qsjp->ShowResultBox();
    EXPECT_EQ(m_qsjp->Result().HigherRoomId(), -1);
    EXPECT_FALSE(m_qsjp->Result().HigherRoomButton()->IsVisible());
    EXPECT_EQ(ok->GetX(), box->GetX());
}

TEST_F(QsjpRoundTest, LevelTipShowsForAWonOrLostLevelIconOnly) {
    SetResult(10, 10, 0);
    // Flag 1 on the own row gives the icon frame 4. The other rows keep the 0 from the reset
    // record, and their icons stay hidden.
    Result().game.levelRuleFlag[0] = 1;
    m_qsjp->ShowResultBox();
    PictureEntity* own = m_qsjp->Result().LevelIcon(0);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->IsVisible());
    EXPECT_EQ(own->GetCurrentFrame(), 4);
    EXPECT_FALSE(m_qsjp->Result().LevelIcon(1)->IsVisible());
    // The command's argument is the row of the box, and the tip is placed 90 pixels to the right
    // of that row's icon.
    Command(CMD_LEVEL_TIP_SHOW, 0);
    CanvasEntity* tip = m_qsjp->Result().LevelTip();
    EXPECT_TRUE(tip->IsVisible());
    EXPECT_EQ(tip->GetX(), own->GetX() + 90);
    Command(CMD_LEVEL_TIP_HIDE, 0);
    // The tip must be hidden at this point, or the check after the two invalid rows would prove
    // nothing.
    EXPECT_FALSE(tip->IsVisible());
    // A row whose icon shows neither frame, and a row outside the box, show nothing.
    Command(CMD_LEVEL_TIP_SHOW, 1);
    Command(CMD_LEVEL_TIP_SHOW, 7);
    EXPECT_FALSE(tip->IsVisible());
}

TEST_F(QsjpRoundTest, ClosingTheResultBringsTheStartButtonBackOutsideAGame) {
    SetResult(10, 10, 0);
    Result().game.closedFlag = 1;
    m_qsjp->ShowResultBox();
    ASSERT_EQ(m_qsjp->Result().IsFullCloseShown(), 1);
    // Hidden by hand, so that finding it visible later can only be the work of the close command.
    m_qsjp->GetStartButton()->Hide();
    m_qsjp->delays.clear();
    Command(CMD_RESULT_CLOSED);
    EXPECT_FALSE(m_qsjp->Result().ResultBox()->IsVisible());
    EXPECT_FALSE(m_qsjp->Result().FullCloseMark()->IsVisible());
    EXPECT_EQ(m_qsjp->Result().IsFullCloseShown(), 0);
    EXPECT_TRUE(m_qsjp->GetStartButton()->IsVisible());
    EXPECT_EQ(Delays(CMD_AUTO_FIX_CHECK, 200), 1);
}

}  // namespace
