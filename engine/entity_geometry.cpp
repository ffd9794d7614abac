// Entity bounds, rotation of points and the rotated-box overlap test.
#include "engine/entity_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kEpsilon = 1e-7;

// Values within 1e-7 of zero count as 0, so EdgesTouch sees a nearly collinear point as collinear
// and goes on to its dot product check.
int Sign(double v) {
    if (std::fabs(v) < kEpsilon) return 0;
    return v > 0 ? 1 : -1;
}

// The right and bottom edges are excluded: a rectangle from 0 to 10 holds 0 but not 10, and an
// empty one holds nothing.
bool InHalfOpen(const plat::RECT& r, int x, int y) {
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

struct Pt {
    double x, y;
};

// True when segment p0-p1 and segment r0-r1 cross or touch, the way the overlap test counts it.
bool EdgesTouch(Pt p0, Pt p1, Pt r0, Pt r1) {
    // Each sign tells on which side of one segment's line an end of the other lies. A proper
    // crossing needs opposite signs in both pairs; a sign of 0 falls through to the collinear
    // cases.
    const int d1 = Sign(CrossProduct(p0.x, p0.y, p1.x, p1.y, r0.x, r0.y));
    const int d2 = Sign(CrossProduct(p0.x, p0.y, p1.x, p1.y, r1.x, r1.y));
    const int d3 = Sign(CrossProduct(r0.x, r0.y, r1.x, r1.y, p0.x, p0.y));
    const int d4 = Sign(CrossProduct(r0.x, r0.y, r1.x, r1.y, p1.x, p1.y));
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    // A collinear end point lies on the other segment when the dot product of the vectors to the
    // segment's ends is not positive.
    auto onSegment = [](Pt q, Pt a, Pt b) {
        const double dot = DotProduct(q.x, q.y, a.x, a.y, b.x, b.y);
        return std::fabs(dot) < kEpsilon || dot <= 0;
    };
    if (d1 == 0 && onSegment(r0, p0, p1)) return true;
    if (d2 == 0 && onSegment(r1, p0, p1)) return true;
    if (d3 == 0 && onSegment(p0, r0, r1)) return true;
    if (d4 == 0 && onSegment(p1, r0, r1)) return true;
    return false;
}

}  // namespace

int TruncToInt(double value) {
    // NaN fails both comparisons below and, like an out-of-range value, has no defined cast to
    // int, so these checks must precede the cast.
    if (std::isnan(value)) return 0;
    if (value >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(value);
}

int RoundToInt(double value) {
    return TruncToInt(value >= 0 ? value + 0.5 : value - 0.5);
}

plat::RECT StateBounds(const EntityState* state) {
    plat::RECT r;
    if (state->angle == 0) {
        // Half the size is rounded up in whole pixels: at x 10, width 5 runs from 7 to 12 and
        // width 4 from 8 to 12. Right and bottom build on the truncated left and top, so a
        // fractional centre shifts a whole-pixel box without resizing it.
        r.left = TruncToInt(state->x - double((TruncToInt(state->width) + 1) / 2));
        r.top = TruncToInt(state->y - double((TruncToInt(state->height) + 1) / 2));
        r.right = TruncToInt(r.left + state->width);
        r.bottom = TruncToInt(r.top + state->height);
        return r;
    }
    // Half the diagonal: a 6 by 8 box at x 10 gives 5 and spans 5 to 15 at any nonzero angle.
    // Without a positive area the radius stays 0 and the bounds shrink to a point.
    double radius = 0;
    if (state->width > 0 && state->height > 0)
        radius = std::sqrt(state->width / 2 * (state->width / 2) +
                           state->height / 2 * (state->height / 2));
    r.left = TruncToInt(state->x - radius);
    r.top = TruncToInt(state->y - radius);
    r.right = TruncToInt(state->x + radius);
    r.bottom = TruncToInt(state->y + radius);
    return r;
}

// Depth, alpha, flags and clip are left out, so a change in those alone still counts as the same
// geometry.
bool SameGeometry(const EntityState* a, const EntityState* b) {
    return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height &&
           a->angle == b->angle;
}

// About (0, 0) by 90 degrees, (10, 0) goes to (0, 10) in direction 0 and to (0, -10) in direction
// 1.
plat::POINT RotatePoint(int px, int py, int cx, int cy, double degrees, int direction) {
    if (degrees == 0) return plat::POINT{px, py};
    const double a = degrees * kDegreesToRadians;
    const double c = std::cos(a), s = std::sin(a);
    const double dx = double(px) - cx;
    const double dy = double(cy) - py;  // upward positive
    double X, Y;
    if (direction == 0) {
        X = dx * c + dy * s;
        Y = dy * c - dx * s;
    } else {
        X = dx * c - dy * s;
        Y = dy * c + dx * s;
    }
    // The offset is rounded before the centre is added, so points opposite each other stay
    // symmetric about it.
    return plat::POINT{TruncToInt(double(cx) + RoundToInt(X)),
                       TruncToInt(double(cy) - RoundToInt(Y))};
}

double CrossProduct(double x0, double y0, double x1, double y1, double x2, double y2) {
    return (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
}

// Negative when the first point lies between the other two on a line: 5 between 0 and 10 gives -5
// * 5 = -25.
double DotProduct(double x0, double y0, double x1, double y1, double x2, double y2) {
    return (x1 - x0) * (x2 - x0) + (y1 - y0) * (y2 - y0);
}

bool BoxOverlapsRect(const plat::RECT* rect, const EntityState* state) {
    const plat::RECT box = StateBounds(state);
    // Unturned boxes that only share an edge do not overlap, while the edge test for turned ones
    // counts touching.
    if (state->angle == 0)
        return std::max(box.left, rect->left) < std::min(box.right, rect->right) &&
               std::max(box.top, rect->top) < std::min(box.bottom, rect->bottom);

    const int cx = TruncToInt(state->x), cy = TruncToInt(state->y);
    const int boxX[4] = {box.left, box.left, box.right, box.right};
    const int boxY[4] = {box.top, box.bottom, box.bottom, box.top};
    Pt q[4];
    for (int k = 0; k < 4; ++k) {
        const plat::POINT p = RotatePoint(boxX[k], boxY[k], cx, cy, state->angle, 1);
        q[k] = Pt{double(p.x), double(p.y)};
    }
    const Pt r[4] = {{double(rect->left), double(rect->top)},
                     {double(rect->left), double(rect->bottom)},
                     {double(rect->right), double(rect->bottom)},
                     {double(rect->right), double(rect->top)}};
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j)
            if (EdgesTouch(q[k], q[(k + 1) % 4], r[j], r[(j + 1) % 4])) return true;

    // With no edges touching, one shape may still contain the other; the turned box's centre
    // settles the case where the rectangle holds it.
    if (InHalfOpen(*rect, cx, cy)) return true;
    // The rectangle may lie wholly inside the turned box: test its centre in the box's frame.
    const int mx = int((int64_t(rect->left) + rect->right + 1) / 2);
    // The 64-bit sum keeps two large coordinates from overflowing; the added 1 rounds a positive
    // odd sum up, so 3 and 6 give 5.
    const int my = int((int64_t(rect->top) + rect->bottom + 1) / 2);
    // Direction 0 undoes the direction 1 turn of the corners, so the unturned box can be used for
    // the test.
    const plat::POINT back = RotatePoint(mx, my, cx, cy, state->angle, 0);
    return InHalfOpen(box, back.x, back.y);
}
