// DialogBar: the stand-in for a frame window's dialog bar, a child window made from a dialog
// template (its size and controls in dialog units) and kept at the top of its parent, as wide
// as the parent's client area. Its controls are child windows with their ids and texts; the
// program acts on none of them, so they are plain windows of the built-in class.
//
//   static const plat::DialogItem kItems[] = {{1046, "IDC_TOP", WS_VISIBLE | WS_TABSTOP, 0, 0, 6,
//   6}}; static const plat::DialogTemplate kBar = {100, 0, kItems, 1};
//   bar.Create(frame.GetSafeHwnd(), kBar, plat::CBRS_TOP, 141);
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/window.h"

namespace plat {

inline constexpr uint32_t WS_TABSTOP = 0x00010000;
inline constexpr uint32_t CBRS_TOP = 0x2000;
inline constexpr uint32_t CBRS_TOOLTIPS = 0x0010;
inline constexpr uint32_t CBRS_FLYBY = 0x0020;

// A control of a template: id, text, window style, place and size in dialog units.
struct DialogItem {
    UINT id;
    const char* text;
    uint32_t style;
    int32_t x, y, cx, cy;
};

struct DialogTemplate {
    int32_t cx, cy;  // dialog units
    const DialogItem* items;
    size_t itemCount;
};

// Dialog units to pixels for the dialog font ("宋体" 10): a quarter of its average character
// width across, an eighth of its height down.
inline constexpr int kDialogBaseUnitX = 7;
inline constexpr int kDialogBaseUnitY = 14;
inline constexpr int32_t DialogUnitsToPixelsX(int32_t units) {
    return units * kDialogBaseUnitX / 4;
}
inline constexpr int32_t DialogUnitsToPixelsY(int32_t units) {
    return units * kDialogBaseUnitY / 8;
}

class DialogBar : public Window {
public:
    // The bar as a visible child of parent with the control id, at the parent's top, and its
    // controls; false (nothing left behind) when the parent is not a window of this thread or
    // a window cannot be made.
    bool Create(HWND parent, const DialogTemplate& dialog, uint32_t barStyle, UINT id);
    uint32_t GetBarStyle() const { return m_barStyle; }

private:
    uint32_t m_barStyle = 0;
};

}  // namespace plat
