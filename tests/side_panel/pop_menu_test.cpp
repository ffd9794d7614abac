// The side panel's pop-up menu: an empty menu hides, items stand centred one under the other,
// commands enable and disable the items bound to them, separators, captions found byte for
// byte and centred, and the looks of an item.
#include <gtest/gtest.h>

#include "engine/canvas_entity.h"
#include "side_panel/pop_menu.h"
#include "side_panel/pop_menu_item.h"
#include "tests/side_panel/box_fixture.h"

namespace {

class PopMenuTest : public SkinTest {
protected:
    // Items of this menu are 100 wide and 20 high with text of size 12. The sizes expected in the
    // tests are worked out from these three numbers.
    CPopMenu* Menu() {
        auto* menu = AddControl<CPopMenu>();
        menu->Create(100, 20, 12, 0xff00ff);
        menu->MoveTo(200, 100);
        menu->Show();
        return menu;
    }
};

TEST_F(PopMenuTest, EmptyMenuHidesAndItemsStandCentred) {
    CPopMenu* menu = Menu();
    // A separator belongs to the last item, so an empty menu has nowhere to put it and answers 0.
    // With three items, further down, it lands on item 2.
    EXPECT_EQ(menu->AddSeparator(), 0);
    menu->Layout();
    EXPECT_FALSE(menu->IsVisible());

    menu->Show();
    for (const char* caption : {"复制名字", "查看资料", "踢出"})
        menu->AddItem(caption, nullptr, 0, 0, 0);
    EntityBase* body = menu->GetBody();
    // The body leaves 2 pixels around the items: 100 + 2 * 2 = 104 wide and 3 * 20 + 2 * 2 = 64
    // high.
    EXPECT_EQ(body->GetWidth(), 104);
    EXPECT_EQ(body->GetHeight(), 64);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(menu->GetItem(i)->GetX(), body->GetLeft() + 50 + 2) << i;
        EXPECT_EQ(menu->GetItem(i)->GetY(), body->GetTop() + 10 + 2 + 20 * i) << i;
    }
    EXPECT_EQ(menu->GetItem(3), nullptr);
    EXPECT_EQ(menu->GetItem(-1), nullptr);
    EXPECT_EQ(menu->FindItem("查看资料"), menu->GetItem(1));
    // Only the whole caption matches; the beginning of one finds nothing.
    EXPECT_EQ(menu->FindItem("查看"), nullptr);
    EXPECT_EQ(menu->AddSeparator(), 1);
    EXPECT_TRUE(menu->GetItem(2)->HasSeparator());
    EXPECT_FALSE(menu->GetItem(1)->HasSeparator());
    menu->CentreTexts();
    // The caption is 12 * 4 * 0.5 = 24 pixels wide, so it starts at (100 - 24) / 2 = 38.
    EXPECT_EQ(menu->GetItem(2)->GetTextX(), int((100 - 12 * 4 * 0.5) * 0.5));
}

TEST_F(PopMenuTest, EnableCommandActsOnTheItemsBoundToIt) {
    CPopMenu* menu = Menu();
    CPopMenuItem* kick = menu->AddItem("踢出", nullptr, 0, 0, 0);
    CPopMenuItem* copy = menu->AddItem("复制", nullptr, 0, 0, 0);
    kick->BindEventTo(EVT_CLICK, 77, 80000100, 0, 0);
    copy->BindEventTo(EVT_CLICK, 77, 80000101, 0, 0);
    // An item is bound to a pair of target and command, and both must match before its state
    // changes.
    menu->EnableCommand(77, 80000100, false);
    EXPECT_FALSE(kick->IsEnabled());
    EXPECT_TRUE(copy->IsEnabled());
    menu->EnableCommand(78, 80000101, false);  // another target
    EXPECT_TRUE(copy->IsEnabled());
    menu->EnableCommand(77, 80000100, true);
    EXPECT_TRUE(kick->IsEnabled());
}

TEST_F(PopMenuTest, ItemLooks) {
    CPopMenu* menu = Menu();
    CPopMenuItem* item = menu->AddItem("复制", nullptr, 0x0000ff, 0, 1);
    CanvasEntity* canvas = item->GetCanvas();
    auto corner = [&] { return canvas->GetPixel(1, 1); };
    EXPECT_EQ(corner(), 0xF0F0F0u);
    item->DrawState(1);
    EXPECT_EQ(corner(), 0xCBDADCu);
    // The normal look is drawn first, so the inversion is seen against 0xF0F0F0: 0xFFFFFF -
    // 0xF0F0F0 = 0x0F0F0F.
    item->DrawState(0);
    item->DrawState(2);  // no pressed colour: inverted
    EXPECT_EQ(corner(), 0x0F0F0Fu);
    menu->SetItemBackColors(0x102030, 0x203040, 0x304050);
    item->DrawState(2);
    EXPECT_EQ(corner(), 0x304050u);
    item->SetSeparator(1);
    // The separator takes the bottom two rows of the 20 pixel high item, a dark line at 18 and a
    // light one at 19.
    EXPECT_EQ(canvas->GetPixel(50, 18), 0xA0A0A0u);
    EXPECT_EQ(canvas->GetPixel(50, 19), 0xFFFFFFu);
    EXPECT_EQ(canvas->GetPixel(2, 18), 0x102030u);  // inside the inset
    item->SetTextX(-5);
    // A negative position is not stored; the item falls back to 40.
    EXPECT_EQ(item->GetTextX(), 40);
    // Without an icon the size reads 24; an icon brings its own, 16 here.
    EXPECT_EQ(item->GetIconSize(), 24);
    item->SetIcon(Strip(16, 16, 1));
    EXPECT_EQ(item->GetIconSize(), 16);
}

}  // namespace
