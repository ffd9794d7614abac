// A three-chair application with recording fakes of the frame scene, the table view
// ("MainGame") and the side panel ("SubSystem"), and the dispatcher on top of it. Everything the
// dispatcher makes happen lands in one log, in order: commands as "<target> <code> <value>"
// (the value: the body's text for body commands, param1 otherwise), scene calls as
// "scene <operation> ...", boxes as "box2 ..." / "box3 ...", the application's table updates as
// "app <operation> <length>".
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_object.h"
#include "framework/command_codes.h"
#include "framework/server_notify_handler.h"
#include "platform/record_io.h"
#include "platform/window.h"
#include "tests/framework/app_fixture.h"

// Feeds server notifications to a dispatcher and turns what follows into lines of text, so that a
// test can compare both what happened and in which order. NotifyFixture::Notify hands a code and a
// body to the handler; the resulting calls reach NotifyApp, the resulting events reach the
// RecordingTarget objects, and both append to NotifyApp::log. The targets and the handler keep
// plain pointers to that vector, so the application is made before the handler and destroyed after
// it. Body builds the bytes a test passes in.
inline constexpr int32_t kOwnUser = 10001;

// The view, the side panel or the scene: records what reaches it.
class RecordingTarget : public EngineObject {
public:
    RecordingTarget(std::string name, std::vector<std::string>* log)
        : m_name(std::move(name)), m_log(log) {}
    // What param1 holds depends on the code: a plain number, a text this target must free, or the
    // address of a body whose length is in param2. An event of another code with param1 zero
    // leaves only the name and the code.
    int OnEvent(EventRecord* event) override {
        std::string line = m_name + " " + std::to_string(event->code);
        const int32_t code = event->code;
        // Tested before the pointer branches because this code carries a number in param1; further
        // down it would be read as an address.
        if (code == CMD_MATCH_STATUS_28) {
            line += " " + std::to_string(event->param1);
        } else if (code == CMD_NOTICE_TEXT) {
            // Takes ownership: the text is released with delete[] at the end of this branch. The
            // sender must have allocated it with new[] and must not free it after the event.
            std::unique_ptr<char[]> text(reinterpret_cast<char*>(event->param1));
            line += " " + std::string(text.get());
        } else if (event->param1) {
            // Body commands: the copy must end in a zero right after the body's bytes.
            const auto* bytes = reinterpret_cast<const char*>(event->param1);
            // Reads one byte past the stated length, so the sender's block needs param2 + 1 bytes.
            // A body of 36 bytes with a zero at index 36 gives "len 36".
            line += bytes[event->param2] == 0 ? " len " + std::to_string(event->param2)
                                              : " unterminated";
            // Replaces the line built so far: a chat text "hi" is logged as the target's name
            // followed by "chat hi", without code or length. The body is read as text from its
            // first byte to the first zero.
            if (code == CMD_CHAT_APPEND) line = m_name + " chat " + bytes;
        }
        m_log->push_back(line);
        return 1;
    }
    int PlaySoundEffect(const char* name, int, const EventRecord*) override {
        m_log->push_back(m_name + " sound " + name);
        return 1;
    }

private:
    std::string m_name;
    // Not owned. NotifyApp declares its log before the targets, so the vector is still there when
    // they are destroyed.
    std::vector<std::string>* m_log;
};

class NotifyApp : public TestGameApp {
public:
    // Chair 0 and table 5 must agree with the seats NotifyFixture::SetUp fills, where kOwnUser
    // sits on chair 0 of table 5.
    NotifyApp() {
        m_commandLine.userId = kOwnUser;
        m_commandLine.gameId = 3;
        m_chairNo = 0;
        m_tableNo = 5;
    }
    EngineObject* GetGameFrame() override { return scene.get(); }
    EngineObject* GetGameView() override { return view.get(); }
    EngineObject* GetSidePanel() override { return panel.get(); }
    CGameStateHolder* GetGameStateHolder() override { return &holder; }
    CServerNotifyHandler* GetNotifyHandler() override { return handler; }
    void Disconnect() override { log.push_back("app disconnect"); }
    void ClearClosingAllowed() override { log.push_back("frame closing cleared"); }
    // The line holds text, seconds, style and face in that order, so ("hi", 5, 1, "f") becomes
    // "box2 hi 5 1 f".
    void ShowMessageBox2(const std::string& text, int seconds, int style,
                         const std::string& face) override {
        log.push_back("box2 " + text + " " + std::to_string(seconds) + " " + std::to_string(style) +
                      " " + face);
    }
    // Brackets keep an empty text or url visible in the line. The unnamed arguments are not
    // recorded, so a test can't check them here.
    void ShowMessageBox3(const std::string& text, const std::string& url, int, int seconds, int,
                         const std::string&, const std::string& ok,
                         const std::string& cancel) override {
        log.push_back("box3 [" + text + "] [" + url + "] " + std::to_string(seconds) + " " + ok +
                      " " + cancel);
    }
    // Leaves no line, so expected logs need not mention refreshes of the list.
    void RefreshUserList() override {}
    void SceneShowExitRequest(const uint8_t* body, size_t length) override {
        log.push_back("scene ShowExitRequest " + Body(body, length));
    }
    void SceneOnPlayerEnter(PlayerRecord* r) override {
        log.push_back("scene OnPlayerEnter " + std::to_string(r->userId));
    }
    void SceneOnPlayerLeave(PlayerRecord* r) override {
        log.push_back("scene OnPlayerLeave " + std::to_string(r->userId));
    }
    void SceneOnPlayerChanged(PlayerRecord* r) override {
        // The id is logged before the record is wiped through the pointer. A dispatcher that
        // passed a seat of the player table instead of a copy would lose that player here.
        log.push_back("scene OnPlayerChanged " + std::to_string(r->userId));
        *r = PlayerRecord{};  // as the scene does
    }
    void SceneOnSeatsChanged() override { log.push_back("scene OnSeatsChanged"); }
    void SceneOnStatusCmd20() override { log.push_back("scene OnStatusCmd20"); }
    void SceneShowEliminationRound() override { log.push_back("scene ShowEliminationRound"); }
    void SceneOnStatusCmd27(const uint8_t* b, size_t n) override {
        log.push_back("scene OnStatusCmd27 " + Body(b, n));
    }
    void SceneOnStatusCmd29(const uint8_t* b, size_t n) override {
        log.push_back("scene OnStatusCmd29 " + Body(b, n));
    }
    void SceneOnMatchBegin() override { log.push_back("scene OnMatchBegin"); }
    void SceneShowSystemCancel() override { log.push_back("scene ShowSystemCancel"); }
    void SceneOnSignUpDone() override { log.push_back("scene OnSignUpDone"); }
    void SceneOnWithdrawDone() override { log.push_back("scene OnWithdrawDone"); }
    void SceneShowSystemBoard(const std::string& text, COLORREF color, int size) override {
        log.push_back("scene board " + text + " " + std::to_string(color) + " " +
                      std::to_string(size));
    }
    void SceneShowAdvanceInfo(const uint8_t* b, size_t n) override {
        log.push_back("scene ShowAdvanceInfo " + Body(b, n));
    }
    void SceneShowPlayerDetailAt(const uint8_t* b, size_t n) override {
        log.push_back("scene ShowPlayerDetailAt " + Body(b, n));
    }

    // The application's own updates, already tested with the player table: only the call.
    int LoadSeatsFromTable(const uint8_t* b, size_t n) override {
        return Took("LoadSeatsFromTable", b, n);
    }
    int LoadSeatsFromList(const uint8_t* b, size_t n) override {
        return Took("LoadSeatsFromList", b, n);
    }
    int OnTableState(const uint8_t* b, size_t n) override { return Took("OnTableState", b, n); }
    int OnPlayerValues(const uint8_t* b, size_t n) override { return Took("OnPlayerValues", b, n); }
    int OnSeatValue1(const uint8_t* b, size_t n) override { return Took("OnSeatValue1", b, n); }
    int OnSeatValue2(const uint8_t* b, size_t n) override { return Took("OnSeatValue2", b, n); }
    int OnSilverScoreChanged(const uint8_t* b, size_t n) override {
        return Took("OnSilverScoreChanged", b, n);
    }
    int OnSilverScoreChanged2(const uint8_t* b, size_t n) override {
        return Took("OnSilverScoreChanged2", b, n);
    }
    int SetSeatNames(const uint8_t* b, size_t n) override { return Took("SetSeatNames", b, n); }
    int OnPlayerStatus(const uint8_t* b, size_t n) override { return Took("OnPlayerStatus", b, n); }
    int SetMemberFlag(const uint8_t* b, size_t n) override { return Took("SetMemberFlag", b, n); }
    // Answers 0 whatever the answer field holds, unlike the updates that go through Took.
    int SortRankList() override {
        log.push_back("app SortRankList");
        return 0;
    }

    using CGameApp::m_commandLine;
    using CGameApp::m_roomOptions;

    // Declared before the three targets so that it is destroyed after them; each of them holds its
    // address.
    std::vector<std::string> log;
    std::unique_ptr<RecordingTarget> scene = std::make_unique<RecordingTarget>("scene", &log);
    std::unique_ptr<RecordingTarget> view = std::make_unique<RecordingTarget>("MainGame", &log);
    std::unique_ptr<RecordingTarget> panel = std::make_unique<RecordingTarget>("SubSystem", &log);
    CQsjpGameStateHolder holder;
    // Borrowed from the fixture, and null until SetUp has made the handler.
    CServerNotifyHandler* handler = nullptr;
    // A test changes it before Notify to see what the dispatcher does with another result.
    int answer = 1;  // what the recorded application updates answer

private:
    // Checks for a zero just past the body, so the block must have n + 1 readable bytes. Inside
    // NotifyApp the name Body means this function, not the struct further down.
    static std::string Body(const uint8_t* b, size_t n) {
        return b[n] == 0 ? "len " + std::to_string(n) : "unterminated";
    }
    // The application reads within the length: its body need not be a copy.
    int Took(const char* what, const uint8_t*, size_t n) {
        log.push_back(std::string("app ") + what + " len " + std::to_string(n));
        return answer;
    }
};

// A dispatcher whose table-info item records its bytes.
class TestNotifyHandler : public CServerNotifyHandler {
public:
    explicit TestNotifyHandler(std::vector<std::string>* log) : m_log(log) {}
    // Doesn't call the base class, so the item is only counted by its length and its contents have
    // no further effect.
    void OnTableInfoItem(const uint8_t*, size_t length) override {
        m_log->push_back("item " + std::to_string(length));
    }

private:
    std::vector<std::string>* m_log;
};

class NotifyFixture : public AppFixture {
protected:
    // The application comes first because the handler is built with the address of its log. The
    // handler is then handed back to the application for GetNotifyHandler.
    void SetUp() override {
        AppFixture::SetUp();
        m_app = std::make_unique<NotifyApp>();
        m_handler = std::make_unique<TestNotifyHandler>(&m_app->log);
        m_app->handler = m_handler.get();
        ASSERT_TRUE(m_main.CreateEx(0, nullptr, "main", 0, plat::RECT{0, 0, 10, 10}, 0, 0));
        m_app->m_pMainWnd = &m_main;
        Seat(0, kOwnUser, "me", "");
        // The only seat with a nickname; the other two leave it empty, which gives tests both
        // cases.
        Seat(1, 10002, "bob", "B");
        Seat(2, 10003, "cat", "");
        // Seat doesn't touch the count, so it is set by hand to match the three calls above.
        m_app->GetPlayerTable().seatedCount = 3;
    }
    // Undoes SetUp backwards: the application lets go of the window before it is destroyed, and
    // the handler goes before the application whose log it points to.
    void TearDown() override {
        m_app->m_pMainWnd = nullptr;
        m_main.DestroyWindow();
        m_handler.reset();
        m_app.reset();
        AppFixture::TearDown();
    }
    // Clears the whole record first, so a chair can be filled again without leftovers of its
    // former player. The reference lets a test set further fields.
    PlayerRecord& Seat(int chair, int32_t id, const char* name, const char* nick) {
        PlayerRecord& p = m_app->GetPlayerTable().seats[chair];
        p = PlayerRecord{};
        p.userId = id;
        p.chair = chair;
        p.tableNo = 5;
        plat::SetFieldText(p.name, name);
        plat::SetFieldText(p.nickname, nick);
        return p;
    }
    // Runs the dispatcher directly on the calling thread; the body is lent for the duration of the
    // call.
    void Notify(int32_t code, const std::vector<uint8_t>& body) {
        m_handler->OnNotify(code, body.data(), body.size());
    }

    std::unique_ptr<NotifyApp> m_app;
    std::unique_ptr<TestNotifyHandler> m_handler;
    plat::Window m_main;
};

// A body of that many zero bytes with words and texts put in.
struct Body {
    std::vector<uint8_t> bytes;
    explicit Body(size_t size = 0) : bytes(size, 0) {}
    // Grows the body when the word doesn't fit, with zeros in any gap: a word at 8 in an empty
    // body makes it 12 bytes long. A body that is long enough keeps its size.
    Body& Word(size_t at, int32_t value) {
        if (bytes.size() < at + 4) bytes.resize(at + 4);
        plat::SetLeI32(bytes.data() + at, value);
        return *this;
    }
    // Room for the closing zero is counted, so "abc" at 4 in an empty body gives 8 bytes. Within a
    // longer body that zero overwrites the byte after the text, so fields behind it are best put
    // in afterwards.
    Body& Text(size_t at, const std::string& text) {
        if (bytes.size() < at + text.size() + 1) bytes.resize(at + text.size() + 1);
        std::copy(text.begin(), text.end(), bytes.begin() + long(at));
        bytes[at + text.size()] = 0;
        return *this;
    }
    // Lets a chain of Word and Text calls be passed straight to Notify. The reference is valid
    // only as long as the Body itself.
    operator const std::vector<uint8_t>&() const { return bytes; }
};
