// The card table view's game messages (REQ_GAME_DATA out, NTF_GAME_DATA in) and the requests it
// sends through the game's request client.
#include <algorithm>
#include <cstring>
#include <string>

#include "framework/game_app.h"
#include "framework/server_notify_handler.h"
#include "game/card_game_client.h"
#include "game/card_table_view.h"
#include "platform/record_io.h"

namespace {

// Gives null both without an application and when its game client is of another class. The senders
// below test for null before they use the result.
CCardGameClient* CardClient(CGameApp* app) {
    return app ? dynamic_cast<CCardGameClient*>(app->GetGameClient()) : nullptr;
}

}  // namespace

int CCardTableView::SendGameData(int32_t code, int length, const void* payload, int wait) {
    CCardGameClient* client = CardClient(GetApp());
    // A message without payload may come with a null pointer, but a positive length needs one. A
    // negative length fails before anything is sent.
    if (!client || length < 0 || (length > 0 && !payload)) return kGameDataFailed;
    if (!wait) return client->SendGameData(code, length, payload, 0);
    int32_t result = kGameDataFailed;
    // The size goes in as the payload's length and is read afterwards as the length of the reply.
    int32_t size = length;
    std::unique_ptr<uint8_t[]> reply = client->SendGameDataWait(code, result, size, payload);
    // The reply is handled like any game-data notification, then freed.
    CGameApp* app = GetApp();
    CServerNotifyHandler* handler = app ? app->GetNotifyHandler() : nullptr;
    // The result is returned even when there is no reply or no handler to take it.
    if (reply && size > 0 && handler) handler->OnNotify(NTF_GAME_DATA, reply.get(), size_t(size));
    return result;
}

void CCardTableView::OnGameData(const uint8_t* body, size_t length) {
    GameDataHead head;
    if (!plat::ReadRecord(head, body, length)) return;
    // The payload is what the body holds after the head, never more than it announces.
    const size_t held = length - GameDataHead::kSize;
    // A negative announced length counts as zero, and a short body limits a long one: 40 bytes
    // announced with 12 held gives n = 12.
    const int n = head.length < 0 ? 0 : int(std::min<size_t>(size_t(head.length), held));
    const uint8_t* payload = n > 0 ? body + GameDataHead::kSize : nullptr;
    // Two separate code ranges lead to two handlers, and a code outside both is dropped without
    // notice.
    if (head.messageCode >= GD_PLAYER_RETURNED && head.messageCode <= GD_GAME_MESSAGE_LAST)
        OnGameMessage(head.messageCode, payload, n);
    else if (head.messageCode >= GD_MESSAGE2_FIRST && head.messageCode <= GD_SHOW_HAND)
        OnGameMessage2(head.messageCode, payload, n);
}

int CCardTableView::SendThrow(const PlayCardsRecord& record) {
    CCardGameClient* client = CardClient(GetApp());
    return client ? client->ThrowCards(record) : kGameDataFailed;
}

int CCardTableView::SendPassRequest(int32_t roundChair) {
    CGameApp* app = GetApp();
    CCardGameClient* client = CardClient(app);
    if (!client) return kGameDataFailed;
    PassBody body;
    body.userId = app->GetUserID();
    body.roomId = app->GetRoomID();
    body.chair = app->GetChairNo();
    body.tableNo = app->GetTableNo();
    body.roundChair = roundChair;
    return client->Pass(body);
}

int CCardTableView::SendAskLookCard() {
    CCardGameClient* client = CardClient(GetApp());
    // Without a card client this returns 0, as does the table option request, whereas the other
    // senders return kGameDataFailed.
    return client ? client->AskLookCard() : 0;
}

int CCardTableView::SendTableOptionRequest(int kind, int value) {
    CCardGameClient* client = CardClient(GetApp());
    return client ? client->SetTableOption(kind, value) : 0;
}
