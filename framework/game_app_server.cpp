// The application's side of the server conversation: closing the connection, the activities
// the server switches on, and whether the user has a safe box.
#include "framework/game_app.h"
#include "framework/game_server_client.h"

void CGameApp::Disconnect() {
    if (CGameServerClient* client = GetGameClient()) client->Disconnect();
}

void CGameApp::AddActivity(const ActiveItem& item) {
    m_activeItems.push_back(item.id);
    m_activities[item.id] = item;
}

const ActiveItem* CGameApp::FindActivity(int32_t id) const {
    auto it = m_activities.find(id);
    return it == m_activities.end() ? nullptr : &it->second;
}

int CGameApp::HasSafeBox() {
    return !IsLookOn() && IsSilverRoom() && (m_roomOptions & ROOM_OPT_SAFE_BOX) ? 1 : 0;
}
