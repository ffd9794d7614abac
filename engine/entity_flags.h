// Flag bits of an entity's flag word. The blitters read the drawing bits; the entity root, the
// object module and the input module read and write the others.
#pragma once
#include <cstdint>

enum : uint32_t {
    OBJF_ENABLED = 0x1,           // takes input
    OBJF_CLIP = 0x2,              // the clip rectangle limits drawing and hit tests
    OBJF_ALPHA_HITTEST = 0x4,     // hit test by the alpha of the shown picture
    OBJF_OPAQUE_ONLY = 0x8,       // alpha pictures blend only onto destination pixels of alpha 255
    OBJF_ALT_ROTATION = 0x20,     // rotated drawing uses the other sampler
    OBJF_TOPMOST = 0x40,          // set by SetTopmost
    OBJF_HIT_TRANSPARENT = 0x80,  // the object module's hit test passes through the object
    OBJF_FOCUSABLE = 0x100,       // can hold the keyboard focus
    OBJF_FOCUSED = 0x200,         // holds the keyboard focus
    OBJF_CLIP_MOVES = 0x400,      // the clip rectangle moves with the object
    OBJF_INVERT = 0x800,          // a colour-keyed picture inverts the destination under it
    OBJF_NODRAW = 0x1000,         // kept out of the draw list
    OBJF_SMOOTH_SCALE = 0x4000,   // 32-bit pictures drawn at another size are resampled bilinearly
    OBJF_CLIP_CURSOR = 0x8000,    // with OBJF_CLIP: the cursor stays in the clip while dragging
};
