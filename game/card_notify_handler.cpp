// The card games' notifications: checks, then the table view's handlers.
#include "game/card_notify_handler.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "framework/game_app.h"
#include "framework/notify_codes.h"
#include "game/card_game_app.h"
#include "game/card_table_view.h"
#include "net/ozt_log.h"
#include "platform/clock.h"
#include "platform/record_io.h"
#include "rules/game_state_holder.h"

namespace {

// Turns raw notification bodies into calls on the card table view. OnNotify checks the length,
// tries this layer's codes, leaves the others to the framework's handler and finally offers the
// body to the replay recorder. The handlers read single words out of the body, drop what fails
// their checks and update the game state holder before the view where both are concerned. A
// missing view drops the view's part of the work without an error.
constexpr int32_t kPlayBeginFlags = 257;

}  // namespace

int32_t NotifyWord(const uint8_t* body, size_t length, size_t index) {
    int32_t value = 0;
    // The index counts 4-byte words, so index 3 reads bytes 12 to 15. A word that can't be read
    // leaves the 0 set above.
    if (body) plat::ByteCursor(body, length).ReadI32At(index * 4, value);
    return value;
}

bool FillThrownRecord(const uint8_t* body, size_t length, PlayCardsRecord& record) {
    if (!body || length < PLAY_CARDS_HEAD_BYTES) return false;
    // The body's bytes over a zeroed record whose card places are -1, as far as they reach.
    std::string bytes;
    WritePlayCardsRecord(PlayCardsRecord{}, bytes);
    // The buffer is fixed at the full record size so that the copy below fits: a 400-byte body
    // gives its first 320 bytes, while a 100-byte one leaves the last 220 at their defaults.
    bytes.resize(PLAY_CARDS_RECORD_BYTES);
    std::memcpy(bytes.data(), body, std::min(length, PLAY_CARDS_RECORD_BYTES));
    // The reader refuses a count outside 0..64 and sets the places after the count to -1.
    return ReadPlayCardsRecord(std::string_view(bytes), record);
}

CCardTableView* CCardNotifyHandler::CardView() {
    CGameApp* app = App();
    // A view of another class counts as no view, and the handlers then skip their call.
    return app ? dynamic_cast<CCardTableView*>(app->GetGameView()) : nullptr;
}

CGameStateHolder* CCardNotifyHandler::Holder() {
    CGameApp* app = App();
    return app ? app->GetGameStateHolder() : nullptr;
}

bool CCardNotifyHandler::IsTableChair(int32_t chair) {
    CGameApp* app = App();
    // With three players the chairs 0 to 2 pass, while -1 and 3 are refused. Without an
    // application no chair passes.
    return app && chair >= 0 && chair < app->GetPlayerCount();
}

void CCardNotifyHandler::OnNotify(int32_t code, const uint8_t* data, size_t length) {
    CGameApp* app = App();
    if (!app) return;
    // A null body must count as empty before the length check; otherwise a stated length could
    // pass for bytes that don't exist.
    if (!data) length = 0;
    if (!CheckNotifyLength(code, length, app->GetPlayerCount())) return;
    static const uint8_t kEmpty[1] = {0};
    // Handlers get a non-null pointer even for an empty body; the length stays 0, so the
    // placeholder byte is not part of the message.
    const uint8_t* body = data ? data : kEmpty;
    // The base receives the caller's own pointer, which may be null, and not the placeholder.
    if (!DispatchCode(code, body, length)) CServerNotifyHandler::OnNotify(code, data, length);
    // The recorder comes last, so the table has already handled the message when the copy is
    // passed on.
    PassToRecorder(code, body, length);
}

// True means that the code belongs to this layer, not that the message was accepted; one dropped
// by a handler's check must not reach the framework as unhandled.
bool CCardNotifyHandler::DispatchCode(int32_t code, const uint8_t* body, size_t length) {
    switch (code) {
        case NTF_PLAYER_STARTED:
            OnPlayerStarted(body, length);
            return true;
        case NTF_GAME_DATA:
            OnGameData(body, length);
            return true;
        case NTF_PLAYER_OFFLINE:
            OnPlayerOffline(body, length);
            return true;
        case NTF_LOOK_CARD_ASKED:
            OnLookCardAsked(body, length);
            return true;
        case NTF_LOOK_CARD_ANSWER:
            OnLookCardAnswer(body, length);
            return true;
        case NTF_SHOW_HAND_CARDS:
            OnShowHandCards(body, length);
            return true;
        case NTF_PLAYER_PASS:
            OnPlayerPass(body, length);
            return true;
        case NTF_CARDS_THROWN: {
            PlayCardsRecord record;
            // Decoding happens here so that OnCardsThrown receives a record whose card count has
            // been checked.
            if (FillThrownRecord(body, length, record))
                OnCardsThrown(record);
            else
                OztLog("notification %d dropped: bad card count", int(code));
            return true;
        }
        case NTF_NEXT_TURN:
            OnNextTurn(body, length);
            return true;
        case NTF_PLAY_BEGIN:
            OnPlayBegin(body, length);
            return true;
        case NTF_TABLE_WAITING:
            OnTableWaiting(body, length);
            return true;
        default:
            return false;
    }
}

void CCardNotifyHandler::PassToRecorder(int32_t code, const uint8_t* body, size_t length) {
    CGameApp* app = App();
    // Nothing is copied while a replay is running. CCardGameApp answers 0 to the option, so a
    // game's application has to override it before copies flow.
    if (!app || app->IsReplayMode() || !app->IsExtraOptionBit17()) return;
    if (CCardTableView* view = CardView()) view->OnAnyNotify(code, body, length);
}

void CCardNotifyHandler::RecordLastNotify(int32_t code, const uint8_t* data, size_t length) {
    m_last.code = code;
    m_last.parameter = code == NTF_GAME_DATA ? NotifyWord(data, length, 2) : 0;
    m_last.length = int32_t(length);
    m_last.tick = int32_t(plat::GetTickCount());
}

void CCardNotifyHandler::OnPlayersUpdate(const uint8_t* body, size_t length) {
    CServerNotifyHandler::OnPlayersUpdate(body, length);
}

void CCardNotifyHandler::OnPlayerStarted(const uint8_t* body, size_t length) {
    const int32_t chair = NotifyWord(body, length, 3);
    if (!IsTableChair(chair)) return;
    // The seat is marked before the view is told, so that a view reading the holder during its
    // call finds the new state.
    if (CGameStateHolder* holder = Holder()) holder->MarkSeat(body, length);
    if (CCardTableView* view = CardView()) view->OnPlayerStarted(chair);
}

void CCardNotifyHandler::OnGameData(const uint8_t* body, size_t length) {
    if (CCardTableView* view = CardView()) view->OnGameData(body, length);
}

void CCardNotifyHandler::OnPlayerOffline(const uint8_t* body, size_t length) {
    if (CCardTableView* view = CardView()) view->OnPlayerOffline(NotifyWord(body, length, 0));
}

void CCardNotifyHandler::OnLookCardAsked(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    auto* cardApp = dynamic_cast<CCardGameApp*>(app);
    // Refusal can come only from a CCardGameApp; with another application class the request goes
    // on to the player-state test.
    if (cardApp && cardApp->GetRejectLookCard()) return;
    // Word 0 names the player looked up here; a state other than 0 drops the request.
    if (app->GetPlayerState(NotifyWord(body, length, 0)) != 0) return;
    if (CCardTableView* view = CardView()) view->OnLookCardAsked(body, length);
}

void CCardNotifyHandler::OnLookCardAnswer(const uint8_t* body, size_t length) {
    if (CCardTableView* view = CardView()) view->OnLookCardAnswer(body, length);
}

void CCardNotifyHandler::OnShowHandCards(const uint8_t* body, size_t length) {
    // The chair is in word 1 of this body, unlike the pass, which has it in word 2.
    if (!IsTableChair(NotifyWord(body, length, 1))) return;
    if (CCardTableView* view = CardView()) view->OnShowHandCards(body, length);
}

void CCardNotifyHandler::OnPlayerPass(const uint8_t* body, size_t length) {
    // Word 2 holds the chair, the same place it has in PassBody.
    if (!IsTableChair(NotifyWord(body, length, 2))) return;
    if (CCardTableView* view = CardView()) view->OnPlayerPass(body, length);
}

void CCardNotifyHandler::OnCardsThrown(const PlayCardsRecord& record) {
    if (CCardTableView* view = CardView()) view->OnCardsThrown(record);
}

void CCardNotifyHandler::OnNextTurn(const uint8_t* body, size_t length) {
    if (CCardTableView* view = CardView()) view->OnNextTurn(body, length);
}

void CCardNotifyHandler::OnPlayBegin(const uint8_t*, size_t) {
    // The flags are set before the view's handler runs, so what it draws can rely on them.
    if (CGameStateHolder* holder = Holder()) holder->SetStateFlags(kPlayBeginFlags);
    if (CCardTableView* view = CardView()) view->OnPlayBegin();
}

void CCardNotifyHandler::OnTableWaiting(const uint8_t*, size_t) {
    // A waiting notice that arrives during play is ignored, which keeps it from disturbing the
    // running table. The application pointer is used directly because OnNotify has already
    // returned when there is none.
    if (App()->IsPlaying()) return;
    if (CCardTableView* view = CardView()) view->OnTableWaitingNotify();
}
