// The application's ways into the frame scene: the message-box relays, the view's idle timer
// and the player table's news.
#include "framework/game_app.h"
#include "framework/game_frame.h"
#include "framework/game_view.h"

void CGameApp::ShowMessageBox(const std::string& text, const EventRecord* okCommand,
                              const EventRecord* cancelCommand, int seconds, int style,
                              const std::string& face) {
    if (CGameFrame* frame = GetMainScene())
        frame->ShowMessageBox(text, okCommand, cancelCommand, seconds, style, face);
}

void CGameApp::ShowMessageBox2(const std::string& text, int seconds, int style,
                               const std::string& face) {
    if (CGameFrame* frame = GetMainScene()) frame->ShowMessageBox2(text, seconds, style, face);
}

void CGameApp::ShowMessageBox3(const std::string& text, const std::string& url, int withSign,
                               int seconds, int style, const std::string& face,
                               const std::string& okPicture, const std::string& cancelPicture) {
    if (CGameFrame* frame = GetMainScene())
        frame->ShowMessageBox3(text, url, withSign, seconds, style, face, okPicture,
                               cancelPicture);
}

void CGameApp::StopIdleTimer() {
    if (auto* view = dynamic_cast<CGameView*>(GetGameView())) view->StopIdleTimer();
}

void CGameApp::SceneRefreshPlayerDetail(int32_t userId) {
    CGameFrame* frame = GetMainScene();
    if (frame && (userId == 0 || frame->GetDetailUserId() == userId)) frame->RefreshPlayerDetail();
}

void CGameApp::SceneOnStatusCmd(int command, const uint8_t* body, size_t /*length*/) {
    CGameFrame* frame = GetMainScene();
    if (!frame) return;
    const intptr_t value = reinterpret_cast<intptr_t>(body);
    if (command == 21) frame->OnStatusCmd21(value);
    if (command == 62) frame->OnStatusCmd62(value);
    if (command == 104) frame->OnStatusCmd104(value);
}
