// The game's notification dispatcher: each code reaches its view handler through a recording
// view, short bodies and chairs off the table are dropped, the look-card and notice rules, and
// the settings files the notices and last week's rank write.
#include "game/qsjp_notify_handler.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/notify_codes.h"
#include "game/qsjp_app.h"
#include "game/qsjp_game_client.h"
#include "game/qsjp_table_view.h"
#include "platform/ini.h"
#include "platform/record_io.h"
#include "tests/temp_dir.h"

namespace {

// Feeds hand-built bodies to OnNotify and compares what the handler did with the app, the view,
// the client and the files. The fixture wires a TestHandler to one NotifyApp and one
// RecordingView. View calls are joined into one log string, so their order is checked too, while
// message boxes and request codes pile up in vectors on the app and its client. Settings files go
// to the test's own directory. User 1000 sits at chair 0, with 1001 and 1002 at chairs 1 and 2.
constexpr int32_t kOwnUser = 1000;

// Stands in for the connection: a request is noted by its code and answered at once.
class SendingClient : public CQsjpGameClient {
public:
    // Reports success (return 1, result 0, no text) and leaves the answer bytes alone, so a caller
    // goes on as after a good request that brought no data. The body sent is not kept, so tests
    // can check which requests were made and in what order, not their contents.
    int SendRequest(std::string& text, int32_t code, const void*, int32_t, int32_t& result,
                    std::vector<uint8_t>*, int) override {
        sent.push_back(code);
        result = 0;
        text.clear();
        return 1;
    }
    std::vector<int32_t> sent;
};

// The app with its client and its output replaced by recorders, so that no test opens a window or
// needs a server.
class NotifyApp : public CQsjpApp {
public:
    // Chair n gets user 1000 + n and the name "pn". The tests count on this: kOwnUser + 1 is a
    // seated player, 5000 is nobody at the table, and "p1" in a message proves that the chair was
    // looked up.
    NotifyApp() {
        m_chairNo = 0;
        m_commandLine.userId = kOwnUser;
        for (int chair = 0; chair < 3; ++chair) {
            m_players.seats[chair].userId = kOwnUser + chair;
            m_players.seats[chair].chair = chair;
            std::snprintf(m_players.seats[chair].name, 32, "p%d", chair);
        }
    }
    CGameServerClient* GetGameClient() override { return &client; }
    // Flattened to text|seconds|style, with the confirm event's first parameter added when there
    // is such an event. That last part lets a test see the amount which the confirm button would
    // carry, such as 380 in the silver test.
    void ShowMessageBox(const std::string& text, const EventRecord* ok, const EventRecord*,
                        int seconds, int style, const std::string&) override {
        boxes.push_back(text + "|" + std::to_string(seconds) + "|" + std::to_string(style) +
                        (ok ? "|" + std::to_string(ok->param1) : ""));
    }
    // Same line format as above but without an event part, so both kinds of box can be compared in
    // one vector.
    void ShowMessageBox2(const std::string& text, int seconds, int style,
                         const std::string&) override {
        boxes.push_back(text + "|" + std::to_string(seconds) + "|" + std::to_string(style));
    }
    void ShowChatLine(const std::string& text) override { chat.push_back(text); }
    void SetLookOn(int on) { m_commandLine.lookOn = on; }
    SendingClient client;
    std::vector<std::string> boxes, chat;
};

// Every slot the dispatcher reaches, written down as a line.
class RecordingView : public CQsjpTableView {
public:
    // Joins calls with ";" in the order they come and does not clear anything; Send empties the
    // log before each notification.
    void Note(const std::string& line) { log += (log.empty() ? "" : ";") + line; }
    void OnPlayerStarted(int chair) override { Note("started " + std::to_string(chair)); }
    // Keeps the length alone, which is enough to show that the whole body was passed on.
    void OnGameData(const uint8_t*, size_t length) override {
        Note("data " + std::to_string(length));
    }
    void OnPlayerOffline(int32_t user) override { Note("offline " + std::to_string(user)); }
    void OnLookCardAsked(const uint8_t*, size_t) override { Note("asked"); }
    void OnLookCardAnswer(const uint8_t*, size_t) override { Note("answer"); }
    void OnShowHandCards(const uint8_t*, size_t) override { Note("shown"); }
    void OnPlayerPass(const uint8_t*, size_t) override { Note("pass"); }
    // Notes the count and the first two cards. A card the body did not hold arrives as -1, so a
    // one-card play of card 7 reads "thrown 1 7 -1".
    void OnCardsThrown(const PlayCardsRecord& r) override {
        Note("thrown " + std::to_string(r.play.count) + " " + std::to_string(r.play.cards[0]) +
             " " + std::to_string(r.play.cards[1]));
    }
    void OnNextTurn(const uint8_t*, size_t) override { Note("turn"); }
    void OnPlayBegin() override { Note("begin"); }
    void OnTableWaitingNotify() override { Note("waiting"); }
    void OnRoundInfo(const uint8_t*, size_t) override { Note("round"); }
    void OnGameEnd() override { Note("end"); }
    void InitTable() override { Note("init"); }
    void OnMatchState12() override { Note("state12"); }
    void ShowStartButton() override { Note("start"); }
    void ScheduleDealFinish() override { Note("deal"); }
    void OnBombScored(const uint8_t*, size_t) override { Note("bomb"); }
    void OnVoicePhrase(int chair, int phrase) override {
        Note("phrase " + std::to_string(chair) + " " + std::to_string(phrase));
    }
    void OnExchangeActivity(int count) override { Note("exchange " + std::to_string(count)); }
    void ShowSignInReward(const uint8_t*, size_t) override { Note("signreward"); }
    void ShowTaskReward(const uint8_t*, size_t) override { Note("taskreward"); }
    void ShowTicketsGained(const uint8_t*, size_t) override { Note("tickets"); }
    void OnPanelNotify(const uint8_t*, size_t) override { Note("panel"); }
    void SetRankValues(int32_t a, int32_t b) override {
        Note("rank " + std::to_string(a) + " " + std::to_string(b));
    }
    void SetWeekRankValue(int32_t v) override { Note("week " + std::to_string(v)); }
    void SetOwnRankValue(int32_t v) override { Note("own " + std::to_string(v)); }
    void EnableRankButtons(int on) override { Note("buttons " + std::to_string(on)); }
    void ShowRankMark(int on) override { Note("mark " + std::to_string(on)); }
    void ShowOwnBoardValue(int32_t v) override { Note("board " + std::to_string(v)); }
    void GiveOwnExperience(int32_t v) override { Note("exp " + std::to_string(v)); }
    void RefreshBoard(int chair) override { Note("refresh " + std::to_string(chair)); }
    void SetSignInValues(int32_t a, int32_t b, int32_t c) override {
        Note("signin " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    }
    void MarkSignInDone() override { Note("signdone"); }
    void ShowSignInPanel() override { Note("signpanel"); }
    void SetNoticeTexts(const std::string& n, const std::string& b) override {
        Note("texts " + n + "|" + b);
    }
    void SetNoticeRead(int read) override { Note("read " + std::to_string(read)); }
    std::string log;
};

// The handler under test with its surroundings replaced: the dispatch code is the real one, while
// app, view and file paths come from the fields below.
class TestHandler : public CQsjpNotifyHandler {
public:
    CGameApp* App() override { return app; }
    CCardTableView* CardView() override { return view; }
    // The name is appended without a separator, so dir has to end with one. Both paths must stay
    // inside the test's directory, as the handler writes to them.
    std::string NotifyMsgPath() override { return dir + "NotifyMsg.ini"; }
    std::string GameIniPath() override { return dir + "qsjp.ini"; }
    // Borrowed pointers, set by the fixture's SetUp before anything is sent; the handler does not
    // own them.
    CGameApp* app = nullptr;
    CCardTableView* view = nullptr;
    std::string dir;
};

// A body of that length, zero but for the words given (index, value).
std::vector<uint8_t> Body(size_t length, std::initializer_list<std::pair<size_t, int32_t>> words) {
    std::vector<uint8_t> body(length, 0);
    // A word that would pass the end is skipped, so a short case can keep the words of its valid
    // twin. Word 3 covers bytes 12 to 15: it is written into a 16-byte body and left out of a
    // 15-byte one.
    for (auto [index, value] : words)
        if (index * 4 + 4 <= length) plat::SetLeI32(body.data() + index * 4, value);
    return body;
}

class GameNotifyTest : public TempDirTest {
protected:
    // The base SetUp has to come first, since m_dir is copied into the handler here and a later
    // change to it would not be seen.
    void SetUp() override {
        TempDirTest::SetUp();
        m_handler.app = &m_app;
        m_handler.view = &m_view;
        m_handler.dir = m_dir;
    }
    // Returns just the view calls of this one notification. Boxes, requests, seats and the playing
    // state are not reset and carry over to the next Send in the same test.
    std::string Send(int32_t code, const std::vector<uint8_t>& body) {
        m_view.log.clear();
        m_handler.OnNotify(code, body.data(), body.size());
        return m_view.log;
    }
    std::string Ini(const char* section, const char* key, const char* file = "NotifyMsg.ini") {
        return plat::GetPrivateProfileString(section, key, "<none>", m_dir + file);
    }

    // Declared before the handler that points to them, so the handler is destroyed first.
    NotifyApp m_app;
    RecordingView m_view;
    TestHandler m_handler;
};

// Where a length matters, the table has the least accepted length and one byte less, such as 912
// and 911 for NTF_ROUND_INFO. For chairs, counts and phrases it has values on both sides of the
// limit: 64 is the most cards a play may claim, so 65 is dropped, and phrase 11 passes while 12
// does not.
TEST_F(GameNotifyTest, EachCodeReachesItsViewHandlerAndBadBodiesAreDropped) {
    // Has to stay an aggregate. Braces then keep the arrays behind the word lists alive as long as
    // the table; a constructor taking the list would leave the field pointing at an array already
    // gone.
    struct Case {
        int32_t code;
        size_t length;
        std::initializer_list<std::pair<size_t, int32_t>> words;
        const char* expected;
    } cases[] = {
        {NTF_PLAYER_STARTED, 16, {{3, 1}}, "started 1"},
        {NTF_PLAYER_STARTED, 16, {{3, 3}}, ""},  // chair off the table
        {NTF_PLAYER_STARTED, 15, {{3, 1}}, ""},  // short
        {NTF_GAME_DATA, 24, {{2, 19840329}}, "data 24"},
        {NTF_GAME_DATA, 19, {}, ""},
        {NTF_PLAYER_OFFLINE, 4, {{0, 1001}}, "offline 1001"},
        {NTF_LOOK_CARD_ASKED, 4, {{0, 5000}}, "asked"},
        {NTF_LOOK_CARD_ANSWER, 24, {}, "answer"},
        {NTF_SHOW_HAND_CARDS, 12, {{1, 2}}, "shown"},
        {NTF_SHOW_HAND_CARDS, 12, {{1, -1}}, ""},
        {NTF_PLAYER_PASS, 36, {{2, 1}}, "pass"},
        {NTF_PLAYER_PASS, 36, {{2, 3}}, ""},
        {NTF_PLAYER_PASS, 35, {{2, 1}}, ""},
        {NTF_CARDS_THROWN, 68, {{15, 1}, {16, 7}}, "thrown 1 7 -1"},  // a one-card play
        {NTF_CARDS_THROWN, 64, {{15, 2}}, "thrown 2 -1 -1"},          // cards beyond the body
        {NTF_CARDS_THROWN, 68, {{15, 65}}, ""},
        {NTF_CARDS_THROWN, 68, {{15, -1}}, ""},
        {NTF_CARDS_THROWN, 63, {}, ""},
        {NTF_NEXT_TURN, 8, {}, "turn"},
        {NTF_PLAY_BEGIN, 0, {}, "begin"},
        {NTF_TABLE_WAITING, 0, {}, "waiting"},
        {NTF_ROUND_INFO, 912, {}, "round"},
        {NTF_ROUND_INFO, 911, {}, ""},
        {NTF_211080, 704, {}, "end"},
        {NTF_211080, 703, {}, ""},
        {NTF_GAME_STATE, 4084, {}, "init;state12"},
        {NTF_GAME_STATE, 4083, {}, ""},
        {NTF_VIEW_19840340, 0, {}, "deal"},
        {NTF_VIEW_19840341, 40, {{3, 2}}, "bomb"},
        {NTF_VIEW_19840341, 40, {{3, 3}}, ""},
        {NTF_VIEW_19840343, 8, {{0, 1}, {1, 11}}, "phrase 1 11"},
        {NTF_VIEW_19840343, 8, {{0, 1}, {1, 12}}, ""},
        {NTF_VIEW_19840343, 8, {{0, 1}, {1, -1}}, ""},
        {NTF_VIEW_19840343, 8, {{0, 3}, {1, 0}}, ""},
        {NTF_400003, 8, {{0, 4}, {1, 5}}, "rank 4 5"},
        {NTF_400005, 20, {{4, 9}}, ""},  // a player, not a spectator
        {NTF_400006, 4, {{0, 0}}, "exchange 0"},
        {NTF_TICKETS_GAINED, 8, {{0, kOwnUser}, {1, 3}}, "tickets"},
        {NTF_TICKETS_GAINED, 8, {{0, kOwnUser + 1}, {1, 3}}, ""},
        // The own chair takes the second value as its rank, so the buttons are enabled.
        {NTF_RANK_LIST, 64, {{3, 0}, {5, 7}, {6, 8}}, "board 7;buttons 1;mark 1;own 8;refresh 0"},
        {NTF_RANK_LIST, 64, {{3, 2}, {5, 7}, {6, 8}}, "refresh 2"},
        {NTF_RANK_LIST, 64, {{3, 5}, {5, 7}, {6, 8}}, ""},
        {NTF_400002, 28, {{1, 1}, {2, 6}}, "refresh 1"},
        {NTF_400001, 60, {{0, 3}, {1, 4}, {2, 5}}, "refresh 0;refresh 1;refresh 2;buttons 1;own 3"},
        {NTF_SIGN_IN_RESULT,
         40,
         {{0, kOwnUser}, {4, 100}, {5, 20}, {6, 3}, {7, 1}, {8, 2}},
         "signin 3 1 2;signreward;exp 20"},
        {NTF_SIGN_IN_RESULT, 40, {{0, kOwnUser}, {9, 1}}, "signdone"},
        {NTF_SIGN_IN_RESULT, 40, {{0, kOwnUser + 1}}, ""},
        {NTF_TASK_REWARD_RESULT, 28, {{0, kOwnUser}, {4, 1}, {5, 50}, {6, 9}}, "taskreward;exp 9"},
        {NTF_TASK_REWARD_RESULT, 28, {{0, kOwnUser}, {4, 0}}, ""},
        {NTF_211200, 36, {{0, kOwnUser}, {2, 0x100}}, "panel"},
        {NTF_211200, 36, {{0, kOwnUser}, {2, 0x80}}, ""},
        {NTF_SILVER_SHORT, 16, {{3, 500}}, "start"},
        {NTF_SILVER_SHORT, 12, {{0, kOwnUser}}, ""},
    };
    for (const Case& c : cases) {
        // The cases share one app, and NTF_ROUND_INFO sets it playing. A table waiting
        // notification is ignored during a game, so without this reset a case's result would
        // depend on the cases before it.
        m_app.ClearPlaying();
        EXPECT_EQ(Send(c.code, Body(c.length, c.words)), c.expected)
            << c.code << " with " << c.length << " bytes";
    }
}

// The steps build on each other: round info starts the game, play begin adds its flags, the result
// ends it, and only then is a full state record sent.
TEST_F(GameNotifyTest, GameStateRecordsFollowTheRoundResultAndPlayBegin) {
    Send(NTF_ROUND_INFO, Body(912, {}));
    EXPECT_EQ(m_app.IsPlaying(), 1);
    Send(NTF_PLAY_BEGIN, {});
    // 257 is 0x101, two separate bits. The comparison is exact, so an additional flag fails as
    // well as a missing one.
    EXPECT_EQ(m_app.GetGameStateHolder()->GetStateFlags(), 257);
    // A table waiting notification during the game changes nothing.
    EXPECT_EQ(Send(NTF_TABLE_WAITING, {}), "");
    Send(NTF_211080, Body(704, {}));
    EXPECT_EQ(m_app.IsPlaying(), 0);
    // The whole state record is taken.
    Send(NTF_GAME_STATE, Body(4084, {{0, 77}, {1020, 99}}));
    EXPECT_EQ(plat::GetLeI32(m_app.GetGameState()), 77);
    // Word 1020 starts at byte 4080 and ends at 4084, the record's full length, so a copy that
    // stopped early would miss this value.
    EXPECT_EQ(plat::GetLeI32(m_app.GetGameState() + 4080), 99);
}

TEST_F(GameNotifyTest, ALookCardRequestIsShownOnlyWhenAllowed) {
    // User 5000 has no seat, so no player's state can be the reason for a refusal in the first
    // check.
    const auto ask = Body(4, {{0, 5000}});
    m_app.SetGameSettings(0, 0, 1, 0, 0);  // RejectKanPaiAsk = 1
    EXPECT_EQ(Send(NTF_LOOK_CARD_ASKED, ask), "");
    // Allowed again before the seat check; otherwise the next empty log could come from the
    // setting and would prove nothing about the seat.
    m_app.SetGameSettings(0, 0, 0, 0, 0);
    // The state is put on the seat of user 1001. That user's request is dropped while 5000's gets
    // through with the same settings, so the asker is matched to a seat by its user id.
    m_app.GetPlayerTable().seats[1].runState = 2;
    EXPECT_EQ(Send(NTF_LOOK_CARD_ASKED, Body(4, {{0, kOwnUser + 1}})), "");
    EXPECT_EQ(Send(NTF_LOOK_CARD_ASKED, ask), "asked");
}

TEST_F(GameNotifyTest, TheLastNotificationKeepsTheGameMessageCode) {
    // The body is a temporary that ends with this statement, so the handler must take what it
    // needs during the call. For NTF_GAME_DATA that is word 2, bytes 8 to 11.
    m_handler.RecordLastNotify(NTF_GAME_DATA, Body(20, {{2, 19840330}}).data(), 20);
    EXPECT_EQ(m_handler.GetLastNotify().parameter, 19840330);
    m_handler.RecordLastNotify(NTF_PLAYER_PASS, Body(36, {{2, 5}}).data(), 36);
    // The same word holds 5 here but is not taken, because the code is not NTF_GAME_DATA. The 0
    // also shows that the parameter of the notification before is not left standing.
    EXPECT_EQ(m_handler.GetLastNotify().parameter, 0);
    EXPECT_EQ(m_handler.GetLastNotify().length, 36);
}

TEST_F(GameNotifyTest, EqualNoticeVersionsFillTheViewAndANewOneAsksForTheTexts) {
    WriteNative("NotifyMsg.ini",
                "[notify]\nversion=3\nmsg=hello\n1000_read=3\n[broadcast]\nversion=4\nmsg=all\n");
    // Word 0 is the notice version and word 1 the broadcast version. Both match the file, so its
    // texts go to the view and no request is made. The file has 3 under the own user's read key,
    // equal to the notice version, and the notice is shown as read.
    EXPECT_EQ(Send(NTF_NOTIFY_MESSAGE, Body(8, {{0, 3}, {1, 4}})), "texts hello|all;read 1");
    EXPECT_TRUE(m_app.client.sent.empty());
    // One differing version is enough: the notice is still 3, but the broadcast is 5 against the 4
    // in the file. The view gets nothing yet.
    EXPECT_EQ(Send(NTF_NOTIFY_MESSAGE, Body(8, {{0, 3}, {1, 5}})), "");
    EXPECT_EQ(m_app.client.sent, std::vector<int32_t>{400010});
    // Versions of 0 or below are ignored.
    EXPECT_EQ(Send(NTF_NOTIFY_MESSAGE, Body(8, {{0, 0}, {1, 5}})), "");
    // The broadcast version 5 still differs from the file, so the count would be 2 if the notice
    // version 0 had not stopped the check.
    EXPECT_EQ(m_app.client.sent.size(), 1u);
}

TEST_F(GameNotifyTest, ABroadcastWritesItsTextsOnOneLineEachAndTodaysKey) {
    WriteNative("NotifyMsg.ini", "[notify]\nversion=3\n[broadcast]\nversion=4\n");
    // Layout of the 2072 bytes: versions in words 4 and 5, the notice text at byte 24, the
    // broadcast text at 1048, each field 1024 bytes long (24 + 1024 = 1048, 1048 + 1024 = 2072).
    auto body = Body(2072, {{4, 5}, {5, 6}});
    // Written as it stands, the part after the line break would become a second version key in the
    // file. The break has to be removed, which joins the two pieces.
    const char notice[] = "line1\r\nversion=99";
    std::memcpy(body.data() + 24, notice, sizeof notice);
    // With no terminator the text is cut to 1023 characters, leaving room for a zero within the
    // field.
    std::memset(body.data() + 1048, 'b', 1024);  // no zero inside its field
    plat::SetLeI32(body.data() + 0, 0);
    EXPECT_EQ(Send(NTF_BROADCAST_MESSAGE, body),
              "read 0;texts line1version=99|" + std::string(1023, 'b'));
    // 5 from the body and not 99 from the text.
    EXPECT_EQ(Ini("notify", "version"), "5");
    EXPECT_EQ(Ini("notify", "msg"), "line1version=99");
    EXPECT_EQ(Ini("broadcast", "version"), "6");
    const plat::SYSTEMTIME t = plat::GetLocalTime();
    char key[32];
    std::snprintf(key, sizeof key, "%d_%04d%02d%02d", kOwnUser, t.wYear, t.wMonth, t.wDay);
    EXPECT_EQ(Ini("broadcast", key), "0");
}

TEST_F(GameNotifyTest, LastWeeksRankIsKeptOnOneLineAndMayAskForTheRankList) {
    // Word 0 names the user. In the expected log word 5 comes back as the board value, word 7 as
    // the week's rank and words 9 to 11 as the sign-in values; word 6 becomes the seat's level.
    // The text starts at byte 160.
    auto body = Body(200, {{0, kOwnUser}, {5, 3}, {6, 2}, {7, 11}, {9, 5}, {10, 0}, {11, 4}});
    const char text[] = "rank 7\nfoo=bar";
    std::memcpy(body.data() + 160, text, sizeof text);
    EXPECT_EQ(Send(NTF_LAST_WEEK_RANK, body), "rank 0 0;signin 5 0 4;signpanel;board 3;week 11");
    EXPECT_EQ(m_app.GetSeat(0)->levelId, 2);
    EXPECT_EQ(Ini("LastWeekRank", "1000", "qsjp.ini"), "rank 7foo=bar");
    // Had the line break been kept, "foo" would be a key of its own in this section.
    EXPECT_EQ(Ini("LastWeekRank", "foo", "qsjp.ini"), "<none>");
    // Byte 32 is word 8, which was 0 in the first send. The list of requests below holds exactly
    // one entry after both sends, so the first one asked for nothing.
    plat::SetLeI32(body.data() + 32, 1);
    Send(NTF_LAST_WEEK_RANK, body);
    EXPECT_EQ(m_app.client.sent, std::vector<int32_t>{REQ_RANK_LIST});
    // Another user's rank and a spectator's are ignored.
    plat::SetLeI32(body.data(), kOwnUser + 1);
    EXPECT_EQ(Send(NTF_LAST_WEEK_RANK, body), "");
}

// Word 1 is the chair and word 2 tells a forced exit from a plain one. Words 5 and 6 are the score
// and silver taken; they arrive negative and are shown without the sign, so -40 and -3 read as 40
// and 3.
TEST_F(GameNotifyTest, ReturnToHallNamesTheChairThatLeft) {
    Send(NTF_RETURN_TO_HALL, Body(28, {{1, 1}}));
    // back() on an empty vector is undefined, so the test has to stop here when no box was shown.
    ASSERT_FALSE(m_app.boxes.empty());
    EXPECT_EQ(m_app.boxes.back(), "p1 已经离开，游戏结束。|10|48");
    EXPECT_EQ(m_app.IsReturnedToHall(), 1);
    Send(NTF_RETURN_TO_HALL, Body(28, {{1, 2}, {2, 1}, {5, -3}, {6, -40}}));
    EXPECT_EQ(m_app.boxes.back(), "p2 已经强行退出，游戏结束。(扣除40两,3分)|10|48");
    // A chair off the table has no name to show, so the number of boxes must stay the same.
    const size_t shown = m_app.boxes.size();
    Send(NTF_RETURN_TO_HALL, Body(28, {{1, 7}}));
    EXPECT_EQ(m_app.boxes.size(), shown);
}

TEST_F(GameNotifyTest, SilverShortAtStartOffersTheMissingAmount) {
    // 500 needed less the 120 held leaves 380. The figure is expected twice, in the text and as
    // the confirm event's parameter, so the player is offered the amount the message names.
    m_app.GetSeat(0)->silver = 120;
    Send(NTF_SILVER_SHORT, Body(16, {{3, 500}}));
    ASSERT_EQ(m_app.boxes.size(), 1u);
    EXPECT_EQ(m_app.boxes[0],
              "您的银子不够了（还差380两），无法开始游戏！是否从保险箱中取银？|15|53|380");
    // A difference beyond a word stays at the word's end.
    Send(NTF_SILVER_SHORT, Body(16, {{3, INT32_MIN}}));
    EXPECT_EQ(m_app.boxes.back(),
              "您的银子不够了（还差-2147483648两），无法开始游戏！是否从保险箱中取银？|15|53|-"
              "2147483648");
}

TEST_F(GameNotifyTest, ActivityCountsAskForTheExchangeAndTheTableNoticeFitsTheQrRecord) {
    // A count above zero is passed to the view and also triggers one request.
    EXPECT_EQ(Send(NTF_400006, Body(4, {{0, 5}})), "exchange 5");
    EXPECT_EQ(m_app.client.sent, std::vector<int32_t>{400008});
    // The server's QR record: the show word and a text with its zero.
    EXPECT_EQ(NotifyLeastLength(NTF_TABLE_NOTICE, 3), 4);
}

}  // namespace
