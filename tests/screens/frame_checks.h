// What the screen session reads in a presented frame: how much of an area changed between two
// frames, how much of what a panel drew went back when it closed, and whether an area is one
// picture stretched far past its size (a mosaic of flat blocks in many colours, as small art
// blown up over a whole bar looks).
#pragma once
#include <string>

#include "tests/support/headless_control_client.h"

using Frame = HeadlessControlClient::Frame;

struct Area {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom outside
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    std::string Text() const;
};

// The object's box as an area.
Area AreaOf(const HeadlessControlClient::Object& object);
// The area cut to the frame.
Area Clip(const Frame& frame, Area area);

// Pixels of the area that differ between the frames (of one size).
int ChangedPixels(const Frame& a, const Frame& b, Area area);
// The box of the pixels of the area that differ; empty when none does.
Area ChangedBox(const Frame& a, const Frame& b, Area area);
// Of the pixels of the area that `opened` changed from `before`, the share that `after` shows as
// `before` did: 1 when the panel left nothing behind (and when it changed nothing). Pixels that
// `before` and `stillBefore` (a frame a little later, nothing done between) do not agree on
// move by themselves (a blinking reminder, an animation) and are left out.
double RestoredShare(const Frame& before, const Frame& stillBefore, const Frame& opened,
                     const Frame& after, Area area);

// Pixels of the area that differ sharply from their right or lower neighbour: none for an empty
// panel, flat or shaded, many for text, grid lines and pictures.
int EdgePixels(const Frame& frame, Area area);

// The colour most pixels of the area have.
uint32_t MainColour(const Frame& frame, Area area);
// The box of the pixels of the area that differ sharply from the colour (text, lines); empty
// when none does.
Area InkBox(const Frame& frame, Area area, uint32_t background);

// True when the area holds a mosaic of flat blocks in many colours; *why says what was found.
// Flat blocks of one or a few colours (a background, rows of a list) do not count.
bool LooksStretched(const Frame& frame, Area area, std::string* why);
