// CHtmlCtrl: a web view used as a plain child control of a dialog, made in the place of a
// static placeholder. It never activates a frame or a document: mouse activation takes the
// window's default handling.
#pragma once
#include "services/fix_html_view.h"

class CHtmlCtrl : public CFixHtmlView {
public:
    // Takes the rectangle of the parent's control `id` (in the parent's client coordinates),
    // destroys the control and creates the view there, WS_CHILD | WS_VISIBLE, with the same id.
    // False when the parent has no such control.
    bool CreateFromStatic(plat::UINT id, plat::HWND parent);

    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
};
