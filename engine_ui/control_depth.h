// Depth for controls. A wrapper with a body answers its depth from the body, which the object
// module numbered after the wrapper, while EntityBase::SetZ counts from the wrapper's own depth;
// moving by the difference puts the depth the wrapper answers where it is asked to be.
#pragma once
#include "engine/entity_base.h"

inline void SetDepth(EntityBase* object, double z) {
    if (object) object->MoveZ(z - object->GetZ());
}
