// CServerNotifyHandler: turns each notification the game server sends unasked into one call of
// its virtual handler. The frame window hands it every packet of the current connection as
// (code, body, length); OnNotify first drops a body shorter than its code's least length (one
// log line, see notify_codes.h), then calls the code's handler; codes it does not know do
// nothing, so the game's handler derives from it, handles its own codes and overrides some.
//
// The handlers update the application's player table and match state, write chat lines, show
// the scene's message boxes (only while the main window exists) and send commands to the table
// view, the side panel and the frame scene, each skipped when missing. A body handed on is a
// copy followed by a zero byte, so a receiver's text always ends inside it; the copy lives for
// the call. Texts are read up to their field's end or the body's end, whichever comes first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/request_bodies.h"

class CGameApp;
class EngineObject;

// The body with a zero byte after it.
std::vector<uint8_t> CopyWithZero(const uint8_t* body, size_t length);
// The zero-terminated text at offset, read no further than the body's end nor than size bytes.
std::string NotifyText(const uint8_t* body, size_t length, size_t offset, size_t size = size_t(-1));

class CServerNotifyHandler {
public:
    CServerNotifyHandler() = default;
    virtual ~CServerNotifyHandler() = default;

    virtual void OnNotify(int32_t code, const uint8_t* data, size_t length);
    virtual void OnPlayerCall(const uint8_t* body, size_t length);
    // Keeps code, 0, length and the tick count for the failure report.
    virtual void RecordLastNotify(int32_t code, const uint8_t* data, size_t length);
    virtual void OnNoticeText(const uint8_t* body, size_t length);
    virtual void OnChatText(const uint8_t* body, size_t length);
    virtual void OnPlayersUpdate(const uint8_t* body, size_t length);
    virtual void OnReturnToHall(const uint8_t* body, size_t length);
    virtual void OnExitRequest(const uint8_t* body, size_t length);
    virtual void OnExitRequestAnswered(const uint8_t* body, size_t length);
    virtual void OnForwardToHall(const uint8_t* body, size_t length);
    virtual void OnPlayerChanged(const uint8_t* body, size_t length);
    virtual void OnSeatEmpty(const uint8_t* body, size_t length);
    virtual void OnSilverShort(const uint8_t* body, size_t length);
    virtual void OnScoreShort(const uint8_t* body, size_t length);
    virtual void OnScoreOverLimit(const uint8_t* body, size_t length);
    virtual void OnPlayerRoundsOver(const uint8_t* body, size_t length);
    virtual void OnTableRoundsOver(const uint8_t* body, size_t length);
    virtual void OnOutsideOpenHours(const uint8_t* body, size_t length);
    virtual void OnEndText(const uint8_t* body, size_t length);
    virtual void OnPanelNotify(const uint8_t* body, size_t length);
    virtual void OnLeaveWithResults(const uint8_t* body, size_t length);
    virtual void OnIdleRounds(const uint8_t* body, size_t length);
    virtual void OnNotify211900(const uint8_t* body, size_t length);
    virtual void OnNotify211910(const uint8_t* body, size_t length);
    virtual void OnTableNotice(const uint8_t* body, size_t length);
    virtual void OnPlayerEnter(const uint8_t* body, size_t length);
    virtual void OnPlayerLeave(const uint8_t* body, size_t length);
    virtual void OnTableInfo(const uint8_t* body, size_t length);
    // The bytes after the seat entries of the table info; nothing in the base.
    virtual void OnTableInfoItem(const uint8_t* /*body*/, size_t /*length*/) {}
    virtual void OnNotify211150(const uint8_t* body, size_t length);
    virtual void OnScoresUpdate(const uint8_t* body, size_t length);
    virtual void OnServerMessageBox(const uint8_t* body, size_t length);
    virtual void OnMatchBegin(const uint8_t* body, size_t length);
    virtual void OnAdvanceInfo(const uint8_t* body, size_t length);
    virtual void OnPlayerDetailAt(const uint8_t* body, size_t length);
    virtual void OnMatchStatus27(const uint8_t* body, size_t length);
    virtual void OnMatchStatus29(const uint8_t* body, size_t length);
    virtual void OnOutCountFull(const uint8_t* body, size_t length);
    virtual void OnGameTimeout();
    virtual void OnMatchCancelled(const uint8_t* body, size_t length);
    virtual void OnNotify211202(const uint8_t* /*body*/, size_t /*length*/) {}
    virtual void OnSignUpDone(const uint8_t* body, size_t length);
    virtual void OnWithdrawDone(const uint8_t* body, size_t length);
    virtual void OnSignUpFailed(const uint8_t* body, size_t length);
    virtual void OnWithdrawFailed(const uint8_t* body, size_t length);
    virtual void OnMatchStatus28(const uint8_t* body, size_t length);
    virtual void OnMatchText(const uint8_t* body, size_t length);
    virtual void OnNotify211510(const uint8_t* body, size_t length);
    virtual void OnNotify211600(const uint8_t* body, size_t length);
    virtual void OnNotify211601(const uint8_t* body, size_t length);
    virtual void OnNotify211930(const uint8_t* body, size_t length);
    virtual void OnNotify211931(const uint8_t* body, size_t length);
    virtual void OnNotify211700(const uint8_t* body, size_t length);
    virtual void OnNotify211430(const uint8_t* body, size_t length);
    virtual void OnNotify211440(const uint8_t* body, size_t length);
    virtual void OnNotify214100(const uint8_t* body, size_t length);
    virtual void OnNotify214101(const uint8_t* body, size_t length);
    virtual void OnNotify214102(const uint8_t* body, size_t length);
    virtual void OnNotify214103(const uint8_t* body, size_t length);
    virtual void OnServerText(const uint8_t* body, size_t length);
    virtual void OnNotify214110(const uint8_t* body, size_t length);

    // The last notification handled: code, parameter, length, tick.
    const LastNotification& GetLastNotify() const { return m_last; }

protected:
    // The application, null when this process has none.
    virtual CGameApp* App();
    // Sends the command with the body (a copy followed by a zero) to each target in turn.
    void SendBody(int32_t command, const uint8_t* body, size_t length,
                  std::initializer_list<EngineObject*> targets);
    // The scene's box for a few seconds, only while the main window exists.
    void ShowBox(const std::string& text, int seconds, int style, const std::string& face = "");
    // "%s..." boxes naming the user of body word 0.
    void ShowUserBox(const char* format, const uint8_t* body, size_t length);
    void ShowSystemBoardText(const uint8_t* body, size_t length, size_t offset,
                             const char* fallback);
    // The guard of enter and leave while a game is being played.
    bool TakenWhilePlaying();

    LastNotification m_last;
};
