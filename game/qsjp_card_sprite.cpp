// The game's card sizes, placements and drawing.
#include "game/qsjp_card_sprite.h"

#include "framework/game_app.h"
#include "game/table_links.h"

namespace {

// Drops the fraction towards zero, so 412.5 becomes 412 and -0.5 becomes 0.
int Trunc(double value) {
    return int(value);
}

// A spectator sees the own seat's cards only once they are turned.
bool IsSpectator() {
    CGameApp* app = GetGameApp();
    return app && app->IsLookOn();
}

}  // namespace

// Whole-number arithmetic throughout: a height of 600 and a plate 200 wide give (300 - 100) / 3 =
// 66.
int SideSeatLift(EngineObject* piece, int height) {
    PictureView plate;
    piece->GetRes(&plate, "PlayerBoardSmall", 0);
    return (height / 2 - plate.width / 2) / 3;
}

void CQsjpCardSprite::ChooseCardSize() {
    const int sizeClass = SizeClassFor(1000, 1024);
    SetSizeClass(sizeClass, LargeBackName(sizeClass), SmallBackName(sizeClass));
}

void CQsjpCardSprite::Refresh() {
    RefreshWith(RefreshRules{52, false, true, 3});
}

void CQsjpCardSprite::GetHandPosition(CardPoint* out) {
    const TableRect r = GetTableRect(this);
    const double h = BodyHeight();
    const int s = GetCardSpacing();
    const int lift = SideSeatLift(this, r.height);
    // Added for seat 1 and subtracted for seat 2, so the two fans run in opposite directions. With
    // 5 cards 20 apart it goes from 50 for index 0 down to -30 for index 4.
    const int fan = (m_count * GetSideSpacing()) / 2 - m_index * GetSideSpacing();
    int x = 0, y = 0;
    if (m_seatPosition == 0) {
        // Each group moves the row a third of the card spacing: spacing 24 and group 2 give 16
        // pixels to the left.
        const int shift = (s * m_arrangeGroup) / 3;
        // This x leaves m_index out, which puts all the face-down cards on one spot.
        if (IsSpectator() && !m_faceUp)
            x = r.width / 2 - shift;
        else
            x = OwnRowX(r.width) - shift;
        // y grows downwards, so a raised card subtracts.
        y = Trunc(r.height - h * 0.5 - 40 - 16) - (m_raised ? kCardRaise : 0);
    } else if (m_seatPosition == 1) {
        x = Trunc(h * 0.5 + 40);
        y = r.height / 2 - lift + (m_faceUp ? fan : 0);
    } else {
        x = Trunc(r.width - (h * 0.5 + 40));
        y = r.height / 2 - lift - (m_faceUp ? fan : 0);
    }
    *out = CardPoint{r.left + x, r.top + y};
}

// The own row is centred and seat 1's starts at a fixed left edge. Seat 2's is anchored on the
// right, so a longer row starts further left.
void CQsjpCardSprite::GetPlayedPosition(CardPoint* out) {
    const TableRect r = GetTableRect(this);
    const int s = GetCardSpacing();
    const int hl = m_largeHeight, wl = m_largeWidth;
    const int sideY = r.height / 2 - SideSeatLift(this, r.height);
    CardPoint p;
    if (m_seatPosition == 0)
        p = {r.width / 2 + s * m_index - s * (m_count / 2), r.height - hl / 2 - hl - 110};
    else if (m_seatPosition == 1)
        p = {85 + hl + wl / 2 + s * m_index, sideY};
    else
        p = {r.width - 85 - hl - wl / 2 - s * m_count + s * m_index, sideY};
    *out = CardPoint{r.left + p.x, r.top + p.y};
}

void CQsjpCardSprite::GetShowPosition(CardPoint* out) {
    const TableRect r = GetTableRect(this);
    PictureView back;
    GetRes(&back, m_sizeClass == 3 ? "牌背面98x132" : "牌背面82x110", 0);
    const int step = back.width + 10;
    // An even count shifts by half a step to stay centred: with step 100, four cards stand at
    // -150, -50, 50 and 150 from the middle, three at -100, 0 and 100.
    const int x = r.width / 2 + (1 - m_count % 2) * (step / 2) - (m_count / 2 - m_index) * step;
    *out = CardPoint{r.left + x, r.top + 100};
}

void CQsjpCardSprite::GetDeckPosition(CardPoint* out) {
    const TableRect r = GetTableRect(this);
    const int x =
        m_index < 54 ? r.width / 2 + m_smallWidth / 2 + 2 : r.width / 2 - m_smallWidth / 2 - 2;
    // Two pixels down for every two cards, from -52 for indexes 0 and 1 to 0 for 52 and 53; then
    // the other column starts over.
    const int y = r.height / 2 + 2 * ((m_index % 54) / 2) - 52;
    *out = CardPoint{r.left + x, r.top + y};
}
