// The card counter: its card and seat lists, the count it draws, the menu and the seat boards.
#include "game/card_counter_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine_ui/menu_item.h"
#include "engine_ui/popup_menu.h"
#include "tests/game/table_fixture.h"

namespace {

class CardCounterTest : public TableTest {
protected:
    CardCounterTest() {
        const struct {
            const char* name;
            int w, h, frames;
        } art[] = {
            {"bit_cardmaster", 300, 170, 1},      {"bit_cardmaster_player", 146, 78, 1},
            {"bit_cardmaster_small", 24, 32, 54}, {"bit_cardmaster_shape", 18, 19, 4},
            {"bit_cardrank", 16, 13, 13},         {"btn_redcross", 22, 22, 4},
            {"btn_popmenu", 44, 22, 4},
        };
        for (const auto& a : art) AddPicture(a.name, Strip(a.w, a.h, a.frames));
        m_app.SetOwnSeat(1, 102);
        Seat(0, 101, "下家");
        Seat(1, 102, "自己");
        Seat(2, 103, "上家");
        m_counter = AddControl<CCardCounterPanel>();
    }

    std::vector<int32_t> Cards(int n = CCardCounterPanel::kCards) const {
        const int32_t* c = m_counter->GetCards();
        return {c, c + n};
    }
    // The pixel a canvas answers where frame n (n > 0) of a test strip was blended onto an
    // opaque plate: the strip's word n + 1 loses its lowest level in the blend.
    static uint32_t DrawnFrame(int n) { return uint32_t(n) << 16; }
    // The characters drawn since the last call, as UTF-32.
    std::u32string Drawn() {
        std::u32string text(Glyphs()->m_drawn.begin(), Glyphs()->m_drawn.end());
        Glyphs()->m_drawn.clear();
        return text;
    }

    CCardCounterPanel* m_counter = nullptr;
};

TEST_F(CardCounterTest, RemovingKeepsTheCardsInFrontAndASecondRemovalChangesNothing) {
    for (int32_t id : {5, 7, 9, 11}) m_counter->AddCard(id);
    m_counter->RemoveCard(7);
    const std::vector<int32_t> once = Cards();
    EXPECT_EQ(m_counter->GetCount(), 3);
    EXPECT_EQ(Cards(4), (std::vector<int32_t>{5, 9, 11, -1}));
    m_counter->RemoveCard(7);
    EXPECT_EQ(Cards(), once);
    EXPECT_EQ(m_counter->GetCount(), 3);
    // The freed place is the next one filled; a full list takes nothing more.
    m_counter->AddCard(20);
    EXPECT_EQ(Cards()[3], 20);
    for (int i = 0; i < 60; ++i) m_counter->AddCard(30);
    EXPECT_EQ(m_counter->GetCount(), CCardCounterPanel::kCards);
    m_counter->Reset();
    EXPECT_EQ(m_counter->GetCount(), 0);
    EXPECT_EQ(Cards(), std::vector<int32_t>(CCardCounterPanel::kCards, -1));
}

TEST_F(CardCounterTest, RedrawOrdersByPlayAndCountsWhatIsLeft) {
    // The 2 of diamonds (0) orders above the A of spades (51), the 3 of clubs (14) lowest.
    for (int32_t id : {0, 51, 14, 1, 27, 40}) m_counter->AddCard(id);
    m_counter->RemoveCard(27);
    m_counter->RemoveCard(40);
    Drawn();
    m_counter->Redraw();
    EXPECT_EQ(Drawn().substr(0, 4), U"剩余4张");
    EXPECT_EQ(Cards(5), (std::vector<int32_t>{1, 14, 51, 0, -1}));
}

TEST_F(CardCounterTest, SeatListsTakeSixteenCardsAndFaceUpCardsReplaceHiddenOnes) {
    constexpr int32_t down = CCardCounterPanel::kFaceDownCard;
    // Chair 2 sits at seat 1 from the own chair 1, chair 0 at seat 2.
    m_counter->AddSeatCard(2, down);
    m_counter->AddSeatCard(2, down);
    m_counter->AddSeatCard(2, 8);
    m_counter->AddSeatCard(2, down);
    const int32_t* left = m_counter->GetSeatCards(1);
    EXPECT_EQ(std::vector<int32_t>(left, left + 4), (std::vector<int32_t>{8, down, down, -1}));

    for (int32_t id = 0; id < 17; ++id) m_counter->AddSeatCard(0, id);
    const int32_t* right = m_counter->GetSeatCards(2);
    EXPECT_EQ(right[15], 15);
    EXPECT_EQ(std::count(right, right + 16, 16), 0);

    // Chairs without a seat are dropped, never written around the lists.
    m_counter->AddSeatCard(-1, 3);
    m_counter->AddSeatCard(3, 3);
    for (int seat = 0; seat < 3; ++seat)
        EXPECT_EQ(std::count(m_counter->GetSeatCards(seat), m_counter->GetSeatCards(seat) + 16, 3),
                  seat == 2 ? 1 : 0);
    EXPECT_EQ(m_counter->GetCount(), 0);
}

TEST_F(CardCounterTest, MenuOpensTheOtherPlayersBoardsAndClosingAllKeepsTheOwn) {
    m_counter->Show();
    m_counter->ShowMenu(100, 100);
    PopupMenu* menu = m_counter->GetMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(menu->GetItem(0)->GetText(), "上家");
    EXPECT_EQ(menu->GetItem(1)->GetText(), "下家");
    EXPECT_EQ(menu->GetItem(2)->GetText(), "全部展开");
    EXPECT_NEAR(menu->GetZ(), m_counter->GetZ() + 100, 0.5);
    // A second press hides it.
    m_counter->ShowMenu(100, 100);
    EXPECT_FALSE(menu->IsVisible());

    m_counter->ShowSeatBoard(1);  // the own seat's board, opened from outside the menu
    EventRecord all{m_counter->GetId(), CMD_COUNTER_OPEN_ALL, 0, 0};
    m_counter->OnEvent(&all);
    for (int seat = 0; seat < 3; ++seat) {
        ASSERT_NE(m_counter->GetSeatBoard(seat), nullptr);
        EXPECT_TRUE(m_counter->GetSeatBoard(seat)->IsVisible());
    }
    EventRecord none{m_counter->GetId(), CMD_COUNTER_CLOSE_ALL, 0, 0};
    m_counter->OnEvent(&none);
    EXPECT_TRUE(m_counter->GetSeatBoard(0)->IsVisible());
    EXPECT_FALSE(m_counter->GetSeatBoard(1)->IsVisible());
    EXPECT_FALSE(m_counter->GetSeatBoard(2)->IsVisible());

    // A renamed player is renamed in the menu.
    Seat(2, 103, "新来的");
    m_counter->RefreshMenu();
    EXPECT_EQ(menu->GetItem(0)->GetText(), "新来的");
}

TEST_F(CardCounterTest, SeatBoardDrawsTheCornerStripsInRowsOfTen) {
    for (int32_t id = 1; id <= 11; ++id) m_counter->AddSeatCard(2, id);
    m_counter->ShowSeatBoard(2);
    CanvasEntity* board = m_counter->GetSeatBoard(1);
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->IsVisible());
    // Place k at (k % 10 * 12 + 13, k / 10 * 28 + 20) shows face frame id; the twelfth place
    // and everything right of the strips stays the plate.
    const uint32_t plate = board->GetPixel(140, 70);
    EXPECT_EQ(board->GetPixel(13, 20), DrawnFrame(1));
    EXPECT_EQ(board->GetPixel(24, 47), DrawnFrame(1));
    EXPECT_EQ(board->GetPixel(25, 30), DrawnFrame(2));
    EXPECT_EQ(board->GetPixel(121 + 11, 30), DrawnFrame(10));
    EXPECT_EQ(board->GetPixel(13, 58), DrawnFrame(11));
    EXPECT_EQ(board->GetPixel(25, 58), plate);
    EXPECT_EQ(board->GetPixel(12, 30), plate);
    // A card shown while the board is open is drawn at once.
    m_counter->AddSeatCard(2, 30);
    EXPECT_EQ(board->GetPixel(25, 58), DrawnFrame(30));
}

TEST_F(CardCounterTest, PlaceSitsInTheTablesBottomRightCorner) {
    SetTable(1280, 760);
    m_counter->Place();
    EXPECT_EQ(m_counter->GetRight(), 1280);
    EXPECT_EQ(m_counter->GetBottom(), 760 - 30);
}

}  // namespace
