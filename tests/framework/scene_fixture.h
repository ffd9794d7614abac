// The frame scene on a headless engine: the object, input and paint modules on the fake clock
// with fake glyphs, a main window of the work area's size on a headless screen of the size a
// test picks, a small picture pack, recording makers for the boxes, splitter and replay
// boards, a recording table view and side panel, and an application that records what the
// scene asks of it.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/gdi_paint_module.h"
#include "engine/input_module.h"
#include "engine/input_state.h"
#include "engine/pps_codec.h"
#include "engine/resource_module.h"
#include "framework/game_app.h"
#include "framework/game_frame.h"
#include "framework/game_server_client.h"
#include "framework/game_view.h"
#include "framework/scene_makers.h"
#include "platform/display.h"
#include "platform/font.h"
#include "tests/engine/blit_fixture.h"
#include "tests/engine/object_fixture.h"
#include "tests/engine/pack_fixture.h"

// What reaches the scene's receivers and makers, in order: "main 80000014", "box", ...
using SceneLog = std::vector<std::string>;

// A table view that logs its commands and notice hooks.
class LoggingView : public CGameView {
public:
    explicit LoggingView(SceneLog* log) : m_log(log) {}
    // Logs first and then runs the hook, both before the base class handles the event. A hook can
    // therefore see the state the scene had at the moment of sending, before the view reacts.
    int OnEvent(EventRecord* event) override {
        m_log->push_back("main " + std::to_string(event->code));
        if (onEvent) onEvent(*event);
        return CGameView::OnEvent(event);
    }
    // The two notice hooks log and do not call the base class, so a test sees that the scene
    // reached them and nothing more happens.
    void OnTableNotice(intptr_t) override { m_log->push_back("hook notice"); }
    void OnServerText(intptr_t) override { m_log->push_back("hook text"); }
    // Optional; an empty function is skipped. Set it after Build, because the view is made while
    // the scene is being created.
    std::function<void(const EventRecord&)> onEvent;

private:
    SceneLog* m_log;
};

// The side panel logs its events under another prefix into the same log as the view, so the order
// in which the scene reaches its two children can be compared.
class LoggingPanel : public RectPanel {
public:
    explicit LoggingPanel(SceneLog* log) : m_log(log) {}
    int OnEvent(EventRecord* event) override {
        m_log->push_back("side " + std::to_string(event->code));
        return RectPanel::OnEvent(event);
    }

private:
    SceneLog* m_log;
};

// The scene of a test: makes the two children as the game's scene does.
class TestFrame : public CGameFrame {
public:
    explicit TestFrame(SceneLog* log) : m_log(log) {}
    // The side panel is made and both widths are set before the table view is added. The widths
    // come from the scene's own GetSidePanelWidth, so the layout under test is the real one.
    void OnSceneCreated() override {
        side = new LoggingPanel(m_log);
        SetSubSystem(side);
        SetPanelWidth(GetSidePanelWidth());
        SetPanelWidth2(GetSidePanelWidth());
        view = new LoggingView(m_log);
        SetMainGame(view);
    }
    using CGameFrame::Broadcast;
    // Null until the scene has been created, as is the side panel.
    LoggingView* view = nullptr;
    LoggingPanel* side = nullptr;

private:
    SceneLog* m_log;
};

// Makes plain objects in place of real boxes and notes what was asked for. Message and reason
// boxes both add to the two code lists, while args grows with message boxes alone, so after a
// reason box the same index no longer means the same box in args and okCodes.
class RecordingBoxes : public SceneBoxMaker {
public:
    explicit RecordingBoxes(SceneLog* log) : m_log(log) {}
    EntityBase* MakeMessageBox(EngineObject* owner, const SceneBoxArgs& a) override {
        auto* box = new EngineObject;
        owner->AddObject(box);
        // A fixed size, so a test can work out where a box should be placed.
        box->SetSize(200, 100);
        args.push_back(a);
        // A box without an event for a button gets code 0 in the list, which keeps okCodes and
        // cancelCodes the same length.
        okCodes.push_back(a.ok ? a.ok->code : 0);
        cancelCodes.push_back(a.cancel ? a.cancel->code : 0);
        m_log->push_back("box " + a.text);
        return box;
    }
    void SetBoxUrl(EntityBase*, const std::string& url, int sign) override {
        m_log->push_back("url " + url + " " + std::to_string(sign));
    }
    EntityBase* MakeReasonBox(EngineObject* owner, const std::string& text, const EventRecord* ok,
                              const EventRecord* cancel, int lines, int maxBytes) override {
        okCodes.push_back(ok ? ok->code : 0);
        cancelCodes.push_back(cancel ? cancel->code : 0);
        m_log->push_back("reason box " + text + " " + std::to_string(lines) + " " +
                         std::to_string(maxBytes));
        return Add(owner);
    }
    EntityBase* MakeQuitRequestBox(EngineObject* owner, const std::string& name,
                                   const std::string& reason, const std::string& picture,
                                   const EventRecord* ok, const EventRecord* cancel,
                                   int seconds) override {
        // Both events must be given here, unlike in the other two boxes, where either may be null.
        // They are copied whole, agree before refuse, so box n has its pair at 2n and 2n + 1, and
        // a test can send a copy back to the scene later.
        answers.push_back(*ok);
        answers.push_back(*cancel);
        m_log->push_back("quit box " + name + "|" + reason + "|" + picture + " " +
                         std::to_string(seconds));
        return Add(owner);
    }
    std::vector<SceneBoxArgs> args;
    std::vector<int> okCodes, cancelCodes;
    std::vector<EventRecord> answers;  // agree and refuse of each quit request box

private:
    // Shared by the reason and quit boxes. The object is added to the owner first and then gets
    // the same size as a message box.
    EntityBase* Add(EngineObject* owner) {
        auto* box = new EngineObject;
        owner->AddObject(box);
        box->SetSize(200, 100);
        return box;
    }
    SceneLog* m_log;
};

class RecordingSplitters : public SplitterMaker {
public:
    EntityBase* MakeSplitter(EngineObject* owner) override {
        auto* bar = new EngineObject;
        owner->AddObject(bar);
        // The same size as the splitter picture in the pack, 6 by 85, so the scene's layout
        // matches what the picture would give.
        bar->SetSize(6, 85);
        return bar;
    }
    // Looking up a bar that was not set before adds it as not collapsed, so every new splitter
    // starts open.
    bool IsCollapsed(EntityBase* s) override { return collapsed[s]; }
    void SetCollapsed(EntityBase* s, bool on) override { collapsed[s] = on; }
    void Redraw(EntityBase*) override { ++redraws; }
    std::map<EntityBase*, bool> collapsed;
    int redraws = 0;
};

// Keeps the last format and delay asked for, not a history. The board gets no size, so a test that
// needs one has to set it.
class RecordingBoards : public ReplayBoardMaker {
public:
    EntityBase* MakeReplayBoard(EngineObject* owner, int f) override {
        auto* board = new EngineObject;
        owner->AddObject(board);
        format = f;
        return board;
    }
    void SetMaxDelay(EntityBase*, int ms) override { maxDelay = ms; }
    int format = 0;
    int maxDelay = 0;
};

// A request client that answers from the test's values and logs what was asked.
class ScriptedClient : public CGameServerClient {
public:
    // Requests do not touch a network. Each one logs itself and returns at once, so the scene's
    // follow-up runs in the same call and its log entries come straight after.
    explicit ScriptedClient(SceneLog* log) : m_log(log) {}
    int AutoStartGame(std::string&) override { return Log("auto start"); }
    int ClaimSilverReward(std::string& text, int32_t amount) override {
        // The text is filled in whatever the result is, so a test that sets result to a failure
        // also has a text for the scene to show.
        text = "领取失败";
        return Log("reward " + std::to_string(amount));
    }
    int RequestWelfareConfig(std::string&, int32_t kind, uint8_t out[124]) override {
        // Only the first byte is written. SceneApp logs that byte, so a 9 at the end of a config
        // line shows that the reply travelled from the client through to the application.
        out[0] = 9;
        return Log("welfare config " + std::to_string(kind));
    }
    int ClaimWelfare(std::string&, int32_t a, int32_t b, int32_t& amount) override {
        amount = 500;
        return Log("claim " + std::to_string(a) + " " + std::to_string(b));
    }
    int ClaimWelfare2(std::string&, int32_t a, int32_t b, int32_t& amount) override {
        // Differs from the 500 of the first claim, so the amount in the log tells which of the two
        // requests was used.
        amount = 600;
        return Log("claim2 " + std::to_string(a) + " " + std::to_string(b));
    }
    int RequestPlayerDetail(std::string&, int32_t userId) override {
        return Log("detail " + std::to_string(userId));
    }
    int CheckInGame(std::string&) override {
        Log("in game check");
        // Answers from its own value and not from result, so a test can say whether a game is
        // running without making the other requests fail.
        return inGame;
    }
    // The result and the text are set separately by the test. The default of 0 differs from that
    // of the other requests, so a test that wants this call to return 1 has to set leaveResult.
    int LeaveTable(std::string& text, int32_t userId, int32_t chair) override {
        Log("leave " + std::to_string(userId) + " " + std::to_string(chair));
        text = leaveText;
        return leaveResult;
    }
    int RequestExit(std::string&, const std::string& reason) override {
        return Log("exit request " + reason);
    }
    int AnswerExitRequest(std::string&, int32_t userId, int32_t agree) override {
        return Log("exit answer " + std::to_string(userId) + " " + std::to_string(agree));
    }
    int SignUpMatch(std::string&) override { return Log("sign up"); }
    int WithdrawMatch(std::string&) override { return Log("withdraw"); }
    int RequestNextRound(std::string&) override { return Log("next round"); }
    int RequestMatchReady(std::string&) override { return Log("match ready"); }
    // Shared by the requests that return what Log returns. The in-game check and leaving the table
    // have values of their own.
    int result = 1;
    int inGame = 1;
    int leaveResult = 0;
    std::string leaveText;

private:
    int Log(const std::string& what) {
        m_log->push_back(what);
        return result;
    }
    SceneLog* m_log;
};

// Records what the scene asks of the application. Most overrides log and do not call the base
// class, so a log line means that the scene made the call, not that the action took place.
class SceneApp : public CGameApp {
public:
    explicit SceneApp(SceneLog* log) : CGameApp("qsjp", 21686, 4, 4), m_log(log) {}
    int GetPlayerCount() override { return 3; }
    EngineObject* GetGameFrame() override { return frame; }
    CGameServerClient* GetGameClient() override { return client; }
    uint8_t* GetRoomSettings() override { return roomSettings; }
    void OnWelfareConfig(int result, const std::string&, int kind, const uint8_t* reply) override {
        // Result, kind and the first byte of the reply. With the scripted client's defaults and
        // kind 2 the line is config 1 2 9.
        m_log->push_back("config " + std::to_string(result) + " " + std::to_string(kind) + " " +
                         std::to_string(reply[0]));
    }
    void OnWelfareClaimed(int result, const std::string&, int a, int b, int32_t amount) override {
        m_log->push_back("claimed " + std::to_string(result) + " " + std::to_string(a) + " " +
                         std::to_string(b) + " " + std::to_string(amount));
    }
    void EnterGame() override { m_log->push_back("enter"); }
    CGameStateHolder* GetGameStateHolder() override { return &holder; }
    void ShowChatLine(const std::string& text) override { m_log->push_back("chat " + text); }
    void StopCommThread() override { m_log->push_back("stop comm"); }
    int EnterMatch() override {
        m_log->push_back("enter match");
        return 1;
    }
    std::string GetCharacterDir(int id) override {
        // Id 7 gives /nonexistent/7/ by default, a path without files. A test that needs character
        // files points characterRoot at a folder of its own, with the slash at the end.
        return characterRoot + std::to_string(id) + "/";
    }
    using CGameApp::m_chairNo;
    using CGameApp::m_commandLine;
    using CGameApp::m_extraOptions;
    using CGameApp::m_matchMode;
    using CGameApp::m_offline;
    using CGameApp::m_players;
    using CGameApp::m_replayMode;
    using CGameApp::m_roomFlags;
    using CGameApp::m_roomOptions;
    using CGameApp::SceneOnStatusCmd;
    using CGameApp::SceneRefreshPlayerDetail;

    // Set by Build when it makes the test's scene. A test that adds its own scene sets it itself
    // if the application is to find it.
    CGameFrame* frame = nullptr;
    // Null until a test installs a client, usually a ScriptedClient on the same log so that
    // requests and scene calls share one order.
    CGameServerClient* client = nullptr;
    uint8_t roomSettings[244] = {};
    CQsjpGameStateHolder holder;
    std::string characterRoot = "/nonexistent/";

private:
    SceneLog* m_log;
};

// A plain top-level window standing for the main window.
class MainWindow : public plat::Window {};

class SceneTest : public ObjectTest {
protected:
    // Frame pictures are in the pack unless a test asks for none.
    // Without `testFrame` the test adds its own scene after Build.
    void Build(int workWidth, int workHeight = 700, bool framePictures = true,
               bool testFrame = true) {
        // The headless display is shared, so it is reset before the screen size is set; otherwise
        // windows or sizes of an earlier test could remain.
        m_display = plat::GetHeadlessDisplay();
        ASSERT_NE(m_display, nullptr);
        m_display->Reset();
        m_display->SetScreen(workWidth, workHeight + 40, 32);  // the panel keeps 40 pixels
        W = workWidth;
        H = workHeight;
        ASSERT_TRUE(m_window.CreateEx(0, plat::RegisterWndClass(0).c_str(), "main",
                                      plat::WS_POPUP | plat::WS_VISIBLE, plat::RECT{0, 0, W, H}, 0,
                                      0));
        m_app = std::make_unique<SceneApp>(&log);
        m_app->m_pMainWnd = &m_window;
        // The fake glyphs are switched on just for the first GetFontRenderer call, whose result is
        // not needed here. The switch goes back at once, so nothing made later depends on it.
        plat::UseFakeGlyphs(true);
        m_objects->GetFontRenderer();
        plat::UseFakeGlyphs(false);
        m_input = new InputModule;
        // Modules are loaded before the pack and the scene: LoadPack looks up the resource module
        // in the core, and the scene draws and takes input through the others.
        ASSERT_EQ(m_core.LoadModule(m_input, true, true), RESULT_OK);
        ASSERT_EQ(m_core.LoadModule(NewResourceModule(), true, false), RESULT_OK);
        m_paint = new GdiPaintModule;
        ASSERT_EQ(m_core.LoadModule(m_paint, true, true), RESULT_OK);
        m_paint->Resize(W, H);
        // A centre of W/2, H/2 with a size of W by H puts the view's top left corner at 0,0, so
        // view and window coordinates are the same.
        m_objects->SetViewCenter(W / 2, H / 2);
        m_objects->SetViewSize(W, H);
        LoadPack(framePictures);
        auto boxes = std::make_unique<RecordingBoxes>(&log);
        auto splitters = std::make_unique<RecordingSplitters>();
        auto boards = std::make_unique<RecordingBoards>();
        // The makers are about to be moved into the global installers, so plain pointers are kept
        // for the tests. They hold until the destructor installs null.
        m_boxes = boxes.get();
        m_splitters = splitters.get();
        m_boards = boards.get();
        InstallSceneBoxMaker(std::move(boxes));
        InstallSplitterMaker(std::move(splitters));
        InstallReplayBoardMaker(std::move(boards));
        // Here m_frame stays null. SetRect, Send and Collapsed go through m_frame, so a test that
        // makes its own scene cannot use them as they are.
        if (!testFrame) return;
        m_frame = new TestFrame(&log);
        // The application learns of the scene before it is added, so a question that leads back to
        // GetGameFrame during creation finds it.
        m_app->frame = m_frame;
        m_objects->AddObject(m_frame, nullptr);
        SetRect(W, H);
    }
    ~SceneTest() override {
        // The modules go first, while the makers, the application and the window the scene may
        // refer to still exist. The makers are global and the box maker points at this test's log,
        // so they are removed before the members are destroyed.
        m_core.UnloadAllModules();
        InstallSceneBoxMaker(nullptr);
        InstallSplitterMaker(nullptr);
        InstallReplayBoardMaker(nullptr);
        // A test that did not get as far as creating the window has no handle to destroy.
        if (m_window.m_hWnd) m_window.DestroyWindow();
    }
    void SetRect(int w, int h) {
        const plat::RECT r{0, 0, w, h};
        m_frame->SetRect(&r);
    }
    // Lets a derived fixture load another resource module. It is called from Build and not from a
    // constructor, so the override is the one that runs.
    virtual ResourceModule* NewResourceModule() { return new ResourceModule; }
    struct Pic {
        const char* name;
        // The size of one frame, not of the whole strip; the pixel count is w * h * frames.
        int w, h, frames;
    };
    // Each picture a plain 32-bit strip of `frames` frames; the test's own pictures too.
    void LoadPack(bool framePictures) {
        std::vector<Pic> pics = {{"btnFrameClose", 20, 18, 4},
                                 {"btnFrameFit", 22, 18, 4},
                                 {"btnFrameMax", 22, 18, 4},
                                 {"btnFrameMin", 24, 18, 4},
                                 {"btnSet2", 26, 18, 4},
                                 {"btnHelp2", 28, 18, 4},
                                 {"btnShop2", 30, 18, 4},
                                 {"左右分隔条_bg", 6, 85, 1},
                                 {"bit_playerdetail", 300, 320, 1},
                                 {"PlayerBoardSmall", 220, 60, 3},
                                 {"btn_redcrossEx", 22, 22, 4},
                                 {"btn_buycharacter", 80, 26, 4},
                                 {"bit_systemboard", 270, 190, 1},
                                 {"btn_gameset_ok", 70, 28, 4},
                                 {"animation_autoplaying", 120, 40, 4},
                                 {"Character7Type1", 32, 32, 1},
                                 {"GameIcon", 16, 16, 1}};
        // The four borders have different thicknesses, 30, 5, 7 and 6, so a layout that mixes up
        // two sides gives a wrong number. Without them the scene has to manage with no border
        // pictures.
        if (framePictures) {
            pics.push_back({"Frame_Top", 64, 30, 1});
            pics.push_back({"Frame_Left", 5, 64, 1});
            pics.push_back({"Frame_Right", 7, 64, 1});
            pics.push_back({"Frame_Bottom", 64, 6, 1});
        }
        // Read here once, so a test fills m_extraPictures before it calls Build.
        pics.insert(pics.end(), m_extraPictures.begin(), m_extraPictures.end());
        std::vector<PackItem> items;
        for (const Pic& p : pics) {
            blit_test::OwnedPicture picture;
            // Every pixel has the same opaque colour. btnFrameClose, for example, becomes 20 * 18
            // * 4 = 1440 pixels in four frames.
            blit_test::Make32(picture, p.w, p.h,
                              std::vector<uint32_t>(size_t(p.w * p.h * p.frames), 0xff336699u),
                              PICF_ALPHA, p.frames);
            const std::vector<uint8_t> pps = PpsEncode(&picture.r, nullptr, 6);
            items.push_back({MakeResourceKey(std::string(p.name) + ".imge"), ExtensionHash(".pps"),
                             std::string(pps.begin(), pps.end())});
        }
        // Kept in a member, so the bytes stay in place for as long as the fixture does and not
        // just for the load.
        m_pack = BuildPack(items);
        auto* res = dynamic_cast<ResourceModule*>(m_core.GetModule(MOD_RESOURCE));
        ASSERT_EQ(
            res->LoadPackFromMemory(reinterpret_cast<const uint8_t*>(m_pack.data()), m_pack.size()),
            int(items.size()));
    }
    // The input state a binding would carry, at a point of the view.
    InputState* State(int x, int y, int hovered = 0) {
        // There is one state per fixture and each call overwrites it, so a returned pointer shows
        // the newest point. Two states cannot be held side by side.
        m_state = InputState{};
        m_state.x = x;
        m_state.y = y;
        m_state.hoveredId = hovered;
        return &m_state;
    }
    // Calls the scene's handler directly, without the input module or a queue, and returns its
    // answer. The state travels as the second parameter; without one that parameter is 0.
    int Send(int32_t code, intptr_t param1 = 0, InputState* state = nullptr) {
        EventRecord e;
        MakeEventRecord(&e, 0, code, param1, reinterpret_cast<intptr_t>(state));
        return m_frame->OnEvent(&e);
    }
    plat::RECT Rect(RectPanel* panel) {
        plat::RECT r{};
        panel->GetRect(&r);
        return r;
    }
    plat::RECT WindowRect() {
        plat::RECT r{};
        plat::GetWindowRect(m_window.m_hWnd, &r);
        return r;
    }
    bool Collapsed() { return m_splitters->IsCollapsed(m_frame->GetSplitter()); }
    // Returns the log and leaves it empty, so each check sees just what happened since the one
    // before. Calling it after Build drops the entries made during creation.
    SceneLog TakeLog() {
        SceneLog out;
        out.swap(log);
        return out;
    }

    int W = 0;
    int H = 0;
    // Declared before the application, which holds a pointer to it, so it is destroyed after the
    // application.
    SceneLog log;
    plat::HeadlessDisplay* m_display = nullptr;
    MainWindow m_window;
    std::unique_ptr<SceneApp> m_app;
    InputModule* m_input = nullptr;
    GdiPaintModule* m_paint = nullptr;
    TestFrame* m_frame = nullptr;
    RecordingBoxes* m_boxes = nullptr;
    RecordingSplitters* m_splitters = nullptr;
    RecordingBoards* m_boards = nullptr;
    std::string m_pack;
    std::vector<Pic> m_extraPictures;
    InputState m_state;
};
