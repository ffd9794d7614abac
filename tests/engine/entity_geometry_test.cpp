// Entity bounds and the rotated-box overlap test on worked values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/entity_geometry.h"

namespace {

// x and y are the centre of the box, not its top left corner. Only the five values that
// SameGeometry compares are set here.
EntityState State(double x, double y, double w, double h, double angle) {
    EntityState s;
    s.x = x;
    s.y = y;
    s.width = w;
    s.height = h;
    s.angle = angle;
    return s;
}

plat::RECT Rect(int l, int t, int r, int b) {
    return plat::RECT{l, t, r, b};
}

// Edges are cut toward zero, not floored: 100 - 15.5 = 84.5 gives 84, and -10.5 - 2 = -12.5 gives
// -12. At a non-zero angle, half the diagonal replaces both half sides, so the bounds become a
// square around the centre.
TEST(EntityGeometry, StateBounds) {
    struct Case {
        EntityState state;
        plat::RECT expect;
    } cases[] = {
        {State(100, 50, 31, 20, 0), Rect(84, 40, 115, 60)},
        {State(100, 50, 31, 20, 10), Rect(81, 31, 118, 68)},  // r = 18.446
        {State(100, 50, 0, 20, 10), Rect(100, 50, 100, 50)},  // no area: no radius
        {State(-10.5, -10.5, 4, 4, 0), Rect(-12, -12, -8, -8)},
        {State(-100000, -100000, 10, 10, 0), Rect(-100005, -100005, -99995, -99995)},
    };
    for (const Case& c : cases) EXPECT_EQ(StateBounds(&c.state), c.expect) << c.state.angle;
}

// y grows downwards, so direction 1 turns counterclockwise as seen on screen and 0 turns the other
// way. Negating the degrees has the same effect as changing the direction.
TEST(EntityGeometry, RotatePoint) {
    struct Case {
        int px, py, cx, cy;
        double degrees;
        int direction;
        int x, y;
    } cases[] = {
        {110, 100, 100, 100, 90, 1, 100, 90},  // right of the centre moves up
        {110, 100, 100, 100, 90, 0, 100, 110},
        {110, 100, 100, 100, 180, 1, 90, 100},
        {110, 100, 100, 100, -90, 1, 100, 110},
        {7, -3, 1000, 1000, 0, 1, 7, -3},  // 0 degrees: unchanged
        {100, 100, 100, 100, 33, 1, 100, 100},
    };
    for (const Case& c : cases) {
        plat::POINT p = RotatePoint(c.px, c.py, c.cx, c.cy, c.degrees, c.direction);
        EXPECT_EQ(p.x, c.x) << c.degrees << " " << c.direction;
        EXPECT_EQ(p.y, c.y) << c.degrees << " " << c.direction;
    }
}

// The first point is the shared origin of both vectors: (1,1), (3,1), (1,4) gives (2,0) and (0,3),
// whose dot product is 0.
TEST(EntityGeometry, CrossAndDot) {
    EXPECT_DOUBLE_EQ(CrossProduct(0, 0, 1, 0, 0, 1), 1);
    EXPECT_DOUBLE_EQ(CrossProduct(0, 0, 0, 1, 1, 0), -1);
    EXPECT_DOUBLE_EQ(DotProduct(1, 1, 3, 1, 1, 4), 0);
    EXPECT_DOUBLE_EQ(DotProduct(0, 0, 2, 3, 4, 5), 23);
}

TEST(EntityGeometry, SameGeometryComparesPositionSizeAndAngleOnly) {
    EntityState a = State(10, 20, 30, 40, 5), b = a;
    b.z = 7;
    b.alpha = 0.5;
    b.flags = 0x1234;
    b.level = 3;
    b.visible = 1;
    b.clip = Rect(1, 2, 3, 4);
    EXPECT_TRUE(SameGeometry(&a, &b));
    // A fresh copy per pass leaves just one field different, so a comparison that skips any of the
    // five fails under its index.
    for (int field = 0; field < 5; ++field) {
        EntityState c = a;
        double* f[] = {&c.x, &c.y, &c.width, &c.height, &c.angle};
        *f[field] += 1e-9;
        EXPECT_FALSE(SameGeometry(&a, &c)) << field;
    }
}

TEST(EntityGeometry, BoxOverlapsRect) {
    // The real right edge is 115.5, yet a rectangle starting at 115 only touches, so the truncated
    // bounds decide.
    const EntityState flat = State(100, 50, 31, 20, 0);        // box (84, 40, 115, 60)
    // Half the diagonal is 70.71. The turned box holds points whose x and y distances from the
    // centre sum to at most that; (35, 35) has 65 + 65 = 130.
    const EntityState turned = State(100, 100, 100, 100, 45);  // bounds (29, 29, 170, 170)
    struct Case {
        const EntityState* state;
        plat::RECT rect;
        bool expect;
        const char* why;
    } cases[] = {
        {&flat, Rect(114, 59, 200, 200), true, "corner overlap"},
        {&flat, Rect(115, 40, 200, 60), false, "touching the right edge is no overlap"},
        {&flat, Rect(0, 0, 84, 40), false, "touching the top left corner"},
        {&flat, Rect(90, 45, 95, 50), true, "inside"},
        {&turned, Rect(120, 120, 130, 130), true, "wholly inside, centre outside the rectangle"},
        {&turned, Rect(99, 99, 101, 101), true, "around the centre"},
        {&turned, Rect(31, 31, 35, 35), false, "in the bounds' corner, outside the turned box"},
        {&turned, Rect(190, 90, 260, 110), true, "crossing the right tip"},
        {&turned, Rect(300, 300, 400, 400), false, "far away"},
        {&turned, Rect(0, 0, 400, 400), true, "rectangle covers the entity"},
    };
    for (const Case& c : cases) EXPECT_EQ(BoxOverlapsRect(&c.rect, c.state), c.expect) << c.why;
}

TEST(EntityGeometry, ConversionsClampAndRoundAwayFromZero) {
    EXPECT_EQ(RoundToInt(2.5), 3);
    EXPECT_EQ(RoundToInt(-2.5), -3);
    EXPECT_EQ(RoundToInt(-2.4), -2);
    EXPECT_EQ(TruncToInt(-2.9), -2);
    // Converting an out-of-range double to int is undefined in C++, hence the clamp to the limits.
    EXPECT_EQ(TruncToInt(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(TruncToInt(-1e300), std::numeric_limits<int>::min());
    // NaN compares false with both limits, so range checks alone would not catch it.
    EXPECT_EQ(TruncToInt(std::nan("")), 0);
}

}  // namespace
