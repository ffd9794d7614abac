// The card sprite's body, size classes, placement and drawing by state.
#include "game/card_sprite.h"

#include "engine/picture_entity.h"
#include "game/table_links.h"

namespace {

// Draws one card as a picture whose art, size, depth and place follow from the card's state, seat
// and index. Callers set the fields and then call Refresh, which selects the picture, sizes the
// body, asks the matching position method for a point and moves there. The size class picks a row
// of the art table and is chosen from the table's width. Mouse events on the body go to the table
// view as card commands, and a finished flight comes back as an event that settles the card at its
// target.
struct CardArt {
    const char* largeBack;
    const char* largeFace;
    const char* smallBack;
    const char* smallFace;
    int spacing;
};

// Size classes 1, 2 and 3.
const CardArt kArt[3] = {
    {"牌背面71x96", "牌正面71x96", "牌背面50x68", "牌正面50x68", 16},
    {"牌背面82x110", "牌正面82x110", "牌背面50x68", "牌正面50x68", 20},
    {"牌背面98x132", "牌正面98x132", "牌背面71x96", "牌正面71x96", 22},
};

const CardArt& ArtOf(int sizeClass) {
    // A class outside 1 to 3 falls back to class 1, so 0 and 4 both give the first row.
    return kArt[sizeClass >= 1 && sizeClass <= 3 ? sizeClass - 1 : 0];
}

// A real result truncated toward zero.
int Trunc(double value) {
    return int(value);
}

// OnCreate binds these pairs, a mouse event of the body and the command sent for it.
const EventRecord kBodyEvents[] = {
    {EVT_LBUTTONDOWN, CMD_CARD_LBUTTONDOWN, 0, 0}, {EVT_LBUTTONUP, CMD_CARD_LBUTTONUP, 0, 0},
    {EVT_RBUTTONDOWN, CMD_CARD_RBUTTONDOWN, 0, 0}, {EVT_DRAG, CMD_CARD_DRAG, 0, 0},
    {EVT_MOUSEENTER, CMD_CARD_MOUSEENTER, 0, 0},   {EVT_MOUSELEAVE, CMD_CARD_MOUSELEAVE, 0, 0},
};

}  // namespace

const char* LargeBackName(int sizeClass) {
    return ArtOf(sizeClass).largeBack;
}
const char* LargeFaceName(int sizeClass) {
    return ArtOf(sizeClass).largeFace;
}
// Classes 1 and 2 share their small art, so side hands change size only with class 3.
const char* SmallBackName(int sizeClass) {
    return ArtOf(sizeClass).smallBack;
}
const char* SmallFaceName(int sizeClass) {
    return ArtOf(sizeClass).smallFace;
}

int CCardSprite::OnCreate() {
    PictureView small, large;
    GetRes(&small, "牌背面50x68", 0);
    GetRes(&large, "牌背面71x96", 0);
    m_smallWidth = small.width;
    m_smallHeight = small.height;
    m_largeWidth = large.width;
    m_largeHeight = large.height;
    m_body = CreatePicture(&large);
    // Creation still answers 1 without a body; methods such as RefreshWith, SetSizeClass and
    // BodyHeight test for it themselves.
    if (!m_body) return 1;
    m_body->SetZ(EntityBase::GetZ());  // the sprite's depth is its body's
    Attach(m_body, LINK_PART);
    // One view serves many cards, so the binding carries the sprite's address to tell which card
    // was hit. That address is good only while the sprite lives.
    const int view = FindScreenId(this, kTableViewName);
    // The code field of each entry holds the command, its target field the body event.
    for (const EventRecord& e : kBodyEvents)
        m_body->BindEventTo(e.targetId, view, e.code, reinterpret_cast<intptr_t>(this), 0);
    return 1;
}

int CCardSprite::OnEvent(EventRecord* event) {
    if (event && event->code == CMD_CARD_FLIGHT_DONE) {
        // The flag must fall before Refresh, which does not move a just-played card while it is
        // flying.
        m_flying = false;
        Refresh();
        return 1;
    }
    return EntityBase::OnEvent(event);
}

int CCardSprite::GetFaceFrame(int cardId, int) {
    // Ids repeat their faces every 54, so id 60 shows frame 6. Callers check for a negative id
    // first.
    return cardId % 54;
}

int CCardSprite::SizeClassFor(int lowerWidth, int upperWidth) {
    const int w = GetTableRect(this).width;
    // Both bounds are inclusive. With 1000 and 1400, a width of 1000 gives class 1, 1400 gives 2
    // and 1401 gives 3.
    if (w <= lowerWidth) return 1;
    return w <= upperWidth ? 2 : 3;
}

void CCardSprite::SetSizeClass(int sizeClass, const char* largeBack, const char* smallBack) {
    PictureView large, small;
    GetRes(&large, largeBack, 0);
    GetRes(&small, smallBack, 0);
    m_sizeClass = sizeClass;
    m_largeWidth = large.width;
    m_largeHeight = large.height;
    m_smallWidth = small.width;
    m_smallHeight = small.height;
    // The body shows the large back until the next Refresh picks the picture for the card's state.
    if (m_body) m_body->SetPicture(&large, true);
}

void CCardSprite::ChooseCardSize() {
    const int sizeClass = SizeClassFor(1000, 1400);
    SetSizeClass(sizeClass, LargeBackName(sizeClass), SmallBackName(sizeClass));
}

int CCardSprite::GetCardSpacing() {
    return ArtOf(m_sizeClass).spacing;
}

int CCardSprite::GetSideSpacing() {
    return m_sizeClass == 3 ? 16 : 13;
}

void CCardSprite::ShowPicture(const char* name, int frame) {
    PictureView view;
    GetRes(&view, name, frame);
    // Needs a body; RefreshWith returns early without one, before any picture is chosen.
    m_body->SetPicture(&view, true);
}

void CCardSprite::ShowFaceOrBack(const char* face, const char* back, bool faceAllowed) {
    if (faceAllowed)
        ShowPicture(face, GetFaceFrame(m_cardId, 0));
    else
        ShowPicture(back, 0);
}

void CCardSprite::MoveToTarget(CardPoint point) {
    m_targetX = point.x;
    m_targetY = point.y;
    MoveTo(point.x, point.y);
}

int CCardSprite::OwnRowX(int width) {
    // The row is centred and the result is the card's centre. Width 1000, spacing 16, card width
    // 71 and five cards make a row of 135, so the first card is at 500 - 67 + 35 = 468 and the
    // last at 532.
    const int s = GetCardSpacing();
    const int rowWidth = s * (m_count - 1) + m_largeWidth;
    return width / 2 - rowWidth / 2 + m_largeWidth / 2 + s * m_index;
}

void CCardSprite::RefreshWith(const RefreshRules& rules) {
    if (!m_body) return;
    // Tint, angle and transparency are cleared first, because a card keeps the same body from
    // state to state and would otherwise carry them over.
    SetAlpha(1.0);
    m_body->SetAngle(0);
    m_body->SetPictureTag(kCardNeutralTag);
    const bool faceAllowed = m_faceUp && m_cardId >= 0 && m_cardId < rules.faceLimit;
    // A played or shown card has no back to fall to but a known id; any other id shows the back.
    const bool knownId = m_cardId >= 0 && m_cardId < rules.faceLimit;
    CardPoint point;
    switch (m_cardState) {
        case CARD_IN_DECK:
            if (!rules.withDeck) {
                Hide();
                break;
            }
            ShowPicture("牌背面50x68", 0);
            GetDeckPosition(&point);
            MoveToTarget(point);
            SetZ(-m_index);
            Show();
            break;
        case CARD_IN_HAND:
            // Seat position 0 is the own hand, with large upright cards; the other seats use
            // small, turned ones.
            if (m_seatPosition != 0) {
                m_body->SetAngle(SideAngle(rules.seats));
                ShowFaceOrBack(SmallFaceName(m_sizeClass), SmallBackName(m_sizeClass), faceAllowed);
                // The size comes before the position, because GetHandPosition reads the body's
                // height.
                m_body->SetSize(m_smallWidth, m_smallHeight);
                GetHandPosition(&point);
                MoveToTarget(point);
                SetZ(1000 - 10 * m_index);
            } else {
                ShowFaceOrBack(LargeFaceName(m_sizeClass), LargeBackName(m_sizeClass), faceAllowed);
                // A mark outranks the hover: a card with both gets 0.7, not 0.9. A card showing
                // its back gets neither.
                if (faceAllowed && (m_marked || m_hover)) {
                    SetAlpha(m_marked ? 0.7 : 0.9);
                    m_body->SetPictureTag(kCardTintTag);
                }
                m_body->SetSize(m_largeWidth, m_largeHeight);
                GetHandPosition(&point);
                MoveToTarget(point);
                // Depth grows with the index here and falls with it in the other hands, giving the
                // opposite overlap.
                SetZ(1000 + 10 * m_index);
            }
            Show();
            break;
        case CARD_JUST_PLAYED:
            m_body->SetAlpha(1.0);
            ShowFaceOrBack(LargeFaceName(m_sizeClass), LargeBackName(m_sizeClass), knownId);
            // Seats get separate depth bands 324 apart: index 5 is at 5245 for seat 0 and at 4597
            // for seat 2.
            SetZ(5240 + m_index - 324 * m_seatPosition);
            GetPlayedPosition(&point);
            m_targetX = point.x;
            m_targetY = point.y;
            // A flying card only has its target updated; CMD_CARD_FLIGHT_DONE later calls Refresh,
            // which puts it there.
            if (!m_flying) MoveTo(point.x, point.y);
            Show();
            break;
        case CARD_SHOW_ROW:
            if (!rules.withShowRow) {
                Hide();
                break;
            }
            ShowFaceOrBack(m_sizeClass == 3 ? "牌正面98x132" : "牌正面82x110",
                           m_sizeClass == 3 ? "牌背面98x132" : "牌背面82x110", faceAllowed);
            GetShowPosition(&point);
            MoveToTarget(point);
            SetZ(10 * m_index);
            Show();
            break;
        // CARD_PLAYED_BEFORE, the state set by Reset, has no case of its own and is hidden here.
        default:
            Hide();
            break;
    }
    Invalidate();
}

double CCardSprite::SideAngle(int seats) {
    // Three seats: left and right. Four: left, top and right.
    if (seats == 4) return m_seatPosition == 1 ? 270 : m_seatPosition == 3 ? 90 : 0;
    return m_seatPosition == 1 ? 270 : 90;
}

void CCardSprite::Refresh() {
    // Ids 0 to 215 may show a face, which is four rounds of the 54 frames.
    RefreshWith(RefreshRules{216, true, false, TablePlayerCount()});
}

// Changes fields only; the picture on screen stays until a Refresh follows.
void CCardSprite::Reset() {
    m_cardState = CARD_PLAYED_BEFORE;
    m_index = m_ownerChair = m_seatPosition = m_cardId = -1;
    m_count = 0;
    m_flying = m_raised = m_marked = m_faceUp = m_hover = false;
    m_raiseTime = 0;
}

void CCardSprite::Raise() {
    m_raised = true;
    // Raising drops the mark, so the card loses its tint in the same redraw that lifts it.
    m_marked = false;
    Refresh();
}

void CCardSprite::RaiseTimed() {
    m_raised = true;
    // The time of the lift is kept for later use; otherwise this equals Raise.
    m_raiseTime = GetTime();
    m_marked = false;
    Refresh();
}

void CCardSprite::Lower() {
    m_raised = false;
    m_marked = false;
    Refresh();
}

double CCardSprite::BodyHeight() const {
    return m_body ? m_body->GetHeight() : 0;
}

void CCardSprite::GetDeckPosition(CardPoint* out) {
    const TableRect r = GetTableRect(this);
    // Two piles of 54 lie side by side, indexes 0 to 53 on the right and the rest on the left.
    const int x =
        m_index < 54 ? r.width / 2 + m_smallWidth / 2 + 2 : r.width / 2 - m_smallWidth / 2 - 2;
    // Two neighbouring cards share a height and each pair lies 2 pixels lower: index 0 adds 0,
    // index 53 adds 52, and index 54 starts again at 0.
    const int y = r.height / 2 + 2 * ((m_index % 54) / 2) - 216;
    *out = CardPoint{r.left + x, r.top + y};
}

void CCardSprite::GetHandPosition(CardPoint* out) {
    const TableRect r = GetTableRect(this);
    const double h = BodyHeight();
    // Hidden cards need no readable edge, so they lie 8 pixels apart.
    const int s = m_faceUp ? GetSideSpacing() : 8;
    // With 13 cards 13 apart the offsets run from 84 for index 0 to -72 for index 12.
    const int fan = (m_count * s) / 2 - m_index * s;  // the first card lowest (left seat)
    int x = 0, y = 0;
    if (m_seatPosition == 0) {
        x = OwnRowX(r.width);
        y = Trunc(r.height - h * 0.5 - 48) - (m_raised ? 10 : 0);
    } else if (m_seatPosition == 1) {
        x = Trunc(h * 0.5 + 48);
        y = r.height / 2 + fan;
    } else if (m_seatPosition == 2 && TablePlayerCount() == 4) {
        x = r.width / 2 - fan;
        y = Trunc(h * 0.5 + 48);
    } else {
        x = Trunc(r.width - (h * 0.5 + 48));
        y = r.height / 2 - fan;
    }
    *out = CardPoint{r.left + x, r.top + y};
}

void CCardSprite::GetPlayedPosition(CardPoint* out) {
    const TableRect r = GetTableRect(this);
    const int s = GetCardSpacing();
    const int hl = m_largeHeight, wl = m_largeWidth;
    int x = 0, y = r.height / 2;
    if (m_seatPosition == 0) {
        // Half the count is an integer, so index 2 is at the middle for both four and five cards.
        x = r.width / 2 + s * m_index - s * (m_count / 2);
        y = r.height - hl / 2 - hl - 100;
    } else if (m_seatPosition == 1) {
        x = 85 + hl + wl / 2 + s * m_index;
    } else if (m_seatPosition == 2 && TablePlayerCount() == 4) {
        x = r.width / 2 + s * m_index - s * (m_count / 2);
        y = hl / 2 + hl + 100;
    } else {
        // The row's length is taken off first, so the cards still run left to right and the row
        // grows away from the right edge.
        x = r.width - 85 - hl - wl / 2 - s * m_count + s * m_index;
    }
    *out = CardPoint{r.left + x, r.top + y};
}

void CCardSprite::GetShowPosition(CardPoint* out) {
    const TableRect r = GetTableRect(this);
    const int step = m_largeWidth + 20;
    // An even count shifts by half a step to stay centred. With a step of 91, three cards are at
    // -91, 0 and 91 from the middle, four at -137, -46, 45 and 136.
    const int x = r.width / 2 + (1 - m_count % 2) * (step / 2) - (m_count / 2 - m_index) * step;
    *out = CardPoint{r.left + x, r.top + r.height / 4};
}
