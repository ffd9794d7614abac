// The game's player board: plates, experience, level, score, figure, words and chat bubble.
#include "game/qsjp_player_board.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine_ui/control_cursor.h"
#include "engine_ui/picture_number.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "game/qsjp_card_sprite.h"
#include "game/table_links.h"

namespace {

constexpr int kFigureWidth = 135;
// Layout and PlaceStatusPicture use half of this height as a plain 135, so a new height has to be
// carried over to both.
constexpr int kFigureHeight = 270;
constexpr int kBubbleWidth = 187;
constexpr int kBubbleHeight = 140;
// The totals at which one stretch of the bar ends and the next begins. They must rise, and the
// last must stay equal to the 5000 that DrawExperience tests for.
constexpr int kExperienceSteps[] = {10, 50, 100, 200, 400, 800, 1500, 2500, 5000};

struct PictureSize {
    int width = 0;
    int height = 0;
};

PictureSize SizeOf(EngineObject* owner, const char* name) {
    PictureView view;
    owner->GetRes(&view, name, 0);
    return PictureSize{view.width, view.height};
}

// The width the canvas gives a text of one style: half a point size per byte.
int TextWidth(const char* text, int size) {
    // The half size is rounded up: size 14 gives 7 per byte, size 15 gives 8. Bytes are counted,
    // not characters.
    return int(std::strlen(text)) * ((size + 1) / 2);
}

}  // namespace

bool CQsjpPlayerBoard::IsLargeLayout() const {
    return TableViewValue() == 1;
}

// Answers -1 when the board has no seat record. UpdateLevelIcon passes the value on as a frame
// number and draws only what GetPictureFrame accepts.
int CQsjpPlayerBoard::SeatLevel() const {
    const PlayerRecord* seat = Seat();
    return seat ? seat->levelId : -1;
}

// Builds the parts once for a seat. In the placing methods position 1 is the left side of the
// table, 2 the right side, and anything else the bottom.
void CQsjpPlayerBoard::Create(int seatPosition) {
    m_seatPosition = seatPosition;
    const PictureSize plate = SizeOf(this, IsOwnSeat() ? "MyPlayerBoard" : "PlayerBoardSmall");
    // The own plate is 5 taller than its picture. Draw puts the background 5 down and the
    // character's icon at 0, so the icon can stand out above the plate's edge.
    m_plate = CreateCanvas(plate.width, plate.height + (IsOwnSeat() ? 5 : 0), 0xff00ff);
    // All other parts take their place or depth from the plate, so without it none of them is
    // made. Later methods therefore test the parts they use.
    if (!m_plate) return;
    m_plate->SetTopmost();
    m_plate->SetZ(1000);
    m_plate->SetPen(0xffffff, 1.0);

    // The figure is not hung on the plate: side plates are turned by Layout while the figure stays
    // upright at angle 0, and Layout has to move it separately.
    m_figure = CreateCanvas(kFigureWidth, kFigureHeight, 0xff00ff);
    if (m_figure) {
        m_figure->SetZ(m_plate->GetZ() + 0.1);
        m_figure->SetAngle(0);
    }
    m_chatBubble = CreateCanvas(kBubbleWidth, kBubbleHeight, 0xff00ff);
    if (m_chatBubble) {
        m_chatBubble->SetTopmost();
        m_chatBubble->SetZ(2000);
        m_chatBubble->SetAngle(0);
        m_chatText = CreateCanvas(155, 75, 0xff00ff);
        if (m_chatText) {
            // MoveTo takes the centre, so the text sits 5 above the bubble's middle. PlaceChat
            // moves only the bubble and relies on the link below to bring the text along.
            m_chatText->MoveTo(m_chatBubble->GetX(), m_chatBubble->GetY() - 5);
            m_chatText->SetZ(m_chatBubble->GetZ() + 0.1);
            m_chatBubble->AddChild(m_chatText, LINK_PART);
        }
    }

    const bool match = GetApp() && GetApp()->IsMatchMode();
    m_score = new PictureNumber;
    AddObject(m_score);
    // The digit and unit pictures are chosen here, once, by the mode at creation; the board's
    // other methods do not load them again.
    m_score->LoadDigits(match ? "ScoreDigitMatch" : "ScoreDigit", 2);
    m_score->LoadGlyphs("分", match ? "ScoreUniteMatch" : "ScoreUnite");
    m_score->SetSuffix("分");
    m_score->MoveTo(m_plate->GetRight() - 40, m_plate->GetY());
    m_score->SetZ(m_plate->GetZ() + 0.1);
    m_plate->AddChild(m_score, kFollowPlate);

    m_restCards = IsLargeLayout() ? MakeRestCards("放大版_数字_牌数", "放大版_word_zhang")
                                  : MakeRestCards("digit_restcard", "word_zhang");
    m_restCards->SetZ(m_plate->GetZ() + 0.1);

    PictureView badge;
    GetRes(&badge, "animation_AutoPlay", 0);
    m_badge = CreatePicture(&badge);
    if (m_badge) {
        m_badge->MoveTo(m_plate->GetLeft() + 40, m_plate->GetY() + (IsOwnSeat() ? -2 : 3));
        m_badge->SetZ(m_plate->GetZ() + 0.1);
        m_plate->AddChild(m_badge, kFollowPlate);
    }

    // These four calls place their parts against the plate's present position and, except for the
    // other seats' level icon, hang them on it. Only then is the plate itself attached to the
    // board.
    CreateExpBar();
    CreateLevelDigits();
    CreateLevelIcon();
    CreateExpTip();
    Attach(m_plate, LINK_PART);
    NameBoard();
}

// The bar is two layers: a text canvas hung on the plate and a full-length fill picture hung on
// that canvas. DrawExperience writes the one and cuts the other.
void CQsjpPlayerBoard::CreateExpBar() {
    if (!IsOwnSeat() || !m_plate) return;
    const PictureSize bar = SizeOf(this, "进度条");
    m_expText = CreateCanvas(bar.width, bar.height, 0xff00ff);
    if (!m_expText) return;
    m_expText->MoveTo(m_plate->GetLeft() + bar.width / 2 + 16, m_plate->GetBottom() - 15);
    m_expText->SetZ(m_plate->GetZ() + 0.1);
    m_plate->AddChild(m_expText, LINK_PART);
    PictureView fill;
    GetRes(&fill, "进度条", 0);
    m_expFill = CreatePicture(&fill);
    if (!m_expFill) return;
    // Its top-left corner on the canvas's; it is cut to the part reached.
    m_expFill->MoveTo(m_expText->GetLeft() + fill.width / 2.0,
                      m_expText->GetTop() + fill.height / 2.0);
    // Below the text canvas by 0.1, which brings the fill back to the plate's own depth, so the
    // numbers stay readable over it.
    m_expFill->SetZ(m_expText->GetZ() - 0.1);
    // DrawExperience gives the cut in the same coordinates as the picture's position, so the cut
    // has to travel when the board moves.
    m_expFill->AddFlags(OBJF_CLIP_MOVES);
    m_expText->AddChild(m_expFill, LINK_PART);
}

void CQsjpPlayerBoard::CreateLevelDigits() {
    if (!IsOwnSeat() || !m_plate) return;
    PictureView digits;
    // Frame 0 only gives the picture something to start with; UpdateLevelIcon puts in the frame of
    // the seat's level.
    GetRes(&digits, "等级数字", 0);
    m_levelNumber = CreatePicture(&digits);
    if (!m_levelNumber) return;
    m_levelNumber->MoveTo(m_plate->GetLeft() + 110, m_plate->GetBottom() - 15);
    m_levelNumber->SetZ(m_plate->GetZ() + 0.1);
    m_plate->AddChild(m_levelNumber, LINK_PART);
}

// Two arrangements share this member. On the own seat the icon is a small part of the plate; on
// the others it is a larger canvas standing free of the plate, which Layout places and
// ShowLevelIcon and HideLevelIcon switch.
void CQsjpPlayerBoard::CreateLevelIcon() {
    if (!m_plate) return;
    const PictureSize icon = SizeOf(this, IsOwnSeat() ? "等级图标小" : "等级图标大");
    m_levelIcon = CreateCanvas(icon.width, icon.height, 0xff00ff);
    if (!m_levelIcon) return;
    m_levelIcon->SetZ(m_plate->GetZ() + 0.1);
    if (IsOwnSeat()) {
        m_levelIcon->MoveTo(m_plate->GetRight() - 94, m_plate->GetBottom() - 15);
        m_plate->AddChild(m_levelIcon, LINK_PART);
        return;
    }
    m_levelIcon->SetAngle(0);
    // A click goes to the frame scene, whose id is looked up once here. Entering and leaving come
    // back to this board, where OnEvent changes the cursor.
    m_levelIcon->BindEventTo(EVT_LBUTTONDOWN, FindScreenId(this, kFrameSceneName), CMD_LEVEL_HELP,
                             0, 0);
    m_levelIcon->BindEventTo(EVT_MOUSEENTER, GetId(), CMD_LEVEL_ICON_ENTER, 0, 0);
    m_levelIcon->BindEventTo(EVT_MOUSELEAVE, GetId(), CMD_LEVEL_ICON_LEAVE, 0, 0);
}

void CQsjpPlayerBoard::CreateExpTip() {
    if (!IsOwnSeat() || !m_plate) return;
    // Far wider than the text needs; DrawExpTip cuts it to the text's length each time it is
    // drawn.
    m_expTip = CreateCanvas(500, 20, 0xffffff);
    if (!m_expTip) return;
    // Bottom minus height is the plate's top, so the centre lies 10 above it and the 20 high strip
    // rests on the plate's upper edge.
    m_expTip->MoveTo(m_plate->GetX() + 187, m_plate->GetBottom() - m_plate->GetHeight() - 10);
    m_expTip->AddFlags(OBJF_CLIP_MOVES);  // the cut to the text follows the plate
    m_plate->AddChild(m_expTip, LINK_BODY);
}

void CQsjpPlayerBoard::SetPlayer(int chair) {
    // A negative chair leaves the present player in place; ClearPlayer is the way to empty the
    // board.
    if (chair < 0) return;
    CPlayerBoard::SetPlayer(chair);
    if (m_score) {
        // A roll still running is stopped before the zero is set, so it cannot go on counting for
        // the new player. The number stays hidden until AddScore shows it.
        m_score->StopRolling();
        m_score->SetValue(0);
        m_score->Hide();
    }
    Show();
    Invalidate();
    ShowCharacter();
}

void CQsjpPlayerBoard::ClearPlayer() {
    if (m_score) m_score->Hide();
    CPlayerBoard::ClearPlayer();
    // The other seats' icon is not part of the plate, so it has to be hidden separately.
    HideLevelIcon();
}

// Readies the board for a new game with the same player: score and rest cards go out of sight, the
// plate is repainted, and the ready sign and the word are taken away.
void CQsjpPlayerBoard::ResetForGame() {
    m_active = false;
    if (m_score) {
        m_score->SetValue(0);
        m_score->Hide();
    }
    if (m_restCards) m_restCards->Hide();
    Draw();
    HideReady();
    HideWord();
}

// Adds to the score on show by rolling the number to its new value. A zero amount changes nothing
// and does not even bring a hidden score into view.
void CQsjpPlayerBoard::AddScore(int amount) {
    if (amount == 0 || !m_score) return;
    m_score->Show();
    m_score->StopRolling();
    EventRecord done;
    // The finished roll reports back to this board, so OnBoardUpdated runs twice for one change:
    // now, and again from OnEvent when the number has come to rest.
    MakeEventRecord(&done, GetId(), CMD_BOARD_SCORE_ROLLED, 0, 0);
    m_score->RollTo(m_score->GetValue() + amount, amount / 5 + 1, 100, &done);
    OnBoardUpdated();
}

// Repaints the plate from the bottom up: background, character icon, name. The bar, level and tip
// have canvases or pictures of their own and are refreshed afterwards. Without a player nothing is
// touched.
void CQsjpPlayerBoard::Draw() {
    if (m_chair < 0 || !m_plate) return;
    m_plate->Clear();
    PictureView back;
    int size = 14;
    if (IsOwnSeat()) {
        // The hover state picks the background frame, so a change of m_hover shows only after
        // another Draw. The highlighted frame is 1 on the own plate but 2 on the small one.
        GetRes(&back, "MyPlayerBoard", m_hover ? 1 : 0);
        m_plate->DrawPicture(&back, 0, 5, -1, -1, 0, 1.0);
    } else {
        GetRes(&back, "PlayerBoardSmall", m_hover ? 2 : 0);
        m_plate->DrawPicture(&back, 0, 0, -1, -1, 0, 1.0);
    }
    const std::string icon = GetTableCharacterPicture(SeatCharacterId(), 1);
    int iconRight = 80 + 33;  // the icon's place on the plate, 33 square, drawn or not
    if (!icon.empty()) {
        PictureView view;
        GetRes(&view, icon.c_str(), 0);
        if (IsOwnSeat()) {
            m_plate->DrawPicture(&view, 93, 0, -1, -1, 0, 1.0);
        } else {
            m_plate->DrawPicture(&view, 80, back.height - 33, -1, -1, 0, 1.0);
            // A wider icon pushes the name further along. On a plate 240 wide, a 50 wide icon ends
            // at 130 and the name is centred at 185; with no icon the edge stays 113 and the
            // centre is 176.
            iconRight = std::max(iconRight, 80 + view.width);
        }
    }
    const int w = m_plate->GetCanvasWidth(), h = m_plate->GetCanvasHeight();
    const std::string name = SeatName();
    if (IsOwnSeat()) {
        size = 16;
        m_plate->SetFont(size, 400, "宋体");
        m_plate->SetPen(0xdcfa, 1.0);
        // Raised 10 above the middle, because the bar, the level number and the level icon sit
        // along the plate's lower edge.
        m_plate->DrawTextCentred(w / 2, h / 2 - 10, name.c_str());
    } else {
        m_plate->SetFont(size, 400, "宋体");
        m_plate->SetPen(0x28dcfa, 1.0);
        // Centred in the plate's length beyond the figure's icon, which covers the start of a
        // name centred on the whole plate.
        m_plate->DrawTextCentred((iconRight + w) / 2, h / 2, name.c_str());
    }
    // Four font sizes right of the plate's middle: 64 on the own plate, 56 on the others. It
    // counts from the middle, not from the shifted centre of a side player's name.
    m_textAnchor = w / 2 + 4 * size;
    m_plate->Invalidate();
    DrawExperience();
    UpdateLevelIcon();
    if (IsOwnSeat()) DrawExpTip();
}

// Called from Draw for the own seat, so the tip appears and disappears with the redraw that
// follows a hover change.
void CQsjpPlayerBoard::DrawExpTip() {
    if (!m_expTip) return;
    if (!m_hover) {
        HideEntity(m_expTip);
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "当前总经验：%d", m_experience);
    m_expTip->Clear();
    m_expTip->SetFont(14, 400, "宋体");
    m_expTip->SetPen(0, 1.0);
    m_expTip->DrawTextAt(3, 2, text);
    // The cut is measured from where the tip is now. With the text starting at 3, the extra 10
    // leaves about 7 free after its last character.
    const int left = int(m_expTip->GetLeft()), top = int(m_expTip->GetTop());
    m_expTip->SetClipRect(left, top, left + TextWidth(text, 14) + 10,
                          top + m_expTip->GetCanvasHeight());
    m_expTip->Show();
    m_expTip->Invalidate();
}

// Puts the board and its free-standing parts at their places in the current table rectangle. Parts
// hung on the plate come along by their links; the figure, level icon, status picture, word and
// bubble are moved here one by one.
void CQsjpPlayerBoard::Layout() {
    const TableRect r = GetTableRect(this);
    const PictureSize small = SizeOf(this, "PlayerBoardSmall");
    const PictureSize mine = SizeOf(this, "MyPlayerBoard");
    const int lift = SideSeatLift(this, r.height);
    const int sideY = r.top + r.height / 2 - lift;
    const double halfFigure = kFigureWidth / 2.0;
    const double iconHalf = m_levelIcon ? m_levelIcon->GetWidth() / 2 : 0;
    // A side plate is turned a quarter, so its picture's width runs down the screen and its height
    // is its thickness. This point is 78 below the turned plate's upper end.
    const double iconY = sideY - small.width / 2 + 78;
    if (IsOwnSeat()) {
        MoveTo(r.left + r.width / 2, r.top + r.height - mine.height / 2);
        // 135 is half the figure's height, so the figure stands with its lower edge on top of the
        // plate.
        if (m_figure) m_figure->MoveTo(r.left + r.width / 2, r.top + r.height - mine.height - 135);
    } else if (m_seatPosition == 1) {
        SetAngle(270);
        MoveTo(r.left + small.height / 2 - 1, sideY);
        // Plate thickness plus half the figure's width puts the figure's edge against the plate: a
        // thickness of 40 gives a centre 39 + 67.5 = 106.5 from the table's left.
        if (m_figure) m_figure->MoveTo(r.left + small.height - 1 + halfFigure, sideY);
        if (m_levelIcon) m_levelIcon->MoveTo(r.left + small.height - 1 + iconHalf + 30, iconY);
    } else {
        SetAngle(90);
        MoveTo(r.left + r.width - small.height / 2, sideY);
        if (m_figure) m_figure->MoveTo(r.left + r.width - small.height - halfFigure, sideY);
        if (m_levelIcon)
            m_levelIcon->MoveTo(r.left + r.width - small.height - iconHalf - 30, iconY);
    }
    if (m_figure) m_figure->Invalidate();
    if (m_levelIcon) m_levelIcon->Invalidate();
    Invalidate();
    // The fill's cut is worked out from its position, so it is set again once the board has moved.
    DrawExperience();
    PlaceStatusPicture();
    PlaceChat();
    // Zero for both coordinates asks for the seat's default place, so a word on show at some other
    // point returns there.
    PlaceWord(0, 0);
    if (m_chair >= 0) OnBoardUpdated();
}

void CQsjpPlayerBoard::PlaceStatusPicture() {
    if (!m_statusPicture) return;
    const TableRect r = GetTableRect(this);
    const PictureSize mine = SizeOf(this, "MyPlayerBoard");
    const int d = IsLargeLayout() ? 220 : 200;
    // A third of what remains when half the own plate's width is taken from half the table's
    // height: 600 and 300 give (300 - 150) / 3 = 50. On a table lower than the plate is wide the
    // result is negative and the picture drops below the middle.
    const int lift = (r.height / 2 - mine.width / 2) / 3;
    if (m_seatPosition == 1)
        m_statusPicture->MoveTo(r.left + d, r.top + r.height / 2 - lift);
    else if (m_seatPosition == 2)
        m_statusPicture->MoveTo(r.left + r.width - d, r.top + r.height / 2 - lift);
    else if (IsCharacterShown())
        m_statusPicture->MoveTo(r.left + r.width / 2 + 127, r.top + r.height - mine.height - 135);
    else
        m_statusPicture->MoveTo(r.left + r.width / 2, r.top + r.height - 200);
    m_statusPicture->Invalidate();
}

void CQsjpPlayerBoard::ShowReady() {
    ShowStatusPicture(IsLargeLayout() ? "放大版_animation_Ready" : "animation_Ready");
}

void CQsjpPlayerBoard::ShowAutoPlay(bool on) {
    ShowBadgeAnimation(on, "animation_AutoPlay12", 3);
}

void CQsjpPlayerBoard::ShowOffline(bool on) {
    m_offline = on;
    ShowBadgeAnimation(on, "animation_Offline", 3);
}

void CQsjpPlayerBoard::ShowCharacter() {
    // There is no Show here, so making the figure visible is left to DrawFigure. When that fails
    // the canvas is hidden, so the previous player's figure does not linger.
    if (!m_figure) return;
    // Without the frame scene there are no character pictures to ask for.
    if (!FindObject(kFrameSceneName) || !DrawFigure(m_figure, false)) HideEntity(m_figure);
}

void CQsjpPlayerBoard::HideCharacter() {
    HideEntity(m_figure);
}

int CQsjpPlayerBoard::IsCharacterShown() {
    return m_figure && m_figure->IsVisible() ? 1 : 0;
}

void CQsjpPlayerBoard::GetDetailPosition(plat::POINT* out, int kind) {
    const TableRect r = GetTableRect(this);
    // Unlike in the other placing methods, this is measured within the table; its left and top are
    // added once at the end for all seats.
    const int sideY = r.height / 2 - SideSeatLift(this, r.height);
    int x = 0, y = sideY;
    if (m_seatPosition == 1) {
        x = 180;
    } else if (m_seatPosition == 2) {
        x = r.width - 180;
    } else {
        const plat::POINT own = OwnDetailPoint(r.width, r.height, kind == 1 ? 80 : 160);
        x = own.x;
        y = own.y;
    }
    *out = plat::POINT{r.left + x, r.top + y};
}

// Shows progress within the current step, not the total. For 250 the loop stops at 400 with base
// 200, giving the text "50/200" and a quarter of the bar; exactly 10 starts the next step with
// "0/40". A negative value gives an empty bar without text.
void CQsjpPlayerBoard::DrawExperience() {
    if (!IsOwnSeat() || !m_expText) return;
    m_expText->Clear();
    const int e = m_experience;
    double fraction = 0;
    char text[32] = "";
    // From the last step on the bar is full. The test also guards the division below: at 5000 the
    // loop would run out with base equal to next.
    if (e >= 5000) {
        fraction = 1;
        std::snprintf(text, sizeof text, "%d/%d", e, e);
    } else if (e >= 0) {
        int base = 0, next = kExperienceSteps[0];
        for (int step : kExperienceSteps) {
            next = step;
            if (step > e) break;
            base = step;
        }
        fraction = double(e - base) / (next - base);
        std::snprintf(text, sizeof text, "%d/%d", e - base, next - base);
    }
    m_expFraction = fraction;
    m_expTextShown = text;
    if (*text) {
        m_expText->SetFont(13, 400, "宋体");
        m_expText->SetPen(0xedffe6, 1.0);
        m_expText->DrawTextCentred(m_expText->GetCanvasWidth() / 2,
                                   m_expText->GetCanvasHeight() / 2, text);
    }
    m_expText->Invalidate();
    if (m_expFill) {
        // The right edge moves with the fraction: a fill 200 wide at 0.25 shows its first 50, and
        // at 0 nothing.
        const double left = m_expFill->GetLeft();
        m_expFill->SetClipRect(int(left), int(m_expFill->GetTop()),
                               int(left + m_expFill->GetWidth() * fraction),
                               int(m_expFill->GetBottom()));
        m_expFill->Invalidate();
    }
}

void CQsjpPlayerBoard::UpdateLevelIcon() {
    if (!m_levelIcon) return;
    const int level = SeatLevel();
    PictureView view;
    // Cleared before the frame is looked up, so a level without a picture leaves the icon empty
    // rather than showing the old one.
    m_levelIcon->Clear();
    if (GetPictureFrame(this, IsOwnSeat() ? "等级图标小" : "等级图标大", level, &view))
        m_levelIcon->DrawPicture(&view, 0, 0, -1, -1, 0, 1.0);
    m_levelIcon->Invalidate();
    if (!IsOwnSeat() || !m_levelNumber) return;
    // A level past the digits' frames leaves the number out rather than showing another one.
    if (GetPictureFrame(this, "等级数字", level, &view)) {
        m_levelNumber->SetPicture(&view, true);
        // Has to be switched back on, since an earlier level without a frame may have turned it
        // off.
        m_levelNumber->SetDrawable(true);
    } else {
        m_levelNumber->SetDrawable(false);
    }
    m_levelNumber->Invalidate();
}

// Takes the value as given, even below zero, which DrawExperience shows as an empty bar.
void CQsjpPlayerBoard::SetExperience(int value) {
    m_experience = value;
    DrawExperience();
}

// The total stays between 0 and the largest 32-bit value: 30 with a change of -50 gives 0, and a
// gain past the top stays at the top.
void CQsjpPlayerBoard::AddExperience(int value) {
    // The change comes from the round's result: the sum is taken wide.
    m_experience = std::max(ClampToInt32(int64_t(m_experience) + value), 0);
    DrawExperience();
}

void CQsjpPlayerBoard::ShowLevelIcon() {
    if (IsOwnSeat() || !m_levelIcon) return;
    m_levelIcon->Show();
    m_levelIcon->Invalidate();
}

void CQsjpPlayerBoard::HideLevelIcon() {
    if (!IsOwnSeat()) HideEntity(m_levelIcon);
}

plat::POINT CQsjpPlayerBoard::GetWordPosition() {
    const TableRect r = GetTableRect(this);
    const int sideY = r.top + r.height / 2 - SideSeatLift(this, r.height);
    if (m_seatPosition == 1) return plat::POINT{r.left + 200, sideY};
    if (m_seatPosition == 2) return plat::POINT{r.left + r.width - 200, sideY};
    return plat::POINT{r.left + r.width / 2, r.top + r.height - 200};
}

void CQsjpPlayerBoard::PlaceWord(int x, int y) {
    if (!m_word) return;
    // Only 0, 0 means the default place, so a word cannot be asked for at that exact point. The
    // default lies 50 further in than GetWordPosition: 250 from the side edges, or 250 above the
    // bottom.
    if (x != 0 || y != 0) {
        m_word->MoveTo(x, y);
    } else {
        const plat::POINT p = GetWordPosition();
        if (m_seatPosition == 1)
            m_word->MoveTo(p.x + 50, p.y);
        else if (m_seatPosition == 2)
            m_word->MoveTo(p.x - 50, p.y);
        else
            m_word->MoveTo(p.x, p.y - 50);
    }
    m_word->Invalidate();
}

void CQsjpPlayerBoard::ShowWord(const char* pictureName, int x, int y) {
    if (!ReusePicture(m_word, pictureName, 52000)) return;
    PlaceWord(x, y);
    m_word->Show();
    m_word->Invalidate();
    // Two groups make the steps follow one another: the word plays through once and is hidden
    // after that, not at the same time.
    BeginGroup();
    ActionAnimate(m_word, 0, 1, 0, 0, nullptr);
    NextGroup();
    ActionShow(m_word, false, nullptr);
    EndGroup();
}

void CQsjpPlayerBoard::HideWord() {
    if (!m_word) return;
    // The queued steps go first. The picture is reused, so a hide left waiting could otherwise
    // take away the next word.
    StopActions(m_word->GetId());
    HideEntity(m_word);
}

// Borrows ShowWord to load and place the picture, then drops its play-once-and-hide steps, repeats
// the animation during the flight and hides the word on arrival.
void CQsjpPlayerBoard::FlyEffect(const char* pictureName, int x0, int y0, int x1, int y1) {
    ShowWord(pictureName, x0, y0);
    if (!m_word) return;
    StopActions(m_word->GetId());
    ActionAnimate(m_word, 0, -1, 0, 0, nullptr);
    const double distance = std::hypot(double(x1 - x0), double(y1 - y0));
    // Speed is the distance per action period, so long and short flights take the same time: with
    // a period of 20 there are 40 steps, and a path of 400 moves 10 in each.
    const double speed = distance / (800.0 / GetMinActionPeriod());
    BeginGroup();
    ActionMoveTo(m_word, x1, y1, speed, 0, speed, nullptr);
    NextGroup();
    ActionShow(m_word, false, nullptr);
    EndGroup();
}

plat::POINT CQsjpPlayerBoard::GetStraightPosition() {
    const TableRect r = GetTableRect(this);
    const int sideY = r.top + r.height / 2 - SideSeatLift(this, r.height) - 10;
    if (m_seatPosition == 1) return plat::POINT{r.left + 320, sideY};
    if (m_seatPosition == 2) return plat::POINT{r.left + r.width - 320, sideY};
    const int hb = SizeOf(this, "牌背面71x96").height;
    // One and a half card heights plus 120 above the bottom, which keeps clear of the hand: a card
    // back 96 high gives 48 + 96 + 120 = 264.
    return plat::POINT{r.left + r.width / 2, r.top + r.height - hb / 2 - hb - 120};
}

plat::POINT CQsjpPlayerBoard::GetBombPosition() {
    const TableRect r = GetTableRect(this);
    const int sideY = r.top + r.height / 2 - SideSeatLift(this, r.height);
    if (m_seatPosition == 1) return plat::POINT{r.left + 180, sideY};
    if (m_seatPosition == 2) return plat::POINT{r.left + r.width - 180, sideY};
    const int hb = SizeOf(this, "牌背面71x96").height;
    // As for a straight but 20 lower: a card back 96 high gives 244 above the bottom.
    return plat::POINT{r.left + r.width / 2, r.top + r.height - hb / 2 - hb - 100};
}

// The path is the same for every seat: from the table's right edge to the left along its middle
// height, ending with the picture's left side on the table's edge.
void CQsjpPlayerBoard::GetPlanePath(plat::POINT* from, plat::POINT* to) {
    const TableRect r = GetTableRect(this);
    const int fw = SizeOf(this, "feiji").width;
    *from = plat::POINT{r.left + r.width, r.top + r.height / 2};
    *to = plat::POINT{r.left + fw / 2, r.top + r.height / 2};
}

void CQsjpPlayerBoard::ShowChat(const char* text) {
    // On a table too low for the bubble the message is dropped, not kept for later.
    if (!m_chatBubble || GetTableRect(this).height < kMinChatViewHeight) return;
    m_chatBubble->Hide();
    ClearChat();
    // The previous message's timer is stopped; otherwise it would close this bubble before its own
    // time was up.
    StopAction(m_chatTimeout);
    m_chatBubble->Clear();
    PictureView bubble;
    GetRes(&bubble, "chat", m_seatPosition == 1 ? 3 : 0);
    m_chatBubble->DrawPicture(&bubble, (kBubbleWidth - bubble.width) / 2,
                              (kBubbleHeight - bubble.height) / 2, -1, -1, 0, 1.0);
    if (m_chatText) {
        // Clear wipes what is drawn on the canvas, while ClearChat above removes its child
        // objects; both are needed before new text goes in.
        m_chatText->Clear();
        m_chatText->SetFont(15, 400, "宋体");
        m_chatText->SetPen(0x1cffb, 1.0);
        m_chatText->DrawTextWrapped(text ? text : "", 0);
    }
    PlaceChat();
    m_chatBubble->Show();
    m_chatBubble->Invalidate();
    EventRecord done;
    MakeEventRecord(&done, GetId(), CMD_CHAT_BUBBLE_TIMEOUT, 0, 0);
    // The handle is kept so that the next message can cancel this delay.
    m_chatTimeout = ActionDelay(5000, &done);
}

void CQsjpPlayerBoard::PlaceChat() {
    if (!m_chatBubble) return;
    const TableRect r = GetTableRect(this);
    // Layout comes through here too, so a bubble on show is hidden when the table becomes too low.
    // It is not shown again when the table grows.
    if (r.height < kMinChatViewHeight) {
        HideEntity(m_chatBubble);
        return;
    }
    const int psh = SizeOf(this, "PlayerBoardSmall").height;
    if (m_seatPosition == 1)
        m_chatBubble->MoveTo(r.left + psh + kBubbleWidth / 2 + 130, r.top + r.height / 2 - 160);
    else if (m_seatPosition == 2)
        m_chatBubble->MoveTo(r.left + r.width - psh - kBubbleWidth / 2 - 130,
                             r.top + r.height / 2 - 160);
    else
        m_chatBubble->MoveTo(r.left + r.width / 2 - 250,
                             r.top + r.height - psh - kBubbleHeight / 2 - 150);
    m_chatBubble->Invalidate();
}

void CQsjpPlayerBoard::ClearChat() {
    if (m_chatText) m_chatText->RemoveAllChildren();
}

int CQsjpPlayerBoard::OnEvent(EventRecord* event) {
    if (!event) return 1;
    switch (event->code) {
        // The only code that ends here. The cursor and bubble cases do their part and then still
        // go on to the base board, as do codes not listed.
        case CMD_BOARD_SCORE_ROLLED:
            OnBoardUpdated();
            return 1;
        case CMD_LEVEL_ICON_ENTER:
            ShowHandCursor(this);
            break;
        case CMD_LEVEL_ICON_LEAVE:
            ShowArrowCursor(this);
            break;
        case CMD_CHAT_BUBBLE_TIMEOUT:
            HideEntity(m_chatBubble);
            ClearChat();
            break;
        default:
            break;
    }
    return CPlayerBoard::OnEvent(event);
}
