// Picture entity operations.
#include "engine/picture_entity.h"

#include "engine/engine_messages.h"

int PictureEntity::SetPicture(const PictureView* view, bool resize) {
    if (!view) return 0;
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
    if (to < from) to += count;
    int total = 0;
    for (int frame = from; frame < to; ++frame) total += GetFrameDelayAt(frame);
    return total;
}
