// Opens a 1100 x 760 engine window with the game's whole side panel on the packs the build
// makes: a silver room with a safe box, three players and a spectator, the advert bar, the user
// list over the system bar, the chat box with the welcome line, seat, safe-box and chat lines
// (one whose sender wrote markup), and the input bar with its five side buttons. Runs for the
// seconds given (default 6).
//
//   side_panel_board_check [SECONDS]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/object_module.h"
#include "engine/quarzlite_wnd.h"
#include "engine/rect_panel.h"
#include "framework/game_app.h"
#include "framework/scene_commands.h"
#include "game/card_table_view.h"
#include "platform/display.h"
#include "platform/record_io.h"
#include "side_panel/qsjp_side_panel.h"
#include "tests/manual/manual_loop.h"

namespace {

using namespace plat;

// Fills a game application with a made-up room, three seated players and a spectator, then shows
// the side panel beside an empty table canvas. Build loads the packs and settings, lays the panel
// out and feeds it commands whose data are byte records made by Record. The user ids in those
// records match the seats filled by CheckApp, so the application must exist before Build runs.
// Send hands the events straight to the panel, with no queue between.
constexpr int kWidth = 1100;
constexpr int kHeight = 760;
// Width of the strip at the right: a view 1100 wide leaves 800 for the table.
constexpr int kPanel = 300;

class CheckApp : public CGameApp {
public:
    CheckApp() : CGameApp("qsjp", 21686, 4, 4) {
        // The same id, chair and table as the first seat below, which makes that player the local
        // user.
        m_commandLine.userId = 11;
        m_chairNo = 0;
        m_tableNo = 3;
        m_roomFlags = ROOM_FLAG_SILVER;
        m_roomOptions = ROOM_OPT_SAFE_BOX;
        SetFieldText(m_room.serverName, "争先牌一区");
        SetFieldText(m_room.roomName, "新手银子房");
        const char* names[] = {"牌桌测试员", "张三", "红叶"};
        for (int c = 0; c < 3; ++c) {
            // Seat 1, for example, gets user id 12, chair 1, 10000 silver and the member flag.
            PlayerRecord& p = m_players.seats[c];
            p.userId = 11 + c;
            SetFieldText(p.name, names[c]);
            p.chair = c;
            p.tableNo = 3;
            p.silver = 5000 * (c + 1);
            p.userFlags = c == 1 ? USER_FLAG_MEMBER : 0;
        }
        // The counts are kept by hand and must agree with the entries filled in.
        m_players.seatedCount = 3;
        PlayerRecord& w = m_players.lookOns[0];
        w.userId = 21;
        // A name written as markup, to show how the panel treats tags that come from a user.
        SetFieldText(w.name, "<url=http://e.test>看客<>");
        w.lookOn = 1;
        m_players.lookOnCount = 1;
    }
    int GetPlayerCount() override { return 3; }
};

// Builds a zero-filled record with 32-bit values at the given byte offsets and, if asked, a text
// at textAt. The values are written before the buffer grows for the text, so each must fit within
// `size`.
std::vector<uint8_t> Record(std::initializer_list<std::pair<size_t, int32_t>> words, size_t size,
                            size_t textAt = 0, const char* text = nullptr) {
    std::vector<uint8_t> bytes(size, 0);
    for (auto [at, value] : words) SetLeI32(bytes.data() + at, value);
    if (text) {
        // Grows for the text and its closing zero: 3 bytes of text at 48 make a record of 52. The
        // copy below leaves the terminator out, as the fill already supplies it.
        bytes.resize(std::max(bytes.size(), textAt + std::strlen(text) + 1));
        std::memcpy(bytes.data() + textAt, text, std::strlen(text));
    }
    return bytes;
}

class Scene : public RectPanel {
public:
    void Build(int width, int height) {
        // A pack that fails to load is reported and the rest of the scene is still built.
        for (const char* pack : {"common.pnr", "pnfaces_pelpel.pnr", "pnface_pelpel.pnr"})
            if (!LoadResourcePack((std::string(QSJP_SKINS_DIR) + "/" + pack).c_str()))
                std::fprintf(stderr, "cannot load %s\n", pack);
        // Set before the panel is created, so it finds these values from the start.
        SetIntSetting(CFG_APP_BAR_HEAD_HEIGHT, 28);
        SetIntSetting(CFG_APP_BAR_TITLE_HEIGHT, 22);
        SetIntSetting(CFG_APP_ROW_HEIGHT, 22);
        SetIntSetting(CFG_APP_HSCROLL_HEIGHT, 14);
        SetIntSetting(CFG_APP_TEXT_COLOR_1, 0x00AA0000);
        SetIntSetting(CFG_APP_TEXT_COLOR_2, 0x00006400);
        SetIntSetting(CFG_APP_TEXT_COLOR_3, 0x00404040);
        auto* table = CreateCanvas(width - kPanel, height, 0xff00ff);
        table->SetBackColor(0x00346B1E);
        table->Clear();
        // Half the size as position puts the canvas middle there: (400, 380) for an 800 x 760
        // table.
        table->MoveTo((width - kPanel) / 2.0, height / 2.0);
        table->Show();
        table->Invalidate();

        auto* panel = new CQsjpSidePanel;
        panel->SetName("SubSystem");
        GetObjectModule()->AddObject(panel, nullptr);
        RECT r{width - kPanel, 0, width, height};
        panel->SetRect(&r);
        panel->UpdateLayout();
        // Points into the application's own table, so it stays valid after Build returns, unlike
        // the records below.
        PlayerRecord* zhang = &GetGameApp()->GetPlayerTable().seats[1];
        Send(panel, CMD_PLAYER_ENTER, intptr_t(zhang), 0);
        // User 12 is seat 1, and 300 + 9700 equals the 10000 silver given to that seat. Bytes not
        // listed stay zero.
        auto out = Record({{0, 12}, {8, 1}, {12, 300}, {16, 9700}}, 24);
        Send(panel, CMD_SAFEBOX_NOTICE, intptr_t(out.data()), intptr_t(out.size()));
        // The text begins right after the 48-byte head, and the size sent includes its closing
        // zero.
        auto chat = Record({{0, 12}}, 48, 48, "大家好 #微笑 <url=http://e.test>点我<>");
        Send(panel, CMD_CHAT_TEXT, intptr_t(chat.data()), intptr_t(chat.size()));
        auto line = Record({{0, 13}}, 48, 48, "出牌快一点");
        Send(panel, CMD_CHAT_TEXT, intptr_t(line.data()), intptr_t(line.size()));
        // No head at all: the record is just the text and its terminator.
        auto server = Record({}, 0, 0, "<c=255>今晚十点停机维护<>");
        Send(panel, CMD_SERVER_TEXT, intptr_t(server.data()), intptr_t(server.size()));
    }

private:
    static void Send(EntityBase* to, int32_t code, intptr_t p1, intptr_t p2) {
        EventRecord r;
        // The records passed here are locals of Build, so their addresses must not be used once it
        // has returned.
        MakeEventRecord(&r, 0, code, p1, p2);
        to->OnEvent(&r);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = NumberArg(argc, argv, 1, 6);
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    // Declared before the window, so it is destroyed after it.
    CheckApp app;
    CQuarzliteWnd wnd;
    if (!wnd.Create("side panel check", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0,
                    RECT{40, 40, 40 + kWidth, 40 + kHeight}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    // Set before the engine starts, so the scene and panel can already reach the main window
    // through the application.
    app.m_pMainWnd = &wnd;
    auto* scene = new Scene;
    wnd.StartEngine(scene, nullptr);
    scene->Build(wnd.GetViewWidth(), wnd.GetViewHeight());
    RunMessagesFor(seconds);
    wnd.DestroyWindow();
    return 0;
}
