// Depth and place for controls. A wrapper with a body answers its depth from the body, which the
// object module numbered after the wrapper, while EntityBase::SetZ counts from the wrapper's own
// depth; moving by the difference puts the depth the wrapper answers where it is asked to be.
#pragma once
#include "engine/entity_base.h"

inline void SetDepth(EntityBase* object, double z) {
    if (object) object->MoveZ(z - object->GetZ());
}

// The same for the place: a wrapper answers its centre from its body, which may have been
// dragged away from the wrapper's own position, so it is moved by the difference.
inline void SetCentre(EntityBase* object, double x, double y) {
    if (object) object->MoveBy(x - object->GetX(), y - object->GetY());
}
