// The side panel board and its notices: the bars' stacking, chat sending with its cut and
// throttle, the input text, every notice writer's exact markup, the screenshot's file and the
// advice page, and the game's user-list columns.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine_ui/rich_edit.h"
#include "engine_ui/scroll_bar.h"
#include "framework/game_server_client.h"
#include "framework/player_records.h"
#include "game/card_table_view.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/fs.h"
#include "platform/image.h"
#include "platform/window.h"
#include "side_panel/chat_box.h"
#include "side_panel/chat_text_view.h"
#include "side_panel/input_bar.h"
#include "side_panel/qsjp_chat_box.h"
#include "side_panel/qsjp_side_panel.h"
#include "side_panel/side_panel_commands.h"
#include "side_panel/user_list_bar.h"
#include "tests/side_panel/bar_fixture.h"

namespace {

// The id under which the app knows its own player. The expected texts repeat it as digits, in the
// lottery lines and in the screenshot's file name, so they must change along with it.
constexpr int32_t kSelf = 123456;

// Keeps the bodies of the requests it is asked to send.
class RecordingClient : public CGameServerClient {
public:
    explicit RecordingClient(CGameApp* app) : m_app(app) {}
    CGameApp* GetApp() override { return m_app; }
    // The body is copied, because the caller's buffer need not outlive the call. Setting result to
    // 0 and returning 1 makes each request look successful, so the panel carries on as it would
    // after a good send.
    int SendRequest(std::string&, int32_t code, const void* data, int32_t length, int32_t& result,
                    std::vector<uint8_t>*, int) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        sent.push_back({code, std::vector<uint8_t>(bytes, bytes + length)});
        result = 0;
        return 1;
    }
    struct Sent {
        int32_t code;
        std::vector<uint8_t> body;
    };
    std::vector<Sent> sent;

private:
    CGameApp* m_app;
};

class PanelApp : public BarApp {
public:
    // The client gets the app's address while the app is still being built. That works because the
    // client's constructor stores the pointer and does not use it.
    PanelApp() : client(this) {}
    CGameServerClient* GetGameClient() override { return &client; }
    // Claims the one text "/cmd" as a command. The panel asks here before sending, and a claimed
    // text does not go to the server.
    int OnChatCommand(const std::string& text) override { return text == "/cmd"; }
    // Seats a player and returns the app's own record, so a test can change flags later and the
    // panel sees the change. The seated count grows to cover the chair, so chair 2 makes it at
    // least 3, and it does not shrink when a lower chair is filled afterwards.
    PlayerRecord& Put(int chair, int32_t userId, const char* name, int32_t flags = 0) {
        Seat(chair, userId, name);
        m_players.seats[chair].userFlags = flags;
        m_players.seatedCount = std::max(m_players.seatedCount, chair + 1);
        return m_players.seats[chair];
    }
    void SetTable(int table) { m_tableNo = table; }
    using CGameApp::m_activeItems;
    using CGameApp::m_matchMode;
    using CGameApp::m_offline;
    using CGameApp::m_players;
    using CGameApp::m_room;
    RecordingClient client;
};

// Records what reaches the chat box, as markup: through the box's append and straight into its
// text view.
class SpyView : public CChatTextView {
public:
    // Records the markup and then passes it on, so the real view still lays the text out and its
    // scroll bar can be tested.
    int AppendText(const char* text) override {
        lines.emplace_back(text);
        return CChatTextView::AppendText(text);
    }
    std::vector<std::string> lines;
};

class MarkupBox : public CQsjpChatBox {
public:
    // Records only: the line does not reach the text view. So lines holds what came through the
    // box and spy->lines what was written straight into the view, and a test can tell the two ways
    // apart.
    void AppendChatText(const char* text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
    SpyView* spy = nullptr;

protected:
    // The view goes to the box, and spy is a second pointer to it for the tests. It stays null
    // until the box asks for its view.
    CChatTextView* MakeTextView() override { return spy = new SpyView; }
};

class TestPanel : public CQsjpSidePanel {
public:
    bool IsWindowMaximised() override { return maximised; }
    // Puts the recording box in the place of the real one. The panel calls this while it is being
    // added to the objects, so box is set as soon as AddObject has returned.
    void CreateChatBox() override { AddBar(box = new MarkupBox); }
    bool maximised = false;
    MarkupBox* box = nullptr;
};

// Replaces the fixture's app by a PanelApp, supplies the pictures from which the bars take their
// sizes, and puts the time under the test's control. The bar heights in the layout test follow
// from the picture sizes given here.
class SidePanelTest : public BarTest {
protected:
    SidePanelTest() {
        AddPicture("SystemUserListBar", Strip(40, 24, 1));
        AddPicture("UserListBlock", Strip(40, 20, 1));
        AddPicture("SystemInputBar", Strip(200, 60, 1));
        AddPicture("SystemMatchListBar", Strip(200, 180, 1));
        AddPicture("bit_SystemBar", Strip(10, 30, 3));
        for (const char* button :
             {"btnFace", "kq清屏按钮", "kq截屏按钮", "kq投诉按钮", "kq保险箱按钮"})
            AddPicture(button, Strip(20, 20));
        // Three different values, so the expected markup shows which setting was used: 1000 for
        // the own lines, 2000 for another player's name and 3000 for what that player says.
        m_core.SetIntSetting(CFG_APP_TEXT_COLOR_1, 1000);
        m_core.SetIntSetting(CFG_APP_TEXT_COLOR_2, 2000);
        m_core.SetIntSetting(CFG_APP_TEXT_COLOR_3, 3000);
        // The old app is destroyed before the new one is built. A single reset(new PanelApp) would
        // have both alive for a moment, since the argument is built first. papp is then a typed
        // pointer to the object that app owns.
        app.reset();
        papp = new PanelApp;
        app.reset(papp);
        app->InitHallButtons();
        app->m_pMainWnd = &m_host;
        // The game these tests run as. A charge record with 686 is for this game, one with another
        // number is for another, and the advice address ends in it.
        app->m_commandLine.gameId = 686;
        m_clock.Install();
        m_clock.SetTick(100000);
    }
    // The fake clock is a member of the fixture, so it is uninstalled before the member is
    // destroyed.
    ~SidePanelTest() override { m_clock.Uninstall(); }

    // Works in two steps: AddObject lets the panel build its bars, and SetRect then lays them out.
    // The maximised flag is set before either, since the layout depends on it. With the defaults
    // the panel covers x 1000 to 1300 and y 20 to 720.
    TestPanel* MakePanel(int width = 300, int height = 700, bool maximised = false,
                         int left = 1000) {
        auto* panel = new TestPanel;
        panel->maximised = maximised;
        panel->SetName("SubSystem");
        m_objects->AddObject(panel, nullptr);
        plat::RECT r{left, 20, left + width, 20 + height};
        panel->SetRect(&r);
        return panel;
    }
    // Sends a command straight to the panel and expects the answer 1, so a command the panel does
    // not handle fails the test at once.
    void Command(TestPanel* panel, int32_t code, intptr_t p1 = 0, intptr_t p2 = 0) {
        EventRecord r;
        MakeEventRecord(&r, 0, code, p1, p2);
        EXPECT_EQ(panel->OnEvent(&r), 1);
    }
    // The panel and its bars gone (the engine keeps an object's children apart from it).
    void RemovePanel(TestPanel* panel) {
        // The bars are looked up by name among all objects. Any left behind would be found again
        // when the next case builds its own panel, so they are removed first and the panel after
        // them.
        for (const char* name :
             {"AdvertBar", "MatchListBar", "UserListBar", "ChatBox", "ActivityBar", "InputBar"})
            if (EntityBase* bar = m_objects->FindObject(name))
                m_objects->RemoveObject(bar->GetId());
        m_objects->RemoveObject(panel->GetId());
        // The check for leftovers comes after the pump, which gives pending removals their turn.
        Pump();
        for (const char* name : {"AdvertBar", "MatchListBar", "UserListBar", "ChatBox"})
            EXPECT_EQ(m_objects->FindObject(name), nullptr) << name;
    }
    // Frames on the panel's clock (the one installed), so the views' delayed redraws come.
    void Frames(int count = 5) {
        for (int i = 0; i < count; ++i) {
            // The installed clock stands still unless it is advanced, so without this step no
            // delayed redraw would fall due. The default of five frames covers 55 ms.
            m_clock.Advance(11);
            Frame();
        }
    }
    std::vector<std::string> SentTexts() {
        std::vector<std::string> texts;
        // Picks the chat requests by their code and reads the text from byte 48 up to the first
        // zero, so it relies on a zero following the text within the body.
        for (const auto& s : papp->client.sent)
            if (s.code == 201211)
                texts.emplace_back(reinterpret_cast<const char*>(s.body.data() + 48));
        return texts;
    }

    PanelApp* papp = nullptr;
    plat::FakeClock m_clock;
};

struct Top {
    double top, height;
};
// An object's position is its centre, so the top is half the height above it: the input bar, 60
// high and centred at 690, starts at 660.
Top TopOf(EntityBase* e) {
    return {e->GetY() - e->GetHeight() / 2, e->GetHeight()};
}

// ---- Layout ----

struct LayoutCase {
    const char* name;
    // The four switches of a case: match mode, the room option that hides players, looking on at a
    // game, and a maximised window. The first three are set on the app and the last on the panel.
    bool match, hidden, spectator, maximised;
    int activities, height;
    int userListHeight;  // -1: no user list
    int activityHeight;  // -1: no activity bar
    int chatHeight;      // 0: hidden
};

TEST_F(SidePanelTest, BarsStackFromTopToBottomForEveryKindOfRoomAndWindow) {
    // Advert 28+22+14+26*4+1 = 169; user list 24+14 + rows*20; input bar 60.
    const LayoutCase cases[] = {
        {"seated, hidden list", false, true, false, false, 0, 700, 78, -1, 700 - 169 - 78 - 60 - 2},
        {"spectator, hidden list, maximised", false, true, true, true, 0, 700, 118, -1, 351},
        {"spectator, hidden list, fitted", false, true, true, false, 0, 700, 98, -1, 371},
        {"six activities, maximised", false, false, false, true, 6, 700, 118, 102, 249},
        {"six activities, fitted", false, false, false, false, 6, 700, 98, 100, 271},
        {"three activities, maximised", false, false, false, true, 3, 700, 118, 52, 299},
        {"match mode", true, false, false, false, 0, 700, -1, -1, 700 - 180 - 60},
        {"too short for the chat box", false, false, false, false, 0, 300, 98, -1, 0},
    };
    // The chat box gets what the other bars leave. In the first case that is 700 - 169 - 78 - 60 -
    // 2 = 391; with six activities in a maximised window it is 700 - 169 - 118 - 102 - 60 - 2 =
    // 249. At a height of 300 the sum is 300 - 169 - 98 - 60 - 2 = -29, so the chat is hidden
    // instead.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode, the options and the activities are set before MakePanel, because the panel
        // decides which bars to build while it is being added.
        papp->m_matchMode = c.match;
        app->m_roomOptions = c.hidden ? ROOM_OPT_HIDE_PLAYERS : 0;
        app->m_commandLine.lookOn = c.spectator;
        for (int i = 0; i < c.activities; ++i) papp->AddActivity({i, 0, 0, "http://good.com/a"});
        TestPanel* panel = MakePanel(300, c.height, c.maximised);
        EntityBase* list = panel->FindObject("UserListBar");
        EntityBase* activity = panel->FindObject("ActivityBar");
        EntityBase* chat = panel->FindObject("ChatBox");
        EntityBase* input = panel->FindObject("InputBar");
        ASSERT_NE(chat, nullptr);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(panel->FindObject("AdvertBar") != nullptr, !c.match);
        EXPECT_EQ(panel->FindObject("MatchListBar") != nullptr, c.match);
        EXPECT_EQ(panel->GetSystemBarCanvas() != nullptr, !c.match);
        if (c.userListHeight < 0) {
            EXPECT_EQ(list, nullptr);
        } else {
            ASSERT_NE(list, nullptr);
            EXPECT_DOUBLE_EQ(TopOf(list).top, 20 + 169);
            EXPECT_DOUBLE_EQ(list->GetHeight(), c.userListHeight);
            EXPECT_DOUBLE_EQ(list->GetWidth(), 298);
            // The system bar's canvas lies behind the advert bar and the user list together, with
            // 2 pixels more: 98 + 169 + 2 = 269 for a list of 98.
            EXPECT_DOUBLE_EQ(panel->GetSystemBarCanvas()->GetHeight(), c.userListHeight + 169 + 2);
        }
        if (c.activityHeight < 0) {
            EXPECT_EQ(activity, nullptr);
        } else {
            ASSERT_NE(activity, nullptr);
            EXPECT_DOUBLE_EQ(activity->GetHeight(), c.activityHeight);
            // The activity bar starts one pixel below the user list, whose top is 169 below the
            // panel's.
            EXPECT_DOUBLE_EQ(TopOf(activity).top, 20 + 169 + c.userListHeight + 1);
        }
        EXPECT_EQ(chat->IsVisible() != 0, c.chatHeight > 0);
        if (c.chatHeight > 0) {
            EXPECT_DOUBLE_EQ(chat->GetHeight(), c.chatHeight);
            // Its bottom touches the input bar's top (within the half pixel of an odd height).
            EXPECT_NEAR(TopOf(chat).top + c.chatHeight, 20 + c.height - 60, 0.5);
        }
        EXPECT_DOUBLE_EQ(TopOf(input).top + 60, 20 + c.height);
        EXPECT_DOUBLE_EQ(input->GetWidth(), 301);
        // The next case must start clean: the bars would be found by name again, and activities
        // added to the app would pile up from case to case.
        RemovePanel(panel);
        papp->m_activeItems.clear();
    }
}

// ---- Own chat ----

TEST_F(SidePanelTest, OwnChatIsCutOnACharacterBoundaryAtSixtyOrTwoHundredFifty) {
    // No user is seated yet when the panel is made; the own record is filled in afterwards and is
    // read when a text is sent.
    TestPanel* panel = MakePanel();
    PlayerRecord& self = papp->Put(0, kSelf, "自己");
    const std::string ascii61(61, 'a');
    panel->WriteOwnChat(ascii61.c_str());
    // A two-byte character over byte 60: 59 ASCII bytes, then "中".
    m_clock.Advance(2000);
    // The text is 59 + 2 = 61 bytes long. A cut at 60 would keep the first half of the last
    // character, so the whole character goes and 59 bytes are sent.
    const std::string split = std::string(59, 'b') + "中";
    panel->WriteOwnChat(split.c_str());
    // Two seconds pass between the sends, since otherwise the throttle would drop the text and
    // fewer than three would arrive.
    m_clock.Advance(2000);
    // self refers to the app's own record, so the flag holds from the next send on and raises the
    // limit to the member's.
    self.userFlags = USER_FLAG_MEMBER;
    const std::string long300(300, 'c');
    panel->WriteOwnChat(long300.c_str());
    ASSERT_EQ(SentTexts().size(), 3u);
    EXPECT_EQ(SentTexts()[0], std::string(60, 'a'));
    EXPECT_EQ(SentTexts()[1], std::string(59, 'b'));
    // The member's 250 bytes still meet the request's text field of 61.
    EXPECT_EQ(SentTexts()[2], std::string(61, 'c'));
    // The member's limit is checked on the function itself, because the request's field is too
    // short to show a text of 250 bytes.
    EXPECT_EQ(CutChatText(long300.c_str(), kMemberChatLimit).size(), 250u);
    // Again one byte too many: 249 + 2 = 251 is over 250, and the split character is dropped
    // whole.
    const std::string memberSplit = std::string(249, 'd') + "中";
    EXPECT_EQ(CutChatText(memberSplit.c_str(), kMemberChatLimit), std::string(249, 'd'));
    // 0x81 is the lowest lead byte: its character does not fit either.
    EXPECT_EQ(CutChatText("ab\x81"
                          "\x40"
                          "cd",
                          3),
              "ab");
}

TEST(SideRecord, AWordIsReadOnlyWithItsFourBytesInTheRecord) {
    const uint8_t bytes[7] = {1, 0, 0, 0, 0, 2, 0};
    const SideRecord record{bytes, sizeof bytes};
    int32_t value = -1;
    // Bytes 3 to 6 are 0, 0, 2 and 0. Read with the lowest byte first they give 2 << 16 = 0x20000,
    // and they are the last four bytes of the seven.
    EXPECT_TRUE(record.Word(3, value));
    EXPECT_EQ(value, 0x20000);
    value = -1;
    // Offset 4 would need byte 7, one past the end. The read is refused and value keeps its -1, so
    // a caller must look at the answer or use WordOr0, which gives 0 instead.
    EXPECT_FALSE(record.Word(4, value));
    EXPECT_EQ(value, -1);
    EXPECT_EQ(record.WordOr0(4), 0);
}

TEST_F(SidePanelTest, OwnChatThrottleCountsTwoSecondsAcrossTheTickWrap) {
    TestPanel* panel = MakePanel();
    papp->Put(0, kSelf, "自己");
    m_clock.SetTick(0xFFFFF000u);
    panel->WriteOwnChat("one");
    m_clock.Advance(1999);  // wraps past zero
    // Dropped: only 1999 ms have passed since "one".
    panel->WriteOwnChat("two");
    m_clock.Advance(1);
    // Exactly 2000 ms after "one", which is enough. It also shows that the dropped "two" did not
    // start the wait again, since "two" came only 1 ms earlier.
    panel->WriteOwnChat("three");
    panel->WriteOwnChat("");  // empty: dropped, not counted
    EXPECT_EQ(SentTexts(), (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(panel->GetLastSendTime(), 0xFFFFF000u + 2000u);
    // The frame's 201211 body: the text at byte 48, a 128-byte body.
    ASSERT_EQ(papp->client.sent[0].body.size(), 128u);
    // Four bytes are compared, so the zero that ends the text is checked too.
    EXPECT_EQ(std::memcmp(papp->client.sent[0].body.data() + 48, "one", 4), 0);
}

TEST_F(SidePanelTest, PrivilegedAndOfflineUsersAreNeverThrottled) {
    TestPanel* panel = MakePanel();
    PlayerRecord& self = papp->Put(0, kSelf, "自己", USER_FLAG_PRIVILEGED);
    // The clock is not advanced anywhere in this test, so an ordinary online user would get only
    // the first of these texts through.
    panel->WriteOwnChat("a");
    panel->WriteOwnChat("b");
    EXPECT_EQ(SentTexts().size(), 2u);
    self.userFlags = 0;
    papp->m_offline = 1;
    panel->WriteOwnChat("<b>c");
    panel->WriteOwnChat("d");
    EXPECT_EQ(SentTexts().size(), 4u);
    // Only the two offline texts were written into the chat box by the panel itself. The two sent
    // online left no line there.
    ASSERT_EQ(panel->box->lines.size(), 2u);
}

TEST_F(SidePanelTest, OfflineOwnLineIsExact) {
    TestPanel* panel = MakePanel();
    papp->Put(0, kSelf, "自己", USER_FLAG_MEMBER);
    papp->m_offline = 1;
    // The brackets the user typed come out as #< and #>, so they show as characters and do not act
    // as markup. The member flag adds the picture in front, and both the name and the text take
    // the own colour, 1000.
    panel->WriteOwnChat("hi<x>");
    EXPECT_EQ(panel->box->lines,
              std::vector<std::string>{"<m=kq蓝钻><c=1000>我说: <c=1000>hi#<x#><><>\r\n"});
}

TEST_F(SidePanelTest, ChatCommandClearsTheInputAndCountsButIsNotSent) {
    TestPanel* panel = MakePanel();
    papp->Put(0, kSelf, "自己");
    auto* input = dynamic_cast<CInputBar*>(panel->FindObject("InputBar"));
    ASSERT_NE(input, nullptr);
    // The input is filled first, so the run count of 0 below proves that the command cleared it.
    input->AppendInput("/cmd");
    panel->WriteOwnChat("/cmd");
    EXPECT_EQ(input->GetInputBox()->GetRunCount(), 0);
    EXPECT_TRUE(SentTexts().empty());
    m_clock.Advance(1000);
    // The command was not sent but still set the time of the last send, so a text 1000 ms later
    // falls within the two seconds and is dropped.
    panel->WriteOwnChat("soon");  // within 2000 ms of the command
    EXPECT_TRUE(SentTexts().empty());
}

TEST_F(SidePanelTest, SendChatTextCommandFreesItsHeapText) {
    TestPanel* panel = MakePanel();
    papp->Put(0, kSelf, "自己");
    // Ownership passes to the panel with the command, so the text must come from new char[] and
    // must not be touched afterwards. Five letters and the zero make 6 bytes.
    char* text = new char[6];
    std::memcpy(text, "hello", 6);
    Command(panel, CMD_SEND_CHAT_TEXT, intptr_t(text));  // freed by the panel (ASan checks)
    // This text is handed over in the same way: 17 characters and the zero are the 18 bytes copied
    // below. It must not end up among the sent chat texts.
    char* notice = new char[20];
    std::memcpy(notice, "http://good.com/x", 18);
    Command(panel, CMD_NOTICE_TEXT, intptr_t(notice));
    EXPECT_EQ(SentTexts(), std::vector<std::string>{"hello"});
}

// ---- Input text ----

TEST_F(SidePanelTest, PutInputTextAppendsOrSends) {
    TestPanel* panel = MakePanel();
    papp->Put(0, kSelf, "自己");
    auto* input = dynamic_cast<CInputBar*>(panel->FindObject("InputBar"));
    ASSERT_NE(input, nullptr);
    // The last argument forces appending. Without it an empty input box would lead to sending at
    // once, as the third call shows.
    panel->PutInputText("#微笑", 0, 1);  // forced, empty box: appended
    EXPECT_NE(input->GetInputBox()->GetRunCount(), 0);
    EXPECT_TRUE(SentTexts().empty());
    panel->PutInputText("x", 0, 0);  // filled box: appended
    EXPECT_TRUE(SentTexts().empty());
    // The box has to be empty again, because text already in it turns the unforced call into an
    // append.
    input->ClearInput();
    panel->PutInputText("#大笑", 0, 0);  // empty box, not forced: sent at once
    EXPECT_EQ(SentTexts(), std::vector<std::string>{"#大笑"});
}

// ---- Notice writers ----

std::vector<uint8_t> Words(std::initializer_list<std::pair<size_t, int32_t>> words, size_t size) {
    // Builds a zeroed record and writes each value at its byte offset, lowest byte first: 123456
    // becomes 40 E2 01 00 in hex. The shift is done on the unsigned value, so negative numbers
    // work as well. Each offset must leave four bytes within size, since nothing checks it.
    std::vector<uint8_t> bytes(size, 0);
    for (auto [at, value] : words)
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
    return bytes;
}
// Writes text at an offset and grows the record where needed, so that one byte is left for the
// ending zero. A single letter at 52 makes a record of 53 bytes grow to 54. In a record that is
// already long enough, the zero has to be there beforehand.
void PutText(std::vector<uint8_t>& bytes, size_t at, const std::string& text) {
    if (bytes.size() < at + text.size() + 1) bytes.resize(at + text.size() + 1);
    std::memcpy(bytes.data() + at, text.data(), text.size());
}

struct WriterCase {
    const char* name;
    // The command that is sent with the record: the record's address goes in the first parameter
    // and its size in the second.
    int32_t code;
    std::vector<uint8_t> record;
    std::vector<std::string> lines;  // through the box's append
    std::string view;                // straight into the text view (its parsed text)
};

TEST_F(SidePanelTest, NoticeWritersWriteExactMarkup) {
    papp->Put(0, kSelf, "自己");
    papp->Put(1, 222, "张三", USER_FLAG_MEMBER);
    // A name that itself contains markup. The charge line must show it escaped, as #<c=1#>.
    papp->Put(2, 333, "<c=1>坏人", 0);
    // Tables are stored from 0 and shown from 1, so the line about the new table says 5.
    papp->SetTable(4);
    // Byte 32 holds the amount added, 100, and byte 24 the new balance, 5000. Destination 2 is a
    // game and 0 the safe box; the case with 5 gives an empty line. Currencies 0, 1 and 2 have
    // names, while 7 is left with the bare success message. Flags 1 and 2 choose the wording.
    auto charge = [](int32_t user, int32_t dest, int32_t currency, int32_t game, int32_t flags) {
        return Words(
            {{0, user}, {4, dest}, {8, currency}, {12, game}, {24, 5000}, {32, 100}, {40, flags}},
            44);
    };
    // The words count up from 1, so a mixed-up field shows in the text. The two lottery records
    // differ in order: the draws left come from byte 4 here and from byte 12 in the second, the
    // most allowed from byte 16 here and from byte 4 there.
    std::vector<uint8_t> lottery = Words({{0, 7}, {4, 1}, {8, 2}, {12, 3}, {16, 4}, {20, 5}}, 41);
    std::vector<uint8_t> lottery2 = Words({{0, 7}, {4, 1}, {8, 2}, {12, 3}, {16, 4}, {20, 5}}, 25);
    // With the words at 4 and 8 both 0 the line is just the text from byte 32, without a prize
    // code or counts.
    std::vector<uint8_t> draw0 = Words({{4, 0}, {8, 0}}, 49);
    PutText(draw0, 32, "谢谢参与");
    // Here the prize name stands at byte 32 and its code at byte 48. The differing words show the
    // source of each count: 3 left from byte 12, 4 used from 16, 5 played from 20.
    std::vector<uint8_t> drawCode =
        Words({{4, 1}, {8, 2}, {12, 3}, {16, 4}, {20, 5}, {24, 6}, {28, 7}}, 49);
    PutText(drawCode, 32, "话费");
    PutText(drawCode, 48, "A1");
    // The sender's name starts at byte 0, the kind is the word at byte 16, and the message starts
    // at byte 52. The name holds markup to show that it gets escaped.
    std::vector<uint8_t> broadcast = Words({{16, 1}}, 53);
    PutText(broadcast, 0, "<url=x>某人");
    PutText(broadcast, 52, "中奖了");
    // A sender name that fills its 16 bytes runs into the kind: read within the field.
    std::vector<uint8_t> fullName = Words({{16, 1}}, 53);
    // No zero follows the sixteen letters. Reading on would take in the kind's byte of 1, so the
    // expected line has exactly sixteen.
    std::memset(fullName.data(), 'n', 16);
    PutText(fullName, 52, "m");
    // Names two users. Only 222 carries the member flag, so only that player gets a line, and 333
    // gets none.
    std::vector<uint8_t> amulet = Words({{4, 222}, {8, 333}, {36, 10}, {40, 10}}, 48);
    amulet[0] = 1;
    std::vector<uint8_t> amulet2 = amulet;
    // The same record with 2 in its first byte writes no line at all.
    amulet2[0] = 2;
    std::vector<uint8_t> task = Words({{32, 0}}, 36);
    PutText(task, 0, "没有完成");
    std::vector<uint8_t> server(1, 0);
    PutText(server, 0, "<c=255>维护<>");
    // A take-out by user 222: kind 1 at byte 8, the amount 300 at 12, the balance 900 at 16 and
    // the base silver 50 at 20. A base silver of 0 leaves out the second line, while 1 is enough
    // to write it. Kind 9 writes nothing.
    std::vector<uint8_t> safeOut = Words({{0, 222}, {8, 1}, {12, 300}, {16, 900}, {20, 50}}, 24);
    std::vector<uint8_t> safeOther = Words({{0, 222}, {8, 9}}, 24);
    std::vector<uint8_t> safeBase0 = Words({{0, 222}, {8, 1}, {12, 300}, {16, 900}}, 24);
    std::vector<uint8_t> safeBase1 = Words({{0, 222}, {8, 1}, {12, 300}, {16, 900}, {20, 1}}, 24);

    const std::vector<WriterCase> cases = {
        {"charge into another game",
         CMD_CHARGE_RESULT,
         charge(kSelf, 2, 0, 1, 0),
         {" <z=kq系统通知> 您在其他游戏得到了<c=255>100<>两银子, 现有<c=255>5000<>两银子 \r\n"}},
        {"charge of another player",
         CMD_CHARGE_RESULT,
         charge(333, 2, 1, 686, 1),
         {" <z=kq系统通知> 玩家【#<c=1#>坏人】充值成功 得到了<c=255>100<>积分, "
          "现有<c=255>5000<>积分 \r\n"}},
        {"charge into the safe box",
         CMD_CHARGE_RESULT,
         charge(kSelf, 0, 2, 686, 2),
         {" <z=kq系统通知> 您充值活动奖励成功 得到了通宝<c=255>100<>, 请到保险箱领取 \r\n"}},
        {"charge of another currency",
         CMD_CHARGE_RESULT,
         charge(kSelf, 2, 7, 686, 0),
         {" <z=kq系统通知> 充值成功 \r\n"}},
        {"charge to another destination", CMD_CHARGE_RESULT, charge(kSelf, 5, 0, 686, 0), {""}},
        {"lottery state, empty text",
         CMD_LOTTERY_STATE,
         lottery,
         {"myID=123456, ntfID=7, \r\n剩余：1, 已玩：2, 3局一抽, 最大：4, 已用：5\r\n"}},
        {"lottery state 2, empty text",
         CMD_LOTTERY_STATE_2,
         lottery2,
         {"myID=123456, ntfID=7, \r\n剩余：3, 已玩：4, 2局一抽, 最大：1, 已用：5\r\n"}},
        {"draw of nothing", CMD_LOTTERY_DRAW, draw0, {" <z=kq系统通知> 谢谢参与\r\n"}},
        {"draw with a code",
         CMD_LOTTERY_DRAW,
         drawCode,
         {"抽中话费, 代号A1\r\n剩余：3, 已玩：5, 6局一抽, 最大：7, 已用：4\r\n"}},
        {"broadcast escaped",
         CMD_LOTTERY_BROADCAST,
         broadcast,
         {" <z=kq系统通知> 收到广播[抽奖]\r\n来自:#<url=x#>某人, 信息:中奖了\r\n"}},
        {"broadcast sender within its field",
         CMD_LOTTERY_BROADCAST,
         fullName,
         {" <z=kq系统通知> 收到广播[抽奖]\r\n来自:nnnnnnnnnnnnnnnn, 信息:m\r\n"}},
        {"amulet of the member only",
         CMD_AMULET_NOTICE,
         amulet,
         {" <m=kq蓝钻><c=2000>张三<>发动<c=2000>会员积分护身符<>技能，补回<c=255>10<>分\r\n"}},
        {"amulet flag 2", CMD_AMULET_NOTICE, amulet2, {}},
        {"task failed",
         CMD_TASK_REWARD_FAILED,
         task,
         {" <z=kq系统通知> 任务领奖失败：<c=255>没有完成<>\r\n"}},
        {"server text stays markup",
         CMD_SERVER_TEXT,
         server,
         {" <z=kq系统通知> <c=255>维护<>\r\n"}},
        {"safe box take-out",
         CMD_SAFEBOX_NOTICE,
         safeOut,
         {" <z=kq系统通知> <c=255>张三<>从保险箱中取出<c=255>300<>两银子, 现有<c=255>900<>两银子 "
          "\r\n",
          " <z=kq系统通知> 当前基础银为<c=255>50<>两 \r\n"}},
        {"safe box, other kind", CMD_SAFEBOX_NOTICE, safeOther, {}},
        {"safe box, no base silver",
         CMD_SAFEBOX_NOTICE,
         safeBase0,
         {" <z=kq系统通知> <c=255>张三<>从保险箱中取出<c=255>300<>两银子, 现有<c=255>900<>两银子 "
          "\r\n"}},
        {"safe box, base silver 1",
         CMD_SAFEBOX_NOTICE,
         safeBase1,
         {" <z=kq系统通知> <c=255>张三<>从保险箱中取出<c=255>300<>两银子, 现有<c=255>900<>两银子 "
          "\r\n",
          " <z=kq系统通知> 当前基础银为<c=255>1<>两 \r\n"}},
        {"moved to another table", CMD_TABLE_CHANGED, {}, {" <c=255>您已经被换到第5桌\r\n"}},
    };
    for (const WriterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new panel, so its lines hold nothing from the case before. The panel is
        // not given a rectangle, because these writers need the box but no layout.
        auto* panel = new TestPanel;
        panel->SetName("SubSystem");
        m_objects->AddObject(panel, nullptr);
        ASSERT_NE(panel->box, nullptr);
        EventRecord r;
        // The record is only lent: it stays in the case's vector, unlike the heap texts of the
        // chat command, which the panel frees.
        MakeEventRecord(&r, 0, c.code, intptr_t(c.record.data()), intptr_t(c.record.size()));
        panel->OnEvent(&r);
        EXPECT_EQ(panel->box->lines, c.lines);
        RemovePanel(panel);
    }
}

TEST_F(SidePanelTest, SeatLinesFollowTheRoomAndTheirSideEffects) {
    PlayerRecord& zhang = papp->Put(1, 222, "张三");
    // The nickname appears in square brackets after the name, and the table number 4 is shown as
    // 5.
    plat::SetFieldText(zhang.nickname, "小张");
    zhang.tableNo = 4;
    auto* panel = new TestPanel;
    panel->SetName("SubSystem");
    m_objects->AddObject(panel, nullptr);
    Command(panel, CMD_PLAYER_ENTER, intptr_t(&zhang));
    app->m_roomOptions = ROOM_OPT_HIDE_PLAYERS;
    // The same player enters again, now with the option that hides players set, so the line leaves
    // out the table number.
    Command(panel, CMD_PLAYER_ENTER, intptr_t(&zhang));
    PlayerRecord& watcher = papp->m_players.lookOns[0];
    watcher.userId = 444;
    plat::SetFieldText(watcher.name, "看客");
    // A privileged user looking on. Neither the arrival nor the departure may write a line, so the
    // five commands give only three lines.
    watcher.userFlags = USER_FLAG_PRIVILEGED;
    papp->m_players.lookOnCount = 1;
    Command(panel, CMD_LOOKON_ENTER, intptr_t(&watcher));
    Command(panel, CMD_LOOKON_LEAVE, intptr_t(&watcher));
    // The leave comes last because it clears the player's record, and the earlier lines need the
    // name in it.
    Command(panel, CMD_PLAYER_LEAVE, intptr_t(&zhang));
    EXPECT_EQ(panel->box->lines, (std::vector<std::string>{" <c=255>张三[小张]进入第5桌 \r\n",
                                                           " <c=255>张三[小张]进入 \r\n",
                                                           " <c=255>张三[小张]离开 \r\n"}));
    EXPECT_EQ(zhang.userId, 0);  // the leaving player's record is cleared
}

TEST_F(SidePanelTest, TableNumbersFromOutsideCountFromOneWithoutWrapping) {
    PlayerRecord& zhang = papp->Put(1, 222, "张三");
    // The number shown is normally one higher than the stored one, which would overflow here. Both
    // the player's table and the own one are therefore expected to stop at 2147483647.
    zhang.tableNo = INT32_MAX;
    papp->SetTable(INT32_MAX);
    auto* panel = new TestPanel;
    panel->SetName("SubSystem");
    m_objects->AddObject(panel, nullptr);
    Command(panel, CMD_PLAYER_ENTER, intptr_t(&zhang));
    Command(panel, CMD_TABLE_CHANGED);
    EXPECT_EQ(panel->box->lines,
              (std::vector<std::string>{" <c=255>张三进入第2147483647桌 \r\n",
                                        " <c=255>您已经被换到第2147483647桌\r\n"}));
}

TEST_F(SidePanelTest, ChatAndPanelLinesEscapeWhatPlayersWrote) {
    papp->Put(0, kSelf, "自己");
    papp->Put(1, 222, "张三", USER_FLAG_MEMBER);
    TestPanel* panel = MakePanel();
    ASSERT_NE(panel->box->spy, nullptr);
    // A chat record has the sender's id at byte 0 and its text at byte 48. The panel notices below
    // have their text at 36 and a kind at byte 8.
    std::vector<uint8_t> chat = Words({{0, 222}}, 48);
    PutText(chat, 48, "hi<url=http://e.test>x<>");
    std::vector<uint8_t> own = Words({{0, kSelf}, {8, 8}}, 36);
    PutText(own, 36, "<b>");
    // Kind 2 is written as it stands: its markup takes effect and no speaker is put in front.
    std::vector<uint8_t> plain = Words({{0, 222}, {8, 2}}, 36);
    PutText(plain, 36, "<c=255>系统<>");
    // No player has the id 999, so this spoken line has no known speaker and is left out of the
    // expected lines.
    std::vector<uint8_t> stranger = Words({{0, 999}, {8, 8}}, 36);
    PutText(stranger, 36, "x");
    // Building the panel may already have written into the view, so the record is emptied before
    // the commands are sent.
    panel->box->spy->lines.clear();
    for (auto* record : {&chat, &own, &plain, &stranger})
        Command(panel, record == &chat ? CMD_CHAT_TEXT : CMD_PANEL_NOTIFY, intptr_t(record->data()),
                intptr_t(record->size()));
    // A chat record shorter than its text's offset writes nothing.
    Command(panel, CMD_CHAT_TEXT, intptr_t(chat.data()), 40);
    // These writers go straight to the text view, so the spy's lines are compared and not those of
    // the box.
    EXPECT_EQ(panel->box->spy->lines,
              (std::vector<std::string>{
                  " <m=kq蓝钻><c=2000>张三说: <c=3000>hi#<url=http://e.test#>x#<#>\n",
                  " <c=1000>我说: #<b#>", "<c=255>系统<>"}));
}

// ---- Screenshot and advice page ----

TEST_F(SidePanelTest, ScreenshotFileNameAndAdviceAddress) {
    // The date and time are plain numbers without leading zeros: January 5 is 1 * 100 + 5 = 105,
    // and 08:04:09 is 8 * 10000 + 4 * 100 + 9 = 80409.
    EXPECT_EQ(CSidePanel::ScreenshotStem("qsjp", 123456, 2017, 105, 80409),
              "qsjp_123456_2017105_80409");
    TestPanel* panel = MakePanel();
    papp->m_room.webHost1[0] = 0;
    // Written after the panel was made, so the host has to be read when the address is asked for.
    // The game's number at the end comes from the command line.
    Write("qsjp.ini", "[ADVERT]\nAdviceHost=advice.good.com\n");
    EXPECT_EQ(panel->GetAdviceUrl(), "http://advice.good.com/advice.aspx?gameid=686");
}

// The screenshot at 2017-01-05 08:04:09 of user 123456: the desktop as a JPEG under the program
// folder's temp\ (made when missing), and the notice with a link to that folder; a screen that
// cannot be saved writes neither.
TEST_F(SidePanelTest, ScreenshotWritesTheDesktopAndSaysWhere) {
    plat::HeadlessDisplay* display = plat::GetHeadlessDisplay();
    ASSERT_NE(display, nullptr);
    plat::Window shown;  // a green window at (300, 200) on the desktop
    ASSERT_TRUE(shown.CreateEx(0, plat::RegisterWndClass(0).c_str(), "shot",
                               plat::WS_POPUP | plat::WS_VISIBLE, plat::RECT{300, 200, 500, 300}, 0,
                               0));
    // One 32-bit value per pixel, so a row of 200 pixels is the 800 bytes passed as the stride
    // below.
    std::vector<uint32_t> green(200 * 100, 0x00A000);
    ASSERT_EQ(plat::PresentWindow(shown.m_hWnd, green.data(), 200, 100, 800), 1);
    // A fixed time makes the file's name known beforehand.
    m_clock.SetLocalTime(2017, 1, 5, 8, 4, 9);
    TestPanel* panel = MakePanel();
    const std::string file = m_native + "/temp/qsjp_123456_2017105_80409.jpg";
    // The depth of 24 bits, which cannot be saved, has to come first: after the 32-bit round the
    // file exists, and the check that none was written would fail.
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        display->SetScreen(1024, 768, bits);
        panel->box->lines.clear();
        Command(panel, EVT_SIDE_SCREENSHOT);
        if (bits == 24) {
            EXPECT_FALSE(plat::FileExists(file));
            EXPECT_TRUE(panel->box->lines.empty());
            continue;
        }
        std::string bytes;
        ASSERT_TRUE(plat::ReadFileBytes(file, bytes));
        plat::Image shot;
        ASSERT_TRUE(plat::DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                      plat::IMAGE_FORMAT_JPG, &shot));
        EXPECT_EQ(shot.width, 1024);
        EXPECT_EQ(shot.height, 768);
        // The pixel at x 400, y 250 lies in the middle of the green window, which covers 300 to
        // 500 by 200 to 300. Rows are 1024 pixels wide with 4 bytes each.
        const uint8_t* inside = &shot.frames[0].pixels[size_t(250 * 1024 + 400) * 4];
        // JPEG loses a little colour, so the value may be off by up to 12.
        EXPECT_NEAR(inside[1], 0xA0, 12);  // the window's green, B G R order
        EXPECT_NEAR(inside[2], 0, 12);
        EXPECT_EQ(panel->box->lines,
                  (std::vector<std::string>{" <z=kq系统通知><c=255> 游戏截图已保存到<url_text=" +
                                            app->GetAppDir() + "temp\\,临时目录><c=255>\r\n"}));
    }
    shown.DestroyWindow();
    // The display is shared with other tests, so the changed screen size and depth are put back.
    display->Reset();
}

// ---- The game's columns ----

TEST_F(SidePanelTest, GameColumnsInASilverRoom) {
    // The flag is set before the panel is made, because the user list takes its columns from the
    // room when it is built.
    app->m_roomFlags = ROOM_FLAG_SILVER;
    TestPanel* panel = MakePanel();
    auto* list = dynamic_cast<CUserListBar*>(panel->FindObject("UserListBar"));
    ASSERT_NE(list, nullptr);
    std::vector<std::string> titles;
    for (const UserListColumn& column : list->GetColumns()) titles.emplace_back(column.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"用户名", "银子", "级别", "旁观对象"}));
}

// ---- The chat's scroll bar on screen ----

plat::RECT RectOf(const EntityBase* e) {
    // The conversion drops fractions, so an edge at 100.5 becomes 100. Comparisons of such
    // rectangles are therefore exact only to the pixel.
    return plat::RECT{int(e->GetLeft()), int(e->GetTop()), int(e->GetRight()), int(e->GetBottom())};
}

TEST_F(SidePanelTest, ChatScrollBarStaysBesideItsTextAndTheRestOfThePanelUntouched) {
    // The scroll bar's pictures must be there before the chat box is built. The 12 pixel width of
    // the bar below is theirs.
    AddPicture("ScrollBar_VertBack", Strip(12, 40, 1));
    AddPicture("ScrollBar_VertBtn", Strip(12, 20, 3));
    AddPicture("ScrollBar_VertPattern", Strip(6, 6, 1));
    AddPicture("ScrollBar_VertUpBtn", Strip(12, 12));
    AddPicture("ScrollBar_VertDownBtn", Strip(12, 12));
    TestPanel* panel = MakePanel(300, 560, false, 20);
    EntityBase* chat = panel->FindObject("ChatBox");
    ASSERT_NE(chat, nullptr);
    // At a height of 560 the chat still has room: 560 - 169 - 98 - 60 - 2 = 231.
    ASSERT_TRUE(chat->IsVisible());
    const ShownFrame before = Shown();
    const plat::RECT chatArea = RectOf(chat);

    // Forty system lines: far more than the chat shows, so its bar comes.
    for (int i = 0; i < 40; ++i) {
        const std::string line = " <c=255>系统消息 " + std::to_string(i) + "\r\n";
        // Names the base class's method outright, because the override in MarkupBox only records
        // the line and the view would stay empty.
        panel->box->CQsjpChatBox::AppendChatText(line.c_str());
    }
    // The views redraw with a delay, so the picture is taken only after a few frames.
    Frames();
    const ShownFrame after = Shown();
    SaveShown(before, "side_panel_chat_empty");
    SaveShown(after, "side_panel_chat_full");
    CChatTextView* view = panel->box->spy;
    ASSERT_TRUE(view->IsVScrollBarShown());
    ScrollBar* bar = view->GetVScrollBar();
    EXPECT_DOUBLE_EQ(bar->GetWidth(), 12);
    const plat::RECT barArea = RectOf(bar);
    const plat::RECT textArea = RectOf(view->GetTextCanvas());
    // The bar may touch the text but not cover it, and the next three checks keep it within the
    // chat's own area.
    EXPECT_GE(barArea.left, textArea.right) << "the bar stands right of the text";
    EXPECT_GE(barArea.top, chatArea.top);
    EXPECT_LE(barArea.bottom, chatArea.bottom);
    EXPECT_LE(barArea.right, chatArea.right);

    // The user list, advert bar and input bar look as they did; the chat has changed.
    EXPECT_EQ(Changed(before, after, chatArea, false), 0);
    EXPECT_GT(Changed(before, after, chatArea, true), 0);
    // The text beside the bar is no block of the bar's own art.
    EXPECT_NE(after.At(textArea.left + 20, (textArea.top + textArea.bottom) / 2),
              after.At(barArea.left + 1, (barArea.top + barArea.bottom) / 2));

    // The panel laid out again (as a resize of the window does) keeps the bar beside the text.
    plat::RECT r{20, 20, 320, 580};
    // The same rectangle as at the start, 20 to 320 by 20 to 580, so whatever differs afterwards
    // comes from laying out again and not from a new size.
    panel->SetRect(&r);
    Frames();
    EXPECT_DOUBLE_EQ(bar->GetWidth(), 12);
    EXPECT_EQ(Changed(before, Shown(), chatArea, false), 0);
}

}  // namespace
