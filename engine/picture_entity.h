// The picture entity: shows a view of a cached picture through its picture handle, with the
// frame helpers that the animate action and the controls use.
#pragma once
#include <cstdint>

#include "engine/entity_base.h"
#include "engine/picture_handle.h"

class PictureEntity : public EntityBase {
public:
    int GetType() const override { return 2; }
    PictureHandle* GetPicture() const override { return &m_picture; }

    // Copies the view in; with resize the entity takes the view's size.
    virtual int SetPicture(const PictureView* view, bool resize);
    // The matte colour word of the view (0xff00ff: none).
    virtual int SetPictureTag(int tag);

    int GetFrameCount() const { return m_picture.GetFrameCount(); }
    int GetCurrentFrame() const { return m_picture.GetFrame(); }
    int GetLoopTime() const { return m_picture.GetTotalDelay(); }
    // Delays of frames from .. to - 1, wrapping past the last frame when to < from.
    int GetFramesTime(int from, int to) const;
    int GetFrameDelayAt(int frame) const { return m_picture.GetFrameDelayAt(frame); }
    int SetFrame(int frame) { return m_picture.SetFrame(frame); }
    int AdvanceFrames(uint32_t elapsed, int startFrame) {
        return m_picture.AdvanceFrames(elapsed, startFrame);
    }
    int NextFrame() { return m_picture.NextFrame(); }
    PictureView* GetPictureInfo(PictureView* out) const { return m_picture.GetView(out); }

private:
    // The handle is handed out by the const GetPicture that every entity answers.
    mutable PictureHandle m_picture;
};
