// The geometry and flag state of one engine object, copied whole between an entity, the object
// module's snapshots and the paint module's draw items.
#pragma once
#include <cstdint>

#include "platform/window.h"

struct EntityState {
    double x = 0;  // centre, view coordinates (y down)
    double y = 0;
    double z = 0;      // depth inside the draw level; larger is nearer
    double angle = 0;  // degrees, counter-clockwise on the screen
    double alpha = 0;  // 0 invisible .. 1 opaque
    double width = 0;
    double height = 0;
    uint32_t flags = 0;  // OBJF_ bits
    uint32_t level = 0;  // draw level
    int32_t visible = 0;
    plat::RECT clip;  // in force while OBJF_CLIP is set
};
