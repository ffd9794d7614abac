// CChargeCloseButton: the owner-drawn close button of the web dialogs. Its four pictures
// (normal, selected, focused, disabled) are the four quarters, left to right, of one BMP file;
// without them it is a plain face with a cross. Mouse input reaches it through its dialog
// (OnParentMouse), which gets WM_COMMAND with the button's id, in the low 16 bits as usual,
// when the button is released over it.
#pragma once
#include <string>

#include "framework/bmp_picture.h"
#include "platform/window.h"

class CChargeCloseButton : public plat::Window {
public:
    // A child of the dialog with the id at the rectangle, WS_CHILD | WS_VISIBLE.
    bool Create(plat::HWND parent, const plat::RECT& rect, int id);
    // Loads the four pictures; sized to one quarter on success, else left as created.
    bool LoadBitmaps(const std::string& path);
    // The dialog's mouse message at a point of the dialog's client area: true when it was the
    // button's.
    bool OnParentMouse(plat::UINT message, const plat::POINT& point);
    // Paints the button at its place in the dialog's frame.
    void Draw(uint32_t* frame, int frameWidth, int frameHeight) const;
    bool IsPressed() const { return m_pressed; }
    bool HasBitmaps() const { return !m_bitmaps.IsEmpty(); }

private:
    plat::RECT Rect() const;

    BmpPicture m_bitmaps;
    bool m_pressed = false;
};
