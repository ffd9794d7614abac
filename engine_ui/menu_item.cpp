// The menu item's looks.
#include "engine_ui/menu_item.h"

#include "engine/canvas_entity.h"

namespace {

constexpr const char* kMenuFace = "宋体";

}  // namespace

void MenuItem::DrawState(int look) {
    CanvasEntity* c = GetCanvas();
    if (!c) return;
    // Draws with whatever font and alpha the canvas has at that moment, so each look sets the font
    // before calling it.
    auto caption = [&] {
        c->DrawTextCentred(int(c->GetWidth() / 2), int(c->GetHeight() / 2), Caption().c_str());
    };
    switch (look) {
        case 0:
            c->Clear();
            c->SetAlpha(1.0);
            c->SetFont(GetFontSize(), 400, kMenuFace);
            caption();
            break;
        case 1:
            c->SetFont(GetFontSize(), 700, kMenuFace);
            c->Clear();
            c->SetAlpha(1.0);
            caption();
            // Tinting comes after the caption so that the veil covers the text too, and the border
            // comes last so that it keeps its own colour.
            c->Tint(0x00FF0000, 0.2);
            c->DrawBorder(0x00BB5B6C, 1);
            break;
        // Works on the pixels already there, without clearing or drawing a caption, so the result
        // depends on the look drawn before it.
        case 2:
            c->SetAlpha(1.0);
            c->InvertRect(0, 0, c->GetCanvasWidth(), c->GetCanvasHeight());
            break;
        case 3:
            c->Clear();
            c->SetFont(GetFontSize(), 400, kMenuFace);
            c->SetAlpha(0.3);
            caption();
            break;
        default:
            break;
    }
    c->Invalidate();
}
