// Shows the side panel's lists for a look by hand, on the packs the build makes: the user list
// with three players (the own row bold, a hovered row), three spectators, its
// header, both scroll bars and the row menu of a spectator whom the own player lets see his
// cards; beside it the match list bar under the operate bar, with the game's name, the running
// match clock, the own character, rank and players left, and the ranking rows with the
// advancing zone, an eliminated player and a lit row. Runs for the seconds given (default 6).
//
//   user_list_check [SECONDS]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/canvas_entity.h"
#include "engine/input_state.h"
#include "engine/quarzlite_wnd.h"
#include "framework/game_app.h"
#include "framework/game_server_client.h"
#include "game/table_links.h"
#include "platform/display.h"
#include "platform/text.h"
#include "side_panel/list_scroll_bar.h"
#include "side_panel/match_list_bar.h"
#include "side_panel/match_list_block.h"
#include "side_panel/match_list_text.h"
#include "side_panel/operate_bar.h"
#include "side_panel/user_list_bar.h"
#include "tests/manual/manual_loop.h"

namespace {

using namespace plat;

constexpr int kWidth = 1240;
constexpr int kHeight = 760;

// Requests go nowhere; a permit is taken as sent.
class CheckClient : public CGameServerClient {
public:
    int SendRequest(std::string&, int32_t, const void*, int32_t, int32_t& result,
                    std::vector<uint8_t>*, int) override {
        result = 10;
        return 1;
    }
};

class CheckApp : public CGameApp {
public:
    CheckApp() : CGameApp("qsjp", 21686, 4, 4) {
        m_commandLine.userId = 11;
        m_chairNo = 0;
        m_tableNo = 3;
        m_matchMode = 1;
        SetFieldText(m_matchBlock.title, "争先牌周末大奖赛");
    }
    int GetPlayerCount() override { return 3; }
    CGameServerClient* GetGameClient() override { return &client; }
    void ShowChatLine(const std::string& text) override {
        std::printf("chat: %s\n", GbkToUtf8(text).c_str());
    }
    CheckClient client;
};

EngineObject* g_scene = nullptr;

// The hall's character pictures, registered under their picture names on first use.
std::string CharacterPicture(int characterId, int kind) {
    char name[48], path[512];
    std::snprintf(name, sizeof name, "Character%dType%d", characterId, kind);
    std::snprintf(path, sizeof path, "%s/Share/Image/Character/%d/%s.png", QSJP_HALL_DIR,
                  characterId, kind == 1 ? "32x32" : "48x48");
    if (!g_scene->HasRes(name) && !g_scene->AddResourceFile(path, name)) return "";
    return name;
}

PlayerRecord& Fill(PlayerRecord& p, int userId, const char* name, int chair, int character) {
    p.userId = userId;
    SetFieldText(p.name, name);
    p.chair = chair;
    p.tableNo = 3;
    p.characterId = character;
    return p;
}

void FillTable(CGameApp& app) {
    PlayerTable& t = app.GetPlayerTable();
    const struct {
        const char* name;
        int character, score, silver;
        const char* level;
        int gender;
    } seats[] = {{"牌桌测试员", 2, 1280, 56000, "新手上路", 0},
                 {"小明", 5, -35, 12000, "初出茅庐的牌手", 0},
                 {"红叶", 4, 660, 980000, "牌坛高手", 1}};
    for (int c = 0; c < 3; ++c) {
        PlayerRecord& p = Fill(t.seats[c], 11 + c, seats[c].name, c, seats[c].character);
        p.score = seats[c].score;
        p.silver = seats[c].silver;
        SetFieldText(p.levelName, seats[c].level);
        p.gender = seats[c].gender;
    }
    t.seatedCount = 3;
    const char* watchers[] = {"<url=http://e.test>看客<>", "旁观者甲", "老王"};
    for (int i = 0; i < 3; ++i) {
        PlayerRecord& p = Fill(t.lookOns[i], 21 + i, watchers[i], i == 2 ? 1 : 0, 0);
        p.lookOn = 1;
        p.silver = 300 * (i + 1);
    }
    t.lookOnCount = 3;
    RankList& ranks = app.GetRankList();
    ranks.head.keepFirst = 1;
    ranks.head.keepFirstCount = 3;
    const struct {
        int user, score, rank, status, out;
        const char* name;
    } rows[] = {{11, 1280, 4, 0, 0, "牌桌测试员"}, {31, 2210, 1, 0, 0, "一马当先"},
                {32, 1900, 2, 0, 0, "小明"},       {33, 1750, 3, 0, 0, "红叶"},
                {34, 900, 5, -4, 1, "慢半拍"},     {35, 400, 6, 0, 1, "早早回家"},
                {36, 380, 7, 0, 0, "路人丙"}};
    for (const auto& r : rows) {
        MatchRankRow row{};
        row.userId = r.user;
        row.score = r.score;
        row.rank = r.rank;
        row.status = r.status;
        row.outFlag = r.out;
        SetFieldText(row.name, r.name);
        RankEntry entry{};
        const std::vector<uint8_t> bytes = RecordBytes(row);
        ReadRecord(entry, bytes.data(), bytes.size());
        ranks.entries.push_back(entry);
    }
    MatchScreenValues& screen = app.GetMatchScreen();
    screen.playersLeft = 36;
    screen.ownRank = 4;
    screen.secondsToStart = -3725;  // the match runs for 1 h 2 min 5 s
    app.SetPlaying();
}

class ListScene : public EngineObject {
public:
    int OnCreate() override {
        for (const char* pack : {"common.pnr"})
            std::printf("%s: %d entries\n", pack,
                        LoadResourcePack((std::string(QSJP_SKINS_DIR) + "/" + pack).c_str()));
        PictureView felt;
        GetRes(&felt, "bit_BkgPattern", 0);
        if (EntityBase* back = CreatePicture(&felt)) {
            back->MoveTo(kWidth / 2, kHeight / 2);
            back->SetZ(-900000);  // under the lists, whatever depth they get
            back->Show();
            back->Invalidate();
        }
        auto* panel = new EngineObject;
        AddObject(panel);
        panel->SetName("SubSystem");
        panel->Resize(640, kHeight);
        panel->MoveTo(kWidth - 320, kHeight / 2);
        return 1;
    }

    void Build() {
        auto* users = new CUserListBar;
        AddObject(users);
        users->AddColumn(ULC_NAME, 138, "用户名", 0, 0, 0);
        users->AddColumn(ULC_SILVER, 60, "银子", 0, 0, 0);
        users->AddColumn(ULC_SCORE, 60, "积分", 0, 0, 0);
        users->AddColumn(ULC_WEALTH, 80, "财富等级", 0, 0, 0);
        users->AddColumn(ULC_LEVEL, 80, "级别", 0, 0, 0);
        users->AddColumn(ULC_WATCHED, 80, "旁观对象", 0, 0, 0);
        users->Resize(298, 6 * 32 + 24 + 14);
        users->MoveTo(610 + 149, 30 + users->GetHeight() / 2);
        users->Show();
        users->Create();
        CUserListBlock* block = users->GetBlock();
        // The pointer over 小明's row; the first spectator allowed to look, his menu open.
        EventRecord move;
        InputState at;
        at.x = 700;
        at.y = int(block->GetTop()) + 32 + 16;
        MakeEventRecord(&move, block->GetId(), ULB_POINTER_MOVED, 0, intptr_t(&at));
        block->OnEvent(&move);
        block->Select(3);
        EventRecord toggle;
        MakeEventRecord(&toggle, block->GetId(), ULB_TOGGLE_LOOK_PERMIT, 0, 0);
        block->OnEvent(&toggle);
        block->Select(3);
        block->ShowMenu(1, 760, int(block->GetTop()) + 3 * 32 + 20);

        auto* operate = new COperateBar;
        operate->MoveTo(930 + 135, 30 + 20);
        AddObject(operate);
        operate->Show();
        operate->Invalidate();  // as the side panel redraws the bars it places
        auto* match = new CMatchListBar;
        match->MoveTo(930 + 135, 70 + 165);
        AddObject(match);
        match->Show();
        match->Layout();
        match->DrawTitle();
        match->DrawCharacter();
        match->RebuildRows();
        match->ResumeClock();
        // The pointer over the third ranking row.
        int index = 0;
        for (const TextRun* r = match->GetList()->Head(); r; r = r->next)
            if ((r->flags & RUN_OBJECT) && index++ == 2)
                if (auto* row = dynamic_cast<CMatchListBlock*>(GetObjectById(int(r->code))))
                    row->SetHighlight(1);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = NumberArg(argc, argv, 1, 6);
    Display& display = InitDisplay();
    std::printf("display: %s\n", display.IsHeadless() ? "headless" : "screen");
    CheckApp app;
    FillTable(app);
    CQuarzliteWnd wnd;
    if (!wnd.Create("user list check", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0,
                    RECT{40, 40, 40 + kWidth, 40 + kHeight}, 0)) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    auto* scene = new ListScene;
    g_scene = scene;
    SetCharacterPictureLookup(CharacterPicture);
    wnd.StartEngine(scene, nullptr);
    scene->Build();
    RunMessagesFor(seconds);
    SetCharacterPictureLookup(nullptr);
    wnd.DestroyWindow();
    return 0;
}
