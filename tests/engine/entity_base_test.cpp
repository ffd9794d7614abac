// Entities: construction, geometry with child links, children, names, hit tests, bindings and
// the default event handling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/entity_base.h"
#include "engine/input_state.h"
#include "platform/display.h"
#include "tests/engine/object_fixture.h"

namespace {

// Checks how an entity keeps its own state and how a change to a parent reaches its children
// through the link bits given to AddChild. The first tests use free-standing entities, which have
// id 0 and belong to no object manager, so sending, posting and reordering return 0 for them. The
// ObjectTest cases take registered entities from Add, because events and bindings address their
// target by id. There an event goes in through SendEvent or BroadcastEvent, and the tests read the
// result from the entity's state or from the events that RecordingEntity stored.
TEST(EntityBase, NewEntityIsOffScreenOpaqueHiddenAndUnregistered) {
    EntityBase e;
    EXPECT_EQ(e.GetX(), -100000.0);
    EXPECT_EQ(e.GetY(), -100000.0);
    EXPECT_EQ(e.GetAlpha(), 1.0);
    EXPECT_EQ(e.GetId(), 0);
    EXPECT_FALSE(e.IsRegistered());
    EXPECT_EQ(e.IsVisible(), 0);
    EXPECT_EQ(e.GetLevel(), 0u);
    EXPECT_EQ(e.GetFlags(), 0u);
    EXPECT_EQ(e.GetType(), 1);
    EXPECT_EQ(e.GetName(), nullptr);
    EXPECT_EQ(e.BringToFront(), 0);
    EventRecord r{5, 6, 0, 0};
    EXPECT_EQ(e.SendEvent(&r), 0);
    EXPECT_EQ(e.PostEvent(&r), 0);
}

TEST(EntityBase, ChildrenFollowTheLinkedOperations) {
    EntityBase parent, moved, sized, plain;
    parent.MoveTo(0, 0);
    moved.MoveTo(10, 10);
    plain.MoveTo(10, 10);
    // AddChild returns the new number of children, so the three calls give 1, 2 and 3; a refused
    // or repeated child gives 0.
    EXPECT_EQ(parent.AddChild(&moved, LINK_MOVE | LINK_Z | LINK_ALPHA), 1);
    EXPECT_EQ(parent.AddChild(&sized, LINK_SIZE | LINK_SCALE), 2);
    EXPECT_EQ(parent.AddChild(&plain, 0), 3);
    EXPECT_EQ(moved.GetParent(), &parent);

    parent.MoveBy(5, -5);
    EXPECT_EQ(moved.GetX(), 15);
    EXPECT_EQ(moved.GetY(), 5);
    // A link of 0 makes a child that follows none of these changes, so it stays at 10 while the
    // parent moves.
    EXPECT_EQ(plain.GetX(), 10);

    // The parent's z stops at the cap; the child moves by the whole delta.
    parent.MoveZ(2000000);
    EXPECT_EQ(parent.GetZ(), 999989.0);
    EXPECT_EQ(moved.GetZ(), 999989.0);
    // The child has its own z again before the next move, which shows that it takes the parent's
    // change and not the parent's value.
    moved.SetZ(-5);
    parent.SetZ(0);  // from the cap: delta -999989
    EXPECT_EQ(moved.GetZ(), -5 - 999989.0);

    parent.SetAlpha(0.25);
    EXPECT_EQ(moved.GetAlpha(), 0.25);
    EXPECT_EQ(plain.GetAlpha(), 1.0);

    // SetSize copies the size to LINK_SIZE children, while Resize multiplies the size of
    // LINK_SCALE children by new over old. This child has both bits, so the call used decides: 50
    // x 25 here, then 10 x 10 times 2 below.
    parent.SetSize(50, 25);
    EXPECT_EQ(sized.GetWidth(), 50);
    sized.SetSize(10, 10);
    parent.Resize(100, 50);  // from 50 x 25: scaled by 2
    EXPECT_EQ(sized.GetWidth(), 20);
    EXPECT_EQ(sized.GetHeight(), 20);
    EXPECT_EQ(parent.GetWidth(), 100);

    // A parent of size 0 x 0 offers no ratio to scale by, so the child takes the new size instead
    // of a division by zero.
    EntityBase empty, child;
    empty.AddChild(&child, LINK_SCALE);
    child.SetSize(3, 3);
    empty.Resize(100, 50);  // from 0 x 0: resized to the same size
    EXPECT_EQ(child.GetWidth(), 100);
    EXPECT_EQ(child.GetHeight(), 50);
    // A negative size and a NaN both become 0.
    empty.Resize(-4, std::nan(""));
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetHeight(), 0);
}

TEST(EntityBase, LevelsTopmostAndDuplicateChildren) {
    EntityBase parent, a, b, grandchild;
    // SetLevel stops at 1000000, which leaves 1000100 for topmost objects above every level that
    // can be set this way.
    parent.SetLevel(2000000);
    EXPECT_EQ(parent.GetLevel(), 1000000u);
    parent.AddChild(&a, 0);
    // Neither link here has anything to do with levels, yet SetTopmost reaches the grandchild too:
    // it goes down the tree whatever the link bits are.
    a.AddChild(&grandchild, LINK_MOVE);
    parent.SetTopmost();
    EXPECT_EQ(parent.GetLevel(), 1000100u);
    EXPECT_EQ(a.GetLevel(), 1000100u);
    EXPECT_TRUE(grandchild.GetFlags() & OBJF_TOPMOST);
    // A child added to a topmost parent becomes topmost.
    EXPECT_EQ(parent.AddChild(&b, LINK_MOVE), 2);
    EXPECT_EQ(b.GetLevel(), 1000100u);

    // Adding again only replaces the link bits; unregistered children are still told apart.
    EXPECT_EQ(parent.AddChild(&b, LINK_Z), 0);
    EXPECT_EQ(parent.ChildCount(), 2);
    // The new bits replace the old ones and are not merged, so LINK_MOVE is gone.
    EXPECT_EQ(parent.ChildAt(1)->link, uint32_t(LINK_Z));
    EXPECT_EQ(parent.ChildAt(0)->link, 0u);
    EXPECT_EQ(parent.AddChild(&parent, 0), 0);
    EXPECT_EQ(parent.AddChild(nullptr, 0), 0);

    // Moving a child to another parent takes it from the first, the right one of two id-0s.
    EntityBase other;
    // Both a and b have id 0, so the old parent has to find the child by its address; a search by
    // id could remove b.
    other.AddChild(&a, 0);
    EXPECT_EQ(parent.ChildCount(), 1);
    EXPECT_EQ(parent.ChildAt(0)->child, &b);
    EXPECT_EQ(a.GetParent(), &other);
}

TEST(EntityBase, HideAndShowRestoreOnlyWhatWasVisible) {
    EntityBase parent, shownChild, hiddenChild, follower;
    parent.AddChild(&shownChild, LINK_HIDE_RESTORE);
    parent.AddChild(&hiddenChild, LINK_HIDE_RESTORE);
    parent.AddChild(&follower, LINK_SHOW | LINK_HIDE);
    parent.Show();
    EXPECT_EQ(follower.IsVisible(), 1);
    EXPECT_EQ(shownChild.IsVisible(), 0);  // restore children are not shown by a plain Show
    shownChild.Show();
    // Hide notes in the link of each LINK_HIDE_RESTORE child whether it was visible at that
    // moment. The next Show brings back those with LINK_WAS_VISIBLE and clears the bit, so a child
    // that was hidden before stays hidden.
    parent.Hide();
    EXPECT_EQ(shownChild.IsVisible(), 0);
    EXPECT_EQ(follower.IsVisible(), 0);
    EXPECT_TRUE(parent.ChildAt(0)->link & LINK_WAS_VISIBLE);
    EXPECT_FALSE(parent.ChildAt(1)->link & LINK_WAS_VISIBLE);
    parent.Show();
    EXPECT_EQ(shownChild.IsVisible(), 1);
    EXPECT_EQ(hiddenChild.IsVisible(), 0);
    EXPECT_FALSE(parent.ChildAt(0)->link & LINK_WAS_VISIBLE);
}

TEST(EntityBase, RotationTurnsLinkedChildrenAboutTheParent) {
    EntityBase parent, child;
    parent.MoveTo(100, 100);
    child.MoveTo(110, 100);
    parent.AddChild(&child, LINK_ANGLE);
    // The child turns by the change in angle about the parent's position. It starts 10 to the
    // right, at (110, 100), and a quarter turn puts it 10 above, at (100, 90), since y grows
    // downwards.
    parent.SetAngle(90);
    EXPECT_EQ(parent.GetAngle(), 90);
    EXPECT_EQ(child.GetAngle(), 90);
    EXPECT_NEAR(child.GetX(), 100, 1e-3);  // a child right of the centre moves up
    EXPECT_NEAR(child.GetY(), 90, 1e-3);
    // The change is now 0. Turning by the full angle again would carry the child on to (90, 100).
    parent.SetAngle(90);  // no change: no turn
    EXPECT_NEAR(child.GetY(), 90, 1e-3);
}

TEST(EntityBase, ClipMovesWithTheObjectWhenAsked) {
    EntityBase e, child;
    e.MoveTo(0, 0);
    e.AddChild(&child, LINK_CLIP);
    // The rectangle reaches the child through LINK_CLIP and switches on its OBJF_CLIP as well.
    e.SetClipRect(0, 0, 10, 10);
    plat::RECT c;
    child.GetClipRect(&c);
    EXPECT_EQ(c, (plat::RECT{0, 0, 10, 10}));
    EXPECT_TRUE(child.GetFlags() & OBJF_CLIP);
    e.MoveBy(2.7, -1.5);
    e.GetClipRect(&c);
    EXPECT_EQ(c, (plat::RECT{0, 0, 10, 10}));
    e.AddFlags(OBJF_CLIP_MOVES);
    // Cutting goes towards zero: the top edge -1.5 becomes -1 and the bottom edge 8.5 becomes 8,
    // so the clip is now 9 high instead of 10.
    e.MoveBy(2.7, -1.5);
    e.GetClipRect(&c);
    EXPECT_EQ(c, (plat::RECT{2, -1, 12, 8}));  // each edge: the integer part of edge + delta
}

TEST(EntityBase, NamesFocusAndContains) {
    EntityBase panel, child, grandchild;
    panel.SetName("panel");
    // An empty or null name is ignored, so a name once set cannot be cleared this way.
    panel.SetName("");
    panel.SetName(nullptr);
    EXPECT_STREQ(panel.GetName(), "panel");
    panel.AddChild(&child, 0);
    child.AddChild(&grandchild, 0);
    EXPECT_FALSE(panel.HasFocus());
    // HasFocus looks through the whole tree below the panel, so a flag two levels down is enough.
    grandchild.AddFlags(OBJF_FOCUSED);
    EXPECT_TRUE(panel.HasFocus());
    // None of these entities is registered, so their id is 0 and a search for 0 matches.
    EXPECT_TRUE(panel.Contains(0));
    // The grandchild still has its focus flag, but the panel no longer has a path to it.
    panel.RemoveAllChildren();
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_FALSE(panel.HasFocus());
}

// A picture handle whose opaque pixels are those with x < 5, on a 10 x 10 frame.
class HalfPicture : public PictureHandle {
public:
    bool HitTest(int x, int y) const override { return x >= 0 && x < 5 && y >= 0 && y < 10; }
    int GetWidth() const override { return 10; }
    int GetHeight() const override { return 10; }
};

// Lets a test choose the picture that the alpha hit test asks. The pointer is not owned, and null
// stands for an entity with no picture.
class PictureShower : public EntityBase {
public:
    PictureHandle* GetPicture() const override { return picture; }
    PictureHandle* picture = nullptr;
};

TEST(EntityBase, HitTest) {
    EntityBase flat;
    flat.MoveTo(100, 50);
    // The position is the centre: 100 - 15.5 gives 84 as the left edge, and adding the width of 31
    // gives 115.
    flat.SetSize(31, 20);  // (84, 40) .. (115, 60), right and bottom excluded
    EntityBase tall;
    tall.MoveTo(100, 100);
    tall.SetSize(40, 10);
    // The box now spans x 95 to 105 and y 80 to 120, so (100, 118) is inside and (106, 100) is
    // not.
    tall.SetAngle(90);  // now 10 wide and 40 tall on the screen
    HalfPicture half;
    PictureShower shower;
    shower.MoveTo(100, 100);
    shower.SetSize(20, 20);  // twice the frame: opaque where u < 10
    // With this flag a point in the box must also hit an opaque pixel. The box starts at x 90 and
    // is twice the frame, so x 92 is picture column 1, which is opaque, and x 108 is column 9,
    // which is not.
    shower.AddFlags(OBJF_ALPHA_HITTEST);
    shower.picture = &half;
    PictureShower blank;
    blank.MoveTo(100, 100);
    blank.SetSize(20, 20);
    blank.AddFlags(OBJF_ALPHA_HITTEST);
    EntityBase clipped;
    clipped.MoveTo(100, 100);
    clipped.SetSize(40, 40);
    // The box alone spans 80 to 120. The clip removes its upper left part, so (95, 95) misses and
    // (105, 105) hits.
    clipped.SetClipRect(100, 100, 200, 200);

    struct Case {
        EntityBase* e;
        int x, y;
        bool hit;
        const char* why;
    } cases[] = {
        {&flat, 84, 40, true, "top left corner"},
        {&flat, 114, 59, true, "last pixel"},
        {&flat, 115, 50, false, "right edge excluded"},
        {&flat, 100, 60, false, "bottom edge excluded"},
        {&flat, 83, 50, false, "left of the box"},
        {&tall, 100, 118, true, "inside the turned box"},
        {&tall, 118, 100, false, "inside the unturned box only"},
        {&tall, 106, 100, false, "beyond the turned width"},
        {&shower, 92, 100, true, "opaque half"},
        {&shower, 108, 100, false, "transparent half"},
        {&shower, 89, 100, false, "outside the box"},
        {&blank, 100, 100, false, "alpha test without a picture"},
        {&clipped, 95, 95, false, "outside the clip"},
        {&clipped, 105, 105, true, "inside box and clip"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.e->HitTest(c.x, c.y), c.hit) << c.why;
}

TEST_F(ObjectTest, BindingsKeepOrderAndIgnoreDuplicates) {
    RecordingEntity* e = Add(100, 100);
    RecordingEntity* child = Add(100, 100);
    e->AddChild(child, LINK_HANDLERS);
    EXPECT_FALSE(e->IsEnabled());
    // The arguments are the event, the target's id, the code the target receives and two
    // parameters. Id and code together identify a binding of one event, so of two equal ones the
    // first keeps its parameters.
    e->BindEventTo(EVT_CLICK, 7, 100, 1, 0);
    EXPECT_TRUE(e->IsEnabled());              // binding an input code enables
    e->BindEventTo(EVT_CLICK, 7, 100, 2, 2);  // same target and code: ignored
    e->BindEventTo(EVT_CLICK, 7, 101, 0, 0);
    e->BindEventTo(EVT_CLICK, 8, 100, 0, 0);
    e->BindEventTo(80000001, 9, 1, 0, 0);  // not an input code: no enable, no children
    // Three click bindings and the one for 80000001 make 4; the child got the three clicks through
    // LINK_HANDLERS.
    EXPECT_EQ(e->BindingCount(), 4);
    EXPECT_EQ(child->BindingCount(), 3);
    EXPECT_TRUE(child->IsEnabled());

    // NextEventBinding moves the position past the record it returns and gives null after the last
    // match, so the position has to start at 0 and stay untouched in the loop.
    int position = 0;
    std::vector<std::pair<int, intptr_t>> seen;
    while (const EventRecord* r = e->NextEventBinding(EVT_CLICK, &position))
        seen.push_back({r->code * 10 + r->targetId, r->param1});
    // Each number is code times 10 plus target id: 1007 is code 100 for target 7. The order is
    // that of binding, and param1 of the first is still 1, not the 2 of the ignored repeat.
    EXPECT_EQ(seen, (std::vector<std::pair<int, intptr_t>>{{1007, 1}, {1017, 0}, {1008, 0}}));
    EXPECT_EQ(e->FindEventBinding(EVT_CLICK)->param1, 1);
    EXPECT_EQ(e->FindEventBinding(EVT_HOVER), nullptr);

    // All three click bindings go at once, whatever their target, and the one for 80000001
    // remains.
    e->UnbindEvent(EVT_CLICK);
    EXPECT_EQ(e->BindingCount(), 1);
    EXPECT_EQ(child->BindingCount(), 3);  // children keep theirs

    // Dragging: the button bindings stay when dragging is switched off.
    e->SetDraggable(true);
    e->SetDraggable(false);
    EXPECT_NE(e->FindEventBinding(EVT_LBUTTONDOWN), nullptr);
    EXPECT_NE(e->FindEventBinding(EVT_LBUTTONUP), nullptr);
    EXPECT_EQ(e->FindEventBinding(EVT_DRAG), nullptr);
}

TEST_F(ObjectTest, DefaultHandlingMovesShowsHides) {
    RecordingEntity* e = Add(100, 100);
    InputState input;
    input.dx = 3;
    input.dy = -4;
    // EVT_DRAGMOVE carries the address of an InputState in param2, so that object has to outlive
    // the send.
    EventRecord drag{e->GetId(), EVT_DRAGMOVE, 0, reinterpret_cast<intptr_t>(&input)};
    EXPECT_EQ(e->SendEvent(&drag), 1);
    EXPECT_EQ(e->GetX(), 103);
    EXPECT_EQ(e->GetY(), 96);
    drag.param2 = 0;  // no input state: nothing moves
    e->SendEvent(&drag);
    EXPECT_EQ(e->GetX(), 103);

    EventRecord hide{e->GetId(), EVT_HIDE, 0, 0};
    e->SendEvent(&hide);
    EXPECT_EQ(e->IsVisible(), 0);
    // A hidden entity stays registered but leaves the draw list, so the show event sent to its id
    // still reaches it.
    EXPECT_EQ(m_objects->GetDrawIndex(e->GetId()), -1);  // gone from the (now empty) draw list
    EventRecord show{e->GetId(), EVT_SHOW, 0, 0};
    e->SendEvent(&show);
    EXPECT_EQ(e->IsVisible(), 1);

    // A target id of 0 or an event code of 0 is turned away before the handler runs. That is why
    // four events are recorded at the end: two drags, one hide and one show.
    EventRecord nobody{0, EVT_SHOW, 0, 0};
    EXPECT_EQ(e->SendEvent(&nobody), 0);
    EventRecord noCode{e->GetId(), 0, 0, 0};
    EXPECT_EQ(e->SendEvent(&noCode), 0);
    EXPECT_EQ(e->events.size(), 4u);
}

TEST_F(ObjectTest, ClippedObjectHoldsTheCursorFromPressToRelease) {
    RecordingEntity* e = Add(100, 100);
    e->SetClipRect(10, 20, 110, 220);
    e->AddFlags(OBJF_CLIP_CURSOR);
    plat::RECT before{}, during{}, after{};
    // The cursor area at the start depends on the display, so it is saved and compared with later
    // instead of being written out.
    plat::GetClipCursor(&before);
    EventRecord down{e->GetId(), EVT_LBUTTONDOWN, 0, 0};
    e->SendEvent(&down);
    plat::GetClipCursor(&during);
    EXPECT_EQ(during, (plat::RECT{10, 20, 110, 220}));  // the core has no window: origin 0, 0
    EventRecord up{e->GetId(), EVT_LBUTTONUP, 0, 0};
    e->SendEvent(&up);
    plat::GetClipCursor(&after);
    EXPECT_EQ(after, before);

    // Without OBJF_CLIP_CURSOR a press leaves the cursor free.
    e->RemoveFlags(OBJF_CLIP_CURSOR);
    e->SendEvent(&down);
    plat::GetClipCursor(&during);
    EXPECT_EQ(during, before);
}

TEST_F(ObjectTest, NoticeBlockIsFreedOnceWhenBroadcast) {
    RecordingEntity* parent = Add(100, 100);
    RecordingEntity* a = Add(100, 100);
    RecordingEntity* b = Add(100, 100);
    parent->AddChild(a, LINK_EVENTS);
    parent->AddChild(b, LINK_EVENTS);
    // The notice hands over ownership: the default handling frees the block, so it must come from
    // new[] and must not be read after the broadcast.
    char* block = new char[8];
    std::strcpy(block, "notice");
    EventRecord notice{parent->GetId(), EVT_NOTICE, reinterpret_cast<intptr_t>(block), 0};
    // The children share one record. The block is freed and param1 set to 0 before b gets it, so b
    // finds nothing left to free.
    parent->BroadcastEvent(&notice);  // both children run the default handling
    EXPECT_EQ(notice.param1, 0);
    ASSERT_EQ(a->events.size(), 1u);
    ASSERT_EQ(b->events.size(), 1u);
    EXPECT_EQ(b->events[0].param1, 0);
}

TEST_F(ObjectTest, OwnedChildrenGoWithTheirParent) {
    RecordingEntity* parent = Add(100, 100);
    RecordingEntity* owned = Add(100, 100);
    RecordingEntity* follower = Add(100, 100);
    // The ids are read beforehand because owned must not be used once its parent has been removed.
    const int ownedId = owned->GetId(), followerId = follower->GetId();
    parent->AddChild(owned, LINK_PART);
    parent->AddChild(follower, LINK_FOLLOW);
    // A LINK_PART child is removed together with its parent. A LINK_FOLLOW child stays registered
    // and merely loses its parent pointer, which would otherwise be left dangling.
    m_objects->RemoveObject(parent->GetId());
    EXPECT_EQ(m_objects->GetObjectById(ownedId), nullptr);
    ASSERT_EQ(m_objects->GetObjectById(followerId), follower);
    EXPECT_EQ(follower->GetParent(), nullptr);
    EXPECT_EQ(m_objects->GetEntityCount(), 1);
}

TEST_F(ObjectTest, BringToFrontAndOwner) {
    RecordingEntity* a = Add(100, 100);
    RecordingEntity* b = Add(100, 100);
    // The new z is one above the highest in the level, with negative values counted as 0: 0 + 1 =
    // 1.
    EXPECT_EQ(a->BringToFront(), 1);
    EXPECT_EQ(a->GetZ(), 1.0);  // the level's highest z (-9998) counts as 0
    // An object made by a creator that has an owner gets the same owner.
    b->SetOwner(a);
    // The creator is b, but the new entity belongs to a, so ownership does not grow into a chain.
    auto* made = m_objects->CreateEntity(b);
    EXPECT_EQ(made->GetOwner(), a);
}

}  // namespace
