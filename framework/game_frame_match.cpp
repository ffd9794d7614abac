// The frame scene's match screens: the wait and centre animations, the state pictures with
// their closing delay, sign-up and withdrawal, the countdown to the start with the fee, the
// match begin, elimination rounds, the tables still playing and the welcome line. Made in match
// mode only; in other rooms every operation finds no widget and does nothing.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine_ui/message_sequencer.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/picture_font.h"
#include "engine_ui/picture_number.h"
#include "engine_ui/rich_text.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/game_frame.h"
#include "framework/game_server_client.h"
#include "framework/game_view.h"
#include "framework/scene_commands.h"
#include "platform/display.h"
#include "platform/record_io.h"

namespace {

// The z values stack the match screens: the centre animation at 52000 is drawn over the sign-up
// and withdraw buttons at 51000. The result screen's own values further down fit around these.
constexpr double kCenterAnimZ = 52000;
constexpr double kMatchButtonZ = 51000;
constexpr uint32_t kButtonPauseMs = 5000;
constexpr uint32_t kRoundTitleMs = 2000;
constexpr uint32_t kNextRoundMs = 15000;
constexpr uint32_t kFontFlags = 18;
constexpr uint32_t kFeeLink = 0x180A3;  // moves, shows and hides with the sign-up button
constexpr int kWithdrawHideSeconds = 60;
constexpr uint32_t kWelcomeColor = 527845;
constexpr uint32_t kWelcomePointsColor = 16711680;

}  // namespace

// m_waitAnim doubles as the mark that the widgets are built, so a repeated call returns before
// adding a second set. Most of the other methods test a widget pointer first, which is how they
// turn into no-ops when this method has created nothing.
void CGameFrame::CreateMatchWidgets() {
    CGameApp* app = GetGameApp();
    if (!app || !app->IsMatchMode() || m_waitAnim) return;
    PictureView view;
    GetRes(&view, "animation_WaitArrangeTable", 0);
    m_waitAnim = CreatePicture(&view);
    if (m_waitAnim) {
        m_waitAnim->SetTopmost();
        m_waitAnim->SetName("MatchWaitAnimation");
    }
    m_sequencer = new MessageSequencer;
    AddObject(m_sequencer);
    // Builds a hidden button whose click comes back to this frame as an event with the given code.
    // OnMatchCommand turns that code into the request, so a new button needs a case there too.
    auto button = [&](const char* name, int32_t code) {
        PictureView picture;
        GetRes(&picture, name, 0);
        EventRecord click;
        MakeEventRecord(&click, GetId(), code, 0, 0);
        auto* b = new PictureButton;
        AddObject(b);
        b->Create(&picture, &click, PBF_ENTER_KEY, 0);
        b->SetName(name);
        // Over the table's own buttons: the withdraw button's corner holds one of them too.
        b->SetZ(kMatchButtonZ);
        b->Hide();
        return b;
    };
    m_signUp = button("btn_signup", CMD_MATCH_SIGN_UP);
    m_withdraw = button("btn_giveup", CMD_MATCH_WITHDRAW);
    // Builds a hidden line of picture glyphs from two sets, the digits and the characters listed
    // by the caller. A text set later has to keep to those characters: "定局淘汰第3轮", for example,
    // uses the digit 3 and the round line's own set.
    auto line = [&](const char* name, const char* glyphs, const char* picture) {
        auto* f = new PictureFont;
        AddObject(f);
        f->SetName(name);
        f->Create(40, 42, kFontFlags);
        f->LoadGlyphs("0123456789", "digit_waitmatchstart");
        f->LoadGlyphs(glyphs, picture);
        f->Hide();
        return f;
    };
    // The countdown and fee lines are created just when the match has not started yet.
    // StartCountdown and OfferSignUp check for them, so a frame made later simply goes without.
    if (app->IsMatchBeforeStart()) {
        m_countdownLine = line("MatchCountdown", "比赛倒计时:天时分秒小", "word_waitmatchstart");
        // The fee set comes from the same picture as the countdown set and begins with the same
        // characters in the same order; the fee's own characters follow them.
        m_feeLine = line("MatchFee", "比赛倒计时:天时分秒小报名费银两通宝", "word_waitmatchstart");
        m_signUp->AddChild(m_feeLine, kFeeLink);
    }
    m_roundLine = line("MatchRound", "定局淘汰第轮", "word_washturn");
    m_restLine = line("MatchRestTables", "还有桌游戏中前名晋级，", "word_resttable");
}

// MoveTo places a widget by its centre. With a main rectangle from 0 to 600 in height, the centre
// animation lands at 200, the wait picture at 300, the result dialog at 360 and the sign-up button
// at 400.
void CGameFrame::LayoutMatchWidgets() {
    const plat::RECT r = MainGameRect();
    const double w = r.right - r.left, h = r.bottom - r.top, cx = r.left + w / 2;
    if (m_centerAnim) m_centerAnim->MoveTo(cx, r.top + h / 3);
    if (m_waitAnim) m_waitAnim->MoveTo(cx, r.top + h / 2);
    // This must follow the move of the wait picture, because the line takes its place from that
    // picture's current position. Subtracting half the line's height and 5 leaves a gap of 5
    // between the two.
    if (m_restLine && m_waitAnim)
        m_restLine->MoveTo(m_waitAnim->GetX(),
                           m_waitAnim->GetTop() - m_restLine->GetHeight() / 2 - 5);
    if (m_countdownLine) m_countdownLine->MoveTo(cx, r.top + h / 2);
    if (m_roundLine) m_roundLine->MoveTo(cx, r.top + h / 2);
    if (m_autoPlayMark) m_autoPlayMark->MoveTo(cx, r.top + h / 2);
    if (m_resultDialog) m_resultDialog->MoveTo(cx, r.top + 3 * h / 5);
    // Half the width and half the height bring the button's edges flush with the bottom left
    // corner.
    if (m_withdraw)
        m_withdraw->MoveTo(r.left + m_withdraw->GetWidth() / 2,
                           r.bottom - m_withdraw->GetHeight() / 2);
    // This is the default place; OfferSignUp moves the button to just below the state picture when
    // it offers a sign-up.
    if (m_signUp) m_signUp->MoveTo(cx, r.top + 2 * h / 3);
}

// ---- Broadcasts of the match state ----

void CGameFrame::OnMatchState11() {
    // The cast gives null when the main game is absent or of another type, and the timeout is then
    // left alone while the broadcast still goes out.
    if (auto* view = dynamic_cast<CGameView*>(m_mainGame)) view->LoadIdleTimeout();
    Broadcast(CMD_MATCH_STATE_11, 0, false);
}

void CGameFrame::OnMatchState12() {
    Broadcast(CMD_MATCH_STATE_12, 0, false);
}

void CGameFrame::OnMatchState13() {
    Broadcast(CMD_MATCH_STATE_13, 0, false);
}

// Enters the waiting state: the countdown starts, the main game and the subsystem are told, and
// withdrawal is offered if the match has not begun.
void CGameFrame::OnMatchWaiting() {
    CGameApp* app = GetGameApp();
    if (!app) return;
    StartCountdown();
    // The casts give both pointers one common type, which the braced list needs in order to be
    // looped over.
    for (EntityBase* child :
         {static_cast<EntityBase*>(m_mainGame), static_cast<EntityBase*>(m_subSystem)}) {
        SendTo(child, CMD_MATCH_WAITING, 0);
        SendTo(child, CMD_MATCH_STATUS_28, app->GetMatchValue());
    }
    // The button may still be disabled by PauseButton or hidden by an earlier state, so it is
    // enabled as well as shown. Later countdown ticks hide it again near the start.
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
    // The wait animation's widget is reused for every state picture, so a new state replaces the
    // one before it.
    if (!m_waitAnim) return;
    // Stopping the old actions first keeps the previous picture's animation from running on
    // alongside the new one.
    StopActions(m_waitAnim->GetId());
    PictureView view;
    GetRes(&view, picture, 0);
    m_waitAnim->SetPicture(&view, true);
    m_waitAnim->Show();
    m_waitAnim->Invalidate();
    ActionAnimate(m_waitAnim, 0, -1, 0, 0, nullptr);
    // Closing states end by sending CMD_CLOSE_WINDOW to this frame after m_closeSeconds; a value
    // of 5 gives a delay of 5000 ms.
    if (closing) {
        EventRecord close;
        MakeEventRecord(&close, GetId(), CMD_CLOSE_WINDOW, 0, 0);
        ActionDelay(uint32_t(m_closeSeconds) * 1000, &close);
    }
}

// Expects the state picture to be set already, since the button hangs from its bottom edge. Both
// callers therefore call ShowStatePicture first. feeGap is the space between the button and the
// fee text.
void CGameFrame::OfferSignUp(int feeGap) {
    if (!m_signUp || !m_waitAnim) return;
    m_signUp->EnableWithEvent(true);
    m_signUp->Show();
    // Adding a whole button height to a centre position leaves half a height free: with the
    // picture's bottom at 300 and a button 40 high, the centre is 340 and the button's top edge
    // 320.
    m_signUp->MoveTo(m_waitAnim->GetX(), m_waitAnim->GetBottom() + m_signUp->GetHeight());
    m_signUp->Invalidate();
    CGameApp* app = GetGameApp();
    // A fee of 0 ends the offer here, with the button placed but no fee text set.
    if (!m_feeLine || !app || app->GetMatchScreen().fee == 0) return;
    const MatchScreenValues& m = app->GetMatchScreen();
    // Kind 1 names the fee in 两 and kind 2 in 通宝; another kind leaves the line's text as it was.
    if (m.feeKind == 1)
        m_feeLine->SetText(FormatText("报名费%d两\r\n", m.fee).c_str());
    else if (m.feeKind == 2)
        m_feeLine->SetText(FormatText("报名费%d通宝\r\n", m.fee).c_str());
    // The text is set before this because its width enters the sum. With the button's right edge
    // at 500, a gap of 10 and a text 120 wide, the centre is 570, so the text starts at 510.
    m_feeLine->MoveTo(m_signUp->GetRight() + feeGap + m_feeLine->GetWidth() / 2, m_signUp->GetY());
    m_feeLine->Show();
    m_feeLine->Invalidate();
}

void CGameFrame::ShowNoSignUp() {
    if (!m_waitAnim) return;
    // No closing delay here, because the player is about to be offered a sign-up and the window
    // has to stay open for it.
    ShowStatePicture("animation_NoSignUp", false);
    OfferSignUp(10);
}
void CGameFrame::ShowMatchWashout() {
    ShowStatePicture("bit_Washout", true);
}
void CGameFrame::ShowMatchEnd() {
    ShowStatePicture("bit_MatchEnd", true);
}
void CGameFrame::ShowMatchLate() {
    ShowStatePicture("bit_MatchLate", true);
}
void CGameFrame::ShowMatchStarted() {
    ShowStatePicture("bit_MatchStarted", true);
}
void CGameFrame::ShowWaitSignUpCheck() {
    ShowStatePicture("bit_WaitSignUpCheck", true);
}
void CGameFrame::ShowSystemRejected() {
    ShowStatePicture("bit_SystemRejected", true);
}

void CGameFrame::ShowSystemCancel() {
    if (!m_waitAnim) return;
    // A tick that was still running would show the countdown line again over the cancel picture,
    // so the countdown is stopped first.
    StopCountdown();
    ShowStatePicture("bit_SystemCancel", true);
}

void CGameFrame::ShowSelfCancel() {
    if (!m_waitAnim) return;
    StopCountdown();
    // Unlike a cancel by the system, the player's own one keeps the window open and offers the
    // sign-up again.
    ShowStatePicture("bit_SelfCancel", false);
    OfferSignUp(5);
}

// ---- Sign-up and withdrawal ----

void CGameFrame::PauseButton(PictureButton* button) {
    if (!button) return;
    // The button is disabled at once and receives EVT_ENABLED after 5000 ms, so repeated clicks
    // cannot send a request each. The event goes to the button's own id, not to the frame.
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

// Works like SignUpMatch: it only sends the request and pauses the button. The widgets change when
// OnWithdrawDone runs.
void CGameFrame::WithdrawMatch() {
    std::string text;
    if (CGameApp* app = GetGameApp())
        if (CGameServerClient* client = app->GetGameClient()) client->WithdrawMatch(text);
    PauseButton(m_withdraw);
}

void CGameFrame::OnSignUpDone() {
    // This has to come before the message, because it also hides the system board; in the reverse
    // order the congratulation would vanish at once.
    HideSignUpWidgets();
    ShowSystemBoard("恭喜您，报名成功！", 0xffffff, 16);
    if (CGameApp* app = GetGameApp()) app->EnterMatch();
}

void CGameFrame::OnWithdrawDone() {
    // As after a sign-up, the old widgets and board are cleared before the new message is shown.
    HideSignUpWidgets();
    ShowSystemBoard("您已退赛！", 0xffffff, 16);
    if (CGameApp* app = GetGameApp()) app->EnterMatch();
}

// Clears the whole sign-up stage, including the system board and the countdown. The sign-up button
// stands for the full set: without it nothing is touched.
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

// The narrower clean-up, used for rounds and results: it leaves the system board alone and does
// not stop the countdown.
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
    // Read before ShowCountdown lowers the stored value, because the full number is needed as the
    // repeat count below.
    const int seconds = app->GetMatchScreen().secondsToStart;
    if (seconds > 0 && !app->IsMatchStarted() && !app->IsMatchFinished()) {
        // The first value is shown at once instead of after a second. From 10 seconds this call
        // shows 9, nine ticks bring it to 0, and the tenth tick finds nothing left and ends in
        // StopCountdown.
        ShowCountdown();
        EventRecord tick;
        MakeEventRecord(&tick, GetId(), CMD_COUNTDOWN_TICK, 0, 0);
        // The handle is kept so that StopCountdown can end the ticks early, for instance after a
        // withdrawal.
        m_countdown = ActionRepeatEvent(1000, seconds, &tick);
    } else if (!app->IsMatchStarted()) {
        // Reached when the match is not marked as started but no time is left, or when it is
        // marked as finished. A fixed zero is shown and no tick is set up.
        m_countdownLine->SetText("比赛倒计时:0时0分0秒");
        m_countdownLine->Show();
        m_countdownLine->Invalidate();
    }
}

// Runs once from StartCountdown and then for each CMD_COUNTDOWN_TICK. A match that has started or
// finished, or a count that has run out, stops the ticks and hides the line.
void CGameFrame::ShowCountdown() {
    CGameApp* app = GetGameApp();
    if (!app || app->IsMatchStarted() || app->IsMatchFinished() ||
        app->GetMatchScreen().secondsToStart <= 0) {
        StopCountdown();
        return;
    }
    if (!m_countdownLine) return;
    // The remaining time lives in the app's shared match values and is lowered in place, so each
    // call costs one second. The check above guarantees that the result is not below 0.
    const int s = --app->GetMatchScreen().secondsToStart;
    // Splits the seconds into units: 93784 is 1 day with 7384 left, which gives 2 hours, 3 minutes
    // and 4 seconds.
    const int d = s / 86400, hh = s % 86400 / 3600, mm = s % 86400 % 3600 / 60, ss = s % 60;
    std::string text = "比赛倒计时:";
    if (d > 0) text += FormatText("%d天", d);
    // Leading zero units are dropped, but zeros after a larger unit stay: 3605 reads "1小时0分5秒",
    // while 45 reads just "45秒".
    if (hh > 0 || d > 0) text += FormatText("%d小时", hh);
    if (mm > 0 || d > 0 || hh > 0) text += FormatText("%d分", mm);
    text += FormatText("%d秒", ss);
    m_countdownLine->SetText(text.c_str());
    m_countdownLine->Show();
    m_countdownLine->Invalidate();
    // From 60 seconds before the start the player can no longer reach the withdraw button.
    if (s <= kWithdrawHideSeconds && m_withdraw) m_withdraw->Hide();
}

void CGameFrame::StopCountdown() {
    StopAction(m_countdown);
    // The handle is emptied so that a later stop does not act on a countdown that has already
    // ended. This method is called from several paths, often with none running.
    m_countdown = ActionHandle{};
    if (m_countdownLine) m_countdownLine->Hide();
}

// ---- Match begin, animations, rounds ----

void CGameFrame::OnMatchBegin() {
    if (!m_waitAnim) return;
    plat::SetForegroundWindow(MainWindow());
    SendTo(m_subSystem, CMD_MATCH_BEGIN, 0);
    // Must precede ShowWaitAnimation, as it stops the wait widget's actions and would cancel the
    // animation started there.
    HideSignUpWidgets();
    ShowWaitAnimation(1);
    // The waiting picture is prepared now but kept out of sight; the last step of the group below
    // brings it back once the opening is over.
    m_waitAnim->Hide();
    if (m_restLine) m_restLine->Hide();
    PlaySoundEffect("Snd_GameStart", 1, nullptr);
    // The group runs the opening in steps: the centre animation, its fade-out, then the waiting
    // picture. Its handle is kept so that OnStatusCmd27 can break it off if the end arrives first.
    m_beginGroup = BeginGroup();
    ShowCenterAnimation("animation_MatchBegin");
    NextGroup();
    EventRecord ready;
    // Sent when the fade is done; OnMatchCommand answers it with RequestMatchReady, so the server
    // hears from this client after the opening and not before.
    MakeEventRecord(&ready, GetId(), CMD_MATCH_READY, 0, 0);
    if (m_centerAnim) ActionFadeTo(m_centerAnim, -0.02, 0.0, 30, &ready);
    NextGroup();
    ActionShow(m_waitAnim, true, nullptr);
    EndGroup();
}

// Kinds 1, 3 and 4 have a picture. Any other number, 2 included, leaves the present picture and
// its actions unchanged.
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
    // The widget is created on first use and kept; later calls only exchange its picture.
    if (!m_centerAnim) {
        m_centerAnim = CreatePicture(&view);
        if (!m_centerAnim) return;
        m_centerAnim->SetTopmost();
        m_centerAnim->SetZ(kCenterAnimZ);
        m_centerAnim->SetName("MatchCenterAnimation");
    } else {
        m_centerAnim->SetPicture(&view, true);
    }
    // The fade in OnMatchBegin takes the alpha down to 0, so a reused widget would stay invisible
    // without this.
    m_centerAnim->SetAlpha(1.0);
    const plat::RECT r = MainGameRect();
    m_centerAnim->MoveTo((r.left + r.right) / 2.0, r.top + (r.bottom - r.top) / 3.0);
    m_centerAnim->Show();
    m_centerAnim->Invalidate();
    ActionAnimate(m_centerAnim, 0, 1, 0, 0, nullptr);
}

void CGameFrame::HideCenterAnimation() {
    if (!m_centerAnim) return;
    // Ends a fade or animation in progress before the alpha is restored; otherwise the fade would
    // go on lowering it.
    StopActions(m_centerAnim->GetId());
    m_centerAnim->SetAlpha(1.0);
    m_centerAnim->Hide();
    m_centerAnim->Invalidate();
}

// Clears the waiting and centre pictures, shows the round title for 2 seconds, has the main game
// arrange the table, and asks for the next round after 15 seconds.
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
        // The hide event is addressed to the line itself, so the frame needs no handler for it.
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
    // The 15-second delay is not cancelled elsewhere in these methods, so whether the player is
    // still playing is checked when it fires.
    if (!app || !app->IsPlaying()) return;
    std::string text;
    if (CGameServerClient* client = app->GetGameClient()) client->RequestNextRound(text);
}

void CGameFrame::ShowAdvanceInfo(const uint8_t* body, size_t length) {
    CGameApp* app = GetGameApp();
    // The three numbers end at byte 28 and the text takes the rest. The length test also keeps
    // length - 28 from wrapping round to a huge unsigned value; exactly 28 bytes means an empty
    // text.
    if (!m_waitAnim || !app || app->IsMatchFinished() || !body || length < 28) return;
    const int32_t flag = plat::GetLeI32(body + 16);
    const int32_t tables = plat::GetLeI32(body + 20);
    const int32_t places = plat::GetLeI32(body + 24);
    const std::string text = plat::FieldText(reinterpret_cast<const char*>(body) + 28, length - 28);
    // The flag decides what the text is: with a nonzero flag it names a picture for the wait
    // widget, otherwise it is a notice for the chat, skipped when empty.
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
        // The temporary strings live until the end of this whole call, so their pointers must not
        // be stored first. With 3 tables and 16 places the line reads "还有3桌游戏中，前16名晋级"; with
        // places below 1 the second half is dropped.
        m_restLine->SetText(
            places < 1 ? FormatText("还有%d桌游戏中", tables).c_str()
                       : FormatText(" 还有%d桌游戏中，前%d名晋级", tables, places).c_str());
        // Comes after the new text and any new wait picture, because the line's place depends on
        // its own height and on the picture's top edge.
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
    // The points shown are the difference still missing: 500 needed and 320 held gives 180. The
    // grade picture is that of the next grade, so a player at grade 4 sees number 5.
    app->ShowChatLine(FormatText(
        " <z=kq系统通知><c=%d> "
        "欢迎加入比赛,您还需要获得:\r\n<c=%d>%d段位分<c=%d>升入<z=bit_Duan,%d><m=pnf加油>\r\n",
        int(kWelcomeColor), int(kWelcomePointsColor),
        app->GetMatchScreen().pointsNeeded - own->word100, int(kWelcomeColor),
        own->matchGrade + 1));
}

// Returns 1 for a handled event and 0 for a foreign one. Codes not listed here get a second chance
// in OnLateMatchCommand, which takes over the buffers they carry.
int CGameFrame::OnMatchCommand(EventRecord* event) {
    switch (event->code) {
        case CMD_MATCH_SIGN_UP:
            SignUpMatch();
            return 1;
        case CMD_MATCH_WITHDRAW:
            WithdrawMatch();
            return 1;
        case CMD_COUNTDOWN_TICK:
            ShowCountdown();
            return 1;
        case CMD_NEXT_ROUND:
            OnNextRoundTimer();
            return 1;
        case CMD_AWARD_PAGE:
            OpenAwardPage();
            return 1;
        case CMD_EXCHANGE_PAGE:
            OpenAwardPage2();
            return 1;
        case CMD_MATCH_READY: {
            std::string text;
            if (CGameApp* app = GetGameApp())
                if (CGameServerClient* client = app->GetGameClient())
                    client->RequestMatchReady(text);
            return 1;
        }
        default:
            return OnLateMatchCommand(event);
    }
}

MessageSequencer* GetSceneSequencer() {
    CGameFrame* frame = GetMainScene();
    return frame ? frame->GetSequencer() : nullptr;
}

// ---- Late notices, end animation, result dialog, award pages ----

namespace {

constexpr size_t kStatus27Size = 40;
// The mask at 50000 lies under the match buttons and the centre animation, and the dialog at 60000
// lies over all of them.
constexpr double kResultZ = 60000;
constexpr double kMaskZ = 50000;
constexpr uint32_t kAwardColor = 0xffff;
constexpr uint32_t kGradeColor = 0xffff00;

// The words of the result record the client reads.
struct MatchResult {
    // ReadMatchResult fills this by position. Since nearly all fields are of one type, changing
    // their order here alone would swap values without a compile error.
    int32_t userId, matchValue, rank, gradePoints, tickets, silver, awardId;
    std::string awardText;
    int32_t newGrade, newGradePoints, third;
};

// Reads little-endian words at fixed offsets. The award text occupies bytes 44 to 179, and the
// last word ends at byte 192, so the record must be at least that long.
MatchResult ReadMatchResult(const uint8_t* r) {
    auto word = [r](size_t at) { return plat::GetLeI32(r + at); };
    return {word(12),  word(16),
            word(20),  word(24),
            word(28),  word(32),
            word(36),  plat::FieldText(reinterpret_cast<const char*>(r) + 44, 180 - 44),
            word(180), word(184),
            word(188)};
}

}  // namespace

void CGameFrame::OnStatusCmd27(const uint8_t* body, size_t length) {
    // An opening still in progress is broken off, or its last step would show the waiting picture
    // again during the end animation.
    if (m_beginGroup) {
        StopGroup(m_beginGroup);
        m_beginGroup = nullptr;
    }
    if (!m_sequencer) return;
    uint8_t copy[kStatus27Size] = {};
    // A longer body is cut to 40 bytes and a shorter or null one is filled up with zeros, so the
    // event has the same size in every case.
    if (body) std::memcpy(copy, body, std::min(length, sizeof copy));
    m_sequencer->Post(GetId(), CMD_MATCH_STATUS_27, copy, sizeof copy);
}

// Queued through the same sequencer as status 27 and padded the same way. The fixed size is what
// lets the event pass the length check in OnLateMatchCommand.
void CGameFrame::OnStatusCmd29(const uint8_t* body, size_t length) {
    if (!m_sequencer) return;
    uint8_t copy[kMatchResultSize] = {};
    if (body) std::memcpy(copy, body, std::min(length, sizeof copy));
    m_sequencer->Post(GetId(), CMD_MATCH_RESULT_29, copy, sizeof copy);
}

void CGameFrame::ShowMatchEndAnimation() {
    HideMatchWaitWidgets();
    // ShowCenterAnimation does not stop earlier actions itself, so an opening fade must be ended
    // here before the end animation uses the same widget.
    HideCenterAnimation();
    PlaySoundEffect("Snd_GameWin", 1, nullptr);
    ShowCenterAnimation("animation_MatchEnd");
}

// The dialog must already exist and have its final place and z, as both are read here. A negative
// y means "at the dialog's bottom edge".
PictureButton* CGameFrame::AddResultButton(const char* picture, int32_t code, double x, double y) {
    PictureView view;
    GetRes(&view, picture, 0);
    EventRecord click;
    MakeEventRecord(&click, GetId(), code, 0, 0);
    auto* button = new PictureButton;
    AddObject(button);
    button->Create(&view, &click, PBF_ENTER_KEY, 0);
    button->SetName(picture);
    // For a dialog bottom at 500 and a button 40 high the centre is 470, which leaves 10 below the
    // button.
    button->MoveTo(x, y < 0 ? m_resultDialog->GetBottom() - 10 - button->GetHeight() / 2 : y);
    // Lies above the dialog and also above the prize text, which is created at an offset of 0.01.
    button->SetZ(m_resultDialog->GetZ() + 0.02);
    m_resultDialog->AddChild(button, LINK_PART);
    button->Show();
    button->Invalidate();
    return button;
}

void CGameFrame::ShowMatchResult(const uint8_t* record) {
    if (!record) return;
    // The bytes are kept because the caller frees its buffer after this call, while OpenAwardPage
    // needs the award id whenever the button is clicked. The record must hold kMatchResultSize
    // bytes.
    std::memcpy(m_matchResult, record, kMatchResultSize);
    HideMatchWaitWidgets();
    SendTo(m_mainGame, CMD_MATCH_RESULT_53, 0);
    // While a dialog is on screen a further result replaces the stored bytes but does not redraw
    // it.
    if (m_resultDialog && m_resultDialog->IsVisible()) return;
    CGameApp* app = GetGameApp();
    if (!app) return;
    const MatchResult r = ReadMatchResult(m_matchResult);
    app->GetMatchScreen().resultValue = r.matchValue;
    app->GetMatchScreen().rank = r.rank;
    // The player's new grade and points go into the table record before the ranking is sorted
    // below. ShowWelcomeMatch later works out the missing points from the same fields.
    if (TablePlayerRecord* player = app->FindTablePlayer(r.userId)) {
        player->matchGrade = r.newGrade;
        player->word100 = r.newGradePoints;
        player->matchValue = r.third;
    }
    PictureView dialog;
    GetRes(&dialog, "MatchResultDlg", 0);
    // The dialog, rank digits and prize text are built once and reused. The size is at least 1 by
    // 1 even if the picture reports no dimensions.
    if (!m_resultDialog) {
        m_resultDialog =
            CreateCanvas(std::max(1, dialog.width), std::max(1, dialog.height), 0xff00ff);
        if (!m_resultDialog) return;
        m_resultDialog->SetTopmost();
        m_resultDialog->SetDraggable(true);
        m_resultDialog->SetName("MatchResultDlg");
        m_rankNumber = new PictureNumber;
        AddObject(m_rankNumber);
        m_rankNumber->LoadDigits("digit_MatchRank", 2);
        PictureView first, place;
        GetRes(&first, "char_第", 0);
        GetRes(&place, "char_名", 0);
        m_rankNumber->AddGlyph("第", &first);
        m_rankNumber->AddGlyph("名", &place);
        // This widget stays hidden; it only supplies the glyphs that Redraw paints onto the
        // dialog's canvas.
        m_rankNumber->Hide();
        m_prizeText = new RichText;
        AddObject(m_prizeText);
        m_prizeText->Create(220, 100, 1033, 512);
        m_prizeText->SetBackColor(0xff00ff);
        m_prizeText->SetMaxFontSize(30);
        m_prizeText->SetFontSize(12);
        m_prizeText->SetTextColor(0xffffff);
        m_prizeText->SetZ(m_resultDialog->GetZ() + 0.01);
        m_resultDialog->AddChild(m_prizeText, LINK_PART);
    }
    // The canvas still holds the previous result, so it is wiped before the background, portrait
    // and rank are painted in that order.
    m_resultDialog->Clear();
    m_resultDialog->DrawPicture(&dialog, 0, 0, -1, -1, 0, 1);
    if (const PlayerRecord* own = app->FindPlayer(app->GetUserID())) {
        PictureView portrait;
        GetRes(&portrait, GetCharacterPicture(own->characterId, 2).c_str(), 0);
        if (portrait.record)
            m_resultDialog->DrawPicture(&portrait, 15, 15, (portrait.width - 48) / 2, 48, 0, 1);
    }
    m_rankNumber->Redraw(m_resultDialog, 170.0, 30.0, FormatText("第%d名", r.rank).c_str(), 2);
    m_prizeLines = "\r\n";
    // Only real gains get a line: with silver 500, no tickets, no award and 12 grade points, the
    // text lists "银两   +500" and "段位分   +12".
    if (r.awardId > 0)
        m_prizeLines += FormatText("  <c=%d>%s\r\n", int(kAwardColor), r.awardText.c_str());
    if (r.silver != 0) m_prizeLines += FormatText("  银两   +%d\r\n", r.silver);
    if (r.tickets != 0) m_prizeLines += FormatText("  奖券   +%d\r\n", r.tickets);
    m_prizeLines += "\r\n";
    if (r.gradePoints > 0)
        m_prizeLines += FormatText("  <c=%d>段位分   +%d", int(kGradeColor), r.gradePoints);
    m_prizeText->Clear();
    // Appended as text, so that the lines are laid out and drawn (the markup alone only
    // makes the runs).
    m_prizeText->AppendText(m_prizeLines.c_str());
    const plat::RECT g = MainGameRect();
    m_resultDialog->MoveTo((g.left + g.right) / 2.0, g.top + 3.0 * (g.bottom - g.top) / 5.0);
    m_resultDialog->SetZ(kResultZ);
    // Offsets are taken from the dialog's corner, so the text can be placed only after the dialog
    // has been moved.
    m_prizeText->MoveTo(m_resultDialog->GetLeft() + 140, m_resultDialog->GetTop() + 140);
    m_resultDialog->Show();
    m_resultDialog->Invalidate();
    AddResultButton("btn_redcrossEx", CMD_CLOSE_WINDOW, m_resultDialog->GetRight() - 20,
                    m_resultDialog->GetTop() + 20);
    // Without an award, meaning an id below 1, the button leads to the exchange page; otherwise it
    // opens the page for that award. The y of -1 selects the bottom placement.
    m_awardButton = AddResultButton(r.awardId < 1 ? "btn_ExChange" : "btn_Award",
                                    r.awardId < 1 ? CMD_EXCHANGE_PAGE : CMD_AWARD_PAGE,
                                    m_resultDialog->GetX(), -1);
    if (!m_resultMask) {
        m_resultMask =
            CreateCanvas(std::max(1, int(g.right - g.left)), std::max(1, int(g.bottom - g.top)), 0);
    }
    if (m_resultMask) {
        m_resultMask->SetAlpha(0.7);
        m_resultMask->SetTopmost();
        m_resultMask->Enable(true);
        m_resultMask->MoveTo((g.left + g.right) / 2.0, (g.top + g.bottom) / 2.0);
        m_resultMask->SetZ(kMaskZ);
        m_resultMask->Show();
        m_resultMask->Invalidate();
    }
    app->SortRankList();
    RequestPlayerDetail();
    SendTo(m_mainGame, CMD_MATCH_RESULT_52, 0);
}

// The widgets are hidden and not destroyed, which lets ShowMatchResult pass its visibility check
// and use them again.
void CGameFrame::HideMatchResult() {
    if (m_resultDialog) m_resultDialog->Hide();
    if (m_resultMask) m_resultMask->Hide();
}

void CGameFrame::OpenAwardPage() {
    // Offset 36 is the awardId field of the stored record; an id of 7 adds "&act=lj&awardid=7" to
    // the award address.
    if (CGameApp* app = GetGameApp())
        app->AskHallOpenUrl(FormatText("%s&act=lj&awardid=%d", app->GetAwardUrl().c_str(),
                                       plat::GetLeI32(m_matchResult + 36)),
                            1);
}

void CGameFrame::OpenAwardPage2() {
    if (CGameApp* app = GetGameApp())
        app->AskHallOpenUrl(FormatText("%s&act=dj", app->GetAwardUrl().c_str()), 1);
}

int CGameFrame::OnLateMatchCommand(EventRecord* event) {
    if (event->code != CMD_MATCH_STATUS_27 && event->code != CMD_MATCH_RESULT_29) return 0;
    // param1 holds a byte array that this method owns from here on, and param2 its length.
    auto* copy = reinterpret_cast<uint8_t*>(event->param1);
    // The sequencer is told to go on for both codes, even if the result turns out too short to
    // show.
    if (m_sequencer) m_sequencer->SendNext();
    if (event->code == CMD_MATCH_STATUS_27)
        ShowMatchEndAnimation();
    else if (copy && size_t(event->param2) >= kMatchResultSize)
        ShowMatchResult(copy);
    // Freed on both paths, a null pointer included. This is possible because ShowMatchResult has
    // made its own copy and the end animation does not use the bytes.
    delete[] copy;
    return 1;
}
