// The scroll panel of badge buttons, driven through the input module: hover highlight, drags
// that reorder (the drop marker and image on the way), a leave that abandons a drag, clearing
// during a drag, removals and the order read back.
#include <gtest/gtest.h>

#include <vector>

#include "engine/canvas_entity.h"
#include "engine_ui/badge_button.h"
#include "engine_ui/object_list_view.h"
#include "tests/engine_ui/control_fixture.h"

namespace {

// Builds a panel with three badge buttons, moves the mouse through the input module and compares
// the list's active item, drag state and order with what is expected. MakePanel must run first in
// each test, as it sets m_list and m_items. m_items keeps the order of creation, while Order reads
// the list's present order, so comparing the two shows whether anything moved. DragTo stops with
// the button still down, which lets a test look at the marker and the drag image, or break off the
// drag, before Release.
class ObjectListTest : public ControlTest {
protected:
    // A 400 x 200 panel centred on (400, 300) with items A, B and C (70 x 62, 20 apart) in one row.
    void MakePanel() {
        m_list = AddControl<ObjectListView>();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(m_list->Create(400, 200, 0), 1);
        m_list->MoveTo(400, 300);
        m_list->Show();
        m_list->Invalidate();
        const PictureView icon = Strip(30, 30, 1);
        // A test may build several panels in a row; the pointers of the previous one must not stay
        // in front of the new ones.
        m_items.clear();
        for (const char* caption : {"A", "B", "C"}) {
            auto* item = AddControl<BadgeButton>();
            item->Create(&icon, caption, 0, 1);
            m_list->AddItem(item, 0);
            m_items.push_back(item);
        }
        m_list->Relayout();
        Deliver();
    }
    std::vector<BadgeButton*> Order() const {
        std::vector<BadgeButton*> order;
        // The walk ends at the null that GetNextItem returns after the last item.
        for (BadgeButton* b = m_list->GetFirstItem(); b; b = m_list->GetNextItem(b))
            order.push_back(b);
        return order;
    }
    // Presses on the item, drags to (x, y) in two moves and leaves the button down.
    void DragTo(BadgeButton* item, int x, int y) {
        const int fromX = int(item->GetX()), fromY = int(item->GetY());
        Press(fromX, fromY);
        // The stop halfway takes the pointer across other items: from A to C is 180 pixels, so the
        // first move lands on the middle of B.
        m_input->OnMouseMove((fromX + x) / 2, (fromY + y) / 2, 0);
        m_input->OnMouseMove(x, y, 0);
        Deliver();
    }

    ObjectListView* m_list = nullptr;
    std::vector<BadgeButton*> m_items;
};

TEST_F(ObjectListTest, ItemsStandInARowAndTheHoveredOneIsHighlighted) {
    MakePanel();
    BadgeButton *a = m_items[0], *b = m_items[1];
    EXPECT_EQ(a->GetWidth(), 70);
    EXPECT_EQ(b->GetLeft() - a->GetRight(), 20);  // twice the letter spacing
    EXPECT_EQ(a->GetY(), b->GetY());
    MoveTo(int(b->GetX()), int(b->GetY()));
    EXPECT_EQ(m_list->GetActiveItem(), b);
    EXPECT_EQ(b->GetStateFlags(), int(BGF_HIGHLIGHT));
    MoveTo(int(a->GetX()), int(a->GetY()));
    // The highlight has to leave B when A gets it; at most one of the two may carry it.
    EXPECT_EQ(b->GetStateFlags(), 0);
    EXPECT_EQ(a->GetStateFlags(), int(BGF_HIGHLIGHT));
}

TEST_F(ObjectListTest, ReleaseMovesTheItemWhereTheMarkerStood) {
    // Places are named rather than given as numbers because the coordinates are known only once
    // the panel is laid out.
    enum Where { OverC, RightOfC, OverItself, BelowTheLastRow };
    struct Case {
        const char* name;
        Where where;
        std::vector<int> order;  // of A, B, C afterwards
    };
    // The numbers index m_items: {1, 0, 2} reads B, A, C, so a drop on C puts A in front of it,
    // and a drop past the end gives B, C, A.
    const Case cases[] = {
        {"over the middle of C", OverC, {1, 0, 2}},
        {"right of C on its row", RightOfC, {1, 2, 0}},
        {"over itself", OverItself, {0, 1, 2}},
        {"below the last row", BelowTheLastRow, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        MakePanel();
        BadgeButton *a = m_items[0], *cItem = m_items[2];
        const int rowY = int(a->GetY());
        const int cRight = int(cItem->GetRight());
        int x = 0, y = rowY;
        switch (c.where) {
            case OverC:
                x = int(cItem->GetX());
                break;
            case RightOfC:
                x = cRight + 10;
                break;
            case OverItself:
                // Three pixels off the centre is still on A, yet it already counts as a drag, as
                // the checks below expect for this case too.
                x = int(a->GetX()) + 3;
                break;
            case BelowTheLastRow:
                x = int(a->GetX());
                y = rowY + 120;
                break;
        }
        DragTo(a, x, y);
        EXPECT_TRUE(m_list->IsDraggingItem()) << c.name;
        EXPECT_TRUE(m_list->GetDragImage()->IsVisible()) << c.name;
        EXPECT_EQ(m_list->GetDragImage()->GetX(), x) << c.name;
        EXPECT_TRUE(m_list->GetDropMarker()->IsVisible()) << c.name;
        if (c.where == OverC) {
            // The marker stands on the left edge of the item that the dragged one will go in front
            // of.
            EXPECT_EQ(m_list->GetDropMarker()->GetX(), cItem->GetLeft()) << c.name;
        }
        if (c.where == RightOfC || c.where == BelowTheLastRow) {
            EXPECT_TRUE(m_list->DropsAtEnd()) << c.name;
            EXPECT_EQ(m_list->GetDropMarker()->GetX(), cRight + 20) << c.name;  // after C
        }
        Release(x, y);
        std::vector<BadgeButton*> expected;
        for (int i : c.order) expected.push_back(m_items[size_t(i)]);
        EXPECT_EQ(Order(), expected) << c.name;
        EXPECT_FALSE(m_list->IsDraggingItem()) << c.name;
        EXPECT_FALSE(m_list->GetDragImage()->IsVisible()) << c.name;
        EXPECT_FALSE(m_list->GetDropMarker()->IsVisible()) << c.name;
        // Only in the case over itself does the pointer rest on A after the release. After the
        // drop on C the order is B, A, C with equal widths, so C keeps its place under the
        // pointer.
        EXPECT_EQ(a->GetStateFlags() & BGF_HIGHLIGHT, c.where == OverItself ? 1 : 0) << c.name;
        m_objects->RemoveObject(m_list->GetId());
        // The panel covers 200 to 600 across and 200 to 400 down, so this corner is outside it and
        // the next panel starts with nothing hovered.
        MoveTo(790, 590);
        Frame(600);
    }
}

TEST_F(ObjectListTest, LeaveOfTheActiveItemAbandonsTheDrag) {
    MakePanel();
    BadgeButton* a = m_items[0];
    DragTo(a, int(m_items[2]->GetX()), int(a->GetY()));
    ASSERT_TRUE(m_list->IsDraggingItem());
    InputState input;
    EventRecord leave;
    // The record carries the item's id and a pointer to the local input state, which stays valid
    // because OnEvent is called directly rather than through the queue.
    MakeEventRecord(&leave, m_list->GetId(), MSG_LIST_ITEM_LEAVE, a->GetId(),
                    reinterpret_cast<intptr_t>(&input));
    EXPECT_EQ(m_list->OnEvent(&leave), 1);
    EXPECT_FALSE(m_list->IsDraggingItem());
    EXPECT_EQ(m_list->GetActiveItem(), nullptr);
    EXPECT_FALSE(m_list->GetDragImage()->IsVisible());
    EXPECT_FALSE(m_list->GetDropMarker()->IsVisible());
    EXPECT_EQ(a->GetStateFlags(), 0);
    // The button is still down from DragTo; letting go after the abandoned drag must not reorder
    // anything.
    Release(int(m_items[2]->GetX()), int(a->GetY()));
    EXPECT_EQ(Order(), m_items);
}

TEST_F(ObjectListTest, ClearDuringADragLeavesNothingBehind) {
    MakePanel();
    DragTo(m_items[0], int(m_items[2]->GetX()), int(m_items[0]->GetY()));
    ASSERT_TRUE(m_list->IsDraggingItem());
    m_list->Clear();
    EXPECT_FALSE(m_list->IsDraggingItem());
    EXPECT_EQ(m_list->GetActiveItem(), nullptr);
    EXPECT_EQ(m_list->GetFirstItem(), nullptr);
    EXPECT_FALSE(m_list->GetDropMarker()->IsVisible());
    // The release arrives over a panel that has lost its items, in the middle of what was a drag,
    // and must not bring the dragged one back.
    m_input->OnLButtonUp(500, 300, 0);
    Deliver();
    Deliver();
    EXPECT_EQ(m_list->GetFirstItem(), nullptr);
}

TEST_F(ObjectListTest, RemovalsAndItemCodesOfItemsGone) {
    MakePanel();
    auto* stranger = AddControl<BadgeButton>();
    // Removing a control that was never added, or null, leaves the list as it was.
    m_list->RemoveItem(stranger);
    m_list->RemoveItem(nullptr);
    EXPECT_EQ(Order(), m_items);
    // Null stands both for an item the list does not hold and for the end of the list.
    EXPECT_EQ(m_list->GetNextItem(stranger), nullptr);
    EXPECT_EQ(m_list->GetNextItem(m_items[2]), nullptr);

    MoveTo(int(m_items[1]->GetX()), int(m_items[1]->GetY()));
    // Read before the removal, since the item must not be touched once it is gone.
    const int goneId = m_items[1]->GetId();
    m_list->RemoveItem(m_items[1]);
    EXPECT_EQ(m_list->GetActiveItem(), nullptr);
    EXPECT_EQ(Order(), (std::vector<BadgeButton*>{m_items[0], m_items[2]}));
    // C moves 90 pixels to the left, the 70 of B and one gap of 20.
    EXPECT_EQ(m_items[2]->GetLeft() - m_items[0]->GetRight(), 20);  // closed up
    Deliver();
    EXPECT_EQ(m_objects->GetObjectById(goneId), nullptr);
    EventRecord enter;
    // An enter event can name an item that no longer exists; it counts as handled but must not
    // make anything active.
    MakeEventRecord(&enter, m_list->GetId(), MSG_LIST_ITEM_ENTER, goneId, 0);
    EXPECT_EQ(m_list->OnEvent(&enter), 1);
    EXPECT_EQ(m_list->GetActiveItem(), nullptr);
}

}  // namespace
