// The table view's bomb scores, the full-close doubling and the first player's announcement.
#include "game/qsjp_table_bombs.h"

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
constexpr int32_t kBombScoreBody = 40;
constexpr double kShowZ = 52000;
constexpr double kFadeStep = 0.05;
constexpr uint32_t kScoreHoldMs = 300;
constexpr int kScoreGap = 4;  // between the own pass word and the own seat's amounts above it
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

EntityBase* CQsjpTableBombs::ScorePicture(int i) const {
    EntityBase* const pictures[kScorePictures] = {m_lossPictures[0], m_lossPictures[1],
                                                  m_gainPicture,     m_view.m_silver.TaskNumber(0),
                                                  m_numbers[0],      m_numbers[1]};
    return i >= 0 && i < kScorePictures ? pictures[i] : nullptr;
}

void CQsjpTableBombs::OnScored(const uint8_t* record, size_t length) {
    if (!record || length < kBombChairAt + 4) return;
    int32_t chair = 0;
    plat::ByteCursor(record, length).ReadI32At(kBombChairAt, chair);
    if (!m_view.IsValidChair(chair)) return;
    if (chair == m_view.OwnChair()) {
        ++m_counts[0];
        OnOwnScored();
        return;
    }
    const int seat = m_view.ChairToSeat(chair);
    if (seat != 1 && seat != 2) return;
    ++m_counts[seat];
    m_view.PlaySoundEffect("Snd_WinScore", 1, nullptr);
    ShowScore(seat);
}

void CQsjpTableBombs::OnOwnScored() {
    ShowScore(0);
    m_view.PlaySoundEffect("Snd_WinScore", 1, nullptr);
}

void CQsjpTableBombs::ShowCounter(int seat, bool atScore) {
    plat::RECT r;
    m_view.GetRect(&r);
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
    if (PictureNumber* counter = m_counters[seat]) {
        counter->SetValue(m_counts[seat]);
        counter->Show();
        Place(counter, p.cx, p.cy, p.angle);
    }
    if (EntityBase* label = m_labels[seat]) {
        label->Show();
        Place(label, p.lx, p.ly, p.angle);
    }
    m_shown[seat] = 1;
}

void CQsjpTableBombs::ShowScore(int seat) {
    if (seat < 0 || seat >= kSeats) return;
    ShowCounter(seat, true);
    ResetScoreAnimation();

    plat::RECT r;
    m_view.GetRect(&r);
    const Rect v{r.left, r.top, r.right - r.left, r.bottom - r.top};
    const int X = m_view.m_throwButton ? int(m_view.m_throwButton->GetX()) : v.L + v.W / 2;
    const int Y = m_view.m_throwButton ? int(m_view.m_throwButton->GetY()) : v.T + v.H;
    const int y1 = v.T + (v.H / 10) * 2 - 15;
    // The own seat's amounts stand above its pass word, which shows when the own seat cannot
    // beat the bomb (40 above the throw button they would lie under the word).
    const plat::POINT word = m_view.ShowPassMark(m_view.OwnChair(), 0, 0);
    PictureView wordArt, coin;
    m_view.GetRes(&wordArt, m_view.PassWordPicture(), 0);
    m_view.GetRes(&coin, "加银子", 0);
    const int ownY = (word.y ? word.y : Y - 50) - wordArt.height / 2 - kScoreGap - coin.height / 2;
    // Each seat's place for a picture and its number: the left seat's at the top left, the
    // right seat's at the top right, the own by the throw button.
    const plat::POINT picture[kSeats] = {{X - 75, ownY}, {v.L + 80, y1}, {v.L + v.W - 115, y1}};
    const plat::POINT number[kSeats] = {{X - 5, ownY}, {v.L + 150, y1}, {v.L + v.W - 50, y1}};
    // The losses go to the two other seats: the left's and the right's, or the own in place of
    // the scorer's.
    const int loser1 = seat == 1 ? 0 : 1;
    const int loser2 = seat == 2 ? 0 : 2;
    const int at[kScorePictures] = {loser1, loser2, seat, loser1, loser2, seat};
    CQsjpGameStateHolder* holder = m_view.GetGameStateHolder();
    // The room's base silver comes from the start record: the amounts are taken wide, and a
    // base below 0 counts as none.
    const int64_t base = holder ? std::max(holder->GetBaseDeposit(), 0) : 0;
    const int32_t five = ClampToInt32(5 * base), ten = ClampToInt32(10 * base);
    const int32_t values[kScorePictures] = {0, 0, 0, five, five, ten};
    for (int i = 0; i < kScorePictures; ++i) {
        EntityBase* object = ScorePicture(i);
        if (!object) continue;
        const bool isNumber = i >= kNumber5a;
        const plat::POINT p = isNumber ? number[at[i]] : picture[at[i]];
        if (isNumber) static_cast<PictureNumber*>(object)->SetValue(values[i]);
        Place(object, p.x, p.y, 0);
    }
    PlayScoreAnimation();
}

void CQsjpTableBombs::PlayScoreAnimation() {
    EntityBase* pictures[kScorePictures];
    for (int i = 0; i < kScorePictures; ++i) {
        pictures[i] = ScorePicture(i);
        if (!pictures[i]) continue;
        pictures[i]->SetAlpha(0);
        pictures[i]->Show();
        pictures[i]->Invalidate();
    }
    // In, a pause, out, and then hidden: a picture left at alpha 0 would still take the clicks
    // over it.
    m_view.BeginGroup();
    for (int i = 0; i < kScorePictures; ++i)
        if (pictures[i])
            m_scoreActions[i][0] = m_view.ActionFadeTo(pictures[i], kFadeStep, 1.0, 0, nullptr);
    m_view.NextGroup();
    m_view.ActionDelay(kScoreHoldMs, nullptr);
    m_view.NextGroup();
    for (int i = 0; i < kScorePictures; ++i)
        if (pictures[i])
            m_scoreActions[i][1] = m_view.ActionFadeTo(pictures[i], -kFadeStep, 0.0, 0, nullptr);
    m_view.NextGroup();
    for (int i = 0; i < kScorePictures; ++i)
        if (pictures[i]) m_scoreActions[i][2] = m_view.ActionShow(pictures[i], false, nullptr);
    m_view.EndGroup();
}

void CQsjpTableBombs::ResetScoreAnimation() {
    for (auto& actions : m_scoreActions)
        for (ActionHandle& h : actions) {
            if (!(h == ActionHandle{})) m_view.StopAction(h);
            h = ActionHandle{};
        }
    for (int i = 0; i < kScorePictures; ++i)
        if (EntityBase* object = ScorePicture(i)) {
            object->Hide();
            object->Invalidate();
        }
}

void CQsjpTableBombs::PlaceCounters() {
    for (int seat = 0; seat < kSeats; ++seat)
        if (m_shown[seat]) ShowCounter(seat, false);
}

void CQsjpTableBombs::RestoreCounters() {
    CQsjpGameStateHolder* holder = m_view.GetGameStateHolder();
    if (!holder) return;
    const PlayStateRecord& play = holder->GetStateRecord().play;
    // The game state counts every bomb twice.
    for (int chair = 0; chair < GAME_CHAIRS; ++chair) {
        const int seat = m_view.ChairToSeat(chair);
        if (seat < 0 || seat >= kSeats) continue;
        const int count = play.chairExtra[chair] / 2;
        m_counts[seat] = count > 0 ? count : 0;
        if (count > 0) ShowCounter(seat, false);
    }
}

void CQsjpTableBombs::HideCounters() {
    for (int seat = 0; seat < kSeats; ++seat) {
        m_view.ShowButton(m_counters[seat], false);
        m_view.ShowButton(m_labels[seat], false);
        m_shown[seat] = 0;
    }
}

PictureEntity* CQsjpTableBombs::MakeShowPicture(const char* name) {
    PictureView view;
    m_view.GetRes(&view, name, 0);
    PictureEntity* picture = view.record ? m_view.CreatePicture(&view) : nullptr;
    if (!picture) return nullptr;
    picture->SetTopmost();
    picture->SetZ(kShowZ);
    picture->Hide();
    return picture;
}

// Shown looping its frames; the loop of an earlier show is stopped first.
void CQsjpTableBombs::LoopShowPicture(EntityBase* picture, ActionHandle* loop, int x, int y) {
    if (!(*loop == ActionHandle{})) m_view.StopAction(*loop);
    picture->MoveTo(x, y);
    *loop = m_view.ActionAnimate(picture, 0, -1, 0, 0, nullptr);
    picture->Show();
    picture->Invalidate();
}

void CQsjpTableBombs::ShowFullCloseDouble() {
    if (!m_fullClosePicture && !(m_fullClosePicture = MakeShowPicture("全关加倍"))) return;
    const plat::POINT c = m_view.ViewCentre();
    LoopShowPicture(m_fullClosePicture, &m_fullCloseAnimation, c.x, c.y + 200);
    if (m_fullCloseSoundPending) {
        m_view.PlaySoundEffect("全关加倍音效", 1, nullptr);
        m_fullCloseSoundPending = 0;
    }
}

void CQsjpTableBombs::AnnounceFirstPlayer() {
    CQsjpGameStateHolder* holder = m_view.GetGameStateHolder();
    if (!holder || m_played) return;
    const int chair = holder->GetCurrentChair();
    if (!m_view.IsValidChair(chair)) return;
    const int seat = m_view.ChairToSeat(chair);
    CPlayerBoard* board = m_view.GetBoard(seat);
    if (!board) return;
    plat::POINT p{};
    board->GetDetailPosition(&p, m_view.IsFreeLead() ? 1 : 0);
    m_view.PlayVoice(chair, CrtRand() % 2 == 0 ? "哈哈，我先出牌" : "不好意思，我先出");
    if (!m_firstPlayerPicture && !(m_firstPlayerPicture = MakeShowPicture("先出牌"))) return;
    static const plat::POINT offsets[kSeats] = {{70, -65}, {50, -50}, {-70, -50}};
    const plat::POINT d = seat >= 0 && seat < kSeats ? offsets[seat] : plat::POINT{};
    LoopShowPicture(m_firstPlayerPicture, &m_firstPlayerAnimation, p.x + d.x, p.y + d.y);
    EventRecord hide;
    MakeEventRecord(&hide, m_view.GetId(), CMD_FIRST_PLAYER_HIDE, 0, 0);
    m_view.ActionDelay(kFirstPlayerMs, &hide);
}

void CQsjpTableBombs::HideFirstPlayer() {
    if (!m_firstPlayerPicture) return;
    if (!(m_firstPlayerAnimation == ActionHandle{})) m_view.StopAction(m_firstPlayerAnimation);
    m_firstPlayerAnimation = ActionHandle{};
    m_view.ShowButton(m_firstPlayerPicture, false);
}

void CQsjpTableBombs::HideFullCloseDouble() {
    m_view.ShowButton(m_fullClosePicture, false);
}

// A doubling that shows is shown again at the middle of the new size.
void CQsjpTableBombs::PlaceFullCloseDouble() {
    if (!m_fullClosePicture || !m_fullClosePicture->IsVisible()) return;
    m_fullClosePicture->Hide();
    m_view.ShowFullCloseDouble();
}

void CQsjpTableBombs::Clear() {
    for (int& count : m_counts) count = 0;
    m_fullCloseSoundPending = 1;
    m_played = false;
}

void CQsjpTableBombs::OnPlay() {
    m_played = true;
    HideFirstPlayer();
}

void CQsjpTableBombs::SendOwnScore() {
    uint8_t body[kBombScoreBody] = {};
    const int32_t chair = m_view.OwnChair();
    std::memcpy(body + kBombChairAt, &chair, sizeof chair);
    m_view.SendGameData(GD_BOMB_SCORE, kBombScoreBody, body, 0);
}

void CQsjpTableBombs::CreatePictures() {
    for (EntityBase*& p : m_labels) p = m_view.MakeRewardPicture("炸弹");
    for (EntityBase*& p : m_lossPictures) p = m_view.MakeRewardPicture("jian银子");
    m_gainPicture = m_view.MakeRewardPicture("加银子");
    for (PictureNumber*& n : m_numbers) n = m_view.MakeRewardNumber();
    for (PictureNumber*& n : m_counters) n = m_view.MakeRewardNumber();
}
