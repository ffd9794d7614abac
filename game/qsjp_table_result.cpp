// The table view's round end: the summary, the result box, its level tips and the higher room.
#include "game/qsjp_table_result.h"

#include <algorithm>
#include <string>

#include "engine/canvas_entity.h"
#include "engine/event_record.h"
#include "engine/picture_entity.h"
#include "engine_ui/picture_button.h"
#include "framework/chat_line.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/player_records.h"
#include "game/qsjp_player_board.h"
#include "game/qsjp_table_view.h"
#include "platform/text.h"
#include "rules/crt_random.h"
#include "rules/game_state_holder.h"

namespace {

// The box's z is the base for its parts: the level icons and the full-close mark lie 0.1 above it,
// the buttons 1 above and the level tip 10 above. A new part needs a value that fits between
// these.
constexpr double kResultBoxZ = 60000;
constexpr double kLevelTipZ = 60010;
constexpr uint32_t kAutoFixDelayMs = 200;
constexpr int kNamePadding = 19;  // a name of n <= 18 bytes is followed by 19 - n spaces
// The frame doubles as the icon's state: ShowResultBox sets it from the result, and ShowLevelTip
// reads it back to choose its text.
constexpr int kLevelTipWon = 4, kLevelTipLost = 7;  // frames of the level icon
// Measured from the box's top, 44 apart. The text is drawn at these heights on the canvas, and the
// icons are moved to the same heights plus the box's top, so both stay on one line.
constexpr int kResultRowY[3] = {163, 207, 251};
constexpr int kResultNameX = 124, kResultSilverX = 270, kResultLevelX = 362;
constexpr uint32_t kOwnRowPen = 35314, kOtherRowPen = 2325339, kLevelTipPen = 3355443;

// The chair's silver change: the sum of its two silver words.
int32_t SilverChange(const QsjpGameResultRecord& result, int chair) {
    // Added in 64 bits so that the addition cannot overflow; the cast keeps the low 32 bits. A
    // deposit word of 500 and a fee word of -20 give 480.
    return int32_t(int64_t(result.depositDelta[chair]) + result.fee[chair]);
}

// What the room settles: the silver change in silver rooms, the score change in others.
int32_t RoomAmount(const QsjpGameResultRecord& result, int chair, bool silverRoom) {
    return silverRoom ? SilverChange(result, chair) : result.scoreDelta[chair];
}

}  // namespace

// Works in three steps: the turn's controls and marks are put away, the hands and the chat summary
// are shown with the result box after them, and then the boards take their new levels. Without an
// app or a holder nothing happens at all.
void CQsjpTableResult::OnGameEnd() {
    CGameApp* app = m_view.GetApp();
    CQsjpGameStateHolder* holder = m_view.GetGameStateHolder();
    if (!app || !holder) return;
    const QsjpGameResultRecord& result = holder->GetResultRecord();
    // A forced end leaves no chair without cards: no winner's voice then.
    for (int chair = 0; chair < kRows; ++chair)
        if (result.game.cardsLeftCount[chair] == 0) {
            // The loop stops at the first chair with no cards left, so at most one voice plays,
            // one of two phrases picked by the random number's parity.
            m_view.PlayVoice(chair, CrtRand() % 2 == 0 ? "哈哈，我赢了" : "出完收工了");
            break;
        }
    const bool player = !m_view.IsSpectator();
    if (player) FlashMainWindow();
    m_view.StopClock();
    m_view.HidePlayButtons();
    m_view.ShowSortButtons(0);
    m_view.UpdateArrangeButtons();
    // The side seats' last-card marks and the pass words belonged to the turns.
    for (int side = 0; side < 2; ++side)
        m_view.ShowButton(m_view.m_plays.LastCardMark(side), false);
    for (int chair = 0; chair < kRows; ++chair)
        if (CQsjpPlayerBoard* board = m_view.QsjpBoardOfChair(chair)) board->HideWord();

    m_view.WriteChat("\r\n");
    m_view.WriteChat(FormatText(" <c=%d><size=14>===本局结束===\r\n", 0));
    const bool silver = app->IsSilverRoom();
    for (int chair = 0; chair < kRows; ++chair) {
        // A player's own chair, seat 0, is left out here; a spectator gets all three hands laid
        // open.
        if (!player || m_view.ChairToSeat(chair) != 0) {
            // The count comes from the result record and is used as the length of the id list, so
            // it is bounded first: -3 becomes 0, and anything above the hand size becomes the hand
            // size.
            const int count = std::clamp(result.game.cardsLeftCount[chair], 0, GAME_HAND_SIZE);
            m_view.ShowChairCards(chair, result.game.cardsLeftIds[chair], count);
            m_view.UpdateHandCount(chair);
        }
        if (CQsjpPlayerBoard* board = m_view.QsjpBoardOfChair(chair)) {
            board->HideBadge();
            board->HideLevelIcon();
        }
        // Amount and unit hang on the same silver flag and must change together, or a score would
        // be labelled as silver.
        m_view.WriteChat(
            SummaryRow(chair, RoomAmount(result, chair, silver), silver ? "两" : "分"));
    }
    m_view.WriteChat("\r\n");
    m_view.ShowResultBox();

    // A second pass, because the level icons hidden above come back only once the box has been
    // shown. Experience is added to the own board alone, and never for a spectator, whose own
    // chair is another player's.
    for (int chair = 0; chair < kRows; ++chair) {
        CQsjpPlayerBoard* board = m_view.QsjpBoardOfChair(chair);
        if (!board) continue;
        board->UpdateLevelIcon();
        if (player && chair == m_view.OwnChair())
            board->AddExperience(result.game.levelPointChange[chair]);
    }
    m_view.RefreshRanking();
    m_view.ShowTaskPanel();
    m_view.ShowLevelUp(1);
    const PlayerRecord* own = app->GetSeat(m_view.OwnChair());
    // Without a seat record for the own chair the rank buttons are disabled, as they are at level
    // id 1 or below.
    m_view.EnableRankButtons(own && own->levelId > 1);
    m_view.StartIdleTimer();
}

std::string CQsjpTableResult::SummaryRow(int chair, int32_t amount, const char* unit) {
    CGameApp* app = m_view.GetApp();
    const std::string name = app ? app->GetChairUserName(chair) : std::string();
    const int colour = chair == m_view.OwnChair() ? 255 : 2302755;
    // A 3-byte name gets 16 spaces and one of 19 bytes or more gets none. The size test also keeps
    // the unsigned subtraction from wrapping round to a huge count.
    std::string row = FormatChatLine(" <c=%d>[%s]", colour, name);
    // The padding lines the amounts up under each other; it counts the name's own bytes.
    if (name.size() < size_t(kNamePadding)) row.append(kNamePadding - name.size(), ' ');
    // The plus sign is written by the format, the minus sign comes from the number: 120 gives
    // "+120", 0 gives "+0" and -120 gives "-120".
    row += FormatText(amount >= 0 ? "<c=%d>+%d %s\r\n" : "<c=%d>%d %s\r\n", colour, amount, unit);
    return row;
}

// Called by ShowResultBox while there is no box. The box is then kept for later rounds; if it
// could not be made, the next result tries again. Parts are only created and linked here, and
// PlaceResultBoxParts gives them their positions.
void CQsjpTableResult::CreateResultBox() {
    m_resultBox = m_view.MakeNoticeBox("结算框胜利", kResultBoxZ, false);
    if (!m_resultBox) return;
    m_resultBox->BindEventTo(EVT_DRAG, m_view.GetId(), CMD_RESULT_BOARD_MOVE, 0, 0);
    m_view.SetResultBoard(m_resultBox, nullptr);
    auto button = [this](const char* picture, int32_t command) {
        EventRecord click;
        MakeEventRecord(&click, m_view.GetId(), command, 0, 0);
        PictureButton* b = m_view.CreateButton(picture, &click, nullptr, 1, 0, 0);
        b->SetTopmost();
        b->SetZ(kResultBoxZ + 1);
        m_resultBox->AddChild(b, LINK_PART);
        return b;
    };
    // The OK and close buttons send the same command, so both end the result in the same way.
    m_resultOk = button("确定按钮", CMD_RESULT_CLOSED);
    m_resultHigher = button("去高级房", CMD_HIGHER_ROOM);
    m_resultClose = button("结算框关闭", CMD_RESULT_CLOSED);
    m_resultFullClose = m_view.MakeRewardPicture("全关", kResultBoxZ + 0.1);
    if (m_resultFullClose) m_resultBox->AddChild(m_resultFullClose, LINK_PART);
    for (int row = 0; row < kRows; ++row) {
        PictureView view;
        m_view.GetRes(&view, "等级图标小", 0);
        auto* icon = m_view.CreatePicture(&view);
        // A missing picture leaves this row's entry null, which is why the code using the icons
        // tests each one.
        if (!icon) continue;
        icon->SetTopmost();
        icon->SetZ(kResultBoxZ + 0.1);
        icon->Hide();
        // The event carries the row, not the chair: row 0 is the own chair, whichever number that
        // has. ShowLevelTip expects the same numbering.
        icon->BindEventTo(EVT_MOUSEENTER, m_view.GetId(), CMD_LEVEL_TIP_SHOW, row, 0);
        icon->BindEventTo(EVT_MOUSELEAVE, m_view.GetId(), CMD_LEVEL_TIP_HIDE, row, 0);
        m_resultBox->AddChild(icon, LINK_PART);
        m_levelIcons[row] = icon;
    }
    // The tip is not linked to the box as a part, so showing or hiding the box does not cover it;
    // it is placed and hidden by separate calls.
    m_levelTip = m_view.CreateCanvas(140, 40, 0xffffff);
    if (m_levelTip) {
        m_levelTip->SetTopmost();
        m_levelTip->SetZ(kLevelTipZ);
        m_levelTip->Hide();
    }
}

// Moves the result box's parts to their places on the box as it stands now.
void CQsjpTableResult::PlaceResultBoxParts() {
    if (!m_resultBox) return;
    const int left = int(m_resultBox->GetLeft()), top = int(m_resultBox->GetTop());
    const int right = left + int(m_resultBox->GetWidth());
    const int bottom = top + int(m_resultBox->GetHeight());
    const int centre = (left + right) / 2;
    if (m_resultOk) {
        // The higher-room button's visibility decides the layout, so it must be set before this
        // runs. With both buttons 100 wide, OK goes to centre - 60 and the other to centre + 60;
        // without the second, OK goes to the centre.
        const bool higher = m_resultHigher && m_resultHigher->IsVisible();
        const int half = int(m_resultOk->GetWidth()) / 2;
        m_resultOk->MoveTo(higher ? centre - half - 10 : centre, bottom - 32);
    }
    if (m_resultHigher)
        m_resultHigher->MoveTo(centre + int(m_resultHigher->GetWidth()) / 2 + 10, bottom - 32);
    if (m_resultClose) m_resultClose->MoveTo(right - 47, top + 102);
    if (m_resultFullClose) m_resultFullClose->MoveTo(right - 123, bottom - 120);
    for (int row = 0; row < kRows; ++row)
        if (PictureEntity* icon = m_levelIcons[row])
            icon->MoveTo(right - 44 - int(icon->GetWidth()) / 2, top + kResultRowY[row]);
}

// The order matters: the canvas is drawn, the box is moved and shown, then the parts that depend
// on the result are shown or hidden, with the buttons' layout after the higher-room button's state
// is known.
void CQsjpTableResult::ShowResultBox() {
    m_view.ResetBombScoreAnimation();
    if (!m_resultBox) CreateResultBox();
    CQsjpGameStateHolder* holder = m_view.GetGameStateHolder();
    if (!m_resultBox || !holder) return;
    const QsjpGameResultRecord& result = holder->GetResultRecord();

    // The chair indexes the result's arrays below, so an invalid own chair falls back to 0.
    const int ownChair = m_view.IsValidChair(m_view.OwnChair()) ? m_view.OwnChair() : 0;
    // Won or lost by what the room settles: a score room moves no silver, and its winner is
    // no loser.
    CGameApp* app = m_view.GetApp();
    const bool silverRoom = app && app->IsSilverRoom();
    // The canvas is reused from round to round; without this the last round's text would stay
    // under the new one.
    m_resultBox->Clear();
    PictureView back;
    // An amount of exactly 0 counts as lost, here and for the level icons; winning takes at least
    // 1.
    m_view.GetRes(&back, RoomAmount(result, ownChair, silverRoom) < 1 ? "结算框失败" : "结算框胜利",
                  0);
    if (back.record) m_resultBox->DrawPicture(&back, 0, 0, -1, -1, 0, 1.0);

    // The own row first, then the other two chairs in chair order.
    int rows[kRows] = {ownChair, -1, -1};
    for (int chair = 0, next = 1; chair < kRows; ++chair)
        if (chair != ownChair) rows[next++] = chair;
    bool marked[kRows] = {};
    m_resultBox->SetFont(16, 400, "宋体");
    for (int row = 0; row < kRows; ++row) {
        const int chair = rows[row];
        const int32_t silver = SilverChange(result, chair);
        m_resultBox->SetPen(row == 0 ? kOwnRowPen : kOtherRowPen, 1.0);
        const int y = kResultRowY[row];
        const std::string name = app ? app->GetChairUserName(chair) : std::string();
        m_resultBox->DrawTextAt(kResultNameX, y, plat::GbkCut(name, 16).c_str());
        m_resultBox->DrawTextAt(kResultSilverX, y, std::to_string(silver).c_str());
        m_resultBox->DrawTextAt(kResultLevelX, y,
                                std::to_string(result.game.levelPointChange[chair]).c_str());
        // Only rows whose level rule applied get an icon. The choice is kept in marked and carried
        // out after the box is shown, since showing it would bring back the unmarked icons too.
        if (result.game.levelRuleFlag[chair] > 0 && m_levelIcons[row]) {
            m_levelIcons[row]->SetFrame(RoomAmount(result, chair, silverRoom) < 1 ? kLevelTipLost
                                                                                  : kLevelTipWon);
            marked[row] = true;
        }
    }
    m_resultBox->Invalidate();

    m_view.PlaySoundEffect(result.scoreDelta[ownChair] < 1 ? "Snd_lose" : "Snd_win", 1, nullptr);
    const plat::POINT centre = m_view.ViewCentre();
    m_resultBox->MoveTo(centre.x, centre.y - 40);
    // Showing the box shows its parts: those that depend on the result are set afterwards.
    m_resultBox->Show();
    m_resultBox->Invalidate();
    m_view.ShowButton(m_levelTip, false);
    // A spectator is offered no room. The id is stored for GoHigher, and -1 keeps the button
    // hidden.
    m_higherRoomId = m_view.IsSpectator() ? -1 : m_view.FindHigherRoom();
    m_view.ShowButton(m_resultHigher, m_higherRoomId >= 1);
    PlaceResultBoxParts();
    for (int row = 0; row < kRows; ++row) m_view.ShowButton(m_levelIcons[row], marked[row]);
    // The doubling belongs to a full close the own player won; an earlier round's doubling
    // still showing goes.
    const bool fullClose = result.game.closedFlag != 0;
    // The mark appears for a full close whoever won it, while the doubling needs a positive own
    // score. The flag records that the doubling is showing, so that it is taken down just once.
    m_view.ShowButton(m_resultFullClose, fullClose);
    if (m_fullCloseShown) m_view.m_bombs.HideFullCloseDouble();
    m_fullCloseShown = 0;
    if (fullClose && result.scoreDelta[ownChair] > 0) {
        m_view.ShowFullCloseDouble();
        m_fullCloseShown = 1;
    }
}

// Two passes: the first finds the current room's minimum, the second the best room above it. With
// a current minimum of 1000 and 50000 own silver, rooms at 5000, 20000 and 100000 give the one at
// 20000. If the current room is not listed the floor stays 0.
int CQsjpTableResult::FindHigherRoom() {
    CGameApp* app = m_view.GetApp();
    const PlayerRecord* own = app ? app->GetSeat(m_view.OwnChair()) : nullptr;
    if (!own) return -1;
    const std::vector<MatchItem>& rooms = app->GetMatchItems();
    const int32_t current = app->GetHallItemID();
    int32_t floor = 0;
    for (const MatchItem& room : rooms)
        if (room.itemId == current) floor = room.silverLow;
    int32_t best = -1, bestMinimum = 0;
    for (const MatchItem& room : rooms) {
        if (room.itemId == current) continue;
        const int32_t d = room.silverLow;
        // Both bounds are strict: silver equal to a room's minimum is not enough. The -1 lets the
        // first fitting room in, and of two rooms with equal minimums the earlier one stays.
        if (d < own->silver && d > floor && (best == -1 || d > bestMinimum)) {
            best = room.itemId;
            bestMinimum = d;
        }
    }
    return best;
}

void CQsjpTableResult::ShowLevelTip(int row) {
    if (row < 0 || row >= kRows || !m_levelIcons[row] || !m_levelTip) return;
    PictureEntity* icon = m_levelIcons[row];
    const int frame = icon->GetCurrentFrame();
    // An icon on some other frame has no result to explain, so no tip opens.
    if (frame != kLevelTipWon && frame != kLevelTipLost) return;
    const bool won = frame == kLevelTipWon;
    // One canvas serves all three rows and both texts, so it is cleared and redrawn each time.
    m_levelTip->Clear();
    m_levelTip->SetPen(kLevelTipPen, 1.0);
    m_levelTip->SetFont(14, 400, "宋体");
    m_levelTip->SetSpacing(1, won ? 4 : 3);
    m_levelTip->DrawTextAt(
        2, won ? 3 : 2,
        won ? "等级大于等于Lv.05赢了多加1点经验值" : "等级大于等于Lv.08输了少扣1点经验值");
    m_levelTip->MoveTo(int(icon->GetX()) + (won ? 90 : 78), int(icon->GetY()));
    m_levelTip->Show();
    m_levelTip->Invalidate();
}

// Also resets the doubling's flag, so calling it again does not hide the doubling twice.
void CQsjpTableResult::PutAwayResultBox() {
    m_view.ShowButton(m_resultBox, false);
    for (PictureEntity* icon : m_levelIcons) m_view.ShowButton(icon, false);
    m_view.ShowButton(m_levelTip, false);
    m_view.ShowButton(m_resultFullClose, false);
    m_view.ShowButton(m_resultHigher, false);
    if (m_fullCloseShown) {
        m_view.m_bombs.HideFullCloseDouble();
        m_fullCloseShown = 0;
    }
}

// The first three calls run for everyone. A new round announced to a spectator comes through here
// as well, to take the old result off the screen.
void CQsjpTableResult::OnResultClosed() {
    m_view.HidePlayButtons();
    m_view.m_bombs.HideCounters();
    PutAwayResultBox();
    CGameApp* app = m_view.GetApp();
    // While a round is being played the table must not be cleared, as its cards would go; a
    // spectator gets neither the start button nor the ready marks.
    if (!app || app->IsPlaying() || m_view.IsSpectator()) return;
    // The next round waits on a clear table: the start button, its slogan and the ready marks
    // stand where the round's plays and left-over hands lay. The seats' counts and last-card
    // marks go with them.
    m_view.ClearTableCards();
    for (int chair = 0; chair < kRows; ++chair) m_view.UpdateHandCount(chair);
    m_view.m_plays.ClearLastCardAlerts();
    // In a match the server starts the next game.
    if (!app->IsMatchMode()) m_view.ShowStartButton();
    // Chairs already marked in the holder get their ready sign at once. The holder is asked by
    // chair and the board by seat, hence the conversion.
    if (CGameStateHolder* holder = m_view.GetHolder())
        for (int chair = 0; chair < kRows; ++chair)
            if (holder->IsSeatMarked(chair))
                if (CPlayerBoard* board = m_view.GetBoard(m_view.ChairToSeat(chair)))
                    board->ShowReady();
    const EventRecord check{m_view.GetId(), CMD_AUTO_FIX_CHECK, 0, 0};
    m_view.ActionDelay(kAutoFixDelayMs, &check);
    m_view.m_notices.PlayLevelUpPending();
}

// Uses the stored room id without searching again; -1 or 0 means no offer, and nothing happens.
void CQsjpTableResult::GoHigher() {
    if (m_higherRoomId >= 1) m_view.SwitchRoom(m_higherRoomId);
}

void CQsjpTableResult::HideLevelTip() {
    m_view.ShowButton(m_levelTip, false);
}

// Hides the box alone: the level tip, the doubling and its flag are left as they are.
// PutAwayResultBox is the full clean-up.
void CQsjpTableResult::HideResultBox() {
    m_view.ShowButton(m_resultBox, false);
}
