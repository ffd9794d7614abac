// The attachable object's forwarding to its body and the rect panel's layout hook.
#include <gtest/gtest.h>

#include <vector>

#include "engine/attachable_object.h"
#include "engine/rect_panel.h"

namespace {

class Wrapper : public AttachableObject {
public:
    int OnEvent(EventRecord* event) override {
        events.push_back(*event);
        return AttachableObject::OnEvent(event);
    }
    std::vector<EventRecord> events;
};

struct Bodied : ::testing::Test {
    Bodied() {
        body.SetSize(30, 20);
        body.MoveTo(5, 6);
        wrapper.SetAlpha(0.5);
        wrapper.MoveTo(100, 100);
    }
    Wrapper wrapper;
    EntityBase body;
};

TEST_F(Bodied, QueriesFollowTheBodyOnlyForTheLinkedAspects) {
    ASSERT_EQ(wrapper.GetBody(), &wrapper);
    EXPECT_EQ(wrapper.GetType(), 4);
    wrapper.Attach(&body, LINK_BODY);
    EXPECT_EQ(wrapper.GetBody(), &body);
    EXPECT_EQ(body.GetParent(), &wrapper);
    EXPECT_EQ(wrapper.GetWidth(), 30);
    EXPECT_EQ(wrapper.GetX(), 5);
    EXPECT_EQ(wrapper.GetRight(), 20);   // size and move
    EXPECT_EQ(wrapper.GetAlpha(), 0.5);  // no LINK_ALPHA
    EXPECT_EQ(wrapper.GetLeft(), 100);   // needs LINK_SCALE, which LINK_BODY lacks
    EXPECT_TRUE(wrapper.IsHitTransparent());

    wrapper.Attach(&body, LINK_PART);  // the same body only takes the new bits
    EXPECT_EQ(wrapper.ChildCount(), 1);
    EXPECT_EQ(wrapper.GetAlpha(), body.GetAlpha());
    EXPECT_EQ(wrapper.GetLeft(), -10);
}

TEST_F(Bodied, FlagsEnableAndChildrenGoToTheBody) {
    wrapper.Attach(&body, LINK_BODY);
    wrapper.AddFlags(OBJF_FOCUSABLE);
    EXPECT_TRUE(body.GetFlags() & OBJF_FOCUSABLE);
    EXPECT_TRUE(wrapper.GetFlags() & OBJF_FOCUSABLE);
    EXPECT_TRUE(wrapper.IsHitTransparent());  // its own flag stays
    wrapper.RemoveFlags(OBJF_FOCUSABLE);
    EXPECT_FALSE(body.GetFlags() & OBJF_FOCUSABLE);
    wrapper.SetLevel(7);
    EXPECT_EQ(body.GetLevel(), 7u);

    EntityBase part;
    wrapper.AddChild(&part, LINK_MOVE);
    EXPECT_EQ(part.GetParent(), &body);
    EXPECT_EQ(wrapper.ChildCount(), 1);  // only the body in its own list

    // Input bound on the wrapper is bound on the body too.
    wrapper.BindEventTo(EVT_CLICK, 9, 123, 0, 0);
    ASSERT_NE(body.FindEventBinding(EVT_CLICK), nullptr);
    EXPECT_EQ(body.FindEventBinding(EVT_CLICK)->code, 123);
}

TEST_F(Bodied, EnableWithEventReachesTheUnregisteredWrapperItself) {
    wrapper.Attach(&body, LINK_BODY);
    body.Enable(true);
    EXPECT_EQ(wrapper.EnableWithEvent(false), 1);
    EXPECT_FALSE(body.IsEnabled());
    EXPECT_FALSE(wrapper.IsEnabled());
    ASSERT_EQ(wrapper.events.size(), 1u);
    EXPECT_EQ(wrapper.events[0].code, EVT_DISABLED);
    wrapper.EnableWithEvent(true);
    EXPECT_EQ(wrapper.events.back().code, EVT_ENABLED);
}

TEST_F(Bodied, ASecondBodyReplacesTheFirstEntirely) {
    EntityBase second;
    second.SetSize(8, 8);
    wrapper.Attach(&body, LINK_BODY);
    wrapper.Attach(&second, LINK_BODY);
    EXPECT_EQ(body.GetParent(), nullptr);
    EXPECT_EQ(wrapper.ChildCount(), 1);
    EXPECT_EQ(wrapper.ChildAt(0)->child, &second);
    EXPECT_EQ(wrapper.GetBody(), &second);
    EXPECT_EQ(wrapper.GetWidth(), 8);
    wrapper.AddFlags(OBJF_FOCUSABLE);
    EXPECT_FALSE(body.GetFlags() & OBJF_FOCUSABLE);
}

class CountingPanel : public RectPanel {
public:
    void Layout() override { ++layouts; }
    int layouts = 0;
};

// The body stands elsewhere than the wrapper (one deeper, dragged away): the depth and place
// set on the wrapper are the ones it answers, and its other children keep their offsets.
TEST_F(Bodied, DepthAndPlaceSetOnTheWrapperAreTheOnesItAnswers) {
    body.SetZ(wrapper.GetZ() + 1);
    wrapper.Attach(&body, LINK_PART);
    EntityBase part;
    part.MoveTo(120, 130);
    part.SetZ(body.GetZ() + 0.5);
    body.AddChild(&part, LINK_PART);
    wrapper.SetZ(40);
    EXPECT_EQ(wrapper.GetZ(), 40);
    EXPECT_EQ(part.GetZ(), 40.5);
    wrapper.MoveTo(300, 200);
    EXPECT_EQ(wrapper.GetX(), 300);
    EXPECT_EQ(wrapper.GetY(), 200);
    EXPECT_EQ(part.GetX(), 300 + 115);
    EXPECT_EQ(part.GetY(), 200 + 124);
    wrapper.SetZ(40);  // again: nothing moves
    EXPECT_EQ(part.GetZ(), 40.5);
    body.RemoveChild(part.GetId());
}

TEST(RectPanel, SetRectStoresAndLaysOutEachTime) {
    RectPanel plain;
    const plat::RECT r{1, 2, 30, 40};
    plain.SetRect(&r);
    plat::RECT out;
    EXPECT_EQ(*plain.GetRect(&out), r);
    EXPECT_EQ(plain.GetType(), 1);

    CountingPanel panel;
    EXPECT_EQ(*panel.GetRect(&out), plat::RECT{});
    panel.SetRect(&r);
    panel.SetRect(&r);
    EXPECT_EQ(panel.layouts, 2);
    panel.SetRect(nullptr);
    EXPECT_EQ(panel.layouts, 2);
}

}  // namespace
