// The operate bar's picture body.
#include "side_panel/operate_bar.h"

#include "engine/engine_messages.h"
#include "engine/game_core.h"

// Builds the bar from a single skin picture, placed at the bar's own position and attached as its
// body. When the picture is missing, its name goes to the error sink and the bar stays bodiless,
// still returning 1.
int COperateBar::OnCreate() {
    SetName("OpereateBar");
    PictureView skin;
    GetRes(&skin, "SystemOperateBar", 0);
    if (!skin.record) {
        if (GameCore* core = GetCore())
            core->SendMessage(MOD_ERROR_SINK, MSG_NOTE_ERROR,
                              reinterpret_cast<intptr_t>("SystemOperateBar"));
        return 1;
    }
    EntityBase* body = CreatePicture(&skin);
    if (body) {
        body->MoveTo(EntityBase::GetX(), EntityBase::GetY());
        Attach(body, LINK_PART);
        body->Show();
    }
    Layout();
    return 1;
}
