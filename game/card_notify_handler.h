// CCardNotifyHandler: the card games' layer of the notification dispatcher. It adds the turns,
// plays, passes, look-card permits, shown hands and game messages to the framework's codes and
// hands each to the table view (CCardTableView), after the checks the view cannot make: a chair
// off the table is ignored, a look-card request the user refused is not shown. Every body has
// passed the least-length table (notify_codes.h) before a handler sees it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/server_notify_handler.h"
#include "rules/play_record.h"

class CCardTableView;
class CGameStateHolder;

// A thrown-cards body into the 320-byte record: zeroed, the 64 card places -1, then the body's
// bytes (at most 320). False when the count lies outside 0..64 or the body is shorter than the
// record's head.
bool FillThrownRecord(const uint8_t* body, size_t length, PlayCardsRecord& record);

class CCardNotifyHandler : public CServerNotifyHandler {
public:
    void OnNotify(int32_t code, const uint8_t* data, size_t length) override;
    // Code; the message code at byte 8 for a game message, else 0; length; tick.
    void RecordLastNotify(int32_t code, const uint8_t* data, size_t length) override;
    void OnPlayersUpdate(const uint8_t* body, size_t length) override;

    virtual void OnPlayerStarted(const uint8_t* body, size_t length);
    virtual void OnGameData(const uint8_t* body, size_t length);
    virtual void OnPlayerOffline(const uint8_t* body, size_t length);
    virtual void OnLookCardAsked(const uint8_t* body, size_t length);
    virtual void OnLookCardAnswer(const uint8_t* body, size_t length);
    virtual void OnShowHandCards(const uint8_t* body, size_t length);
    virtual void OnPlayerPass(const uint8_t* body, size_t length);
    virtual void OnCardsThrown(const PlayCardsRecord& record);
    virtual void OnNextTurn(const uint8_t* body, size_t length);
    virtual void OnPlayBegin(const uint8_t* body, size_t length);
    virtual void OnTableWaiting(const uint8_t* body, size_t length);

protected:
    // The card table view, null when there is none.
    virtual CCardTableView* CardView();
    CGameStateHolder* Holder();
    // Whether the chair lies on the table (0 .. player count - 1).
    bool IsTableChair(int32_t chair);
    // The layer's codes, after the length check; false for a code it does not handle (the
    // framework's handling follows).
    virtual bool DispatchCode(int32_t code, const uint8_t* body, size_t length);
    // After every code: the replay recorder's copy where the application asks for one.
    void PassToRecorder(int32_t code, const uint8_t* body, size_t length);
};

// The word at index (4 bytes each) of a body; 0 beyond its end.
int32_t NotifyWord(const uint8_t* body, size_t length, size_t index);
