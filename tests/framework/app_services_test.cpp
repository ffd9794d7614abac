// The application's services: signed activity addresses, web pages through the shell, the
// side panel's commands, the silver-limit and welfare prompts, the score history, the ranking
// list and the match items.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "engine/engine_object.h"
#include "framework/command_codes.h"
#include "framework/game_comm_thread.h"
#include "framework/url_open_job.h"
#include "net/ozt_log.h"
#include "platform/font.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "tests/framework/app_fixture.h"

namespace {

// Polls a condition that another thread will make true, up to 400 times with 5 ms between, so a
// failure takes at least two seconds and a success returns at once. The condition runs on the
// calling thread and must lock whatever it shares.
bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 400; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// A scene object that records the commands it gets; children are found by name.
class RecordingObject : public EngineObject {
public:
    // The log is borrowed, not owned, and has to outlive the object. Children write to the same
    // log, which keeps the order of events across the whole tree.
    explicit RecordingObject(std::string name, std::vector<std::string>* log)
        : m_name(std::move(name)), m_log(log) {}
    // Searches direct children only and gives null for an unknown name, which is how a test
    // presents a panel that lacks a bar.
    EntityBase* FindObject(const char* name) override {
        auto it = m_children.find(name);
        return it == m_children.end() ? nullptr : it->second.get();
    }
    // The first parameter is read as text for the chat command alone, since for other codes it
    // need not be a pointer to a string. The text is copied into the line, so the sender may
    // release it afterwards. The fixed answer 7 lets a test recognise a result passed back from
    // here.
    int OnEvent(EventRecord* event) override {
        std::string line = m_name + " " + std::to_string(event->code);
        if (event->code == CMD_CHAT_APPEND) line += " " + std::string((const char*)event->param1);
        m_log->push_back(line);
        return 7;
    }
    // The map owns the child. Adding a name a second time destroys the earlier child and leaves
    // pointers to it dangling.
    RecordingObject* Add(const std::string& name) {
        auto& child = m_children[name];
        child = std::make_unique<RecordingObject>(name, m_log);
        return child.get();
    }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
    std::map<std::string, std::unique_ptr<RecordingObject>> m_children;
};

// Panel, view and state holder start out null, so a test first sees the application without a
// scene and creates the parts it needs. The ids set in the constructor reappear in the expected
// addresses and paths.
class ServicesApp : public TestGameApp {
public:
    ServicesApp() {
        m_commandLine.gameId = 3;
        m_commandLine.userId = 10001;
        m_room.hallId = 7;
    }
    EngineObject* GetGameView() override { return view.get(); }
    EngineObject* GetSidePanel() override { return panel.get(); }
    // Of the confirming event the code and first parameter are kept, of the cancelling one only
    // whether it was given.
    void ShowMessageBox(const std::string& text, const EventRecord* ok, const EventRecord* cancel,
                        int seconds, int style, const std::string& face) override {
        boxes.push_back("box " + text + " ok " +
                        (ok ? std::to_string(ok->code) + "," + std::to_string(ok->param1) : "-") +
                        " cancel " + (cancel ? "yes" : "-") + " " + std::to_string(seconds) + " " +
                        std::to_string(style) + " " + face);
    }
    void ShowMessageBox2(const std::string& text, int seconds, int style,
                         const std::string& face) override {
        boxes.push_back("box2 " + text + " " + std::to_string(seconds) + " " +
                        std::to_string(style) + " " + face);
    }
    CGameStateHolder* GetGameStateHolder() override { return holder.get(); }
    // Sets both the silver flag and the safe box option, which live in two separate words of the
    // room's settings.
    void WithSafeBox() {
        m_roomFlags |= ROOM_FLAG_SILVER;
        m_roomOptions |= ROOM_OPT_SAFE_BOX;
    }
    // Seats the application's own user on chair 0 and returns the record, so a test can set its
    // score or silver in one statement.
    PlayerRecord& Own() {
        PlayerRecord& own = GetPlayerTable().seats[0];
        own.userId = GetUserID();
        return own;
    }

    using CGameApp::m_commandLine;
    using CGameApp::m_matchMode;
    using CGameApp::m_room;
    using CGameApp::m_roomOptions;

    // Declared before the panel and the view, and so destroyed after them; both write into it
    // through a plain pointer.
    std::vector<std::string> sent;  // what the scene's objects got
    std::vector<std::string> boxes;
    std::unique_ptr<RecordingObject> panel;
    std::unique_ptr<RecordingObject> view;
    std::unique_ptr<CQsjpGameStateHolder> holder;
};

class ServicesTest : public AppFixture {
protected:
    // The clock is in place before the application is built, and the teardown goes the other way
    // round, so the application never outlives the clock or the folder.
    void SetUp() override {
        AppFixture::SetUp();
        m_clock.Install();
        m_app = std::make_unique<ServicesApp>();
    }
    void TearDown() override {
        m_app.reset();
        m_clock.Uninstall();
        AppFixture::TearDown();
    }
    // The side panel with the bars the services talk to.
    void MakeScene() {
        // The names given here start each recorded line, which tells an event sent to the panel
        // itself from one sent to a bar.
        m_app->panel = std::make_unique<RecordingObject>("SubSystem", &m_app->sent);
        m_app->view = std::make_unique<RecordingObject>("MainGame", &m_app->sent);
        for (const char* name : {"AdvertBar", "UserListBar", "InputBar"}) m_app->panel->Add(name);
    }

    plat::FakeClock m_clock{0};  // Unix time 1482743103
    std::unique_ptr<ServicesApp> m_app;
};

// Activity 2 is signed, 4 gets plain parameters, 3 is valid but not configured, and 7 and -1 are
// out of range. The signature covers the time, so it can be compared with a constant only under
// the fake clock. The first added parameter follows an ampersand when the address already has a
// question mark, and a question mark otherwise.
TEST_F(ServicesTest, SignedActivityAddresses) {
    WriteNative("keys.ini", "[Web]\nSignKey=k3y5ecretk3y5ecr\n");
    OztLogInit("Services", 0);
    m_app->AddActivity(ActiveItem{2, 800, 600, "http://pay.example/charge.aspx?from=game"});
    m_app->AddActivity(ActiveItem{4, 640, 480, "http://task.example/t"});
    std::string url = "old";
    int width = -1, height = -1;

    m_app->MakeSignedUrl(url, 2, width, height);
    // md5("hall_id7game_id3game_codeqsjpuser_id10001unix_time1482743103k3y5ecretk3y5ecr")
    EXPECT_EQ(url,
              "http://pay.example/charge.aspx?from=game&v_sign=9e72c89944ac1d4881c8e8793cb8d3d6"
              "&unix_time=1482743103&uid=10001&sign=&game_id=3&game_code=qsjp&hall_id=7");
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);

    m_app->MakeSignedUrl(url, 4, width, height);  // not the charge page: no signature
    EXPECT_EQ(url, "http://task.example/t?uid=10001&sign=&game_id=3&game_code=qsjp&hall_id=7");
    m_app->MakeSignedUrl(url, 3, width, height);  // not configured: the parameters only
    // The size is written even when nothing is configured: the 640 by 480 of the previous call
    // must not remain.
    EXPECT_EQ(url, "?uid=10001&sign=&game_id=3&game_code=qsjp&hall_id=7");
    EXPECT_EQ(width, 0);
    m_app->MakeSignedUrl(url, 7, width, height);
    EXPECT_EQ(url, "");
    m_app->MakeSignedUrl(url, -1, width, height);
    EXPECT_EQ(url, "");

    // Without the setting the charge page has no address to open, and the log says why.
    WriteNative("keys.ini", "[Web]\n");
    // The same application signed successfully before the file was rewritten, so the setting has
    // to be read afresh on each call.
    m_app->MakeSignedUrl(url, 2, width, height);
    EXPECT_EQ(url, "");
    // The log is closed before its files are read back.
    OztLogDone();
    std::string logs;
    // Joins every file in the folder, keys.ini included. That file has just been rewritten without
    // the key, so finding the key in the joined text could only mean that the log had written it.
    // The text that gets signed must not appear either.
    for (const plat::DirEntry& entry : plat::ListDirectory(m_dir)) logs += ReadNative(entry.name);
    EXPECT_NE(logs.find("SignKey"), std::string::npos);
    EXPECT_EQ(logs.find("k3y5ecret"), std::string::npos);
    EXPECT_EQ(logs.find("hall_id7"), std::string::npos);
}

TEST_F(ServicesTest, PagesOpenOnlyForWebAddressesThroughTheShell) {
    plat::UseFakeGlyphs(true);
    std::mutex lock;
    std::vector<std::vector<std::string>> started;
    // The recorder can be called from a thread other than the test's, hence the lock here and in
    // the count.
    plat::SetShellRecorder([&](const std::vector<std::string>& argv) {
        std::lock_guard<std::mutex> hold(lock);
        started.push_back(argv);
    });
    ASSERT_EQ(m_app->StartCommThread(), 1);
    CWaitDialog& dialog = m_app->GetCommThread()->GetWaitDialog();
    auto count = [&] {
        std::lock_guard<std::mutex> hold(lock);
        return started.size();
    };

    m_app->OpenUrl("http://a/b", 0);
    ASSERT_TRUE(Eventually([&] { return count() == 1; }));
    EXPECT_EQ(started[0].back(), "http://a/b");
    EXPECT_TRUE(Eventually([&] { return dialog.GetText() == "正在打开http://a/b..."; }));

    // A local file, something that reads like an option, and a program path: none may reach the
    // shell, and the wait dialog has to disappear again.
    for (const char* refused : {"file:///etc/passwd", "-x", "C:\\a.exe"}) {
        m_app->OpenUrl(refused, 0);
        EXPECT_TRUE(Eventually([&] { return !plat::IsWindowVisible(dialog.m_hWnd); })) << refused;
    }
    // A page started by mistake would arrive late, so the count is checked only after a pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(count(), 1u);

    // The address in the wait text stops at 32 bytes without splitting a character.
    const std::string url = "http://example.com/" + std::string(6, 'x') + "中文中文";
    m_app->OpenUrl(url, 0);
    const std::string cut = "http://example.com/xxxxxx中文中";  // 31 bytes: the next would split
    ASSERT_EQ(cut.size(), 31u);
    EXPECT_TRUE(Eventually([&] { return dialog.GetText() == "正在打开" + cut + "..."; }));
    ASSERT_TRUE(Eventually([&] { return count() == 2; }));
    EXPECT_EQ(started[1].back(), plat::GbkToUtf8(url));  // the desktop gets UTF-8

    // The recorder holds references to this test's local variables, so the thread is stopped and
    // the recorder removed before they go. The recorder and the fake glyphs are global and would
    // otherwise carry over into later tests.
    m_app->StopCommThread();
    plat::SetShellRecorder({});
    plat::UseFakeGlyphs(false);
}

// Ownership of the job depends on its window. If the window exists, the message carries the
// pointer and the receiver deletes the job; if the window is gone or was never given, the thread
// deletes it.
TEST_F(ServicesTest, AJobGoesBackToItsWindowOrIsFreedByItsThread) {
    plat::SetShellRecorder([](const std::vector<std::string>&) {});
    plat::Window main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "main", 0, plat::RECT{0, 0, 10, 10}, 0, 0));
    auto* job = new UrlOpenJob{main.m_hWnd, "http://a/b"};
    // Joining first means the message is already queued when the test looks for it once, without
    // waiting.
    std::thread(OpenUrlThread, job).join();
    plat::MSG msg;
    ASSERT_TRUE(plat::PeekMessage(&msg, main.m_hWnd));
    EXPECT_EQ(msg.message, WM_URL_OPENED);
    EXPECT_EQ(msg.wParam, plat::WPARAM(job));
    delete job;

    // The handle is copied while the window still exists, so the next job names a window that was
    // real and is now destroyed.
    const plat::HWND gone = main.m_hWnd;
    main.DestroyWindow();
    std::thread(OpenUrlThread, new UrlOpenJob{gone, "http://a/b"}).join();  // freed (ASan)
    std::thread(OpenUrlThread, new UrlOpenJob{0, "http://a/b"}).join();
    plat::SetShellRecorder({});
}

// The calls are qualified because the test application's own overrides would only record them. The
// chat line goes to the panel, the others to a bar found by name, and the look permits share the
// user list's bar.
TEST_F(ServicesTest, SidePanelCommands) {
    m_app->CGameApp::ShowChatLine("x");  // no scene: nothing
    MakeScene();
    m_app->CGameApp::ShowChatLine("line");
    m_app->CGameApp::RefreshAdvertBar();
    m_app->CGameApp::RefreshUserList();
    m_app->CGameApp::ResetLookPermits();
    EXPECT_EQ(m_app->sent,
              (std::vector<std::string>{"SubSystem 80000057 line", "AdvertBar 80000054",
                                        "UserListBar 80000055", "UserListBar 80000056"}));
}

// Six calls give four boxes. Without a safe box the player just gets a notice. With one, a
// question offers to move silver, but only if the input bar exists. The difference is worked out
// from the two words: 500 - 300 = 200 missing, 900 - 500 = 400 over. The confirming event carries
// the limit of 500, not the difference.
TEST_F(ServicesTest, SilverLimits) {
    // Words 2 and 3: the silver carried and the room's limit.
    auto limits = [](int32_t carried, int32_t limit) {
        std::vector<uint8_t> body(16, 0);
        std::memcpy(&body[8], &carried, 4);
        std::memcpy(&body[12], &limit, 4);
        return body;
    };
    const std::vector<uint8_t> little = limits(300, 500), much = limits(900, 500);
    m_app->CGameApp::OnSilverTooLittle(little.data(), little.size());
    m_app->CGameApp::OnSilverTooMuch(much.data(), much.size());
    m_app->WithSafeBox();
    m_app->CGameApp::OnSilverTooLittle(little.data(), little.size());  // no input bar: no box
    MakeScene();
    m_app->CGameApp::OnSilverTooLittle(little.data(), little.size());
    m_app->CGameApp::OnSilverTooMuch(much.data(), much.size());
    // One byte less than the 16 that hold all four words.
    m_app->CGameApp::OnSilverTooLittle(little.data(), 15);  // short: dropped
    EXPECT_EQ(
        m_app->boxes,
        (std::vector<std::string>{
            "box2 对不起，您的银子不够啦！ 10 48 pnf没钱",
            "box2 客官，您的银子也太多了，快去存起来吧！ 10 48 pnf财神",
            "box 本房间最少需携带银子500两\r\n您只携带了300两\r\n仍少了200两,是否从保险箱划银？ ok "
            "80000082,500 cancel - 10 53 pnf财神",
            "box 本房间最多可携带银子500两\r\n您携带了900两\r\n仍超了400两,是否将银子存入保险箱？ "
            "ok "
            "80000082,500 cancel - 10 53 pnf财神"}));
}

// A configuration that arrives well stays silent, and a failure with an empty text falls back to a
// standard chat line. Only a successful claim opens a box, with the amount in it.
TEST_F(ServicesTest, WelfareResults) {
    MakeScene();
    m_app->CGameApp::OnWelfareConfig(1, "ok", 0, nullptr);
    m_app->CGameApp::OnWelfareConfig(0, "", 0, nullptr);
    m_app->CGameApp::OnWelfareClaimed(0, "", 1, 2, 0);
    m_app->CGameApp::OnWelfareClaimed(1, "", 1, 2, 3000);
    EXPECT_EQ(m_app->sent,
              (std::vector<std::string>{
                  "SubSystem 80000057  <z=kq系统通知> <c=255>获取低保活动配置失败!\r\n",
                  "SubSystem 80000057  <z=kq系统通知> <c=255>领取银子失败!\r\n"}));
    EXPECT_EQ(
        m_app->boxes,
        (std::vector<std::string>{"box 已赠送银子3000两到游戏中! ok - cancel - 10 52 pnf财神"}));

    // A long reply text: the line keeps 255 bytes with its line end, cut between characters.
    m_app->sent.clear();
    // One single byte and 200 characters of two bytes make 401 bytes, far over the limit. A
    // character that would straddle the limit is dropped whole, so the line may come out one byte
    // short: 254 and 255 are both right.
    std::string text = "x";
    for (int i = 0; i < 200; ++i) text += "银";
    m_app->CGameApp::OnWelfareClaimed(0, text, 1, 2, 0);
    ASSERT_EQ(m_app->sent.size(), 1u);
    const std::string line = m_app->sent[0].substr(std::string("SubSystem 80000057 ").size());
    EXPECT_LE(line.size(), 255u);
    EXPECT_GE(line.size(), 254u);
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    const std::string body = line.substr(0, line.size() - 2);
    EXPECT_EQ(plat::GbkCut(body, body.size()), body);  // no half character
}

// The answer is the number of rounds so far, which goes on past 30, while the cells wrap: round 31
// replaces round 1 in cell 0 and cell 1 still holds round 2. The totals cover the overwritten
// round too, so chair 0 has 1 + 2 + ... + 31 = 496.
TEST_F(ServicesTest, ScoreHistoryIsARingOfThirtyRounds) {
    for (int round = 1; round <= 31; ++round) {
        const int32_t values[kMaxSeats] = {round, -round, 2 * round};
        EXPECT_EQ(m_app->CGameApp::AddScoreRound(values), round);
    }
    EXPECT_EQ(m_app->GetScoreCell(0, 0), 31);  // the 31st round took the first cell
    EXPECT_EQ(m_app->GetScoreCell(1, 0), -31);
    EXPECT_EQ(m_app->GetScoreCell(0, 1), 2);
    EXPECT_EQ(m_app->GetScoreTotal(0), 31 * 32 / 2);
    EXPECT_EQ(m_app->GetScoreTotal(2), 31 * 32);
    EXPECT_EQ(m_app->GetScoreCell(3, 0), 0);  // chairs past the game's three stay empty
    m_app->CGameApp::ClearScoreHistory();
    EXPECT_EQ(m_app->GetScoreRounds(), 0);
    EXPECT_EQ(m_app->GetScoreTotal(0), 0);
    EXPECT_EQ(m_app->GetScoreCell(0, 0), 0);
}

// In the second case the first two entries received, users 1 and 2, are kept ahead of the rest.
// They are ordered by place among themselves, which puts 2 (place 1) before 1 (place 3); then come
// 4 (place 2) and 3 (place 4). The own user leads despite having the last place.
TEST_F(ServicesTest, RankListPutsTheOwnUserFirstThenTheKeptThenByPlace) {
    struct Case {
        int32_t keepFirst, keepCount;
        std::vector<int32_t> expectedUsers;
    };
    // Users 1..4 with places 3, 1, 4, 2; the own user 10001 last with place 5.
    const Case cases[] = {
        {0, 0, {10001, 2, 4, 1, 3}},
        {1, 2, {10001, 2, 1, 4, 3}},
    };
    EXPECT_EQ(m_app->SortRankList(), 0);  // empty
    MakeScene();
    for (const Case& c : cases) {
        RankList& list = m_app->GetRankList();
        list.head.keepFirst = c.keepFirst;
        list.head.keepFirstCount = c.keepCount;
        list.entries.clear();
        const int32_t places[] = {3, 1, 4, 2, 5};
        for (int i = 0; i < 5; ++i) {
            RankEntry e{};
            e.userId = i < 4 ? i + 1 : 10001;
            e.place = places[i];
            list.entries.push_back(e);
        }
        m_app->sent.clear();
        // The panel hears of the new order before the view, and the view's answer is the one
        // returned.
        EXPECT_EQ(m_app->SortRankList(), 7);  // the view's answer
        std::vector<int32_t> users;
        for (const RankEntry& e : list.entries) users.push_back(e.userId);
        EXPECT_EQ(users, c.expectedUsers) << c.keepFirst;
        EXPECT_EQ(m_app->sent,
                  (std::vector<std::string>{"SubSystem 80000022", "MainGame 80000022"}));
    }
}

// Looks only at the direct neighbours of the current item, by score for kind 0 and by silver for
// kind 1. A range excludes its low end and includes its high end: a score of 10 fits item 11,
// while 20 does not fit item 13. If there is no such neighbour or its range does not fit, the
// answer is -1.
TEST_F(ServicesTest, MatchItemsAdmitByScoreOrSilver) {
    auto item = [](int32_t id, int32_t silverLow, int32_t silverHigh, int32_t scoreLow,
                   int32_t scoreHigh) {
        MatchItem m{};
        m.itemId = id;
        m.silverLow = silverLow;
        m.silverHigh = silverHigh;
        m.scoreLow = scoreLow;
        m.scoreHigh = scoreHigh;
        return m;
    };
    struct Case {
        int32_t kind, current, score, silver;
        int32_t previous, next;
    };
    // Item 11: silver (0, 100], score (0, 10]; 12: (100, 200], (10, 20]; 13: (200, 300], (20, 30].
    const Case cases[] = {
        {0, 12, 25, 0, -1, 13},    // score fits the next only
        {0, 12, 10, 0, 11, -1},    // 10 is the previous item's top
        {0, 12, 20, 0, -1, -1},    // 20 is not above the next item's bottom
        {1, 12, 0, 250, -1, 13},   // by silver
        {0, 11, 5, 0, -1, -1},     // first item: none before; score does not fit 12
        {0, 13, 15, 0, 12, -1},    // last item: none after
        {0, 99, 15, 0, -1, -1},    // the current item is not in the list
        {2, 12, 25, 250, -1, -1},  // an unknown kind admits nobody
    };
    for (const Case& c : cases) {
        m_app->SetMatchItems(c.kind);
        for (const MatchItem& m :
             {item(11, 0, 100, 0, 10), item(12, 100, 200, 10, 20), item(13, 200, 300, 20, 30)})
            m_app->AddMatchItem(m);
        m_app->m_commandLine.hallItemId = c.current;
        m_app->Own().score = c.score;
        m_app->Own().silver = c.silver;
        EXPECT_EQ(m_app->FindMatchItem(true), c.previous)
            << c.kind << " " << c.current << " " << c.score;
        EXPECT_EQ(m_app->FindMatchItem(false), c.next)
            << c.kind << " " << c.current << " " << c.score;
    }
    m_app->SetPlaying();
    EXPECT_EQ(m_app->FindMatchItem(false), -1);
}

// Addresses from the settings file lose the blanks around them and are read anew on each call.
// Without an entry the advert address is built from the room's web host, whereas the pay address
// is empty.
TEST_F(ServicesTest, TextsPathsAndForceQuit) {
    WriteNative("qsjp.ini", "[ADVERT]\nPay=  http://pay/  \n");
    plat::SetFieldText(m_app->m_room.webHost1, sizeof m_app->m_room.webHost1, "web.example");
    EXPECT_EQ(m_app->GetAdvertUrl(), "http://web.example/advert/window/3/pn.htm");
    EXPECT_EQ(m_app->GetPayUrl(), "http://pay/");
    WriteNative("qsjp.ini", "[ADVERT]\nWWW3= http://adv/x \n");
    EXPECT_EQ(m_app->GetAdvertUrl(), "http://adv/x");
    EXPECT_EQ(m_app->GetPayUrl(), "");
    EXPECT_EQ(m_app->GetWebHost(), "web.example");
    // With the field filled to its last byte, reading must stop at its size of 64 and not run on
    // in search of an end mark.
    std::memset(m_app->m_room.roomName, 'r', sizeof m_app->m_room.roomName);  // no zero
    EXPECT_EQ(m_app->GetRoomName(), std::string(64, 'r'));
    EXPECT_EQ(m_app->GetAwardUrl(), "");  // not match mode

    const std::string root = GetHallRootDir();
    EXPECT_EQ(m_app->GetUserDataPath(), root + "users\\10001.dat");
    EXPECT_EQ(m_app->GetPortraitDir(), root + "Share\\Image\\portrait\\");
    EXPECT_EQ(m_app->GetCharacterDir(12), root + "Share\\Image\\Character\\12\\");

    // One earlier request still leaves the right to ask, two take it away.
    EXPECT_EQ(m_app->CanRequestForceQuit(), 1);  // no holder yet
    m_app->holder = std::make_unique<CQsjpGameStateHolder>();
    m_app->holder->SetForceQuitCount(1);
    EXPECT_EQ(m_app->CanRequestForceQuit(), 1);
    m_app->holder->SetForceQuitCount(2);
    EXPECT_EQ(m_app->CanRequestForceQuit(), 0);
    // With the count cleared, the refusal that follows can come only from the room option.
    m_app->holder->ResetSeatMarks();  // a new game clears the count
    m_app->m_roomOptions |= ROOM_OPT_BIT1;
    EXPECT_EQ(m_app->CanRequestForceQuit(), 0);
}

}  // namespace
