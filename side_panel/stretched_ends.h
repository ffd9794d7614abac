// Draws a picture to a width with its ends kept: as it is when it is at least that wide, else its
// left half, a 2-pixel strip from its centre stretched over the middle, and its right half flush
// with the right end. The chat box and the input bar draw their skins this way.
#pragma once

class CanvasEntity;
struct PictureView;

int DrawStretchedEnds(CanvasEntity* canvas, const PictureView* view, int x, int y, int width,
                      int height);
