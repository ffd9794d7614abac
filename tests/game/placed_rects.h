// The rectangle an entity is placed in (its position is its centre) and whether two placed
// pieces share any pixel, for the tests that check that what a player sees does not overlap.
#pragma once
#include <ostream>

#include "engine/entity_base.h"
#include "engine/picture_entity.h"

struct PlacedRect {
    double left = 0, top = 0, right = 0, bottom = 0;
};

inline PlacedRect PlacedRectOf(const EntityBase* e) {
    const double w = e->GetWidth(), h = e->GetHeight();
    return {e->GetX() - w / 2, e->GetY() - h / 2, e->GetX() + w / 2, e->GetY() + h / 2};
}

inline bool Overlap(const PlacedRect& a, const PlacedRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

inline std::ostream& operator<<(std::ostream& out, const PlacedRect& r) {
    return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}
