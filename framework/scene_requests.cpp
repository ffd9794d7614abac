// The requests of the table view base (the automatic start, the welfare configuration and
// claims, the silver reward, each synchronous behind a wait text) and of the frame scene (the
// shown player's details).
#include <string>

#include "engine/canvas_entity.h"
#include "framework/game_app.h"
#include "framework/game_frame.h"
#include "framework/game_server_client.h"
#include "framework/game_view.h"

namespace {

constexpr int kRewardBoxSeconds = 10;
constexpr int kRewardBoxStyle = 48;

using ClaimCall = int (CGameServerClient::*)(std::string&, int32_t, int32_t, int32_t&);

// Both welfare claims: the wait text, the request, the outcome to the application.
void ClaimWelfareWith(ClaimCall call, int32_t a, int32_t b) {
    CGameApp* app = GetGameApp();
    CGameServerClient* client = app ? app->GetGameClient() : nullptr;
    if (!client) return;
    app->ShowWaitText("正在领取低保，请稍等......", 1);
    std::string text;
    int32_t amount = 0;
    const int result = (client->*call)(text, a, b, amount);
    app->ShowWaitText("", 0);
    app->OnWelfareClaimed(result, text, a, b, amount);
}

}  // namespace

void CGameView::SendAutoStart() {
    CGameApp* app = GetGameApp();
    if (!app || !app->IsRoomOptionBit1()) return;
    CGameServerClient* client = app->GetGameClient();
    if (!client) return;
    std::string text;
    client->AutoStartGame(text);  // the outcome is not shown
}

void CGameView::RequestWelfareConfig(int32_t kind) {
    CGameApp* app = GetGameApp();
    CGameServerClient* client = app ? app->GetGameClient() : nullptr;
    if (!client) return;
    app->ShowWaitText("正在获取低保配置，请稍等......", 1);
    std::string text;
    uint8_t reply[124] = {};
    const int result = client->RequestWelfareConfig(text, kind, reply);
    app->ShowWaitText("", 0);
    app->OnWelfareConfig(result, text, kind, reply);
}

void CGameView::RequestWelfareClaim(int32_t a, int32_t b) {
    ClaimWelfareWith(&CGameServerClient::ClaimWelfare, a, b);
}

void CGameView::RequestWelfareClaim2(int32_t a, int32_t b) {
    ClaimWelfareWith(&CGameServerClient::ClaimWelfare2, a, b);
}

void CGameView::RequestSilverReward(int32_t amount) {
    CGameApp* app = GetGameApp();
    CGameServerClient* client = app ? app->GetGameClient() : nullptr;
    if (!client) return;
    app->ShowWaitText("正在领取银子奖励，请稍等......", 1);
    std::string text;
    const int result = client->ClaimSilverReward(text, amount);
    app->ShowWaitText("", 0);
    if (result == 0)
        app->ShowMessageBox(text, nullptr, nullptr, kRewardBoxSeconds, kRewardBoxStyle, "pnf抱歉");
}

void CGameFrame::RequestPlayerDetail() {
    CGameApp* app = GetGameApp();
    CGameServerClient* client = app ? app->GetGameClient() : nullptr;
    if (!client || !m_detailBoard || !m_detailBoard->IsVisible()) return;
    std::string text;
    client->RequestPlayerDetail(text, m_detailUserId);
}
