// Card sprites: size classes, placements of every row, drawing by state, flights, the dirty
// rectangles of a move and the commands of the body.
#include "game/card_sprite.h"

#include <gtest/gtest.h>

#include "engine/picture_entity.h"
#include "game/qsjp_card_sprite.h"
#include "tests/game/table_fixture.h"

namespace {

class CardSpriteTest : public TableTest {
protected:
    // Makes the game's sprite by default and the base with Card<CCardSprite>. The fields are set
    // first, then the size is chosen, and Refresh comes last because it places and draws the card
    // from all of them. A test that changes a field later has to call Refresh itself.
    template <class T = CQsjpCardSprite>
    T* Card(int seat, int index, int count, int state = CARD_IN_HAND, bool faceUp = true) {
        auto* card = AddControl<T>();
        card->Reset();
        card->m_cardId = 5;
        card->m_cardState = state;
        card->m_seatPosition = seat;
        card->m_index = index;
        card->m_count = count;
        card->m_faceUp = faceUp;
        card->ChooseCardSize();
        card->Refresh();
        return card;
    }
    static CardPoint At(CCardSprite* card) {
        return CardPoint{int(card->GetX()), int(card->GetY())};
    }
};

void ExpectPoint(CardPoint p, int x, int y) {
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
}

// Both classes move to size 2 above 1000. The game's sprite takes size 3 above 1024, the base not
// until above 1400, so from 1025 to 1400 the two differ.
TEST_F(CardSpriteTest, SizeClassesFollowTheViewWidthWithEachClassThresholds) {
    struct Case {
        int width, game, base;
    } cases[] = {{1000, 1, 1}, {1001, 2, 2}, {1024, 2, 2},
                 {1025, 3, 2}, {1400, 3, 2}, {1401, 3, 3}};
    for (const Case& c : cases) {
        SetTable(c.width, 700);
        auto* game = Card(0, 0, 1);
        auto* base = Card<CCardSprite>(0, 0, 1);
        EXPECT_EQ(game->m_sizeClass, c.game) << c.width;
        EXPECT_EQ(base->m_sizeClass, c.base) << c.width;
    }
    SetTable(1025, 700);
    auto* big = Card(0, 0, 1);
    EXPECT_EQ(big->m_largeWidth, 98);
    EXPECT_EQ(big->m_largeHeight, 132);
    EXPECT_EQ(big->m_smallWidth, 71);
    EXPECT_EQ(big->m_smallHeight, 96);
    EXPECT_EQ(big->GetCardSpacing(), 22);
    EXPECT_EQ(big->GetSideSpacing(), 16);
}

TEST_F(CardSpriteTest, OwnHandRaisedArrangedAndSpectatorPile) {
    // Sixteen cards 16 apart are centred on 500, so the first lies 7.5 steps to the left: 500 -
    // 120 = 380. Raising lifts a card by 14, and arrange group 2 moves it 10 to the left.
    auto* card = Card(0, 0, 16);
    ExpectPoint(At(card), 380, 596);
    ExpectPoint(card->GetTarget(), 380, 596);
    card->Raise();
    ExpectPoint(At(card), 380, 582);
    card->m_arrangeGroup = 2;
    card->Lower();
    ExpectPoint(At(card), 370, 596);

    // The view's corner is added last.
    SetTable(1000, 700, 30, 40);
    // The arrange group is still 2 here, so the corner is added to 370, 596: 370 + 30 = 400 and
    // 596 + 40 = 636.
    card->Refresh();
    ExpectPoint(At(card), 400, 636);

    SetTable(1000, 700);
    m_app.SetRelaunchFields(1, 0);  // a spectator
    // The group is cleared so that its shift of 10 does not blur the pile's place in the middle, x
    // = 500.
    card->m_arrangeGroup = 0;
    card->m_faceUp = false;
    card->Refresh();
    ExpectPoint(At(card), 500, 596);
    card->m_faceUp = true;  // turned cards lie in their row
    card->Refresh();
    ExpectPoint(At(card), 380, 596);
}

TEST_F(CardSpriteTest, SideHandsArePilesFaceDownAndFansFaceUp) {
    // E = (350 - 220/2) / 3 = 80 above the middle; a 50 x 68 body turned.
    auto* left0 = Card(1, 0, 16, CARD_IN_HAND, false);
    auto* left5 = Card(1, 5, 16, CARD_IN_HAND, false);
    ExpectPoint(At(left0), 74, 270);
    ExpectPoint(At(left5), 74, 270);
    EXPECT_EQ(left0->GetBodyPicture()->GetAngle(), 270);
    // Opened, the fan starts half the hand below the pile: 16 / 2 * 13 = 104. Each further card on
    // the left lies 13 higher, while on the right the row starts 104 above and runs down.
    left0->m_faceUp = left5->m_faceUp = true;
    left0->Refresh();
    left5->Refresh();
    ExpectPoint(At(left0), 74, 270 + 104);
    ExpectPoint(At(left5), 74, 270 + 104 - 5 * 13);

    auto* right1 = Card(2, 1, 16);
    ExpectPoint(At(right1), 926, 270 + 13 - 104);
    EXPECT_EQ(right1->GetBodyPicture()->GetAngle(), 90);

    SetTable(1280, 760);  // class 3: 71 x 96 side cards, 16 apart; E = 90
    auto* big = Card(1, 1, 16);
    ExpectPoint(At(big), 88, 290 + 128 - 16);
    // Depth falls along a side fan and rises along the own row.
    EXPECT_EQ(big->GetZ(), 990);
    // Depths step by 10 from 1000: card 1 of the left fan has 1000 - 10 = 990, card 3 of the own
    // row 1000 + 30 = 1030.
    EXPECT_EQ(Card(0, 3, 16)->GetZ(), 1030);
}

TEST_F(CardSpriteTest, PlayedAndShowRows) {
    struct Case {
        int seat, index, count, x, y, z;
    } cases[] = {
        {0, 0, 3, 484, 446, 5240}, {0, 2, 3, 516, 446, 5242}, {1, 1, 3, 232, 270, 4917},
        {2, 0, 3, 736, 270, 4592}, {2, 2, 3, 768, 270, 4594},
    };
    // Played cards lie upright for every seat, with the 71 x 96 face even on the sides, where a
    // hand card is turned and smaller. Three own cards 16 apart centre on 500, hence 484 and 516.
    for (const Case& c : cases) {
        auto* card = Card(c.seat, c.index, c.count, CARD_JUST_PLAYED);
        ExpectPoint(At(card), c.x, c.y);
        EXPECT_EQ(card->GetZ(), c.z);
        EXPECT_EQ(card->GetBodyPicture()->GetAngle(), 0);
        EXPECT_TRUE(Shows(card->GetBodyPicture(), "牌正面71x96", 5));
    }
    // Show row: 82-pixel cards 92 apart centred on the view, face down as the 82 x 110 back.
    ExpectPoint(At(Card(0, 0, 3, CARD_SHOW_ROW)), 408, 100);
    // With two cards each lies half a step from the middle: 500 - 46 = 454 and 500 + 46 = 546.
    // With three the first lies a full step away, at 408.
    ExpectPoint(At(Card(0, 0, 2, CARD_SHOW_ROW)), 454, 100);
    auto* shown = Card(0, 1, 2, CARD_SHOW_ROW, false);
    ExpectPoint(At(shown), 546, 100);
    EXPECT_EQ(shown->GetZ(), 10);
    EXPECT_TRUE(Shows(shown->GetBodyPicture(), "牌背面82x110"));
    // The base has no show row and shows the deck.
    EXPECT_FALSE(Card<CCardSprite>(0, 0, 2, CARD_SHOW_ROW)->IsVisible());
    auto* deck = Card<CCardSprite>(0, 4, 0, CARD_IN_DECK);
    EXPECT_TRUE(deck->IsVisible());
    ExpectPoint(At(deck), 500 + 25 + 2, 350 + 4 - 216);
    EXPECT_EQ(deck->GetZ(), -4);
}

TEST_F(CardSpriteTest, FacesOnlyForKnownIdsFaceUpAndTintsOfMarkedAndHoveredCards) {
    struct Case {
        int id;
        bool faceUp, face;
    } cases[] = {{0, true, true},   {51, true, true},  {52, true, false},
                 {60, true, false}, {-1, true, false}, {5, false, false}};
    // Ids 0 to 51 have a face; 52, 60 and -1 show the back even when turned up. Both an own and a
    // side card are tried because their backs are different pictures.
    for (const Case& c : cases) {
        auto* own = Card(0, 0, 1);
        auto* side = Card(1, 0, 1);
        for (CCardSprite* card :
             {static_cast<CCardSprite*>(own), static_cast<CCardSprite*>(side)}) {
            card->m_cardId = c.id;
            card->m_faceUp = c.faceUp;
            card->Refresh();
        }
        // The remainder turns 60 into frame 6, while -1 stays -1 in C++. For ids without a face
        // the call merely has to answer that no such frame is shown.
        EXPECT_EQ(Shows(own->GetBodyPicture(), "牌正面71x96", c.id % 54), c.face) << c.id;
        EXPECT_EQ(Shows(own->GetBodyPicture(), "牌背面71x96"), !c.face) << c.id;
        EXPECT_EQ(Shows(side->GetBodyPicture(), "牌背面50x68"), !c.face) << c.id;
    }
    // Marked gives 0.7 with the tint, hovered 0.9. The mark is taken off before the hover is set,
    // so the test does not say which of them wins when both are on.
    auto* card = Card(0, 0, 1);
    card->m_marked = true;
    card->Refresh();
    EXPECT_DOUBLE_EQ(card->GetAlpha(), 0.7);
    EXPECT_EQ(card->GetBodyPicture()->GetPicture()->GetMatte(), uint32_t(kCardTintTag));
    card->m_marked = false;
    card->m_hover = true;
    card->Refresh();
    EXPECT_DOUBLE_EQ(card->GetAlpha(), 0.9);
    // `m_hover` is still set here, which shows that the face-down state overrides it.
    card->m_faceUp = false;  // a back is never tinted
    card->Refresh();
    EXPECT_DOUBLE_EQ(card->GetAlpha(), 1.0);
    EXPECT_EQ(card->GetBodyPicture()->GetPicture()->GetMatte(), uint32_t(kCardNeutralTag));

    for (int state : {0, 3, 7, 5}) {
        card->m_cardState = state;
        card->Refresh();
        EXPECT_FALSE(card->IsVisible()) << state;
    }
}

// While `m_flying` is set, Refresh updates the target and leaves the position alone. The test
// sends the done event itself instead of letting a flight run; the event clears the flag and puts
// the card on its target.
TEST_F(CardSpriteTest, AFlyingCardStaysUntilItsFlightIsDoneThenLandsOnItsPoint) {
    auto* card = Card(0, 0, 1, CARD_IN_HAND);
    const CardPoint before = At(card);
    card->m_cardState = CARD_JUST_PLAYED;
    card->m_flying = true;
    card->Refresh();
    ExpectPoint(At(card), before.x, before.y);
    ExpectPoint(card->GetTarget(), 500, 446);
    EventRecord done;
    MakeEventRecord(&done, card->GetId(), CMD_CARD_FLIGHT_DONE, 0, 0);
    EXPECT_EQ(card->OnEvent(&done), 1);
    EXPECT_FALSE(card->m_flying);
    ExpectPoint(At(card), 500, 446);
}

TEST_F(CardSpriteTest, AMovedCardDirtiesOnlyItsOldAndNewRectangles) {
    auto* card = Card(0, 0, 16);
    // The frames use up the rectangles left from creating the card; without them the list would
    // not start empty and the counts below would include them.
    Frame();
    Frame();
    ASSERT_TRUE(m_objects->GetDirtyRects().empty());
    card->Raise();
    // 71 x 96 around (380, 596) and around (380, 582): the two overlap in one rectangle.
    const std::vector<plat::RECT> dirty = m_objects->GetDirtyRects();
    ASSERT_EQ(dirty.size(), 1u);
    // Half of 71 is rounded up to 36 on the left, so the rectangle spans 344 to 415. Its height is
    // 110, from 534 to 644: the card's 96 plus the 14 it was raised.
    EXPECT_EQ(dirty[0].left, 380 - 36);
    EXPECT_EQ(dirty[0].top, 582 - 48);
    EXPECT_EQ(dirty[0].right, 380 - 36 + 71);
    EXPECT_EQ(dirty[0].bottom, 596 + 48);
    Frame();
    // A card that leaves the hand for the played row dirties where it was and where it lands.
    card->m_cardState = CARD_JUST_PLAYED;
    // As the single played card it lands at 500, 446. That rectangle ends at 494, above the old
    // one's top at 534, so the two stay separate.
    card->m_count = 1;
    card->Refresh();
    ASSERT_EQ(m_objects->GetDirtyRects().size(), 2u);
    EXPECT_EQ(m_objects->GetDirtyRects()[0].top, 582 - 48);
    EXPECT_EQ(m_objects->GetDirtyRects()[1].top, 446 - 48);
}

// The view must receive the sprite as `param1`, not the body picture that was hit. Comparing the
// whole list also rules out extra events, and it shows that the press reports the pointer's entry
// before the button.
TEST_F(CardSpriteTest, BodyEventsReachTheTableViewWithTheSprite) {
    auto* card = Card(0, 0, 16);
    Frame();
    Press(int(card->GetX()), int(card->GetY()));
    Release(int(card->GetX()), int(card->GetY()));
    std::vector<int> codes;
    for (const EventRecord& e : m_view->events) {
        codes.push_back(e.code);
        EXPECT_EQ(e.param1, reinterpret_cast<intptr_t>(card));
    }
    EXPECT_EQ(codes,
              (std::vector<int>{CMD_CARD_MOUSEENTER, CMD_CARD_LBUTTONDOWN, CMD_CARD_LBUTTONUP}));
}

}  // namespace
