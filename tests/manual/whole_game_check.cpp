// Whole games for a look by hand: the game's application starts against the stand-in server in
// this process (two bots moving at once, seeded), with a window of this process standing for
// the hall. The own seat is played here as a patient player would: it starts each game, leads
// its smallest card, beats with the view's own choice of play or passes, and closes the result
// box. With a shot prefix, the screen is written to PREFIX-deal.png (the deal finished),
// PREFIX-mid.png (an own turn with ten cards or fewer left and a play on the table) and
// PREFIX-result.png (the result box) through xwd and convert. Ends after the games given
// (default 1) or 120 seconds.
//   whole_game_check [GAMES] [SHOT_PREFIX] [SEED]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine_ui/picture_button.h"
#include "framework/game_frame_wnd.h"
#include "framework/hall_crypt.h"
#include "framework/hall_protocol.h"
#include "game/card_sprite.h"
#include "game/qsjp_app.h"
#include "game/qsjp_table_view.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/process.h"
#include "platform/window.h"
#include "rules/game_state_holder.h"
#include "rules/qsjp_table.h"
#include "tests/manual/manual_loop.h"
#include "tests/support/channel_keys.h"
#include "tools/hall/hall_setup.h"

int StartWholeGameServer(uint32_t seed);
int WholeGameServerGamesFinished(int32_t table);
std::vector<std::string> WholeGameServerLog(int32_t table);
void StopWholeGameServer();

namespace {

using namespace plat;

constexpr DWORD kLimitMs = 120000;
constexpr DWORD kThinkMs = 700;   // the own seat's pause before it moves
constexpr DWORD kSettleMs = 600;  // frames presented before a shot
constexpr DWORD kResultReadMs = 2500;

void SendHallRecord(HWND hall, HWND main, uintptr_t kind, std::vector<uint8_t> plain) {
    plain.resize(HallPaddedLength(uint32_t(plain.size())), 0);
    EncryptHallData(uint32_t(plain.size()), plain.data(), plain.data());
    COPYDATASTRUCT cds{kind, uint32_t(plain.size()), plain.data()};
    SendMessage(main, WM_COPYDATA, hall, LPARAM(&cds));
}

void Shot(const std::string& prefix, const char* stage) {
    if (prefix.empty()) return;
    const char* display = std::getenv("DISPLAY");
    const std::string command = std::string("xwd -root -display ") + (display ? display : ":0") +
                                " | convert xwd:- " + prefix + "-" + stage + ".png";
    std::printf("shot %s: %s\n", stage, std::system(command.c_str()) == 0 ? "written" : "failed");
}

// The own seat's moves and the shots, looked at every loop round.
class OwnSeat {
public:
    OwnSeat(CQsjpApp& app, std::string prefix) : m_app(app), m_prefix(std::move(prefix)) {}

    // The games are over and the last result box has been up long enough to be read.
    bool Finished(int games, DWORD now) const {
        return m_games >= games && m_resultSeen && now - m_resultSeen > kResultReadMs - 200;
    }
    int GamesDone() const { return m_games; }

    void Step(DWORD now) {
        auto* view = dynamic_cast<CQsjpTableView*>(m_app.GetGameView());
        auto* holder = dynamic_cast<CQsjpGameStateHolder*>(m_app.GetGameStateHolder());
        if (!view || !holder) return;
        const bool playing = (holder->GetStateFlags() & 0x100) != 0 && m_app.IsPlaying();
        CanvasEntity* box = view->Result().ResultBox();
        if (box && box->IsVisible()) {
            if (!m_resultSeen) {
                m_resultSeen = now;
                ++m_games;
                std::printf("game %d over\n", m_games);
            }
            if (!m_shotResult && now - m_resultSeen > kSettleMs) {
                Shot(m_prefix, "result");
                m_shotResult = true;
            }
            if (now - m_resultSeen > kResultReadMs) Click(view, CMD_RESULT_CLOSED);
            return;
        }
        m_resultSeen = 0;
        PictureButton* start = view->GetStartButton();
        if (!playing && start && start->IsVisible()) {
            if (!m_startSeen) m_startSeen = now;
            if (now - m_startSeen > kThinkMs) {
                std::printf("start pressed\n");
                Click(view, CMD_START_GAME);
                m_startSeen = 0;
            }
            return;
        }
        m_startSeen = 0;
        if (!playing) return;
        if (!m_shotDeal) {
            if (!m_dealSeen) m_dealSeen = now;
            if (now - m_dealSeen > kSettleMs) {
                Shot(m_prefix, "deal");
                m_shotDeal = true;
            }
        }
        PictureButton* throwButton = view->GetThrowButton();
        const bool ownTurn = holder->GetCurrentChair() == m_app.GetChairNo() && throwButton &&
                             throwButton->IsVisible();
        if (!ownTurn) {
            m_turnSeen = 0;
            return;
        }
        if (!m_turnSeen) m_turnSeen = now;
        if (now - m_turnSeen < kThinkMs) return;
        const bool free = holder->GetStateRecord().play.lastPlayChair == -1;
        if (!m_shotMid && m_shotDeal && !free &&
            view->CountCards(m_app.GetChairNo(), CARD_IN_HAND) <= 10) {
            Shot(m_prefix, "mid");
            m_shotMid = true;
        }
        const PlayStateRecord& round = holder->GetStateRecord().play;
        std::printf("own turn: %s, round play of chair %d (%d cards from %d)\n",
                    free ? "free lead" : "to beat", round.lastPlayChair, round.lastPlay.count,
                    round.lastPlay.count > 0 ? round.lastPlay.cards[0] : -1);
        Move(view, holder, free);
        m_turnSeen = 0;
    }

private:
    void Click(CQsjpTableView* view, int32_t code) {
        EventRecord e;
        MakeEventRecord(&e, view->GetId(), code, 0, 0);
        view->OnEvent(&e);
    }
    void Move(CQsjpTableView* view, CQsjpGameStateHolder* holder, bool free) {
        view->LowerAll();
        if (free)
            view->RaiseSmallestCard();
        else
            view->ChooseAutoPlay();
        view->UpdateThrowButton();
        PictureEntity* hint = view->GetPassHint();
        if (!free && hint && hint->IsVisible() && view->CountRaised() > 0) {
            int32_t hand[52];
            const int n = view->GetHandCards(hand, 52);
            PlayRecord found;
            const int beats =
                view->FindPlayAbove(hand, n, nullptr, 0, holder->GetStateRecord().play.lastPlay,
                                    &found, CT_MASK_SELECTION, 1);
            std::printf(
                "the pass hint shows although a play beats the table (search %d, type %d "
                "value %d count %d; hand of %d)\n",
                beats, holder->GetStateRecord().play.lastPlay.type,
                holder->GetStateRecord().play.lastPlay.value,
                holder->GetStateRecord().play.lastPlay.count, n);
        }
        if (view->CountRaised() > 0 && view->GetThrowButton()->IsEnabled()) {
            std::printf("own play of %d cards\n", view->CountRaised());
            Click(view, CMD_THROW);
        } else {
            std::printf("own pass\n");
            view->LowerAll();
            view->SendPass();
        }
    }

    CQsjpApp& m_app;
    std::string m_prefix;
    int m_games = 0;
    DWORD m_resultSeen = 0, m_startSeen = 0, m_dealSeen = 0, m_turnSeen = 0;
    bool m_shotDeal = false, m_shotMid = false, m_shotResult = false;
};

}  // namespace

int main(int argc, char** argv) {
    const int games = NumberArg(argc, argv, 1, 1, "games");
    const std::string prefix = argc > 2 ? argv[2] : "";
    const uint32_t seed = uint32_t(NumberArg(argc, argv, 3, 7, "seed"));

    // A program folder of its own: the built skins, settings and logs written there.
    char folder[] = "/tmp/qsjp_whole_game_XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string skins = std::string(folder) + "/skins";
    if (std::system(("ln -s '" + std::string(QSJP_SKINS_DIR) + "' '" + skins + "'").c_str()) != 0)
        return 1;
    setenv("QSJP_PROGRAM_DIR", folder, 1);

    static CQsjpTable rules(-1, -1, 1, 3, 0, 0, 3, 52, 1, 16, 0, 16, 13, 0, nullptr, 30, 4, 2, 3, 0,
                            1);
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    testkeys::KeyTable keys(3);
    const std::string hallKeys = std::string(folder) + "/hall_keys.ini";
    WritePrivateProfileString("Hall", "Key", "000102030405060708090a0b0c0d0e0f", hallKeys.c_str());
    LoadHallKey(hallKeys);

    const int port = StartWholeGameServer(seed);
    if (!port) return 1;

    Window hall;
    hall.CreateEx(0, RegisterWndClass(0).c_str(), "hall", WS_POPUP, RECT{0, 0, 1, 1}, 0, 0);
    hall::HallOptions o;
    o.userId = 10001;
    o.name = "东方不败";
    o.tableNo = 1;
    o.title = "争先牌";
    o.silver = 20000;
    o.port = port;
    SetCommandLine(hall::MakeClientCommandLine(o, hall.m_hWnd));

    auto* app = new CQsjpApp;
    if (!app->InitInstance()) {
        std::fprintf(stderr, "start-up failed\n");
        return 1;
    }
    SendHallRecord(hall.m_hWnd, app->GetMainWindowHandle(), COPYDATA_ENTER,
                   hall::MakeEnterRecord(o));

    OwnSeat own(*app, prefix);
    const DWORD start = GetTickCount();
    MSG msg;
    bool quit = false;
    while (!quit && GetTickCount() - start < kLimitMs && !own.Finished(games, GetTickCount())) {
        while (PeekMessage(&msg)) {
            if (msg.message == WM_QUIT) quit = true;
            DispatchMessage(&msg);
        }
        own.Step(GetTickCount());
        Sleep(2);
    }
    std::printf("%d game(s) in %u ms; the server finished %d\n", own.GamesDone(),
                GetTickCount() - start, WholeGameServerGamesFinished(o.tableNo));
    for (const std::string& line : WholeGameServerLog(o.tableNo))
        std::printf("server: %s\n", line.c_str());
    app->ExitInstance();
    hall.DestroyWindow();
    StopWholeGameServer();
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
    // Fewer games than asked is a failed check, whatever stopped them.
    return own.GamesDone() >= games ? 0 : 1;
}
