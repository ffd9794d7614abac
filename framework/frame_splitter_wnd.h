// CFrameSplitterWnd: a splitter window that can be locked; while it is locked a press does not
// start a drag, otherwise the press starts one that lasts until the release.
#pragma once
#include "platform/window.h"

class CFrameSplitterWnd : public plat::Window {
public:
    void SetLocked(bool locked) { m_locked = locked; }
    bool IsLocked() const { return m_locked; }
    // Whether a drag is under way (a press on the unlocked splitter until its release).
    bool IsDragging() const { return m_dragging; }

    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

protected:
    virtual void OnLButtonDown(int x, int y);

private:
    bool m_locked = false;
    bool m_dragging = false;
};
