// The frame scene's match screens: the wait and centre animations, the state pictures with
// their closing delay, sign-up and withdrawal, the countdown to the start with the fee, the
// match begin, elimination rounds, the tables still playing and the welcome line. Made in match
// mode only; in other rooms every operation finds no widget and does nothing.
#include <cstdio>
#include <string>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine_ui/message_sequencer.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/picture_font.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/game_frame.h"
#include "framework/game_server_client.h"
#include "framework/game_view.h"
#include "framework/scene_commands.h"
#include "platform/display.h"
#include "platform/record_io.h"

namespace {

constexpr double kCenterAnimZ = 52000;
constexpr uint32_t kButtonPauseMs = 5000;
constexpr uint32_t kRoundTitleMs = 2000;
constexpr uint32_t kNextRoundMs = 15000;
constexpr uint32_t kFontFlags = 18;
constexpr uint32_t kFeeLink = 0x180A3;  // moves, shows and hides with the sign-up button
constexpr int kWithdrawHideSeconds = 60;
constexpr uint32_t kWelcomeColor = 527845;
constexpr uint32_t kWelcomePointsColor = 16711680;

}  // namespace

void CGameFrame::CreateMatchWidgets() {
    CGameApp* app = GetGameApp();
    if (!app || !app->IsMatchMode() || m_waitAnim) return;
    PictureView view;
    GetRes(&view, "animation_WaitArrangeTable", 0);
    m_waitAnim = dynamic_cast<PictureEntity*>(CreatePicture(&view));
    if (m_waitAnim) m_waitAnim->SetTopmost();
    m_sequencer = new MessageSequencer;
    AddObject(m_sequencer);
    auto button = [&](const char* name, int32_t code) {
        PictureView picture;
        GetRes(&picture, name, 0);
        EventRecord click;
        MakeEventRecord(&click, GetId(), code, 0, 0);
        auto* b = new PictureButton;
        AddObject(b);
        b->Create(&picture, &click, PBF_ENTER_KEY, 0);
        b->Hide();
        return b;
    };
    m_signUp = button("btn_signup", CMD_MATCH_SIGN_UP);
    m_withdraw = button("btn_giveup", CMD_MATCH_WITHDRAW);
    auto line = [&](const char* glyphs, const char* picture) {
        auto* f = new PictureFont;
        AddObject(f);
        f->Create(40, 42, kFontFlags);
        f->LoadGlyphs("0123456789", "digit_waitmatchstart");
        f->LoadGlyphs(glyphs, picture);
        f->Hide();
        return f;
    };
    if (app->IsMatchBeforeStart()) {
        m_countdownLine = line("比赛倒计时:天时分秒小", "word_waitmatchstart");
        m_feeLine = line("比赛倒计时:天时分秒小报名费银两通宝", "word_waitmatchstart");
        m_signUp->AddChild(m_feeLine, kFeeLink);
    }
    m_roundLine = line("定局淘汰第轮", "word_washturn");
    m_restLine = line("还有桌游戏中前名晋级，", "word_resttable");
}

void CGameFrame::LayoutMatchWidgets() {
    const plat::RECT r = MainGameRect();
    const double w = r.right - r.left, h = r.bottom - r.top, cx = r.left + w / 2;
    if (m_centerAnim) m_centerAnim->MoveTo(cx, r.top + h / 3);
    if (m_waitAnim) m_waitAnim->MoveTo(cx, r.top + h / 2);
    if (m_restLine && m_waitAnim)
        m_restLine->MoveTo(m_waitAnim->GetX(),
                           m_waitAnim->GetTop() - m_restLine->GetHeight() / 2 - 5);
    if (m_countdownLine) m_countdownLine->MoveTo(cx, r.top + h / 2);
    if (m_roundLine) m_roundLine->MoveTo(cx, r.top + h / 2);
    if (m_autoPlayMark) m_autoPlayMark->MoveTo(cx, r.top + h / 2);
    if (m_withdraw)
        m_withdraw->MoveTo(r.left + m_withdraw->GetWidth() / 2,
                           r.bottom - m_withdraw->GetHeight() / 2);
    if (m_signUp) m_signUp->MoveTo(cx, r.top + 2 * h / 3);
}

// ---- Broadcasts of the match state ----

void CGameFrame::OnMatchState11() {
    if (auto* view = dynamic_cast<CGameView*>(m_mainGame)) view->LoadIdleTimeout();
    Broadcast(CMD_MATCH_STATE_11, 0, false);
}

void CGameFrame::OnMatchState12() { Broadcast(CMD_MATCH_STATE_12, 0, false); }

void CGameFrame::OnMatchState13() { Broadcast(CMD_MATCH_STATE_13, 0, false); }

void CGameFrame::OnMatchWaiting() {
    CGameApp* app = GetGameApp();
    if (!app) return;
    StartCountdown();
    for (EntityBase* child : {static_cast<EntityBase*>(m_mainGame), static_cast<EntityBase*>(m_subSystem)}) {
        SendTo(child, CMD_MATCH_WAITING, 0);
        SendTo(child, CMD_MATCH_STATUS_28, app->GetMatchValue());
    }
    if (m_withdraw && app->IsMatchBeforeStart()) {
        m_withdraw->EnableWithEvent(true);
        m_withdraw->Show();
        LayoutMatchWidgets();
        m_withdraw->Invalidate();
    }
    SendTo(m_subSystem, CMD_CHATBOX_REFRESH, 0);
    ShowWelcomeMatch();
}

// ---- State pictures ----

void CGameFrame::ShowStatePicture(const char* picture, bool closing) {
    if (!m_waitAnim) return;
    StopActions(m_waitAnim->GetId());
    PictureView view;
    GetRes(&view, picture, 0);
    m_waitAnim->SetPicture(&view, true);
    m_waitAnim->Show();
    m_waitAnim->Invalidate();
    ActionAnimate(m_waitAnim, 0, -1, 0, 0, nullptr);
    if (closing) {
        EventRecord close;
        MakeEventRecord(&close, GetId(), CMD_CLOSE_WINDOW, 0, 0);
        ActionDelay(uint32_t(m_closeSeconds) * 1000, &close);
    }
}

void CGameFrame::OfferSignUp(int feeGap) {
    if (!m_signUp || !m_waitAnim) return;
    m_signUp->EnableWithEvent(true);
    m_signUp->Show();
    m_signUp->MoveTo(m_waitAnim->GetX(), m_waitAnim->GetBottom() + m_signUp->GetHeight());
    m_signUp->Invalidate();
    CGameApp* app = GetGameApp();
    if (!m_feeLine || !app || app->GetMatchScreen().fee == 0) return;
    const MatchScreenValues& m = app->GetMatchScreen();
    if (m.feeKind == 1)
        m_feeLine->SetText(FormatText("报名费%d两\r\n", m.fee).c_str());
    else if (m.feeKind == 2)
        m_feeLine->SetText(FormatText("报名费%d通宝\r\n", m.fee).c_str());
    m_feeLine->MoveTo(m_signUp->GetRight() + feeGap + m_feeLine->GetWidth() / 2,
                      m_signUp->GetY());
    m_feeLine->Show();
    m_feeLine->Invalidate();
}

void CGameFrame::ShowNoSignUp() {
    if (!m_waitAnim) return;
    ShowStatePicture("animation_NoSignUp", false);
    OfferSignUp(10);
}
void CGameFrame::ShowMatchWashout() { ShowStatePicture("bit_Washout", true); }
void CGameFrame::ShowMatchEnd() { ShowStatePicture("bit_MatchEnd", true); }
void CGameFrame::ShowMatchLate() { ShowStatePicture("bit_MatchLate", true); }
void CGameFrame::ShowMatchStarted() { ShowStatePicture("bit_MatchStarted", true); }
void CGameFrame::ShowWaitSignUpCheck() { ShowStatePicture("bit_WaitSignUpCheck", true); }
void CGameFrame::ShowSystemRejected() { ShowStatePicture("bit_SystemRejected", true); }

void CGameFrame::ShowSystemCancel() {
    if (!m_waitAnim) return;
    StopCountdown();
    ShowStatePicture("bit_SystemCancel", true);
}

void CGameFrame::ShowSelfCancel() {
    if (!m_waitAnim) return;
    StopCountdown();
    ShowStatePicture("bit_SelfCancel", false);
    OfferSignUp(5);
}

// ---- Sign-up and withdrawal ----

void CGameFrame::PauseButton(PictureButton* button) {
    if (!button) return;
    button->EnableWithEvent(false);
    EventRecord enable;
    MakeEventRecord(&enable, button->GetId(), EVT_ENABLED, 0, 0);
    ActionDelay(kButtonPauseMs, &enable);
}

void CGameFrame::SignUpMatch() {
    std::string text;
    if (CGameApp* app = GetGameApp())
        if (CGameServerClient* client = app->GetGameClient()) client->SignUpMatch(text);
    PauseButton(m_signUp);
}

void CGameFrame::WithdrawMatch() {
    std::string text;
    if (CGameApp* app = GetGameApp())
        if (CGameServerClient* client = app->GetGameClient()) client->WithdrawMatch(text);
    PauseButton(m_withdraw);
}

void CGameFrame::OnSignUpDone() {
    HideSignUpWidgets();
    ShowSystemBoard("恭喜您，报名成功！", 0xffffff, 16);
    if (CGameApp* app = GetGameApp()) app->EnterMatch();
}

void CGameFrame::OnWithdrawDone() {
    HideSignUpWidgets();
    ShowSystemBoard("您已退赛！", 0xffffff, 16);
    if (CGameApp* app = GetGameApp()) app->EnterMatch();
}

void CGameFrame::HideSignUpWidgets() {
    if (!m_signUp) return;
    m_signUp->Hide();
    if (m_withdraw) m_withdraw->Hide();
    if (m_waitAnim) {
        StopActions(m_waitAnim->GetId());
        m_waitAnim->Hide();
    }
    if (m_systemBoard) m_systemBoard->Hide();
    if (m_feeLine) m_feeLine->Hide();
    if (m_restLine) m_restLine->Hide();
    StopCountdown();
}

void CGameFrame::HideMatchWaitWidgets() {
    if (m_waitAnim) {
        StopActions(m_waitAnim->GetId());
        m_waitAnim->Hide();
    }
    if (m_restLine) m_restLine->Hide();
    if (m_signUp) m_signUp->Hide();
    if (m_withdraw) m_withdraw->Hide();
}

// ---- Countdown ----

void CGameFrame::StartCountdown() {
    CGameApp* app = GetGameApp();
    if (!m_countdownLine || !app) return;
    const int seconds = app->GetMatchScreen().secondsToStart;
    if (seconds > 0 && !app->IsMatchStarted() && !app->IsMatchFinished()) {
        ShowCountdown();
        EventRecord tick;
        MakeEventRecord(&tick, GetId(), CMD_COUNTDOWN_TICK, 0, 0);
        m_countdown = ActionRepeatEvent(1000, seconds, &tick);
    } else if (!app->IsMatchStarted()) {
        m_countdownLine->SetText("比赛倒计时:0时0分0秒");
        m_countdownLine->Show();
        m_countdownLine->Invalidate();
    }
}

void CGameFrame::ShowCountdown() {
    CGameApp* app = GetGameApp();
    if (!app || app->IsMatchStarted() || app->IsMatchFinished() ||
        app->GetMatchScreen().secondsToStart <= 0) {
        StopCountdown();
        return;
    }
    if (!m_countdownLine) return;
    const int s = --app->GetMatchScreen().secondsToStart;
    const int d = s / 86400, hh = s % 86400 / 3600, mm = s % 86400 % 3600 / 60, ss = s % 60;
    std::string text = "比赛倒计时:";
    if (d > 0) text += FormatText("%d天", d);
    if (hh > 0 || d > 0) text += FormatText("%d小时", hh);
    if (mm > 0 || d > 0 || hh > 0) text += FormatText("%d分", mm);
    text += FormatText("%d秒", ss);
    m_countdownLine->SetText(text.c_str());
    m_countdownLine->Show();
    m_countdownLine->Invalidate();
    if (s <= kWithdrawHideSeconds && m_withdraw) m_withdraw->Hide();
}

void CGameFrame::StopCountdown() {
    StopAction(m_countdown);
    m_countdown = ActionHandle{};
    if (m_countdownLine) m_countdownLine->Hide();
}

// ---- Match begin, animations, rounds ----

void CGameFrame::OnMatchBegin() {
    if (!m_waitAnim) return;
    plat::SetForegroundWindow(MainWindow());
    SendTo(m_subSystem, CMD_MATCH_BEGIN, 0);
    HideSignUpWidgets();
    ShowWaitAnimation(1);
    m_waitAnim->Hide();
    if (m_restLine) m_restLine->Hide();
    PlaySoundEffect("Snd_GameStart", 1, nullptr);
    m_beginGroup = BeginGroup();
    ShowCenterAnimation("animation_MatchBegin");
    NextGroup();
    EventRecord ready;
    MakeEventRecord(&ready, GetId(), CMD_MATCH_READY, 0, 0);
    if (m_centerAnim) ActionFadeTo(m_centerAnim, -0.02, 0.0, 30, &ready);
    NextGroup();
    ActionShow(m_waitAnim, true, nullptr);
    EndGroup();
}

void CGameFrame::ShowWaitAnimation(int kind) {
    const char* picture = kind == 1   ? "animation_WaitArrangeTable"
                          : kind == 3 ? "animation_WaitCaclRank"
                          : kind == 4 ? "animation_WaitFinal"
                                      : nullptr;
    if (!m_waitAnim || !picture) return;
    ShowStatePicture(picture, false);
}

void CGameFrame::ShowCenterAnimation(const char* picture) {
    PictureView view;
    GetRes(&view, picture, 0);
    if (!m_centerAnim) {
        m_centerAnim = dynamic_cast<PictureEntity*>(CreatePicture(&view));
        if (!m_centerAnim) return;
        m_centerAnim->SetTopmost();
        m_centerAnim->SetZ(kCenterAnimZ);
    } else {
        m_centerAnim->SetPicture(&view, true);
    }
    m_centerAnim->SetAlpha(1.0);
    const plat::RECT r = MainGameRect();
    m_centerAnim->MoveTo((r.left + r.right) / 2.0, r.top + (r.bottom - r.top) / 3.0);
    m_centerAnim->Show();
    m_centerAnim->Invalidate();
    ActionAnimate(m_centerAnim, 0, 1, 0, 0, nullptr);
}

void CGameFrame::HideCenterAnimation() {
    if (!m_centerAnim) return;
    StopActions(m_centerAnim->GetId());
    m_centerAnim->SetAlpha(1.0);
    m_centerAnim->Hide();
    m_centerAnim->Invalidate();
}

void CGameFrame::ShowEliminationRound() {
    HideMatchWaitWidgets();
    HideCenterAnimation();
    CGameApp* app = GetGameApp();
    const int round = app ? app->GetMatchScreen().round : 0;
    if (m_roundLine && round > 0) {
        m_roundLine->SetText(FormatText("定局淘汰第%d轮", round).c_str());
        m_roundLine->Show();
        m_roundLine->Invalidate();
        EventRecord hide;
        MakeEventRecord(&hide, m_roundLine->GetId(), EVT_HIDE, 0, 0);
        ActionDelay(kRoundTitleMs, &hide);
    }
    SendTo(m_mainGame, CMD_ARRANGE_TABLE, 0);
    EventRecord next;
    MakeEventRecord(&next, GetId(), CMD_NEXT_ROUND, 0, 0);
    ActionDelay(kNextRoundMs, &next);
}

void CGameFrame::OnNextRoundTimer() {
    CGameApp* app = GetGameApp();
    if (!app || !app->IsPlaying()) return;
    std::string text;
    if (CGameServerClient* client = app->GetGameClient()) client->RequestNextRound(text);
}

void CGameFrame::ShowAdvanceInfo(const uint8_t* body, size_t length) {
    CGameApp* app = GetGameApp();
    if (!m_waitAnim || !app || app->IsMatchFinished() || !body || length < 28) return;
    const int32_t flag = plat::GetLeI32(body + 16);
    const int32_t tables = plat::GetLeI32(body + 20);
    const int32_t places = plat::GetLeI32(body + 24);
    const std::string text = plat::FieldText(reinterpret_cast<const char*>(body) + 28, length - 28);
    if (flag != 0) {
        StopActions(m_waitAnim->GetId());
        PictureView view;
        GetRes(&view, text.c_str(), 0);
        m_waitAnim->SetPicture(&view, true);
        const plat::RECT r = MainGameRect();
        m_waitAnim->MoveTo((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
        m_waitAnim->Show();
        m_waitAnim->Invalidate();
        ActionAnimate(m_waitAnim, 0, -1, 0, 0, nullptr);
    } else if (!text.empty()) {
        app->ShowChatLine(FormatText(" <z=kq系统通知><c=255> %s", text.c_str()));
    }
    if (tables >= 1 && m_restLine) {
        m_restLine->SetText(places < 1 ? FormatText("还有%d桌游戏中", tables).c_str()
                                       : FormatText(" 还有%d桌游戏中，前%d名晋级", tables, places)
                                             .c_str());
        LayoutMatchWidgets();
        m_restLine->Show();
        m_restLine->Invalidate();
    }
}

void CGameFrame::ShowWelcomeMatch() {
    CGameApp* app = GetGameApp();
    if (!app) return;
    const TablePlayerRecord* own = app->FindTablePlayer(app->GetUserID());
    if (!own) return;
    app->ShowChatLine(FormatText(
        " <z=kq系统通知><c=%d> 欢迎加入比赛,您还需要获得:\r\n<c=%d>%d段位分<c=%d>升入<z=bit_Duan,%d><m=pnf加油>\r\n",
        int(kWelcomeColor), int(kWelcomePointsColor),
        app->GetMatchScreen().pointsNeeded - own->word100, int(kWelcomeColor),
        own->matchGrade + 1));
}

int CGameFrame::OnMatchCommand(EventRecord* event) {
    switch (event->code) {
        case CMD_MATCH_SIGN_UP: SignUpMatch(); return 1;
        case CMD_MATCH_WITHDRAW: WithdrawMatch(); return 1;
        case CMD_COUNTDOWN_TICK: ShowCountdown(); return 1;
        case CMD_NEXT_ROUND: OnNextRoundTimer(); return 1;
        case CMD_MATCH_READY: {
            std::string text;
            if (CGameApp* app = GetGameApp())
                if (CGameServerClient* client = app->GetGameClient())
                    client->RequestMatchReady(text);
            return 1;
        }
        default: return 0;
    }
}

MessageSequencer* GetSceneSequencer() {
    CGameFrame* frame = GetMainScene();
    return frame ? frame->GetSequencer() : nullptr;
}
