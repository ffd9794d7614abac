// The call request of the side panel's lists and its local call line.
#include "side_panel/player_call.h"

#include <string>

#include "framework/game_app.h"
#include "framework/game_server_client.h"
#include "framework/server_notify_handler.h"

bool CanCallPlayer(int32_t userId) {
    CGameApp* app = GetGameApp();
    return app && userId > 0 && app->GetUserChair(userId) != -1 && !app->IsPlayerListHidden();
}

bool CallPlayerAtTable(int32_t userId) {
    if (!CanCallPlayer(userId)) return false;
    CGameApp* app = GetGameApp();
    CGameServerClient* client = app->GetGameClient();
    std::string text;
    // A call that did not go out is not shown: the others would never see it.
    if (!client || !client->CallPlayer(text, userId)) return false;
    CServerNotifyHandler* handler = app->GetNotifyHandler();
    if (!handler) return true;
    PlayerCallRecord call{};
    call.callerId = app->GetUserID();
    call.roomId = app->GetRoomID();
    call.tableNo = app->GetTableNo();
    call.callerChair = app->GetChairNo();
    call.calledId = userId;
    call.calledChair = app->GetUserChair(userId);
    const std::vector<uint8_t> bytes = plat::RecordBytes(call);
    handler->OnPlayerCall(bytes.data(), bytes.size());
    return true;
}
