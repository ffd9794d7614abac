// Picture entity operations.
#include "engine/picture_entity.h"

#include "engine/engine_messages.h"

namespace {

// Swaps the view held by an entity's picture handle and adds up frame delays for a stretch of
// playback. SetPicture compares the new view with the held one field by field first, so an equal
// view returns before Resize and Invalidate run.
bool SameView(const PictureView& a, const PictureView& b) {
    return a.serial == b.serial && a.record == b.record && a.srcX == b.srcX && a.srcY == b.srcY &&
           a.width == b.width && a.height == b.height && a.frame == b.frame && a.matte == b.matte &&
           a.key == b.key;
}

}  // namespace

int PictureEntity::SetPicture(const PictureView* view, bool resize) {
    if (!view) return 0;
    PictureView shown;
    // The same view again (at the same size when resizing) changes nothing on screen.
    if (SameView(*m_picture.GetView(&shown), *view) &&
        (!resize || (GetWidth() == view->width && GetHeight() == view->height)))
        return RESULT_OK;
    m_picture.SetView(view);
    if (resize) Resize(view->width, view->height);
    Invalidate();
    return RESULT_OK;
}

int PictureEntity::SetPictureTag(int tag) {
    m_picture.SetMatte(static_cast<uint32_t>(tag));
    return RESULT_OK;
}

int PictureEntity::GetFramesTime(int from, int to) const {
    const int count = GetFrameCount();
    if (count <= 0 || from == to) return 0;
    // Lets one upward loop cover a wrapped span. With 4 frames, 3 to 1 becomes 3 to 5, so frames 3
    // and 4 are added, and the handle wraps 4 back to 0.
    if (to < from) to += count;
    int total = 0;
    for (int frame = from; frame < to; ++frame) total += GetFrameDelayAt(frame);
    return total;
}
