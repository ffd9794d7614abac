// Dialogs built in code: the in-memory dialog template of the template-less dialogs as a byte
// record (the standard header, menu and class words, the UTF-16 title, the font size and face)
// and the two resource dialogs of the QR charge and prize-exchange pages as our own records.
// Dialog units become pixels with the base units of the dialog font, 6 x 12 pixels per 4 x 8
// units.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window.h"

inline constexpr uint32_t DS_MODALFRAME = 0x80;
inline constexpr uint32_t DS_SETFONT = 0x40;

// The fixed head of a dialog template.
struct DialogTemplateHead {
    static constexpr size_t kSize = 18;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    uint16_t controlCount = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.style), v(r.exStyle), v(r.controlCount), v(r.x), v(r.y), v(r.cx), v(r.cy);
    }
};

struct DialogTemplate {
    DialogTemplateHead head;
    std::string title;  // GBK
    uint16_t fontSize = 0;
    std::string face;  // GBK
};

// The template's bytes: the head, menu 0, class 0, the title, font size and face in UTF-16.
std::vector<uint8_t> BuildDialogTemplate(const DialogTemplate& dialog);
// Reads a template back; false when the bytes end before a field or a text is unterminated.
bool ParseDialogTemplate(const std::vector<uint8_t>& bytes, DialogTemplate& out);

// Dialog units to pixels.
plat::RECT MapDialogUnits(int x, int y, int cx, int cy);

// A control of a resource dialog.
struct DialogItem {
    enum Kind { STATIC, BUTTON } kind;
    int id;
    int x, y, cx, cy;
};

// A resource dialog: WS_POPUP | DS_SETFONT, font 10 "System", a placeholder and a close button.
struct DialogResource {
    int id;
    int cx, cy;
    DialogItem placeholder;
    DialogItem closeButton;
};

inline constexpr DialogResource kQrChargeDialog = {2008,
                                                   187,
                                                   96,
                                                   {DialogItem::STATIC, 2007, 70, 43, 31, 14},
                                                   {DialogItem::BUTTON, 2006, 170, 0, 17, 12}};
inline constexpr DialogResource kPrizeExchangeDialog = {2009,
                                                        187,
                                                        96,
                                                        {DialogItem::STATIC, 2010, 70, 43, 31, 14},
                                                        {DialogItem::BUTTON, 2011, 170, 0, 17, 12}};
