// The table view's bomb scores, the full-close doubling and the first player's announcement.
// A bomb shows the scoring seat's count by its seat, the silver won (10 x the room's base
// silver) by the scorer and the silver lost (5 x) by each other seat, faded in and out.
#include <algorithm>
#include <cstring>

#include "engine/event_record.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/picture_number.h"
#include "framework/common_utils.h"
#include "game/player_board.h"
#include "game/qsjp_table_view.h"
#include "platform/record_io.h"
#include "rules/crt_random.h"
#include "rules/game_state_holder.h"

namespace {

constexpr size_t kBombChairAt = 12;
constexpr double kShowZ = 52000;
constexpr double kFadeStep = 0.05;
constexpr uint32_t kScoreHoldMs = 300;
constexpr uint32_t kFirstPlayerMs = 2000;
constexpr double kLeftAngle = 270;
constexpr double kRightAngle = 90;

// The score pictures' order in their array.
enum { kLoss1, kLoss2, kGain, kNumber5a, kNumber5b, kNumber10 };

struct Rect {
    int L, T, W, H;
};

void Place(EntityBase* object, int x, int y, double angle) {
    if (!object) return;
    object->SetAngle(angle);
    object->MoveTo(x, y);
    object->Invalidate();
}

}  // namespace

EntityBase* CQsjpTableView::GetBombScorePicture(int i) const {
    EntityBase* const pictures[kBombScorePictures] = {m_bombLossPictures[0], m_bombLossPictures[1],
                                                      m_bombGainPicture,     m_taskNumbers[0],
                                                      m_bombNumbers[0],      m_bombNumbers[1]};
    return i >= 0 && i < kBombScorePictures ? pictures[i] : nullptr;
}

void CQsjpTableView::OnBombScored(const uint8_t* record, size_t length) {
    if (!record || length < kBombChairAt + 4) return;
    int32_t chair = 0;
    plat::ByteCursor(record, length).ReadI32At(kBombChairAt, chair);
    if (!IsValidChair(chair)) return;
    if (chair == OwnChair()) {
        ++m_bombCounts[0];
        OnOwnBombScored();
        return;
    }
    const int seat = ChairToSeat(chair);
    if (seat != 1 && seat != 2) return;
    ++m_bombCounts[seat];
    PlaySoundEffect("Snd_WinScore", 1, nullptr);
    if (seat == 1)
        ShowBombScoreLeft();
    else
        ShowBombScoreRight();
}

void CQsjpTableView::OnOwnBombScored() {
    ShowBombScoreOwn();
    PlaySoundEffect("Snd_WinScore", 1, nullptr);
}

void CQsjpTableView::ShowBombScoreOwn() {
    ShowBombScore(0);
}

void CQsjpTableView::ShowBombScoreLeft() {
    ShowBombScore(1);
}

void CQsjpTableView::ShowBombScoreRight() {
    ShowBombScore(2);
}

void CQsjpTableView::ShowBombCounter(int seat, bool atScore) {
    plat::RECT r;
    GetRect(&r);
    const Rect v{r.left, r.top, r.right - r.left, r.bottom - r.top};
    // The counter and its label: where the score shows them, and 20 (40) pixels apart along the
    // side seats once the table is laid out again.
    struct Points {
        int cx, cy, lx, ly;
        double angle;
    } p{};
    if (seat == 0)
        p = {v.L + v.W / 2 + 190, v.T + v.H - 10, v.L + v.W / 2 + 150, v.T + v.H - 15, 0};
    else if (seat == 1 && atScore)
        p = {v.L + 10, (v.H / 8) * 5 + 55, v.L + 18, (v.H / 8) * 5 + 20, kLeftAngle};
    else if (seat == 1)
        p = {v.L + 10, (v.H / 8) * 5 + 35, v.L + 18, (v.H / 8) * 5, kLeftAngle};
    else if (atScore)
        p = {v.L + v.W - 13, (v.H / 8) * 3 - 75, v.L + v.W - 18, (v.H / 8) * 3 - 40, kRightAngle};
    else
        p = {v.L + v.W - 15, (v.H / 8) * 3 - 35, v.L + v.W - 18, (v.H / 8) * 3, kRightAngle};
    // Shown first: the placing tells the object module, which leaves hidden objects undrawn.
    if (PictureNumber* counter = m_bombCounters[seat]) {
        counter->SetValue(m_bombCounts[seat]);
        counter->Show();
        Place(counter, p.cx, p.cy, p.angle);
    }
    if (EntityBase* label = m_bombPictures[seat]) {
        label->Show();
        Place(label, p.lx, p.ly, p.angle);
    }
    m_bombShown[seat] = 1;
}

void CQsjpTableView::ShowBombScore(int seat) {
    if (seat < 0 || seat >= kSeats) return;
    ShowBombCounter(seat, true);
    ResetBombScoreAnimation();

    plat::RECT r;
    GetRect(&r);
    const Rect v{r.left, r.top, r.right - r.left, r.bottom - r.top};
    const int X = m_throwButton ? int(m_throwButton->GetX()) : v.L + v.W / 2;
    const int Y = m_throwButton ? int(m_throwButton->GetY()) : v.T + v.H;
    const int y1 = v.T + (v.H / 10) * 2 - 15;
    // Each seat's place for a picture and its number: the left seat's at the top left, the
    // right seat's at the top right, the own by the throw button.
    const plat::POINT picture[kSeats] = {{X - 75, Y - 40}, {v.L + 80, y1}, {v.L + v.W - 115, y1}};
    const plat::POINT number[kSeats] = {{X - 5, Y - 40}, {v.L + 150, y1}, {v.L + v.W - 50, y1}};
    // The losses go to the two other seats: the left's and the right's, or the own in place of
    // the scorer's.
    const int loser1 = seat == 1 ? 0 : 1;
    const int loser2 = seat == 2 ? 0 : 2;
    const int at[kBombScorePictures] = {loser1, loser2, seat, loser1, loser2, seat};
    CQsjpGameStateHolder* holder = GetGameStateHolder();
    // The room's base silver comes from the start record: the amounts are taken wide, and a
    // base below 0 counts as none.
    const int64_t base = holder ? std::max(holder->GetBaseDeposit(), 0) : 0;
    const int32_t five = ClampToInt32(5 * base), ten = ClampToInt32(10 * base);
    const int32_t values[kBombScorePictures] = {0, 0, 0, five, five, ten};
    for (int i = 0; i < kBombScorePictures; ++i) {
        EntityBase* object = GetBombScorePicture(i);
        if (!object) continue;
        const bool isNumber = i >= kNumber5a;
        const plat::POINT p = isNumber ? number[at[i]] : picture[at[i]];
        if (isNumber) static_cast<PictureNumber*>(object)->SetValue(values[i]);
        Place(object, p.x, p.y, 0);
    }
    PlayBombScoreAnimation();
}

void CQsjpTableView::PlayBombScoreAnimation() {
    EntityBase* pictures[kBombScorePictures];
    for (int i = 0; i < kBombScorePictures; ++i) {
        pictures[i] = GetBombScorePicture(i);
        if (!pictures[i]) continue;
        pictures[i]->SetAlpha(0);
        pictures[i]->Show();
        pictures[i]->Invalidate();
    }
    // In, a pause, out, and then hidden: a picture left at alpha 0 would still take the clicks
    // over it.
    BeginGroup();
    for (int i = 0; i < kBombScorePictures; ++i)
        if (pictures[i]) m_bombScoreActions[i][0] = ActionFadeTo(pictures[i], kFadeStep, 1.0, 0, nullptr);
    NextGroup();
    ActionDelay(kScoreHoldMs, nullptr);
    NextGroup();
    for (int i = 0; i < kBombScorePictures; ++i)
        if (pictures[i])
            m_bombScoreActions[i][1] = ActionFadeTo(pictures[i], -kFadeStep, 0.0, 0, nullptr);
    NextGroup();
    for (int i = 0; i < kBombScorePictures; ++i)
        if (pictures[i]) m_bombScoreActions[i][2] = ActionShow(pictures[i], false, nullptr);
    EndGroup();
}

void CQsjpTableView::ResetBombScoreAnimation() {
    for (auto& actions : m_bombScoreActions)
        for (ActionHandle& h : actions) {
            if (!(h == ActionHandle{})) StopAction(h);
            h = ActionHandle{};
        }
    for (int i = 0; i < kBombScorePictures; ++i)
        if (EntityBase* object = GetBombScorePicture(i)) {
            object->Hide();
            object->Invalidate();
        }
}

void CQsjpTableView::PlaceBombScores() {
    for (int seat = 0; seat < kSeats; ++seat)
        if (m_bombShown[seat]) ShowBombCounter(seat, false);
}

void CQsjpTableView::RestoreBombCounters() {
    CQsjpGameStateHolder* holder = GetGameStateHolder();
    if (!holder) return;
    const PlayStateRecord& play = holder->GetStateRecord().play;
    // The game state counts every bomb twice.
    for (int chair = 0; chair < GAME_CHAIRS; ++chair) {
        const int seat = ChairToSeat(chair);
        if (seat < 0 || seat >= kSeats) continue;
        const int count = play.chairExtra[chair] / 2;
        m_bombCounts[seat] = count > 0 ? count : 0;
        if (count > 0) ShowBombCounter(seat, false);
    }
}

void CQsjpTableView::HideBombCounters() {
    for (int seat = 0; seat < kSeats; ++seat) {
        ShowButton(m_bombCounters[seat], false);
        ShowButton(m_bombPictures[seat], false);
        m_bombShown[seat] = 0;
    }
}

EntityBase* CQsjpTableView::MakeShowPicture(const char* name) {
    PictureView view;
    GetRes(&view, name, 0);
    EntityBase* picture = view.record ? CreatePicture(&view) : nullptr;
    if (!picture) return nullptr;
    picture->SetTopmost();
    picture->SetZ(kShowZ);
    picture->Hide();
    return picture;
}

// Shown looping its frames; the loop of an earlier show is stopped first.
void CQsjpTableView::LoopShowPicture(EntityBase* picture, ActionHandle* loop, int x, int y) {
    if (!(*loop == ActionHandle{})) StopAction(*loop);
    picture->MoveTo(x, y);
    *loop = ActionAnimate(picture, 0, -1, 0, 0, nullptr);
    picture->Show();
    picture->Invalidate();
}

void CQsjpTableView::ShowFullCloseDouble() {
    if (!m_fullClosePicture && !(m_fullClosePicture = MakeShowPicture("全关加倍"))) return;
    const plat::POINT c = ViewCentre();
    LoopShowPicture(m_fullClosePicture, &m_fullCloseAnimation, c.x, c.y + 200);
    if (m_fullCloseSoundPending) {
        PlaySoundEffect("全关加倍音效", 1, nullptr);
        m_fullCloseSoundPending = 0;
    }
}

void CQsjpTableView::AnnounceFirstPlayer() {
    CQsjpGameStateHolder* holder = GetGameStateHolder();
    if (!holder) return;
    const int chair = holder->GetCurrentChair();
    if (!IsValidChair(chair)) return;
    const int seat = ChairToSeat(chair);
    CPlayerBoard* board = GetBoard(seat);
    if (!board) return;
    plat::POINT p{};
    board->GetDetailPosition(&p, IsFreeLead() ? 1 : 0);
    PlayVoice(chair, CrtRand() % 2 == 0 ? "哈哈，我先出牌" : "不好意思，我先出");
    if (!m_firstPlayerPicture && !(m_firstPlayerPicture = MakeShowPicture("先出牌"))) return;
    static const plat::POINT offsets[kSeats] = {{70, -65}, {50, -50}, {-70, -50}};
    const plat::POINT d = seat >= 0 && seat < kSeats ? offsets[seat] : plat::POINT{};
    LoopShowPicture(m_firstPlayerPicture, &m_firstPlayerAnimation, p.x + d.x, p.y + d.y);
    EventRecord hide;
    MakeEventRecord(&hide, GetId(), CMD_FIRST_PLAYER_HIDE, 0, 0);
    ActionDelay(kFirstPlayerMs, &hide);
}
