// What the table shows over what, read from the presented frame: the marks of a round to come
// stand on a clear table, the first player's mark goes when the first play lands, the own
// seat's bomb loss stands clear of its pass word, and a table rebuilt from a running game draws
// no start button.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine_ui/picture_number.h"
#include "game/qsjp_card_sprite.h"
#include "game/qsjp_player_board.h"
#include "tests/game/placed_rects.h"
#include "tests/game/qsjp_view_fixture.h"

namespace {

class QsjpOverlapsTest : public QsjpViewTest {
protected:
    QsjpOverlapsTest() {
        const struct {
            const char* name;
            int w, h, frames;
        } art[] = {
            {"放大版_animation_Ready", 88, 44, 4},
            {"放大版_不出", 100, 50, 1},
            {"先出牌", 110, 44, 6},
            {"结算框胜利", 460, 330, 1},
            {"结算框失败", 460, 330, 1},
            {"去高级房", 100, 32, 4},
            {"结算框关闭", 24, 24, 4},
            {"全关", 90, 44, 1},
            {"奖励数字", 16, 22, 12},
            {"炸弹", 60, 30, 1},
            {"jian银子", 44, 24, 1},
            {"加银子", 44, 24, 1},
        };
        for (const auto& a : art) AddPicture(a.name, Animated(Strip(a.w, a.h, a.frames)));
    }
    void SetUp() override {
        MakeQsjpView();
        m_qsjp->InitTable();
    }
    CQsjpGameStateHolder& Holder() {
        return *dynamic_cast<CQsjpGameStateHolder*>(m_game.GetGameStateHolder());
    }
    // The sprite lies on the table as the chair's card: played, or in its hand.
    CCardSprite* Lay(int sprite, int chair, int id, int state, int index = 0, int count = 1) {
        CCardSprite* card = m_qsjp->GetCardSprite(sprite);
        card->Reset();
        card->m_cardId = id;
        card->m_ownerChair = chair;
        card->m_seatPosition = m_qsjp->ChairToSeat(chair);
        card->m_cardState = state;
        card->m_index = index;
        card->m_count = count;
        card->m_faceUp = true;
        card->Refresh();
        return card;
    }
    // How many pixels of the presented frame hiding the objects changes: 0 when none of them
    // is drawn. Their visibility is given back afterwards.
    int DrawnPixels(std::initializer_list<EntityBase*> objects) {
        const ShownFrame now = Shown();
        std::vector<EntityBase*> hidden;
        for (EntityBase* o : objects)
            if (o && o->IsVisible()) {
                o->Hide();
                o->Invalidate();
                hidden.push_back(o);
            }
        const ShownFrame without = Shown();
        for (EntityBase* o : hidden) {
            o->Show();
            o->Invalidate();
        }
        return Changed(now, without);
    }
    void LetFramesPass(int n = 50) {
        for (int i = 0; i < n; ++i) Frame();
    }
};

TEST_F(QsjpOverlapsTest, TheNextRoundsMarksAndStartButtonStandOnAClearTable) {
    // The round's end: the left seat (chair 1) passed on the right seat's last card, the own
    // last play and two own cards left lie on the table, the left seat's play from before.
    CCardSprite* left = Lay(20, 1, 24, CARD_JUST_PLAYED);
    CCardSprite* right = Lay(40, 2, 36, CARD_JUST_PLAYED);
    CCardSprite* ownPlay = Lay(0, 0, 44, CARD_JUST_PLAYED);
    CCardSprite* ownLeft[2] = {Lay(1, 0, 30, CARD_IN_HAND, 0, 2),
                               Lay(2, 0, 31, CARD_IN_HAND, 1, 2)};
    CCardSprite* leftLeft = Lay(21, 1, 25, CARD_IN_HAND);
    m_qsjp->UpdateHandCount(1);
    EntityBase* leftCount = m_qsjp->GetBoard(1)->GetRestCards();
    ASSERT_GT(DrawnPixels({leftCount}), 0) << "the left seat's count of one";
    m_qsjp->ShowPassMark(1, kPassMark, 0);
    auto* leftBoard = dynamic_cast<CQsjpPlayerBoard*>(m_qsjp->GetBoard(1));
    ASSERT_NE(leftBoard, nullptr);
    ASSERT_GT(DrawnPixels({leftBoard->GetWord()}), 0) << "the pass word is drawn";

    QsjpGameResultRecord& result = Holder().GetResultRecord();
    result = QsjpGameResultRecord{};
    for (int chair = 0; chair < 3; ++chair) {
        result.game.cardsLeftCount[chair] = chair == 2 ? 0 : 2;
        for (int& id : result.game.cardsLeftIds[chair]) id = -1;
    }
    m_qsjp->OnGameEnd();
    EXPECT_EQ(DrawnPixels({leftBoard->GetWord()}), 0) << "the pass word went with the round";
    EXPECT_GT(DrawnPixels({left, right, ownPlay}), 0) << "the last plays stay by the result";

    // The others start the next round while the result box is open: each one's ready mark
    // keeps its place, and its last play goes from under it.
    for (const auto& [chair, card] : {std::pair{1, left}, std::pair{2, right}}) {
        SCOPED_TRACE(chair);
        m_qsjp->OnPlayerStarted(chair);
        PictureEntity* ready = m_qsjp->GetBoard(m_qsjp->ChairToSeat(chair))->GetStatusPicture();
        ASSERT_NE(ready, nullptr);
        EXPECT_TRUE(Overlap(PlacedRectOf(ready), PlacedRectOf(card)))
            << "the mark stands where the play lay";
        EXPECT_GT(DrawnPixels({ready}), 0);
        EXPECT_EQ(DrawnPixels({card}), 0);
    }
    EXPECT_GT(DrawnPixels({ownPlay}), 0) << "the own play stays while the result shows";

    // The result closed: the start button over the own play, its slogan over the own hand,
    // which go.
    Command(CMD_RESULT_CLOSED);
    EntityBase* start = m_qsjp->GetStartButton();
    EntityBase* slogan = m_qsjp->GetSlogan();
    EXPECT_TRUE(Overlap(PlacedRectOf(slogan), PlacedRectOf(ownLeft[0])));
    EXPECT_GT(DrawnPixels({start}), 0);
    EXPECT_GT(DrawnPixels({slogan}), 0);
    EXPECT_EQ(DrawnPixels({ownPlay, ownLeft[0], ownLeft[1]}), 0);
    EXPECT_EQ(DrawnPixels({leftLeft, leftCount}), 0) << "a seat's count goes with its cards";
    for (int chair : {1, 2})
        EXPECT_GT(DrawnPixels({m_qsjp->GetBoard(m_qsjp->ChairToSeat(chair))->GetStatusPicture()}),
                  0)
            << "chair " << chair << "'s ready mark stays";
}

TEST_F(QsjpOverlapsTest, TheFirstPlayersMarkGoesWhenTheFirstPlayLands) {
    Holder().SetStateFlags(0x101);
    for (int chair = 0; chair < 3; ++chair) {
        SCOPED_TRACE(chair);
        m_qsjp->InitTable();
        Holder().SetCurrentChair(chair);
        Lay(0, chair, 44, CARD_IN_HAND, 0, 2);
        Lay(1, chair, 45, CARD_IN_HAND, 1, 2);
        m_qsjp->AnnounceFirstPlayer();
        EntityBase* mark = m_qsjp->Bombs().FirstPlayerPicture();
        ASSERT_NE(mark, nullptr);
        ASSERT_GT(DrawnPixels({mark}), 0);
        PlayCardsRecord play;
        play.chair = chair;
        play.nextChair = m_qsjp->GetNextChair(chair);
        play.spare24[1] = 15;
        play.play.type = CT_SINGLE;
        play.play.value = 44;
        play.play.count = 1;
        play.play.cards[0] = 44;
        m_qsjp->OnCardsThrown(play);
        LetFramesPass();  // the card has landed
        CCardSprite* card = m_qsjp->FindSpriteById(44);
        ASSERT_NE(card, nullptr);
        ASSERT_EQ(card->m_cardState, CARD_JUST_PLAYED);
        EXPECT_EQ(DrawnPixels({mark}), 0) << "the mark stood at " << PlacedRectOf(mark)
                                          << ", the play lies at " << PlacedRectOf(card);
        EXPECT_GT(DrawnPixels({card}), 0);
        // The deal's end reaching the view after that play announces nobody: the turn has
        // moved on to the next chair.
        m_qsjp->played.clear();
        m_qsjp->AnnounceFirstPlayer();
        EXPECT_EQ(DrawnPixels({mark}), 0);
        EXPECT_TRUE(m_qsjp->played.empty());
    }
}

TEST_F(QsjpOverlapsTest, TheOwnSeatsBombLossStandsClearOfItsPassWord) {
    Holder().GetStartRecord().baseDeposit = 100;
    auto* own = dynamic_cast<CQsjpPlayerBoard*>(m_qsjp->GetBoard(0));
    ASSERT_NE(own, nullptr);
    // A side seat's bomb, which the own seat cannot beat: its loss shows as it passes.
    for (int seat : {1, 2}) {
        SCOPED_TRACE(seat);
        uint8_t record[16] = {};
        const int32_t chair = m_qsjp->SeatToChair(seat);
        std::memcpy(record + 12, &chair, sizeof chair);
        m_qsjp->OnBombScored(record, sizeof record);
        m_qsjp->ShowPassMark(0, kPassMark, 0);
        LetFramesPass(20);  // faded in
        PictureEntity* word = own->GetWord();
        ASSERT_NE(word, nullptr);
        EXPECT_GT(DrawnPixels({word}), 0);
        // The loss's coin and its number (the first two pictures for the left seat's bomb, the
        // second two for the right seat's).
        const int i = seat == 1 ? 0 : 1;
        EntityBase* coin = m_qsjp->Bombs().ScorePicture(i);
        auto* number = dynamic_cast<PictureNumber*>(m_qsjp->Bombs().ScorePicture(3 + i));
        ASSERT_NE(coin, nullptr);
        ASSERT_NE(number, nullptr);
        for (EntityBase* amount : {coin, static_cast<EntityBase*>(number->GetCanvas())}) {
            EXPECT_FALSE(Overlap(PlacedRectOf(amount), PlacedRectOf(word)))
                << PlacedRectOf(amount) << " under the word at " << PlacedRectOf(word);
            EXPECT_GT(DrawnPixels({amount}), 0);
        }
        own->HideWord();
    }
}

TEST_F(QsjpOverlapsTest, ATableEnteredInPlayDrawsNoStartButtonOrReadyMarks) {
    // Seated before the game state arrived: the start button and a ready mark are up.
    m_qsjp->ShowStartButton();
    m_qsjp->GetBoard(1)->ShowReady();
    ASSERT_GT(DrawnPixels({m_qsjp->GetStartButton()}), 0);
    GameStateRecord& state = Holder().GetStateRecord();
    state.start.stateFlags = -1;
    state.start.currentChair = 0;  // the own turn
    for (int i = 0; i < 16; ++i) {
        CardSlotRecord& slot = state.play.cardSlots[i];
        slot.id = 20 + i;
        slot.owner = i % 2 ? 1 : 0;
        slot.state = CARD_STATE_IN_HAND;
        slot.position = i / 2;
        slot.playCount = 8;
    }
    Holder().SetStateFlags(0x101);
    m_game.SetPlaying();
    m_qsjp->OnGameStart();
    EXPECT_EQ(DrawnPixels({m_qsjp->GetStartButton(), m_qsjp->GetSlogan()}), 0);
    EXPECT_EQ(DrawnPixels({m_qsjp->GetBoard(1)->GetStatusPicture()}), 0);
    EXPECT_GT(DrawnPixels({m_qsjp->GetThrowButton()}), 0) << "the own turn's buttons show";
}

}  // namespace
