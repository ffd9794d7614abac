// Opens a 1280 x 760 engine window with the game's table view on the packs the build makes and
// its silver services: the automatic take-out's key pad over the middle (a scripted server
// asks for the protection password), the sign-in reward ("加银子" 100, "加经验" 10) rising from
// under the table's middle and the tickets popping left of the exchange button, both again
// every 2.5 seconds; after half the time the exchange page's dialog (frame pictures drawn here,
// the null browser's white page) opened by the exchange button. Runs for the seconds given
// (default 8).
//
//   silver_check [SECONDS]
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/quarzlite_wnd.h"
#include "framework/common_utils.h"
#include "framework/request_codes.h"
#include "game/player_board.h"
#include "game/qsjp_game_client.h"
#include "platform/display.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "tests/manual/manual_loop.h"
#include "tests/manual/qsjp_view_check.h"
#include "tests/support/bmp_writer.h"

namespace {

using namespace plat;

constexpr int32_t kReplayRewards = 80000900;  // the scene's own repeat
constexpr int32_t kOpenExchange = 80000901;
int g_seconds = 8;

// Answers the challenge query with a challenge, everything else with success.
class ScriptedClient : public CQsjpGameClient {
public:
    int SendRequest(std::string& text, int32_t code, const void*, int32_t, int32_t& result,
                    std::vector<uint8_t>* reply, int) override {
        result = ERR_SUCCESS;
        text.clear();
        if (reply) {
            reply->assign(24, 0);
            if (code == REQ_SAFEBOX_QUERY_2) (*reply)[4] = 0x2a;
        }
        return 1;
    }
};

class CheckApp : public SeatedCheckApp {
public:
    CheckApp() : SeatedCheckApp(4, 2) { GetPlayerTable().seats[0].silver = 1200; }
    CGameServerClient* GetGameClient() override { return &m_scripted; }
    std::string AppendUserSign(const std::string& url, int withSign) override {
        return withSign ? AppendUrlQuery(url, "uid=1001&sign=CHECK") : url;
    }
    void SetMainWindow(plat::Window* window) { m_pMainWnd = window; }

private:
    ScriptedClient m_scripted;
};

std::vector<uint8_t> Words(std::initializer_list<int32_t> words) {
    std::vector<uint8_t> bytes(words.size() * 4);
    size_t at = 0;
    for (int32_t w : words) {
        std::memcpy(bytes.data() + at, &w, 4);
        at += 4;
    }
    return bytes;
}

class SilverScene : public EngineObject {
public:
    int OnCreate() override {
        m_view = AddCheckTableView(this);
        for (int seat = 0; seat < 3; ++seat)
            if (CPlayerBoard* board = m_view->GetBoard(seat)) board->SetPlayer(seat);
        m_view->Layout();
        m_view->OnExchangeActivity(3);
        m_view->AutoTakeSilver(5000);
        PlayRewards();
        const EventRecord again{GetId(), kReplayRewards, 0, 0};
        ActionRepeatEvent(2500, -1, &again);
        const EventRecord exchange{GetId(), kOpenExchange, 0, 0};
        ActionDelay(uint32_t(g_seconds) * 500, &exchange);
        return 1;
    }
    int OnEvent(EventRecord* event) override {
        if (event && event->code == kReplayRewards) {
            PlayRewards();
            return 1;
        }
        if (event && event->code == kOpenExchange) {
            Send(m_view, CMD_EXCHANGE_ACTIVITY);
            return 1;
        }
        return EngineObject::OnEvent(event);
    }

private:
    void PlayRewards() {
        const std::vector<uint8_t> signIn = Words({1001, 0, 0, 0, 100, 10});
        m_view->ShowSignInReward(signIn.data(), signIn.size());
        const std::vector<uint8_t> tickets = Words({1001, 3});
        m_view->ShowTicketsGained(tickets.data(), tickets.size());
    }
    static void Send(EntityBase* view, int32_t code) {
        EventRecord e{view->GetId(), code, 0, 0};
        view->OnEvent(&e);
    }
    CQsjpTableView* m_view = nullptr;
};

void Write(const std::string& path, const std::string& bytes) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// A program folder with the exchange host set and the exchange dialog's frame pictures: a
// dark red title band, gold sides and bottom.
void MakeProgramFolder() {
    const std::string dir = "/tmp/qsjp_silver_check";
    for (const char* sub : {"", "/skins", "/skins/skin1"}) ::mkdir((dir + sub).c_str(), 0700);
    const std::string skins = dir + "/skins/skin1/ExchAct_";
    Write(skins + "Top.bmp",
          MakeBmp(580, 30, [](int, int y) { return 0x901810 + 0x30000 * (y / 3); }));
    for (const char* side : {"Bottom.bmp", "Left.bmp", "Right.bmp"})
        Write(skins + side, MakeBmp(5, 5, [](int, int) { return 0xC8A040; }));
    ::setenv("QSJP_PROGRAM_DIR", dir.c_str(), 1);
    plat::ResetProgramDir();
    plat::WritePrivateProfileString("SERVICES", "ExchangeHost", "exchange.example",
                                    (dir + "/qsjp.ini").c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = g_seconds = NumberArg(argc, argv, 1, 8);
    MakeProgramFolder();
    CheckApp app;
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    CQuarzliteWnd wnd;
    if (!wnd.Create("silver check", WS_POPUP | WS_VISIBLE, 0,
                    RECT{0, 0, kViewCheckWidth, kViewCheckHeight}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    app.SetMainWindow(&wnd);
    wnd.StartEngine(new SilverScene, nullptr);
    RunMessagesFor(seconds);
    app.SetMainWindow(nullptr);
    wnd.DestroyWindow();
    return 0;
}
