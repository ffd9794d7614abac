// The table pieces' links to the table view, the scene, the application and the characters.
#include "game/table_links.h"

#include "engine/engine_object.h"
#include "engine/rect_panel.h"
#include "framework/game_app.h"
#include "framework/game_frame.h"

namespace {

// While this is null, GetTableCharacterPicture falls back to GetCharacterPictureName. It is a
// plain global without a lock.
CharacterPictureLookup g_characterLookup = nullptr;

}  // namespace

// Without a piece the result is all zeros.
TableRect GetTableRect(EngineObject* piece) {
    plat::RECT r{};
    EntityBase* view = piece ? piece->FindObject(kTableViewName) : nullptr;
    // A RectPanel fills the rectangle itself; another kind of entity is read edge by edge, each
    // edge cut to a whole number.
    if (auto* panel = dynamic_cast<RectPanel*>(view)) {
        panel->GetRect(&r);
    } else if (view) {
        r = plat::RECT{int(view->GetLeft()), int(view->GetTop()), int(view->GetRight()),
                       int(view->GetBottom())};
    } else if (piece) {
        piece->GetViewRect(&r);
    }
    // Turns edges into a size: left 10 and right 110 give width 100.
    return TableRect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

int FindScreenId(EngineObject* piece, const char* name) {
    EntityBase* screen = piece ? piece->FindObject(name) : nullptr;
    return screen ? screen->GetId() : 0;
}

int TablePlayerCount() {
    CGameApp* app = GetGameApp();
    return app ? app->GetPlayerCount() : 3;
}

int TableViewValue() {
    CGameApp* app = GetGameApp();
    return app ? app->GetViewValue() : 0;
}

const PlayerRecord* TableSeat(int chair) {
    CGameApp* app = GetGameApp();
    const PlayerRecord* seat = app ? app->GetSeat(chair) : nullptr;
    // A record whose userId is 0 counts as an empty chair, so callers need only test for null.
    return seat && seat->userId != 0 ? seat : nullptr;
}

void SetCharacterPictureLookup(CharacterPictureLookup lookup) {
    g_characterLookup = lookup;
}

std::string GetTableCharacterPicture(int characterId, int kind) {
    return g_characterLookup ? g_characterLookup(characterId, kind)
                             : GetCharacterPictureName(characterId, kind);
}
