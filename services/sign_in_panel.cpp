// The sign-in board: its canvas, pictures, numbers and buttons, what a state shows, and the
// claim.
#include "services/sign_in_panel.h"

#include <algorithm>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine/picture_record.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/picture_number.h"
#include "framework/game_app.h"
#include "framework/player_records.h"
#include "game/qsjp_game_client.h"
#include "services/panel_parts.h"

namespace {

// SetState only stores the server's state, so a new state becomes visible with the next Redraw or
// Show. Redraw has LayOutSignIn turn the state, the own level and the spectator flag into a
// SignInView, then applies that view to the parts OnCreate made once. Parts that share a place,
// such as the claim and OK buttons, are switched by showing one and hiding the other. A press on
// the claim button runs from OnEvent through OnClaim to SendSignIn.
constexpr char kFrame[] = "签到奖励框";
constexpr char kReward[] = "奖品数值";
constexpr double kPanelZ = 59990;
constexpr int kRewardFrames = 15;
constexpr char kDoubleLine[] = "您的等级大于等于10级，签到获得2倍银子";
constexpr char kOneAndHalfLine[] = "您的等级大于等于6级，签到获得1.5倍银子";

// The result is an index into the reward frames, not the factor itself: 2 stands for double, 1 for
// one and a half, 0 for no bonus. The level value is one below the level the texts name: 9 is the
// first value that gets the line about level 10, and 5 the first for level 6.
int Multiplier(int level) {
    return level > 8 ? 2 : level > 4 ? 1 : 0;
}

const char* MultiplierLine(int level) {
    return level > 8 ? kDoubleLine : level > 4 ? kOneAndHalfLine : "";
}

// Any frame outside the picture's range becomes -1, which Redraw takes as "hide this reward".
int RewardFrame(int frame) {
    return frame >= 0 && frame < kRewardFrames ? frame : -1;
}

}  // namespace

SignInView LayOutSignIn(const SignInState& state, int ownLevel, bool spectator) {
    SignInView v;
    v.lineColour = kSignInTextColour;
    // An early return leaves the rest of the view at its defaults: both rewards hidden, no claim
    // button and no claimed mark.
    if (state.days < 0) {
        v.error = true;
        v.okShown = true;
        v.line = "对不起，签到活动出现异常";
        return v;
    }
    const bool claimed = state.claimed != 0;
    // While today is unclaimed, days does not count it yet, so today is days + 1; the fifth step
    // then repeats for longer runs.
    const int d = std::min(state.days + (claimed ? 0 : 1), 5);
    // A claimed reward keeps the level it was claimed at, so a later rise in level does not change
    // today's picture. Tomorrow's always uses the current level.
    const int m = Multiplier(claimed ? state.claimedLevel : ownLevel);
    // Each multiplier has a block of five frames. With days 2, unclaimed and level value 6, d is 3
    // and m is 1, so today is frame 3 + 5 - 1 = 7 and tomorrow frame 8.
    v.todayFrame = RewardFrame(d + 5 * m - 1);
    v.tomorrowFrame = RewardFrame(std::min(d + 1, 5) + 5 * Multiplier(ownLevel) - 1);
    const bool canClaim = ownLevel > 0;
    if (claimed) {
        v.okShown = true;
        v.line = MultiplierLine(state.claimedLevel);
    } else {
        v.claimShown = true;
        // A spectator sees the claim button, but disabled; so does a player whose level value is
        // 0, who also gets the warning line.
        v.claimEnabled = canClaim && !spectator;
        if (!canClaim) {
            v.lineColour = kSignInWarnColour;
            v.line = "您的等级小于2级，无法领取签到奖励";
        } else {
            v.line = MultiplierLine(ownLevel);
        }
    }
    v.smallDigits = state.days >= 100;
    v.claimedMark = claimed;
    return v;
}

int CSignInPanel::MultiplierIndex(int level) {
    return Multiplier(level);
}

int CSignInPanel::CanClaim() {
    return OwnLevel() > 0;
}

int CSignInPanel::OnCreate() {
    m_canvas = MakePanelBody(this, kFrame, 460, 380, kPanelZ);
    // Without a canvas no parts are made and their pointers stay null, which Redraw, Hide and
    // CreateButtons check for.
    if (!m_canvas) return 1;
    const int left = int(m_canvas->GetLeft()), top = int(m_canvas->GetTop());
    m_today = MakePicture(kReward, left + 127, top + 222);
    m_tomorrow = MakePicture(kReward, left + 318, top + 222);
    // Both day counters sit on the same spot; Redraw shows at most one of them.
    m_daysLarge = MakeDays("登录天数大", left + 263, top + 117);
    m_daysSmall = MakeDays("登录天数小", left + 263, top + 117);
    m_claimedMark = MakePicture("已领取", left + 188, top + 227);
    CreateButtons();
    Hide();
    return 1;
}

PictureEntity* CSignInPanel::MakePicture(const char* picture, int x, int y) {
    PictureView v;
    GetRes(&v, picture, 0);
    auto* p = CreatePicture(&v);
    if (!p) return nullptr;
    p->MoveTo(x, y);
    // Pictures lie just above the panel body, and buttons another 0.1 higher, so a button is never
    // covered by a picture of the board.
    p->SetZ(kPanelZ + 0.1);
    m_canvas->AddChild(p, LINK_PART);
    return p;
}

PictureNumber* CSignInPanel::MakeDays(const char* digits, int x, int y) {
    auto* number = new PictureNumber;
    AddObject(number);
    number->LoadDigits(digits, 0);
    number->MoveTo(x, y);
    number->SetZ(kPanelZ + 0.1);
    m_canvas->AddChild(number, LINK_PART);
    return number;
}

PictureButton* CSignInPanel::MakeButton(const char* picture, int32_t code, int x, int y) {
    PictureButton* button = MakePanelButton(this, picture, code, kPanelZ + 0.2);
    button->MoveTo(x, y);
    m_canvas->AddChild(button, LINK_PART);
    return button;
}

void CSignInPanel::CreateButtons() {
    if (!m_canvas) return;
    const int left = int(m_canvas->GetLeft()), top = int(m_canvas->GetTop());
    const int right = int(m_canvas->GetRight()), bottom = int(m_canvas->GetBottom());
    const int centre = (left + right) / 2;
    // The claim and OK buttons share one position, because a view shows exactly one of them. OK
    // and the close button send the same command and both just hide the board.
    m_claim = MakeButton("领取签到按钮", CMD_SIGN_IN_CLAIM, centre, bottom - 33);
    m_ok = MakeButton("确定按钮", CMD_SIGN_IN_CANCEL, centre, bottom - 33);
    m_close = MakeButton("结算框关闭", CMD_SIGN_IN_CANCEL, right - 46, top + 99);
}

void CSignInPanel::Show() {
    // On a hidden panel this first pass sets texts, frames and values but shows no part yet, so
    // the board is up to date when it appears.
    Redraw();
    AttachableObject::Show();
    // Showing the panel shows all its parts; the ones this state does not use go again.
    Redraw();
}

void CSignInPanel::Hide() {
    for (EntityBase* part : std::initializer_list<EntityBase*>{
             m_claim, m_ok, m_close, m_daysLarge, m_daysSmall, m_today, m_tomorrow, m_claimedMark})
        if (part) part->Hide();
    AttachableObject::Hide();
}

void CSignInPanel::Redraw() {
    if (!m_canvas) return;
    m_view = LayOutSignIn(m_state, OwnLevel(), IsSpectator());
    const int w = m_canvas->GetCanvasWidth(), h = m_canvas->GetCanvasHeight();
    RedrawPanelBody(this, m_canvas, kFrame);
    m_canvas->SetPen(kSignInTextColour, 1.0);
    m_canvas->SetFont(15, 700, "宋体");

    const bool shown = IsVisible();
    // A wanted part is shown only while the panel itself is visible; otherwise redrawing a hidden
    // board would make single parts pop up. An unwanted part is hidden in either case.
    auto show = [shown](EntityBase* part, bool on) {
        if (!part) return;
        if (on && shown)
            part->Show();
        else if (!on)
            part->Hide();
        part->Invalidate();
    };
    // On an error the dashes stand in for the day counter, which is hidden below.
    if (m_view.error) m_canvas->DrawTextAt(253, 110, "- -");
    if (!m_view.line.empty()) {
        m_canvas->SetPen(m_view.lineColour, 1.0);
        m_canvas->DrawTextCentred(w / 2, h - 72, m_view.line.c_str());
    }
    auto showReward = [&](PictureEntity* reward, int frame) {
        // A hidden reward keeps its old frame, since -1 is not a frame to set.
        if (reward && frame >= 0) reward->SetFrame(frame);
        show(reward, frame >= 0);
    };
    showReward(m_today, m_view.todayFrame);
    showReward(m_tomorrow, m_view.tomorrowFrame);
    show(m_ok, m_view.okShown);
    show(m_claim, m_view.claimShown);
    // The button is switched only when its state differs, so the two passes of Show do not repeat
    // the change.
    if (m_claim && m_view.claimShown && m_claim->IsEnabled() != m_view.claimEnabled)
        m_claim->EnableWithEvent(m_view.claimEnabled);
    PictureNumber* days = m_view.smallDigits ? m_daysSmall : m_daysLarge;
    PictureNumber* other = m_view.smallDigits ? m_daysLarge : m_daysSmall;
    if (days && !m_view.error) days->SetValue(m_state.days);
    show(days, !m_view.error);
    show(other, false);
    show(m_claimedMark, m_view.claimedMark);
    show(m_close, true);
    m_canvas->Invalidate();
    Invalidate();
}

void CSignInPanel::OnClaim() {
    if (IsSpectator()) return;
    if (OwnLevel() > 0) {
        if (m_claim) {
            // Disabled before the request goes out, so that the same button cannot send it twice.
            // The next Redraw enables it again if the stored state still allows a claim.
            m_claim->EnableWithEvent(false);
            m_claim->Invalidate();
        }
        Hide();
        SendSignIn();
        return;
    }
    if (CGameApp* app = GetGameApp())
        app->ShowMessageBox("您的等级不够，不能领取签到奖励！", nullptr, nullptr, 10, 52,
                            "pnf抱歉");
    Hide();
}

int CSignInPanel::OnEvent(EventRecord* event) {
    if (!event) return 1;
    switch (event->code) {
        case CMD_SIGN_IN_CANCEL:
            Hide();
            return 1;
        case CMD_SIGN_IN_CLAIM:
            OnClaim();
            return 1;
        default:
            return AttachableObject::OnEvent(event);
    }
}

int CSignInPanel::OwnLevel() {
    const CGameApp* app = GetGameApp();
    const PlayerRecord* seat = app ? app->GetSeat(app->GetChairNo()) : nullptr;
    // Without an application or an own seat the level counts as 0, which means no claim.
    return seat ? seat->levelId : 0;
}

bool CSignInPanel::IsSpectator() {
    const CGameApp* app = GetGameApp();
    return app && app->IsLookOn();
}

void CSignInPanel::SendSignIn() {
    CGameApp* app = GetGameApp();
    // The cast yields null for a missing client as well as for a client of another type, and then
    // nothing is sent.
    if (auto* client = dynamic_cast<CQsjpGameClient*>(app ? app->GetGameClient() : nullptr))
        client->SignIn();
}
