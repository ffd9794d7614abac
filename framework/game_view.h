// CGameView: the base of the table screen, the frame scene's child "MainGame". The card table
// views derive from it and fill in its hooks; the base keeps what every game shares:
// - the replay board (made by CreateReplayBoard when the application records or replays;
//   shown only in replay mode, topmost at z 10000);
// - the idle kick: StartIdleTimer arms one engine delay of the room's idle time-out (only in
//   rooms with option bits 6 and 7 and a time-out above 0); when it runs out the user is asked
//   to leave with a ten-second box whose OK leaves the table. Arming always stops the pending
//   delay first, so at most one kick is pending;
// - the welfare and silver reward requests with their wait texts, and the automatic start;
// - the routing of the server notices the dispatcher queues as commands to the hooks below.
#pragma once
#include <cstdint>

#include "engine/rect_panel.h"

class CGameView : public RectPanel {
public:
    CGameView() = default;
    ~CGameView() override;

    // Routes the notice commands and the idle kick; every code is answered 1, the others are
    // left to the derived views, which handle their own first.
    int OnEvent(EventRecord* event) override;

    virtual void OnArrangeTable() {}
    virtual void CreateReplayBoard();
    virtual void OnArrangeTable2() {}
    virtual void ResetTable() {}
    virtual void OnGameStart() {}
    // The room's idle time-out (the word at byte 56 of the room settings) when the room has
    // option bits 6 and 7; else it stays as it was.
    virtual void LoadIdleTimeout();
    virtual void StartIdleTimer();
    virtual void StopIdleTimer();
    // The connection to the game server is lost: what runs on the server's time (the turn
    // clock) stops, so that nothing ticks on behind the box that says so.
    virtual void OnConnectionLost() {}
    virtual void SendAutoStart();
    virtual void RequestWelfareConfig(int32_t kind);
    virtual void RequestWelfareClaim(int32_t a, int32_t b);
    virtual void RequestWelfareClaim2(int32_t a, int32_t b);
    virtual void RequestSilverReward(int32_t amount);
    // The notice hooks; param1 is the command's record.
    virtual void OnTableNotice(intptr_t /*record*/) {}
    virtual void OnNotify211430(intptr_t /*record*/) {}
    virtual void OnNotify214100(intptr_t /*record*/) {}
    virtual void OnNotify214101(intptr_t /*record*/) {}
    virtual void OnNotify214102(intptr_t /*record*/) {}
    virtual void OnNotify214103(intptr_t /*record*/) {}
    virtual void OnServerText(intptr_t /*record*/) {}
    virtual void OnNotify214110(intptr_t /*record*/) {}

    // The board CreateReplayBoard made (the object module owns it), or null.
    EntityBase* GetReplayBoard() const { return m_replayBoard; }
    bool IsIdleTimerArmed() const { return !(m_idleTimer == ActionHandle{}); }
    int32_t GetIdleTimeout() const { return m_idleTimeout; }

private:
    void ShowIdleKick();

    EntityBase* m_replayBoard = nullptr;
    ActionHandle m_idleTimer;
    int32_t m_idleTimeout = -1;
};
