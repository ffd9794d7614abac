// The safe-box dialogs on a paint module with their skin pictures, an application seated in a
// silver room with a safe box (user 1001, chair 1, game "欢乐场") whose request client talks to
// the stand-in server on 127.0.0.1 (protection password "12345678", challenge 123456789, 1000
// in each box), an input bar named "InputBar", and message boxes kept with their OK commands so
// that a test can press OK.
#pragma once
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/game_app.h"
#include "framework/game_server_client.h"
#include "net/ozt_socket.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/record_io.h"
#include "platform/window.h"
#include "rules/game_state_holder.h"
#include "side_panel/input_bar.h"
#include "tests/side_panel/box_fixture.h"
#include "tests/support/channel_keys.h"
#include "tools/server/game_server.h"

// The application's command line, its player record and the server's account must all use this id,
// or the balance checks would look at another user.
inline constexpr int32_t kSafeBoxUser = 1001;
inline constexpr int32_t kSafeBoxChair = 1;

// A holder whose playing flag and seat mark the tests set.
class FakeHolder : public CGameStateHolder {
public:
    // Only this answer and IsSeatMarked depend on what a test sets. The other queries return 0 and
    // the setters do nothing, so state changes sent to the holder are lost.
    int32_t IsPlaying() override { return playing; }
    int32_t GetAllFlag4000() override { return 0; }
    int32_t IsSeatMarked(int32_t chair) override { return chair == marked; }
    int32_t GetStateFlags() override { return 0; }
    void SetStateFlags(int32_t) override {}
    int32_t GetGameCount() override { return 0; }
    int32_t GetBaseDeposit() override { return 0; }
    int32_t GetBaseScore() override { return 0; }
    int32_t GetCurrentChair() override { return 0; }
    int32_t GetBankerChair() override { return 0; }
    void ResetGameState() override {}
    void SetCurrentChair(int32_t) override {}
    void MarkSeat(const uint8_t*, size_t) override {}
    int32_t playing = 0;
    // Chairs count from 0, so -1 means that no seat is marked.
    int32_t marked = -1;
};

// A message box as it was requested. The command in ok means something only when hasOk is true;
// otherwise it stays zeroed.
struct ShownBox {
    std::string text;
    int flags = 0;
    bool hasOk = false;
    EventRecord ok{};
};

class SafeBoxApp : public CGameApp {
public:
    // Builds the smallest state in which the safe box can be used: the room needs both the
    // safe-box option and the silver flag, and the own seat must carry the user id of the command
    // line. The 800 silver is what the deposit tests count from.
    SafeBoxApp() : CGameApp("qsjp", 21686, 4, 4) {
        m_commandLine.userId = kSafeBoxUser;
        m_commandLine.gameId = 77;
        m_commandLine.title = "欢乐场";
        m_chairNo = kSafeBoxChair;
        m_roomOptions = ROOM_OPT_SAFE_BOX;
        m_roomFlags = ROOM_FLAG_SILVER;
        m_room.roomId = 300;
        m_table.tableNo = 12;
        PlayerRecord& own = m_players.seats[kSafeBoxChair];
        own.userId = kSafeBoxUser;
        own.chair = kSafeBoxChair;
        own.tableNo = 12;
        own.silver = 800;
        m_players.seatedCount = 1;
    }
    int GetPlayerCount() override { return 3; }
    CGameServerClient* GetGameClient() override { return client; }
    EngineObject* GetGameView() override { return view; }
    CGameStateHolder* GetGameStateHolder() override { return &holder; }
    uint8_t* GetRoomSettings() override { return roomSettings; }
    uint8_t* GetGameState() override { return gameState; }
    // Nothing is displayed, so a test never waits for an answer. The OK command is copied because
    // it arrives only as a pointer; the second command and the other arguments are dropped.
    void ShowMessageBox(const std::string& text, const EventRecord* okCommand, const EventRecord*,
                        int, int style, const std::string&) override {
        ShownBox box;
        box.text = text;
        box.flags = style;
        box.hasOk = okCommand != nullptr;
        if (okCommand) box.ok = *okCommand;
        boxes.push_back(box);
    }
    void SetSilver(int32_t silver) { m_players.seats[kSafeBoxChair].silver = silver; }
    // Sets the whole option word, so any other room option is cleared as well.
    void SetSafeBox(bool on) { m_roomOptions = on ? ROOM_OPT_SAFE_BOX : 0; }
    void SetLookOn(int on) { m_commandLine.lookOn = on; }

    // Not owned. It stays null until SetUp points it at the fixture's client, so nothing should
    // use it before that.
    CGameServerClient* client = nullptr;
    EngineObject* view = nullptr;
    FakeHolder holder;
    std::vector<ShownBox> boxes;
    // Returned by pointer, so these zeroed blocks live as long as the application and can be
    // changed by a test.
    uint8_t roomSettings[244] = {};
    uint8_t gameState[4084] = {};
};

class SafeBoxTest : public SkinTest {
protected:
    // The order matters: folders and settings come first, then pictures and keys, then the server,
    // the application and the connection, and last the input bar, whose dialogs need all of these.
    void SetUp() override {
        // mkdtemp writes the final name into its argument, which is why this is an array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/qsjp_safebox_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_native = tmpl;
        ::setenv("QSJP_PROGRAM_DIR", m_native.c_str(), 1);
        ::setenv("QSJP_SYSTEM_DIR", (m_native + "/system").c_str(), 1);
        // The environment has just changed, so the remembered program folder must be dropped
        // before anything reads it.
        plat::ResetProgramDir();
        plat::CreateDirectoryTree(m_native + "/system/");
        plat::CreateDirectoryTree(m_native + "/hall/users/");
        Write("system/vlmo.ini", "[SYSTEM]\nExePath=" + m_native + "/hall/hall.bin\n");
        for (const char* name : {"保险箱广告", "保险箱框线"}) AddPicture(name, Strip(100, 30, 1));
        AddPicture("保险箱按钮", Strip(96, 30));
        AddPicture("系统通知框_按钮", Strip(34, 30));
        AddPicture("plAutoSetdeposit", Strip(260, 180, 1));
        AddPicture("复选框", Strip(16, 16, 2));
        AddPicture("快速设银图标", Strip(16, 16, 1));
        AddPicture("保险箱图标", Strip(16, 16, 1));

        ASSERT_EQ(m_keys.Loaded(), 3);
        ASSERT_TRUE(RegisterSocketWindowClass());
        plat::MSG msg;
        // As with the Win32 call, peeking gives the thread its message queue. It must exist before
        // this thread is named below as the one to notify.
        plat::PeekMessage(&msg, 0, 0, 0, plat::PM_NOREMOVE);
        StartServer("12345678");
        m_app = std::make_unique<SafeBoxApp>();
        m_app->client = &m_client;
        m_app->view = m_receiver;
        // The key must be ready before Connect starts talking to the server.
        ASSERT_EQ(m_client.InitCipherKey(), 1);
        m_client.SetNotifyThread(plat::GetCurrentThreadId());
        Connect();
        m_bar = AddControl<CInputBar>();
    }
    void TearDown() override {
        m_client.Disconnect();
        m_server->Stop();
        plat::MSG msg;
        // Posted requests own memory that nobody else will release now. They are drained after the
        // client and the server have stopped, so that no new ones follow.
        while (plat::PeekMessage(&msg))
            if (msg.message == WM_OZT_REQUEST) FreePostedRequest(msg.wParam, msg.lParam);
        ::unsetenv("QSJP_PROGRAM_DIR");
        ::unsetenv("QSJP_SYSTEM_DIR");
        // Done after the variables are removed, so the next test does not find the folder deleted
        // below.
        plat::ResetProgramDir();
        EXPECT_EQ(std::system(("rm -rf '" + m_native + "'").c_str()), 0);
    }
    // A server whose users have this protection password (none when empty).
    void StartServer(const std::string& password, int32_t keepInGame = 0) {
        // When a server is already running, the client is disconnected before it is stopped. The
        // caller must call Connect again, because the new server may listen on another port.
        if (m_server) {
            m_client.Disconnect();
            m_server->Stop();
        }
        GameServerOptions options;
        options.log = [](const std::string&) {};
        // Without the history GetRequests would have nothing to return, and most of the checks
        // rest on it.
        options.keepHistory = true;
        options.safeBox.password = password;
        options.safeBox.balance = 1000;
        options.safeBox.keepInGame = keepInGame;
        // A constant challenge makes the checksum of a given password repeatable from run to run.
        options.safeBoxChallenges = [] { return 123456789; };
        m_server = std::make_unique<CGameServer>(options);
        ASSERT_TRUE(m_server->Start());
    }
    // Connects and enters, so that the server knows the connection's user.
    void Connect() {
        int proxyFailed = 0;
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_EQ(m_client.Connect("", "127.0.0.1", m_server->GetPort(), &proxyFailed), 1);
        std::string text;
        ASSERT_EQ(m_client.EnterGame(text), 1) << text;
        // Entering the game sends requests of its own; they are dropped so that tests start from
        // an empty history.
        m_server->ClearRequests();
    }
    // The folder must exist already. Binary mode keeps the line ends as they are given.
    void Write(const std::string& rel, const std::string& data) {
        FILE* f = std::fopen((m_native + "/" + rel).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
    std::string Ini(const char* file, const char* section, const char* key) {
        return plat::GetPrivateProfileString(section, key, "<none>", m_native + "/" + file);
    }
    // The codes of the safe-box requests the server read since the last call.
    std::vector<int32_t> SafeBoxRequests() {
        // Only codes 200040 to 200043 are reported, but the whole history is emptied, so
        // LastRequest finds nothing from before this call.
        std::vector<int32_t> codes;
        for (const ReceivedRequest& r : m_server->GetRequests())
            if (r.code >= 200040 && r.code <= 200043) codes.push_back(r.code);
        m_server->ClearRequests();
        return codes;
    }
    ReceivedRequest LastRequest(int32_t code) {
        // Later matches overwrite earlier ones. Without a match a default record is returned, so a
        // missing request is not reported here.
        ReceivedRequest last;
        for (const ReceivedRequest& r : m_server->GetRequests())
            if (r.code == code) last = r;
        return last;
    }
    static int32_t WordOf(const ReceivedRequest& r, size_t at) {
        int32_t v = 0;
        plat::ByteCursor(r.body.data(), r.body.size()).ReadI32At(at, v);
        return v;
    }
    // Sends a command to an object's handler, as its buttons do.
    static void Command(EntityBase* to, int32_t code, intptr_t param1 = 0) {
        // The handler is called directly and not through a queue, so its effects can be checked as
        // soon as this returns.
        EventRecord r;
        MakeEventRecord(&r, to->GetId(), code, param1, 0);
        to->OnEvent(&r);
    }
    // Presses OK on the last message box: its command reaches its target.
    void PressOk() {
        ASSERT_FALSE(m_app->boxes.empty());
        // Copied, because the handler may show another box, and growing the vector would leave a
        // reference invalid. The answered box stays in the list, so a following notice is found at
        // the next index.
        const ShownBox box = m_app->boxes.back();
        ASSERT_TRUE(box.hasOk) << box.text;
        EntityBase* target = m_objects->GetObjectById(box.ok.targetId);
        ASSERT_NE(target, nullptr);
        EventRecord r = box.ok;
        target->OnEvent(&r);
    }
    std::vector<std::string> Texts() {
        // Takes the texts out, so a second call returns only those of boxes shown in between.
        std::vector<std::string> texts;
        for (const ShownBox& b : m_app->boxes) texts.push_back(b.text);
        m_app->boxes.clear();
        return texts;
    }

    testkeys::KeyTable m_keys{3};
    std::string m_native;
    // Held by pointer so that StartServer can replace it with one that has other options.
    std::unique_ptr<CGameServer> m_server;
    std::unique_ptr<SafeBoxApp> m_app;
    CGameServerClient m_client;
    CInputBar* m_bar = nullptr;
};
