// The card table view's structure: what OnCreate builds, the layout's places, the seats and
// chairs, and the routing of the button commands to the requests.
#include "tests/game/card_table_fixture.h"

#include "engine/picture_entity.h"
#include "engine_ui/picture_number.h"
#include "game/table_links.h"

namespace {

TEST_F(CardTableTest, ButtonsClockAndSortLineAreWhereTheLayoutPutsThem) {
    MakeView(800, 600);
    // Play buttons 80 apart around the middle; sort line from R - 17 to R - 167 at B - 17.
    EXPECT_EQ(m_card->GetPassButton()->GetX(), 320);
    EXPECT_EQ(m_card->GetThrowButton()->GetX(), 400);
    EXPECT_EQ(m_card->GetHintButton()->GetX(), 480);
    const int cardHeight = m_card->GetCardSprite(0)->GetCardHeight();
    EXPECT_EQ(m_card->GetThrowButton()->GetY(), 600 - cardHeight - 60 - 30 - 15);
    const struct {
        const char* name;
        int x;
    } sort[] = {{"btn_SortBomb", 783}, {"btn_Sort3", 753},    {"btn_Sort2", 723},
                {"btn_Sort1", 693},    {"btn_SortType", 663}, {"btn_SortBig", 633}};
    for (const auto& s : sort) {
        EntityBase* button = m_objects->FindObject(s.name);
        ASSERT_NE(button, nullptr) << s.name;
        EXPECT_EQ(button->GetX(), s.x) << s.name;
        EXPECT_EQ(button->GetY(), 583) << s.name;
    }
    EXPECT_EQ(m_card->GetAutoPlayButton()->GetX(), 37);
    EXPECT_EQ(m_card->GetPassHint()->GetY(), m_card->GetThrowButton()->GetY() + 28);
    // The shared sizes: the card sizes and the own plate's height; the text colours.
    EXPECT_EQ(m_card->GetIntSetting(CFG_APP_LAYOUT_18), 71);
    EXPECT_EQ(m_card->GetIntSetting(CFG_APP_LAYOUT_21), 68);
    EXPECT_EQ(m_card->GetIntSetting(CFG_APP_LAYOUT_16), 60);
    EXPECT_EQ(m_card->GetIntSetting(CFG_APP_LAYOUT_19), cardHeight);
    EXPECT_EQ(m_card->GetIntSetting(CFG_APP_TEXT_COLOR_3), 0x404040);
    // Every button starts hidden; the tips hang on the sort buttons only.
    EXPECT_FALSE(m_card->GetThrowButton()->IsVisible());
    EXPECT_FALSE(m_card->GetStartButton()->IsVisible());
    EXPECT_EQ(m_card->GetAskCardButton()->GetHandCursor(), 0);
    EXPECT_EQ(m_card->GetPassButton()->GetHandCursor(), 1);
}

TEST_F(CardTableTest, StartButtonStandsBesideTheOwnPlateOnlyWhenTheSeatIsTaken) {
    MakeView(800, 600);
    m_card->ShowStartButton();
    EXPECT_EQ(m_card->GetStartButton()->GetX(), 400);
    EXPECT_EQ(m_card->GetStartButton()->GetY(), 450);
    m_card->GetBoard(0)->SetPlayer(0);
    m_card->ShowStartButton();
    EXPECT_EQ(m_card->GetStartButton()->GetX(), 525);
    EXPECT_EQ(m_card->GetStartButton()->GetY(), 600 - 60 - 135);
    EXPECT_TRUE(m_card->GetStartButton()->IsVisible());
}

TEST_F(CardTableTest, SeatsCountFromTheOwnChair) {
    m_game.SetSeat(2, 1002);
    MakeView();
    EXPECT_EQ(m_card->ChairToSeat(2), 0);
    EXPECT_EQ(m_card->ChairToSeat(0), 1);  // the chair after the own one
    EXPECT_EQ(m_card->ChairToSeat(1), 2);
    EXPECT_EQ(m_card->ChairToSeat(3), -1);
    EXPECT_EQ(m_card->SeatToChair(1), 0);
    EXPECT_EQ(m_card->SeatToChair(3), -1);
    EXPECT_EQ(m_card->GetNextChair(0), 2);  // play runs downwards
    EXPECT_EQ(m_card->GetPrevChair(2), 0);
    // Chairs far outside the table are none of its seats and never wrap into one.
    for (const int chair : {INT32_MAX, INT32_MIN, -1}) {
        EXPECT_EQ(m_card->ChairToSeat(chair), -1) << chair;
        EXPECT_EQ(m_card->SeatToChair(chair), -1) << chair;
    }
    EXPECT_EQ(m_card->GetNextChair(INT32_MAX), (INT32_MAX % 3 + 2) % 3);
    EXPECT_EQ(m_card->GetPrevChair(INT32_MAX), (INT32_MAX % 3 + 1) % 3);
    // An own chair that is none of the table's counts as chair 0.
    m_game.SetSeat(INT32_MAX, 1002);
    EXPECT_EQ(m_card->ChairToSeat(0), 0);
    EXPECT_EQ(m_card->ChairToSeat(2), 2);
    EXPECT_EQ(m_card->SeatToChair(1), 1);
    // One board per chair, each at its seat.
    for (int seat = 0; seat < 3; ++seat) EXPECT_EQ(m_card->GetBoard(seat)->GetSeatPosition(), seat);
    EXPECT_EQ(m_card->GetBoard(3), nullptr);
}

TEST_F(CardTableTest, OptionCommandsSendKindAndValue) {
    MakeView();
    m_game.client.answer = 10;
    const int32_t codes[] = {80000144, 80000145, 80000146, 80000147};
    for (int32_t code : codes) Send(code);
    ASSERT_EQ(m_game.client.sent.size(), 4u);
    const int32_t kinds[] = {0, 0, 0, 1}, values[] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i) {
        const SentRequest& r = m_game.client.sent[size_t(i)];
        EXPECT_EQ(r.code, REQ_TABLE_OPTION);
        EXPECT_EQ(r.body.size(), 40u);
        EXPECT_EQ(r.Word(16), kinds[i]);
        EXPECT_EQ(r.Word(20), values[i]);
    }
}

TEST_F(CardTableTest, TableClickEndsAutoPlayOnlyWhileItIsOn) {
    MakeView();
    InputState state;
    state.x = 100;
    state.y = 100;
    Send(CMD_TABLE_CLICK, 0, reinterpret_cast<intptr_t>(&state));
    EXPECT_TRUE(m_game.client.sent.empty());
    m_card->SetAutoPlay(1);
    Send(CMD_TABLE_CLICK, 0, reinterpret_cast<intptr_t>(&state));
    ASSERT_EQ(m_game.client.GameMessages(), std::vector<int32_t>{GD_AUTO_PLAY_OFF});
    EXPECT_EQ(m_game.client.sent[0].Word(20), 0);  // the own chair
    // A press on an object (hovered) is that object's.
    state.hoveredId = 5;
    Send(CMD_TABLE_CLICK, 0, reinterpret_cast<intptr_t>(&state));
    EXPECT_EQ(m_game.client.sent.size(), 1u);
}

}  // namespace
