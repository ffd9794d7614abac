// Bounds and overlap tests of an entity's (possibly rotated) box: which objects a dirty
// rectangle touches, whether a snapshot moved, and the box used for hit tests.
#pragma once
#include "engine/entity_state.h"
#include "platform/window.h"

// Degrees to radians with pi taken as 3.14159, the factor the blitters and hit tests use too, so
// that drawing, turning and testing agree.
inline constexpr double kDegreesToRadians = 0.01745327777777778;

// Integer box that holds the entity: its own box at angle 0, else the square around the circle
// that the turning box sweeps.
plat::RECT StateBounds(const EntityState* state);
// True when x, y, width, height and angle agree exactly.
bool SameGeometry(const EntityState* a, const EntityState* b);
// True when the entity's rotated box and the rectangle overlap.
bool BoxOverlapsRect(const plat::RECT* rect, const EntityState* state);
// The point turned about (cx, cy): direction 0 clockwise on the screen for a positive angle,
// any other direction counter-clockwise (the way entities turn). Rounds half away from zero.
plat::POINT RotatePoint(int px, int py, int cx, int cy, double degrees, int direction);
double CrossProduct(double x0, double y0, double x1, double y1, double x2, double y2);
double DotProduct(double x0, double y0, double x1, double y1, double x2, double y2);

// Truncation toward zero and rounding half away from zero into an int, clamped to the int range
// (NaN gives 0), for coordinates that come from doubles.
int TruncToInt(double value);
int RoundToInt(double value);
