// The table view base: replay board, idle kick and notice routing. The requests are in
// game_view_requests.cpp.
#include "framework/game_view.h"

#include <cstring>

#include "framework/command_codes.h"
#include "framework/game_app.h"
#include "framework/scene_commands.h"
#include "framework/scene_makers.h"

namespace {

constexpr int kReplayBoardZ = 10000;
constexpr int kReplayMaxDelayMs = 5000;
// Byte offset into the raw settings block from GetRoomSettings.
constexpr size_t kRoomIdleTimeoutAt = 56;
constexpr size_t kTableNoticeTextAt = 32;
constexpr int kIdleKickSeconds = 10;
constexpr int kIdleKickStyle = 48;

}  // namespace

CGameView::~CGameView() = default;

// Calling this again is harmless: once m_replayBoard is set, the first check returns and the
// existing board stays. A failed make leaves the pointer null, so a later call tries again.
void CGameView::CreateReplayBoard() {
    CGameApp* app = GetGameApp();
    ReplayBoardMaker* maker = GetReplayBoardMaker();
    if (!app || !maker || m_replayBoard) return;
    if (!app->IsExtraOptionBit17() && !app->IsReplayMode()) return;
    m_replayBoard = maker->MakeReplayBoard(this, app->IsMatchMode() ? 2 : 1);
    if (!m_replayBoard) return;
    m_replayBoard->SetTopmost();
    m_replayBoard->SetZ(kReplayBoardZ);
    maker->SetMaxDelay(m_replayBoard, kReplayMaxDelayMs);
    if (app->IsReplayMode())
        m_replayBoard->Show();
    else
        m_replayBoard->Hide();
    m_replayBoard->Invalidate();
}

// Must run before StartIdleTimer to have an effect: m_idleTimeout starts at -1, which never arms
// the delay.
void CGameView::LoadIdleTimeout() {
    CGameApp* app = GetGameApp();
    if (!app || !app->IsRoomOptionBit6() || !app->IsRoomOptionBit7()) return;
    const uint8_t* settings = app->GetRoomSettings();
    if (!settings) return;
    int32_t value = 0;
    // The settings are plain bytes, so the value is copied out instead of being read through a
    // cast pointer, which would need suitable alignment.
    std::memcpy(&value, settings + kRoomIdleTimeoutAt, sizeof value);
    m_idleTimeout = value;
}

void CGameView::StartIdleTimer() {
    // Comes before the checks so that a pending kick is dropped even when the room no longer
    // qualifies for a new one.
    StopIdleTimer();
    CGameApp* app = GetGameApp();
    if (!app || !app->IsRoomOptionBit6() || !app->IsRoomOptionBit7()) return;
    if (IsIdleTimerArmed() || m_idleTimeout <= 0) return;
    EventRecord kick;
    // Addressed to this view's own id, so the expired delay comes back through OnEvent, which
    // calls ShowIdleKick.
    MakeEventRecord(&kick, GetId(), CMD_IDLE_KICK, 0, 0);
    // Seconds to milliseconds: a time-out of 30 gives 30000. The check for values above 0 keeps a
    // negative one from turning into a huge unsigned delay.
    m_idleTimer = ActionDelay(uint32_t(m_idleTimeout) * 1000u, &kick);
}

// A default ActionHandle means "not armed", so resetting it after the stop makes a second call do
// nothing.
void CGameView::StopIdleTimer() {
    if (!IsIdleTimerArmed()) return;
    StopAction(m_idleTimer);
    m_idleTimer = ActionHandle{};
}

void CGameView::ShowIdleKick() {
    m_idleTimer = ActionHandle{};  // it has run out
    if (CGameApp* app = GetGameApp())
        app->ShowMessageBox2("由于您长时间没有开始游戏，系统请您离开游戏", kIdleKickSeconds,
                             kIdleKickStyle, "pnf抱歉");
}

int CGameView::OnEvent(EventRecord* event) {
    const intptr_t record = event->param1;
    switch (event->code) {
        case CMD_TABLE_NOTICE:
            // Only this case filters: a null record or an empty text is dropped here. The other
            // hooks get param1 unchecked, so an override must cope with 0 itself.
            if (record && reinterpret_cast<const char*>(record)[kTableNoticeTextAt] != 0)
                OnTableNotice(record);
            break;
        case CMD_NOTIFY_211430:
            OnNotify211430(record);
            break;
        case CMD_LOTTERY_STATE:
            OnNotify214100(record);
            break;
        case CMD_LOTTERY_STATE_2:
            OnNotify214101(record);
            break;
        case CMD_NOTIFY_214102:
            OnNotify214102(record);
            break;
        case CMD_NOTIFY_214103:
            OnNotify214103(record);
            break;
        case CMD_SERVER_TEXT:
            OnServerText(record);
            break;
        case CMD_NOTIFY_214110:
            OnNotify214110(record);
            break;
        case CMD_IDLE_KICK:
            ShowIdleKick();
            break;
        default:
            break;
    }
    return 1;
}
