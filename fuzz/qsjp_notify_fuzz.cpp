// The game's notification dispatcher over every code of the least-length table and one it does
// not know: the first byte picks the code, the rest is the body. The view's slots read nothing
// themselves, so what is caught is the dispatcher's own reading: words, texts within their
// fields, the thrown-cards record, the settings files it writes. Every input meets a fresh
// application, view and handler and empty settings files, and may carry several notifications
// in a row, so a crash comes back from its saved input alone.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/notify_fuzz.h"
#include "game/qsjp_app.h"
#include "game/qsjp_notify_handler.h"
#include "game/qsjp_table_view.h"

namespace {

class FuzzApp : public CQsjpApp {
public:
    FuzzApp() {
        m_commandLine.userId = 10001;
        m_chairNo = 0;
        m_players.seats[0].userId = 10001;
        m_players.seats[1].userId = 10002;
    }
    void ShowMessageBox(const std::string&, const EventRecord*, const EventRecord*, int, int,
                        const std::string&) override {}
    void ShowMessageBox2(const std::string&, int, int, const std::string&) override {}
    void ShowChatLine(const std::string&) override {}
    void RefreshUserList() override {}
};

// Every slot a notification reaches, doing nothing with what it gets.
class QuietView : public CQsjpTableView {
public:
    void OnPlayerStarted(int) override {}
    void OnGameData(const uint8_t*, size_t) override {}
    void OnPlayerOffline(int32_t) override {}
    void OnLookCardAsked(const uint8_t*, size_t) override {}
    void OnLookCardAnswer(const uint8_t*, size_t) override {}
    void OnShowHandCards(const uint8_t*, size_t) override {}
    void OnPlayerPass(const uint8_t*, size_t) override {}
    void OnCardsThrown(const PlayCardsRecord&) override {}
    void OnNextTurn(const uint8_t*, size_t) override {}
    void OnPlayBegin() override {}
    void OnTableWaitingNotify() override {}
    void OnRoundInfo(const uint8_t*, size_t) override {}
    void InitTable() override {}
    void OnMatchState12() override {}
    void ShowStartButton() override {}
    void ShowSignInPanel() override {}
};

class FuzzHandler : public CQsjpNotifyHandler {
public:
    CGameApp* App() override { return app; }
    CCardTableView* CardView() override { return view; }
    std::string NotifyMsgPath() override { return NotifyMsgFile(); }
    std::string GameIniPath() override { return GameIniFile(); }
    static std::string NotifyMsgFile() {
        return "/tmp/qsjp-fuzz-NotifyMsg-" + std::to_string(getpid()) + ".ini";
    }
    static std::string GameIniFile() {
        return "/tmp/qsjp-fuzz-game-" + std::to_string(getpid()) + ".ini";
    }
    CGameApp* app = nullptr;
    CCardTableView* view = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QSJP_DISPLAY", "headless", 1);
    setenv("QSJP_AUDIO", "null", 1);
    setenv("QSJP_SYSTEM_DIR", "/nonexistent/qsjp-fuzz", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::remove(FuzzHandler::NotifyMsgFile().c_str());
    std::remove(FuzzHandler::GameIniFile().c_str());
    FuzzApp app;
    QuietView view;
    FuzzHandler handler;
    handler.app = &app;
    handler.view = &view;
    DispatchFuzzNotifications(handler, data, size);
    return 0;
}
