// The pop-up menu: its layout, the items' looks in pixels, hiding on focus loss, the choice
// reported by the item, enabling by the items' own click bindings and the lookups.
#include <gtest/gtest.h>

#include <vector>

#include "engine/canvas_entity.h"
#include "engine_ui/invert_rgb.h"
#include "engine_ui/menu_item.h"
#include "engine_ui/popup_menu.h"
#include "tests/engine_ui/control_fixture.h"

namespace {

// Builds a three-item pop-up menu, drives it with mouse and focus input, and checks what it draws
// and reports. ThreeItemMenu gives most tests the same start: a shown menu, already laid out,
// whose body holds the focus. Every item sends its own code to the fixture's receiver, so the
// received list tells which item was chosen. Looks are read from an item's canvas right after the
// pointer event that causes them, which makes the order of moves, presses and releases part of
// each test.
class MenuTest : public ControlTest {
protected:
    // A shown menu of three 100 x 30 items centred on (400, 300), holding the focus.
    PopupMenu* ThreeItemMenu() {
        auto* menu = AddControl<PopupMenu>();
        menu->Create(100, 30, 12, 0xffffff);
        for (int i = 0; i < 3; ++i) {
            // Codes run 50001, 50002, 50003 by index, so a received code minus kChosen is the
            // index of the chosen item.
            const EventRecord click = To(kChosen + i);
            menu->AddItem(kCaptions[i], &click, 0x000000, 0);
        }
        menu->MoveTo(400, 300);
        menu->Show();
        menu->Invalidate();
        // The menu hides on losing the focus, so it has to hold it first; without this step a
        // click elsewhere would take nothing away.
        m_input->SetFocus(menu->GetBody()->GetId());
        Deliver();
        return menu;
    }

    static constexpr int kChosen = 50001;
    static constexpr const char* kCaptions[3] = {"Copy", "Paste", "Clear"};
};

TEST_F(MenuTest, ItemsStandInAColumnInsideTheMargin) {
    PopupMenu* menu = ThreeItemMenu();
    // The margin is 2 pixels on each side: 100 + 4 = 104 wide, and 3 * 30 + 4 = 94 high.
    EXPECT_EQ(menu->GetWidth(), 104);
    EXPECT_EQ(menu->GetHeight(), 94);
    auto* body = dynamic_cast<CanvasEntity*>(menu->GetBody());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetCanvasWidth(), 104);
    EXPECT_EQ(body->GetPixel(0, 0), 0x000000u);
    const double left = menu->GetLeft(), top = menu->GetTop();
    for (int i = 0; i < 3; ++i) {
        MenuItem* item = menu->GetItem(i);
        ASSERT_NE(item, nullptr);
        // GetX and GetY give an item's centre: 2 + 100 / 2 = 52 across, and 2 + 30 / 2 = 17 down
        // for the first item, then 47 and 77.
        EXPECT_EQ(item->GetX(), left + 52) << i;
        EXPECT_EQ(item->GetY(), top + 17 + 30 * i) << i;
        EXPECT_TRUE(item->IsVisible()) << i;
        EXPECT_DOUBLE_EQ(item->GetZ(), menu->GetZ() + 0.01) << i;
    }
    EXPECT_EQ(menu->GetItem(3), nullptr);
    EXPECT_EQ(menu->GetItem(-1), nullptr);

    menu->MoveBy(10, 20);  // the items follow
    // left and top were read before the move, hence 52 + 10 = 62 and 17 + 20 = 37.
    EXPECT_EQ(menu->GetItem(0)->GetX(), left + 62);
    EXPECT_EQ(menu->GetItem(0)->GetY(), top + 37);
}

TEST_F(MenuTest, HoverPressAndLeaveLooks) {
    PopupMenu* menu = ThreeItemMenu();
    MenuItem* item = menu->GetItem(1);
    CanvasEntity* c = item->GetCanvas();
    const int x = int(item->GetX()), y = int(item->GetY());
    // (2, 2) lies inside the frame and shows the background; (0, 0) lies on the frame itself.
    auto inside = [&] { return c->GetPixel(2, 2); };

    EXPECT_EQ(inside(), 0xffffffu);
    MoveTo(x, y);
    // White under a 0.2 blue veil: red and green 255 x 204 / 256, blue 255 x 255 / 256.
    EXPECT_EQ(inside(), 0xfecbcbu);
    EXPECT_EQ(c->GetPixel(0, 0), 0x00BB5B6Cu);
    EXPECT_EQ(Glyphs()->m_font.weight, 700);
    Press(x, y);
    // Pressing inverts the whole hover look, frame included, so the expected values derive from
    // the hover colours above.
    EXPECT_EQ(inside(), InvertRgb(0xfecbcb));
    EXPECT_EQ(c->GetPixel(0, 0), InvertRgb(0x00BB5B6C));
    Release(x, y);
    EXPECT_EQ(Received(), std::vector<int>{kChosen + 1});
    EXPECT_TRUE(menu->IsVisible());  // a choice keeps it open
    // One item height further down the pointer is over item 2, so item 1 gets its leave.
    MoveTo(x, y + 30);
    EXPECT_EQ(inside(), 0xffffffu);
    EXPECT_EQ(c->GetPixel(0, 0), 0xffffffu);  // no border in the normal look
    EXPECT_EQ(c->GetAlpha(), 1.0);
}

TEST_F(MenuTest, LosingTheFocusHidesMenuAndItems) {
    PopupMenu* menu = ThreeItemMenu();
    MenuItem* item = menu->GetItem(0);
    Click(int(item->GetX()), int(item->GetY()));
    EXPECT_TRUE(menu->IsVisible());  // focus stays inside the menu
    // The menu covers 348 to 452 across and 253 to 347 down, so this point is well outside it.
    Click(700, 550);                 // elsewhere
    EXPECT_FALSE(menu->IsVisible());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(menu->GetItem(i)->IsVisible()) << i;
}

TEST_F(MenuTest, EnableItemGoesByTheItemsOwnClickBindings) {
    PopupMenu* menu = ThreeItemMenu();
    MenuItem* bound = menu->GetItem(2);
    // This adds a second message to the click, next to the one AddItem was given; only this kind
    // can be found by EnableItem.
    bound->BindEventTo(EVT_CLICK, m_receiver->GetId(), 777, 0, 0);

    menu->EnableItem(m_receiver->GetId(), kChosen, false);  // a click message, not a binding
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(menu->GetItem(i)->IsEnabled()) << i;
    menu->EnableItem(m_receiver->GetId(), 777, false);
    EXPECT_FALSE(bound->IsEnabled());
    EXPECT_EQ(bound->GetCanvas()->GetAlpha(), 0.3);
    EXPECT_TRUE(menu->GetItem(1)->IsEnabled());
    // A disabled item sends neither its click message nor the bound one.
    Click(int(bound->GetX()), int(bound->GetY()));
    EXPECT_TRUE(Received().empty());

    menu->EnableItem(m_receiver->GetId(), 777, true);
    Click(int(bound->GetX()), int(bound->GetY()));
    // The message given to AddItem arrives before the one bound later.
    EXPECT_EQ(Received(), (std::vector<int>{kChosen + 2, 777}));
}

TEST_F(MenuTest, FindItemComparesEveryByte) {
    PopupMenu* menu = ThreeItemMenu();
    const EventRecord click = To(kChosen);
    MenuItem* chinese = menu->AddItem("复制", &click, 0x0000ff, 0);
    EXPECT_EQ(menu->FindItem("Paste"), menu->GetItem(1));
    EXPECT_EQ(menu->FindItem("paste"), nullptr);
    EXPECT_EQ(menu->FindItem("Past"), nullptr);
    EXPECT_EQ(menu->FindItem("复制"), chinese);
    EXPECT_EQ(menu->FindItem(nullptr), nullptr);
    EXPECT_EQ(menu->GetHeight(), 4 * 30 + 4);
}

TEST_F(MenuTest, MenuWithoutItemsHidesOnLayout) {
    auto* menu = AddControl<PopupMenu>();
    menu->Create(100, 30, 12, 0xffffff);
    menu->Show();
    // Show alone precedes this, so it is the layout that finds no items and hides the menu.
    menu->Layout();
    EXPECT_FALSE(menu->IsVisible());
}

}  // namespace
