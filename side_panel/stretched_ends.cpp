// The three-part stretch of a skin picture.
#include "side_panel/stretched_ends.h"

#include <algorithm>

#include "engine/canvas_entity.h"
#include "engine/picture_record.h"

// Draws a skin picture in one piece or three, cutting the slices from copies so that the caller's
// view stays unchanged.
int DrawStretchedEnds(CanvasEntity* canvas, const PictureView* view, int x, int y, int width,
                      int height) {
    if (!canvas || !view || !view->record) return 0;
    if (view->width >= width) {
        canvas->DrawPicture(view, x, y, view->width, height, 0, 1.0);
        canvas->Invalidate();
        return 1;
    }
    // A 21-pixel picture at width 100 has a half of 10: the ends cover 0-10 and 90-100, and source
    // columns 10-11 fill the 80 between.
    const int half = view->width / 2;
    PictureView part = *view;
    part.width = half;
    canvas->DrawPicture(&part, x, y, half, height, 0, 1.0);
    part = *view;
    part.srcX += half;
    part.width = std::min(2, view->width - half);
    canvas->DrawPicture(&part, x + half, y, width - 2 * half, height, 0, 1.0);
    part = *view;
    part.srcX += view->width - half;
    part.width = half;
    canvas->DrawPicture(&part, x + width - half, y, half, height, 0, 1.0);
    canvas->Invalidate();
    return 1;
}
