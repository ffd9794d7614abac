// The player board base: plate, badge, status picture, rest cards and character.
#include "game/player_board.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine_ui/picture_number.h"
#include "framework/game_app.h"
#include "game/table_links.h"
#include "platform/text.h"

namespace {

// Keeps one seat's board in step with the table: Create makes the parts, SetPlayer ties them to a
// chair and fills them, and Layout places them by seat position and table rectangle. The chair
// number decides whose record is read, the seat position decides where things stand, and the two
// must not be confused. Draw repaints the whole plate from the current state, so methods that
// change the active, hover or match state just call it. The parts stay null until Create has run,
// and most methods then do nothing for a missing part.
const char* const kNumerals[] = {"零",   "一",   "二",   "三",   "四",   "五",   "六",
                                 "七",   "八",   "九",   "十",   "十一", "十二", "十三",
                                 "十四", "十五", "十六", "十七", "十八", "十九", "二十"};

constexpr int kFigureWidth = 135;
constexpr int kFigureHeight = 270;

}  // namespace

const char* ChineseNumeral(int value) {
    // The bounds match the table's 21 entries, 0 to 20; a longer table needs a new upper bound
    // here.
    if (value < 0 || value > 20) return "N";
    return kNumerals[value];
}

bool GetPictureFrame(EngineObject* owner, const char* name, int frame, PictureView* out) {
    *out = PictureView{};
    PictureView view;
    owner->GetRes(&view, name, frame);
    // The frame is checked here against the picture's own count, so a picture with 5 frames
    // accepts 0 to 4. The caller's view was emptied first, so after a false it holds nothing from
    // an earlier lookup.
    if (!view.record || frame < 0 || frame >= view.record->frameCount) return false;
    *out = view;
    return true;
}

CGameApp* CPlayerBoard::GetApp() {
    return GetGameApp();
}

const PlayerRecord* CPlayerBoard::Seat() const {
    // A chair of -1 means that the board has no player; SeatName and SeatCharacterId then answer
    // with an empty string and 0.
    return m_chair >= 0 ? TableSeat(m_chair) : nullptr;
}

std::string CPlayerBoard::SeatName() const {
    const PlayerRecord* seat = Seat();
    if (!seat) return std::string();
    // A name that fills its whole field has no terminating zero, so the field's size bounds the
    // search for one.
    return std::string(seat->name, strnlen(seat->name, sizeof seat->name));
}

int CPlayerBoard::SeatCharacterId() const {
    const PlayerRecord* seat = Seat();
    return seat ? seat->characterId : 0;
}

void CPlayerBoard::NameBoard() {
    char name[32];
    std::snprintf(name, sizeof name, "玩家姓名板%d", m_seatPosition);
    SetName(name);
}

PictureNumber* CPlayerBoard::MakeRestCards(const char* digits, const char* glyph) {
    auto* number = new PictureNumber;
    AddObject(number);
    number->LoadDigits(digits, 2);
    number->LoadGlyphs("张", glyph);
    number->SetSuffix("张");
    return number;
}

// Makes the parts with the plate first, because the others take their depth and the badge its
// place from it. Without a plate nothing else is made. It is meant to run once per board: a second
// call would overwrite the pointers to the first parts.
void CPlayerBoard::Create(int seatPosition) {
    m_seatPosition = seatPosition;
    PictureView small;
    GetRes(&small, "PlayerBoardSmall", 0);
    m_plate = CreateCanvas(small.width, small.height, 0xff00ff);
    if (!m_plate) return;
    m_plate->SetTopmost();
    m_plate->SetZ(1000);
    m_plate->SetPen(0xffffff, 1.0);
    m_character = CreateCanvas(kFigureWidth, kFigureHeight, 0xff00ff);
    if (m_character) {
        // With the plate at 1000, positions 0 to 3 give depths 1000.8, 1000.7, 1000.6 and 1000.5,
        // so no two seats' figures share a depth.
        m_character->SetZ(m_plate->GetZ() + (8 - seatPosition) * 0.1);
        m_character->SetAngle(0);
    }
    PictureView badge;
    GetRes(&badge, "animation_AutoPlay", 0);
    m_badge = CreatePicture(&badge);
    if (m_badge) {
        // The badge is put at its offset from the plate before it is linked, and the link then
        // carries it along when Layout moves or turns the board.
        m_badge->MoveTo(m_plate->GetLeft() + 40, m_plate->GetY() + 3);
        m_badge->SetZ(m_plate->GetZ() + 0.1);
        m_plate->AddChild(m_badge, kFollowPlate);
    }
    m_restCards = MakeRestCards("digit_restcard", "word_zhang");
    m_restCards->SetZ(m_plate->GetZ() + 0.1);
    Attach(m_plate, LINK_PART);
    NameBoard();
}

void CPlayerBoard::BindPlate() {
    if (!m_plate) return;
    // SetPlayer comes here for each new chair, so the bindings that carry the previous player's
    // user id are removed before new ones are made.
    for (int code : {EVT_MOUSEENTER, EVT_MOUSELEAVE, EVT_LBUTTONDOWN, EVT_RBUTTONDOWN})
        m_plate->UnbindEvent(code);
    const int scene = FindScreenId(this, kFrameSceneName);
    CGameApp* app = GetApp();
    // The user id is fixed at the moment of binding. When another user takes the chair, SetPlayer
    // must run again or presses keep sending the old id.
    const int user = app ? app->GetChairUserID(m_chair) : 0;
    m_plate->BindEventTo(EVT_MOUSEENTER, GetId(), CMD_BOARD_HOVER, 0, 0);
    m_plate->BindEventTo(EVT_MOUSELEAVE, GetId(), CMD_BOARD_HOVER_END, 0, 0);
    m_plate->BindEventTo(EVT_LBUTTONDOWN, scene, CMD_PLAYER_BOARD_CLICK, user, 0);
    m_plate->BindEventTo(EVT_RBUTTONDOWN, scene, CMD_PLAYER_DETAIL_HIDE, user, 0);
}

// The chair is stored first because Draw, RestoreBadge, BindPlate and ShowCharacter all read it. A
// negative chair is ignored and leaves the present player in place; ClearPlayer is the way to
// empty the board.
void CPlayerBoard::SetPlayer(int chair) {
    if (chair < 0) return;
    m_chair = chair;
    Draw();
    RestoreBadge();
    CGameApp* app = GetApp();
    // The upper bound guards the match table's array, which is indexed by chair.
    if (app && app->IsMatchMode() && chair < kMaxSeats) {
        const TablePlayerRecord& p = app->GetPlayerTable().tablePlayers[chair];
        SetMatchValues(p.score, p.matchValue);
    }
    BindPlate();
    Show();
    Invalidate();
    ShowCharacter();
}

void CPlayerBoard::ClearPlayer() {
    if (m_plate) m_plate->UnbindEvent(EVT_MOUSEENTER);
    HideReady();
    HideStatusPicture();
    if (m_restCards) m_restCards->Hide();
    // From here Draw returns at once, so the plate keeps its last image while hidden until
    // SetPlayer draws it anew.
    m_chair = -1;
    m_active = false;
    ShowAutoPlay(false);
    Hide();
    HideCharacter();
}

// Prepares for another game with the same player: the chair, the badge and the figure stay as they
// are.
void CPlayerBoard::ResetForGame() {
    m_active = false;
    if (m_restCards) m_restCards->Hide();
    Draw();
}

void CPlayerBoard::Draw() {
    if (m_chair < 0 || !m_plate) return;
    m_plate->Clear();
    PictureView back;
    // Active wins over hover: frame 1 for the active seat, else 2 under the mouse, else 0.
    GetRes(&back, "PlayerBoardSmall", m_active ? 1 : m_hover ? 2 : 0);
    m_plate->DrawPicture(&back, 0, 0, -1, -1, 0, 1.0);
    const int w = m_plate->GetCanvasWidth(), h = m_plate->GetCanvasHeight();
    const std::string icon = GetTableCharacterPicture(SeatCharacterId(), 1);
    int iconRight = 80 + 33;  // the icon's place on the plate, 33 square, drawn or not
    if (!icon.empty()) {
        PictureView view;
        GetRes(&view, icon.c_str(), 0);
        m_plate->DrawPicture(&view, 80, back.height - 33, -1, -1, 0, 1.0);
        // An icon wider than 33 moves the edge: one of 50 ends at 130, and on a plate 200 wide a
        // name outside match mode is centred at (130 + 200) / 2 = 165.
        iconRight = std::max(iconRight, 80 + view.width);
    }
    m_plate->SetPen(0xfae5, 1.0);
    m_plate->SetFont(14, 400, "宋体");
    const std::string name = SeatName();
    CGameApp* app = GetApp();
    if (app && app->IsMatchMode() && m_chair < kMaxSeats) {
        m_plate->DrawTextCentred(w / 2, 11, name.c_str());
        PictureView score;
        GetRes(&score, "Player_MatchScore", m_active ? 1 : 0);
        // The score picture keeps 3 pixels free below it, and its text aims at the picture's
        // middle. With a plate 60 high and a picture 20 high, the picture starts at 37 and the
        // text is centred at 47.
        m_plate->DrawPicture(&score, (w - score.width) / 2, h - score.height - 3, -1, -1, 0, 1.0);
        char text[32];
        std::snprintf(text, sizeof text, "积分:%d",
                      app->GetPlayerTable().tablePlayers[m_chair].score);
        m_plate->SetPen(0xc7e0d0, 1.0);
        m_plate->SetFont(12, 400, "宋体");
        m_plate->DrawTextCentred(w / 2, h - score.height / 2 - 3, text);
    } else {
        // Centred in the plate's length beyond the figure's icon, which covers the start of a
        // name centred on the whole plate.
        m_plate->DrawTextCentred((iconRight + w) / 2, h / 2, name.c_str());
    }
    m_textAnchor = w / 2 + 56;
    m_plate->Invalidate();
}

// Decides whether DrawCharacter mirrors the figure. With four chairs position 2 is at the top, but
// its figure stands to the right of the plate, so it counts along with position 3.
bool CPlayerBoard::IsRightSeat() {
    if (TablePlayerCount() == 4) return m_seatPosition == 2 || m_seatPosition == 3;
    return m_seatPosition == 2;
}

// Coordinates are the board's centre. The side boards are turned, so the picture's height becomes
// their extent across the table. For a table of 800 by 600 at the origin and a plate 60 high, the
// bottom board goes to (400, 570), the left to (29, 300) and the right to (770, 300). The last
// branch takes position 2 with three chairs and position 3 with four.
void CPlayerBoard::Layout() {
    const TableRect r = GetTableRect(this);
    PictureView small;
    GetRes(&small, "PlayerBoardSmall", 0);
    const int ph = small.height;
    const bool four = TablePlayerCount() == 4;
    if (m_seatPosition == 0) {
        MoveTo(r.left + r.width / 2, r.top + r.height - ph / 2);
    } else if (m_seatPosition == 1) {
        SetAngle(270);
        MoveTo(r.left + ph / 2 - 1, r.top + r.height / 2);
    } else if (m_seatPosition == 2 && four) {
        MoveTo(r.left + r.width / 2, r.top + ph / 2);
    } else {
        SetAngle(90);
        MoveTo(r.left + r.width - ph / 2, r.top + r.height / 2);
    }
    Invalidate();
    // The figure and the status picture are not linked to the plate, so each is placed separately
    // after the board has moved.
    PlaceCharacter();
    PlaceStatusPicture();
}

void CPlayerBoard::PlaceCharacter() {
    if (!m_character) return;
    const TableRect r = GetTableRect(this);
    PictureView small;
    GetRes(&small, "PlayerBoardSmall", 0);
    // Half of 135 is 67.5, kept as a double so that the figure meets the plate's edge. At the left
    // seat with a plate 60 high the centre is 126.5 from the table's edge and the figure starts at
    // 59, where the plate ends.
    const double half = kFigureWidth / 2.0;
    if (m_seatPosition == 0)
        m_character->MoveTo(r.left + r.width / 2,
                            r.top + r.height - small.height - kFigureHeight / 2);
    else if (m_seatPosition == 1)
        m_character->MoveTo(r.left + small.height - 1 + half, r.top + r.height / 2);
    else if (m_seatPosition == 2 && TablePlayerCount() == 4)
        m_character->MoveTo(r.left + r.width / 2 + small.width / 2 + half,
                            r.top + small.height / 2);
    else
        m_character->MoveTo(r.left + r.width - small.height - half, r.top + r.height / 2);
    m_character->Invalidate();
}

void CPlayerBoard::PlaceStatusPicture() {
    // Layout comes here even when no status picture has been made yet; ShowStatusPicture places it
    // once it exists.
    if (!m_statusPicture) return;
    const TableRect r = GetTableRect(this);
    if (m_seatPosition == 0)
        m_statusPicture->MoveTo(r.left + r.width / 2, r.top + r.height - 200);
    else if (m_seatPosition == 1)
        m_statusPicture->MoveTo(r.left + 200, r.top + r.height / 2);
    else if (m_seatPosition == 2 && TablePlayerCount() == 4)
        m_statusPicture->MoveTo(r.left + r.width / 2, r.top + 200);
    else
        m_statusPicture->MoveTo(r.left + r.width - 200, r.top + r.height / 2);
    m_statusPicture->Invalidate();
}

void CPlayerBoard::SetActive(bool active) {
    m_active = active;
    Draw();
}

void CPlayerBoard::ShowReady() {
    ShowStatusPicture("animation_Ready");
}

void CPlayerBoard::HideReady() {
    HideStatusPicture();
}

// The slot is a reference to the caller's member, so a picture made here is stored there and
// reused next time. After a failed creation the slot stays null and the next call tries again. The
// depth counts only at creation.
PictureEntity* CPlayerBoard::ReusePicture(PictureEntity*& slot, const char* pictureName, double z) {
    PictureView view;
    GetRes(&view, pictureName, 0);
    if (!slot) {
        slot = CreatePicture(&view);
        if (!slot) return nullptr;
        slot->SetTopmost();
        slot->SetZ(z);
    } else {
        // A running action would go on changing the entity under its new picture.
        StopActions(slot->GetId());
        slot->SetPicture(&view, true);
    }
    return slot;
}

void CPlayerBoard::HideEntity(EntityBase* entity) {
    if (!entity) return;
    entity->Hide();
    entity->Invalidate();
}

void CPlayerBoard::ShowStatusPicture(const char* pictureName) {
    if (!ReusePicture(m_statusPicture, pictureName, 10000)) return;
    PlaceStatusPicture();
    m_statusPicture->Show();
    m_statusPicture->Invalidate();
}

void CPlayerBoard::HideStatusPicture() {
    HideEntity(m_statusPicture);
}

// Works in table coordinates and adds the table's origin at the end. Side and top seats open 180
// pixels in from their edge. For the own seat on a table 800 wide, kind 1 gives x = 320, kind 0
// gives 240 and any other kind 200; a spectator gets 400 for each.
void CPlayerBoard::GetDetailPosition(plat::POINT* out, int kind) {
    const TableRect r = GetTableRect(this);
    int x = 0, y = r.height / 2;
    if (m_seatPosition == 1) {
        x = 180;
    } else if (m_seatPosition == 2 && TablePlayerCount() == 4) {
        x = r.width / 2;
        y = 180;
    } else if (m_seatPosition != 0) {
        x = r.width - 180;
    } else {
        const plat::POINT own = OwnDetailPoint(r.width, r.height,
                                               kind == 1   ? 80
                                               : kind == 0 ? 160
                                                           : 200);
        x = own.x;
        y = own.y;
    }
    *out = plat::POINT{r.left + x, r.top + y};
}

plat::POINT CPlayerBoard::OwnDetailPoint(int width, int height, int offset) {
    // The height is measured up from the table's bottom: with a height of 600 and settings of 100
    // and 20, y is 432.
    const int y = height - GetIntSetting(CFG_APP_LAYOUT_19) - GetIntSetting(CFG_APP_LAYOUT_16) - 48;
    CGameApp* app = GetApp();
    return plat::POINT{app && app->IsLookOn() ? width / 2 : width / 2 - offset, y};
}

void CPlayerBoard::ShortenName(const char* text, std::string* out) {
    const std::string_view name = text ? text : "";
    // Nine bytes stay whole, while the ten of "ABCDEFGHIJ" become "ABCDEFGH..". A null text gives
    // an empty name.
    if (name.size() <= 9) {
        *out = std::string(name);
        return;
    }
    // Eight bytes would cut a two-byte character in half when the eighth starts one.
    *out = plat::GbkCut(name, 8) + "..";
}

// The arguments are not used: Draw reads the score from the application's match table, so that
// table must be updated before this call.
void CPlayerBoard::SetMatchValues(int, int) {
    Draw();
}

void CPlayerBoard::RestoreBadge() {
    if (!m_badge) return;
    CGameApp* app = GetApp();
    const int grade = app ? app->GetMatchGrade(m_chair) : -1;
    PictureView view;
    // No application, a negative grade or a grade beyond the picture's frames hides the badge.
    if (grade < 0 || !GetPictureFrame(this, "bit_Duan", grade, &view)) {
        m_badge->Hide();
    } else {
        m_badge->SetPicture(&view, true);
        // A stopped blink can leave the badge partly transparent, so full opacity is set again.
        m_badge->SetAlpha(1.0);
        m_badge->Show();
    }
    m_badge->Invalidate();
}

// Auto-play and offline share this one badge, so the latest call decides what it shows, and
// switching either off brings back the match grade.
void CPlayerBoard::ShowBadgeAnimation(bool on, const char* pictureName, int turns) {
    if (!m_badge) return;
    StopActions(m_badge->GetId());
    if (!on) {
        RestoreBadge();
        return;
    }
    PictureView view;
    GetRes(&view, pictureName, 0);
    m_badge->SetPicture(&view, true);
    m_badge->SetAlpha(1.0);
    m_badge->Show();
    m_badge->Invalidate();
    ActionBlink(m_badge, 0.1, turns, 200, 1.0, 0.3, nullptr);
}

void CPlayerBoard::ShowAutoPlay(bool on) {
    ShowBadgeAnimation(on, "animation_AutoPlay", -1);
}

void CPlayerBoard::ShowOffline(bool on) {
    // Stored before the badge is touched, so IsOffline answers correctly even on a board without
    // one.
    m_offline = on;
    ShowBadgeAnimation(on, "animation_Offline", -1);
}

void CPlayerBoard::HideBadge() {
    HideEntity(m_badge);
}

// A count of 0 or less hides the number. A positive count sets the value without calling Show,
// which MoveRestCards does.
void CPlayerBoard::SetRestCards(int count) {
    if (!m_restCards) return;
    if (count > 0)
        m_restCards->SetValue(count);
    else
        m_restCards->Hide();
    m_restCards->Invalidate();
}

void CPlayerBoard::MoveRestCards(int x, int y) {
    if (!m_restCards) return;
    m_restCards->MoveTo(x, y);
    m_restCards->Show();
    m_restCards->Invalidate();
}

int CPlayerBoard::GetRestCardsWidth() const {
    return m_restCards ? int(m_restCards->GetWidth()) : 0;
}

int CPlayerBoard::GetRestCardsHeight() const {
    return m_restCards ? int(m_restCards->GetHeight()) : 0;
}

void CPlayerBoard::ShowCharacter() {
    DrawCharacter();
}

void CPlayerBoard::HideCharacter() {
    // Asks the virtual getter rather than the member, so a derived board that supplies another
    // canvas has that one hidden.
    HideEntity(GetCharacterCanvas());
}

int CPlayerBoard::IsCharacterShown() {
    CanvasEntity* canvas = GetCharacterCanvas();
    return canvas && canvas->IsVisible() ? 1 : 0;
}

// The two parts are independent. The result is 0 both when no figure was asked for and when none
// could be drawn.
int CPlayerBoard::Refresh(bool redraw, bool character) {
    if (redraw) Draw();
    return character ? DrawCharacter() : 0;
}

bool CPlayerBoard::DrawFigure(CanvasEntity* canvas, bool mirrored) {
    const int id = SeatCharacterId();
    // Ids 0 and 1 have no figure here; 0 is also what SeatCharacterId gives for an empty chair.
    const std::string name = id == 0 || id == 1 ? std::string() : GetTableCharacterPicture(id, 3);
    PictureView view;
    if (!name.empty()) GetRes(&view, name.c_str(), 0);
    if (!view.record) return false;
    canvas->Clear();
    canvas->DrawPicture(&view, 0, 0, kFigureWidth, kFigureHeight, 0, 1.0);
    if (mirrored) {
        // Whole pixel words swap, so the alpha goes with the colour.
        uint32_t* bits = canvas->GetBits();
        const int w = canvas->GetCanvasWidth(), h = canvas->GetCanvasHeight();
        // Each row swaps its outer pixels inwards. At a width of 135, column 0 trades with 134 and
        // 66 with 68, while the middle column 67 stays.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w / 2; ++x) std::swap(bits[y * w + x], bits[y * w + w - 1 - x]);
    }
    canvas->Show();
    canvas->Invalidate();
    return true;
}

int CPlayerBoard::DrawCharacter() {
    if (!m_character) return 0;
    if (DrawFigure(m_character, IsRightSeat())) return 1;
    // Without a picture the canvas is emptied and hidden, so the previous player's figure does not
    // remain beside the new one.
    m_character->Clear();
    HideEntity(m_character);
    return 0;
}

int CPlayerBoard::OnEvent(EventRecord* event) {
    // Hover codes only update the flag and the plate; the event still goes on to the base class,
    // as does a null one.
    if (event && (event->code == CMD_BOARD_HOVER || event->code == CMD_BOARD_HOVER_END)) {
        m_hover = event->code == CMD_BOARD_HOVER;
        Draw();
    }
    return EntityBase::OnEvent(event);
}
