// The hall channel between two real processes on a private bus: qsjp-hall starts the test
// client (tests/hall_client) with the hall's command line; the test reads what both print,
// types commands to the hall and posts operations to the client. The test process is a third
// process on the bus as well.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "framework/hall_crypt.h"
#include "framework/hall_protocol.h"
#include "net/net_helpers.h"
#include "platform/bus.h"
#include "platform/fs.h"
#include "platform/window.h"

// Spawns the hall with pipes on its input and output and follows both programs through the lines
// they print, as the client's output arrives on the same pipe. SetUp prepares a private directory,
// key and bus through environment variables, which must be set before StartHall because the
// children inherit them from here. A test then acts with Tell or Do, neither of which waits for a
// result, and takes the expected lines with Line. Untaken lines stay stored, so a missing line can
// be proved only after a later one has arrived.
extern char** environ;

namespace {

using namespace plat;
using Clock = std::chrono::steady_clock;

// SetUp writes this key to keys.ini and also loads it into the test process, where one test
// encrypts a reply itself.
constexpr char kKey[] = "2b7e151628aed2a6abf7158809cf4f3c";
constexpr UINT kCommand = WM_USER + 1;
// Only the number reaches the client, as the wParam of kCommand. A name inserted in the middle
// renumbers all that follow, so the client has to agree on the order.
enum Command : WPARAM {
    CMD_REPORT = 1,
    CMD_DROPPED,
    CMD_RESTART,
    CMD_OFFLINE,
    CMD_OPEN_URL,
    CMD_SIGN,
    CMD_APPEND_SIGN,
    CMD_SWITCH,
    CMD_HALL_FRAME,
    CMD_PLAYING,
    CMD_PING,
    CMD_EXIT,
};

// Runs of white space count as one separator, so no word is empty.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The value after a word of a printed line ("... bytes 544 ..." -> "544").
std::string After(const std::string& line, const std::string& word) {
    const std::vector<std::string> w = Words(line);
    // The word must match whole, and the first match counts. A word at the end of the line has no
    // value after it and gives an empty text.
    for (size_t i = 0; i + 1 < w.size(); ++i)
        if (w[i] == word) return w[i + 1];
    return "";
}

// One hall and one client for each test, in a directory of their own, so tests share no files and
// no bus.
class HallChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/qsjp_hall_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        Write("keys.ini", std::string("[Hall]\nKey=") + kKey + "\n");
        setenv("QSJP_PROGRAM_DIR", m_root.c_str(), 1);
        setenv("QSJP_SYSTEM_DIR", (m_root + "/system").c_str(), 1);
        setenv("QSJP_BUS_DIR", (m_root + "/bus").c_str(), 1);
        // The directory variables have just changed, so the program directory is reset before
        // anything uses it. TearDown does the same after removing them.
        ResetProgramDir();
        ASSERT_EQ(LoadHallKey(m_root + "/keys.ini"), 1);
        ASSERT_TRUE(BusStart());
    }
    void TearDown() override {
        for (pid_t pid : {m_clientPid, m_hallPid}) {
            // The pids stay -1 when a start failed. kill with -1 would signal every process the
            // user may signal, and with 0 the test's own group.
            if (pid <= 0) continue;
            kill(pid, SIGKILL);
            // This reaps the hall. The client is the hall's child and not ours, so for it waitpid
            // returns at once with an error.
            waitpid(pid, nullptr, 0);
        }
        if (m_in >= 0) close(m_in);
        if (m_out >= 0) close(m_out);
        // The bus keeps its directory under m_root, so it stops before that tree is removed.
        BusStop();
        LoadHallKey(m_root + "/none.ini");
        unsetenv("QSJP_PROGRAM_DIR");
        unsetenv("QSJP_SYSTEM_DIR");
        unsetenv("QSJP_BUS_DIR");
        ResetProgramDir();
        EXPECT_EQ(std::system(("rm -rf '" + m_root + "'").c_str()), 0);
    }

    // The ASSERT macros need a function returning void, and a failure leaves only this helper, not
    // the test that called it.
    void Write(const std::string& rel, const std::string& text) {
        FILE* f = fopen((m_root + "/" + rel).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }

    // Starts the hall (which starts the client) and waits until the client is ready.
    void StartHall(std::vector<std::string> args) {
        int toHall[2], fromHall[2];
        // Close-on-exec keeps our ends of the pipes out of the hall. The copies made by dup2 as 0
        // and 1 do not carry the flag and stay open there.
        ASSERT_EQ(pipe2(toHall, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(fromHall, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toHall[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromHall[1], 1);
        // The program name and client path go in front of the test's own arguments. argv points
        // into these strings, so args must not change once it is filled.
        args.insert(args.begin(), {QSJP_HALL, "--client", QSJP_HALL_CLIENT});
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn returns an error number directly and does not report through errno.
        ASSERT_EQ(posix_spawn(&m_hallPid, QSJP_HALL, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The hall's ends are closed here. If we kept the writing end of its output, a read would
        // never see the end of the stream after both children had gone.
        close(toHall[0]);
        close(fromHall[1]);
        m_in = toHall[1];
        m_out = fromHall[0];

        // If the line does not come in time, After gives an empty text and std::stoul throws, so
        // the test ends instead of going on with a window of 0.
        m_hallWindow = HWND(std::stoul(After(Line("hall: window"), "window")));
        m_clientPid = pid_t(std::stol(After(Line("hall: started client"), "client")));
        const std::string ready = Line("client: ready");
        ASSERT_FALSE(ready.empty()) << "the client did not start";
        m_main = HWND(std::stoul(After(ready, "main")));
        m_reply = HWND(std::stoul(After(ready, "reply")));
        m_commandWindow = HWND(std::stoul(After(ready, "command")));
    }

    // The first line not taken yet that begins with the prefix; empty after the time.
    std::string Line(const std::string& prefix, int timeoutMs = 10000) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        // seen outlives the inner loop, so lines already compared are not searched again after
        // each read. Lines with other prefixes stay in the list for later calls.
        for (size_t seen = 0;;) {
            for (; seen < m_lines.size(); ++seen) {
                if (m_lines[seen].rfind(prefix, 0) != 0) continue;
                std::string line = m_lines[seen];
                m_lines.erase(m_lines.begin() + long(seen));
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            // With a time-out of 0 only the lines already read are searched. That suits a check
            // for absence once a later line has been seen.
            if (left <= 0 || !ReadMore(int(left))) return "";
        }
    }
    // Whether any line begins with the prefix among those read so far (after a later line
    // showed that everything before it has been printed).
    bool Printed(const std::string& prefix) const {
        for (const std::string& l : m_lines)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // False means a time-out, an error or the end of the stream. True means that bytes came, not
    // that a line is complete.
    bool ReadMore(int timeoutMs) {
        pollfd fd{m_out, POLLIN, 0};
        if (poll(&fd, 1, timeoutMs) <= 0) return false;
        char buf[4096];
        const ssize_t n = read(m_out, buf, sizeof buf);
        if (n <= 0) return false;
        // A read can end inside a line. After "client: po" the piece waits here until "ng" and the
        // newline arrive, and only then is the line stored.
        m_partial.append(buf, size_t(n));
        for (size_t nl; (nl = m_partial.find('\n')) != std::string::npos;) {
            m_lines.push_back(m_partial.substr(0, nl));
            m_partial.erase(0, nl + 1);
        }
        return true;
    }

    void Tell(const std::string& command) {
        const std::string line = command + "\n";
        ASSERT_EQ(write(m_in, line.data(), line.size()), ssize_t(line.size()));
    }
    // Posting returns before the client has acted, so a test must wait for a printed line before
    // it relies on the effect.
    void Do(Command command, LPARAM arg = 0) {
        ASSERT_TRUE(PostMessage(m_commandWindow, kCommand, command, arg));
    }
    // Everything the client was asked before has been done and printed.
    void Sync() {
        // The ping is queued behind the earlier commands to the same window, so its answer shows
        // that they have been handled.
        Do(CMD_PING);
        ASSERT_FALSE(Line("client: pong").empty());
    }

    std::string m_root;
    // -1 marks a process not started or a pipe not open, and TearDown skips those.
    pid_t m_hallPid = -1, m_clientPid = -1;
    int m_in = -1, m_out = -1;
    std::vector<std::string> m_lines;
    std::string m_partial;
    HWND m_hallWindow = 0, m_main = 0, m_reply = 0, m_commandWindow = 0;
};

TEST_F(HallChannelTest, EnterRecordDecryptsToWhatTheHallWrote) {
    StartHall({"--user", "1001", "--table", "3", "--chair", "1", "--player", "1002:乙:0",
               "--looker", "1003:丙", "--levels", "新手|高手", "--match-item", "7:0:100:0:50"});
    EXPECT_EQ(Line("hall: message 37125"),
              "hall: message 37125 wParam " + std::to_string(m_main) + " lParam 3");
    // The space after the 1 matters: without it the prefix would also match record 14 and others
    // that begin with 1.
    const std::string sent = Line("hall: sent 1 ");
    const std::string got = Line("client: record 1 ");
    EXPECT_EQ(After(sent, "ok"), "1");
    // 444 + 176 + 3 x 320 + 360 + 128 + 64 bytes, padded to whole blocks.
    const std::string plain = After(sent, "plain");
    // The bytes are printed as hex, two digits each. 2132 bytes are padded to 2144 = 134 x 16, and
    // the 12 added bytes decrypt to zeros, which are the 24 digits below.
    ASSERT_EQ(plain.size(), 2u * 2132);
    EXPECT_EQ(After(got, "bytes"), "2144");
    EXPECT_EQ(After(got, "plain"), plain + std::string(2 * 12, '0'));
    EXPECT_EQ(After(got, "loaded"), "1");

    // The hall's other records reach the main window and decrypt to what it printed.
    for (const char* command : {"lookon 2001 丁", "quit-player 1002 0", "popup 1002", "ignored"}) {
        Tell(command);
        const std::string hall = Line("hall: sent ");
        const std::string client = Line("client: record ");
        EXPECT_EQ(After(hall, "sent"), After(client, "record")) << command;
        EXPECT_EQ(After(hall, "plain"), After(client, "plain")) << command;
    }
}

TEST_F(HallChannelTest, MatchModeGetsTheMatchRecord) {
    // Written before the start, so the file is there when the programs come up.
    Write("qsjp.ini", "[Test]\nIsMatch=1\n");
    StartHall({"--user", "1001", "--match", "--title", "比赛"});
    EXPECT_EQ(Line("hall: message 37144"),
              "hall: message 37144 wParam " + std::to_string(m_main) + " lParam 1001");
    const std::string got = Line("client: record 1 ");
    EXPECT_EQ(After(got, "bytes"), "2560");  // 2548 in whole blocks
    EXPECT_EQ(After(got, "loaded"), "1");
}

TEST_F(HallChannelTest, ReportsCarryAllTheirWordsOrAreNotSent) {
    StartHall({"--user", "1001", "--table", "3", "--chair", "2", "--game-id", "77"});
    ASSERT_EQ(After(Line("client: record 1 "), "loaded"), "1");
    struct Case {
        int dropped, restart, offline, withWindow;
        const char* kind;  // nullptr: nothing sent
    } cases[] = {
        {0, 0, 0, 1, "2"},     {1, 0, 0, 1, "5"},     {0, 0, 0, 0, "2"},
        {0, 1, 0, 1, nullptr}, {1, 0, 1, 1, nullptr},
    };
    for (const Case& c : cases) {
        Do(CMD_DROPPED, c.dropped);
        Do(CMD_RESTART, c.restart);
        Do(CMD_OFFLINE, c.offline);
        Do(CMD_REPORT, c.withWindow);
        ASSERT_FALSE(Line("client: report done").empty());
        // The hall prints its lines in order, so once this message is there a record sent by the
        // report has already been read. The search below can then use a time-out of 0.
        Do(CMD_HALL_FRAME, 0);  // a message the hall prints after whatever the report sent
        ASSERT_FALSE(Line("hall: message 34543").empty());
        const std::string record = Line("hall: record ", 0);
        if (!c.kind) {
            EXPECT_EQ(record, "") << c.dropped << c.restart << c.offline;
            continue;
        }
        const HWND window = c.withWindow ? m_main : 0;
        std::string words =
            std::to_string(window) + " 1001 3 2 0 0 " + std::to_string(c.dropped) + " 77 0 1";
        // Ten words stand before these, so 10 + 37 = 47 words of 4 bytes make the 188 bytes
        // expected. The seventh word repeats the dropped flag, which also turns the kind from 2
        // into 5.
        for (int i = 0; i < 37; ++i) words += " 0";
        EXPECT_EQ(record, std::string("hall: record ") + c.kind + " from " +
                              std::to_string(window) + " bytes 188 words " + words);
    }
}

TEST_F(HallChannelTest, OpenUrlSendsTheWholeRecordWithTheAddressCut) {
    StartHall({"--user", "1001", "--item", "9", "--game-id", "77"});
    ASSERT_FALSE(Line("client: record 1 ").empty());
    // An address of length 300 does not fit: 255 characters arrive, while the record keeps its
    // full 544 bytes.
    Do(CMD_OPEN_URL, 300);
    EXPECT_EQ(Line("client: open url"), "client: open url 1");
    const std::string record = Line("hall: record 11 ");
    EXPECT_EQ(After(record, "from"), std::to_string(m_main));
    EXPECT_EQ(After(record, "bytes"), "544");
    EXPECT_EQ(After(record, "window"), std::to_string(m_main));
    EXPECT_EQ(After(record, "user"), "1001");
    EXPECT_EQ(After(record, "game"), "77");
    EXPECT_EQ(After(record, "item"), "9");
    EXPECT_EQ(After(record, "flag"), "1");
    EXPECT_EQ(After(record, "urllen"), "255");
    EXPECT_EQ(After(record, "url").substr(0, 18), "http://127.0.0.1/r");
}

TEST_F(HallChannelTest, SwitchClosesOnlyWhenTheHallTookTheRecord) {
    StartHall({"--user", "1001", "--table", "4", "--chair", "1", "--item", "7", "--match-kind", "1",
               "--match-item", "7:0:100:0:50", "--match-item", "8:100:900:50:90"});
    ASSERT_EQ(After(Line("client: record 1 "), "loaded"), "1");

    Do(CMD_SWITCH, 8);
    EXPECT_EQ(Line("client: switch"), "client: switch 1");
    EXPECT_EQ(Line("hall: record 15 "),
              "hall: record 15 from 0 bytes 160 kind 1 user 1001 game 1 item 7 table 4 chair 1 "
              "target 8");
    // Taking this line also removes it from the list, so the Printed check at the end can find
    // only a second closing.
    EXPECT_FALSE(Line("client: main window closed").empty());

    // No such item, or a game being played: nothing is sent.
    Do(CMD_SWITCH, 9);
    EXPECT_EQ(Line("client: switch"), "client: switch 0");
    Do(CMD_PLAYING, 1);
    Do(CMD_SWITCH, 8);
    EXPECT_EQ(Line("client: switch"), "client: switch 0");
    // Play is ended again, or the next switch would be refused for that reason and never reach the
    // busy hall.
    Do(CMD_PLAYING, 0);

    // The hall does not answer within 5000 ms: the game stays open.
    Tell("busy 5600");
    ASSERT_FALSE(Line("hall: next record answered after").empty());
    Do(CMD_SWITCH, 8);
    EXPECT_EQ(Line("client: switch", 15000), "client: switch 1");
    Sync();
    EXPECT_FALSE(Printed("client: main window closed"));
}

TEST_F(HallChannelTest, SignAnsweredForTheUserOrAnotherAndAppended) {
    StartHall({"--user", "1001", "--sign", "s1&v_sign=0#"});
    ASSERT_FALSE(Line("client: record 1 ").empty());
    Do(CMD_SIGN);
    const std::string ask = Line("hall: message 37132");
    EXPECT_EQ(After(ask, "wParam"), std::to_string(m_reply));
    EXPECT_EQ(Line("client: sign reply"), "client: sign reply 1");
    // The bracket keeps this prefix apart from the "sign reply" lines.
    EXPECT_EQ(Line("client: sign ["), "client: sign [s1&v_sign=0#]");

    // Each request has an id of its own.
    Do(CMD_APPEND_SIGN, 0);
    // The sign is one parameter: its '&', '=' and '#' add or cut none.
    EXPECT_EQ(Line("client: append"),
              "client: append [http://a/b?uid=1001&sign=s1%26v_sign%3D0%23]");
    const std::string again = Line("hall: message 37132");
    EXPECT_NE(After(again, "lParam"), After(ask, "lParam"));
    Do(CMD_APPEND_SIGN, 1);
    EXPECT_EQ(Line("client: append"),
              "client: append [http://a/b?x=1&uid=1001&sign=s1%26v_sign%3D0%23]");

    // A reply for another user sets the event without a text: empty at once, no time-out.
    Tell("sign-user 999");
    ASSERT_FALSE(Line("hall: sign user now").empty());
    const auto start = Clock::now();
    Do(CMD_SIGN);
    EXPECT_EQ(Line("client: sign ["), "client: sign []");
    // Less than the full wait, which the test with the sign withheld measures at 5900 ms or more.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(5000));
}

TEST_F(HallChannelTest, SignWithheldIsEmptyAfterTheWait) {
    StartHall({"--user", "1001"});
    ASSERT_FALSE(Line("client: record 1 ").empty());
    Tell("withhold");
    ASSERT_FALSE(Line("hall: signs withheld").empty());
    const auto start = Clock::now();
    Do(CMD_SIGN);
    EXPECT_EQ(Line("client: sign [", 15000), "client: sign []");
    // The lower bound shows that the empty text came from the wait running out and not from an
    // early refusal.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(5900));
}

TEST_F(HallChannelTest, LateSignReplyIsDropped) {
    StartHall({"--user", "1001"});
    ASSERT_FALSE(Line("client: record 1 ").empty());
    // 6600 ms outlasts the client's wait, so the reply arrives when nobody is waiting for it any
    // more.
    Tell("delay 6600");
    ASSERT_FALSE(Line("hall: sign delay now").empty());
    Do(CMD_SIGN);
    EXPECT_EQ(Line("client: sign [", 15000), "client: sign []");
    EXPECT_EQ(Line("client: sign reply", 5000), "client: sign reply 0");
    EXPECT_EQ(After(Line("hall: sent 14 "), "ok"), "1");  // the client took it and dropped it
}

TEST_F(HallChannelTest, ThirdProcessCannotAnswerForTheHall) {
    StartHall({"--user", "1001"});
    ASSERT_FALSE(Line("client: record 1 ").empty());
    // The hall stays silent, so a sign that is not empty could come only from the reply made
    // below.
    Tell("withhold");
    ASSERT_FALSE(Line("hall: signs withheld").empty());
    Do(CMD_SIGN);
    const uint32_t id = uint32_t(std::stoul(After(Line("hall: message 37132"), "lParam")));

    // A well-formed reply with the right id and user, from a window of our own.
    Window own;
    ASSERT_TRUE(own.CreateEx(0, nullptr, "third", WS_POPUP, RECT{0, 0, 10, 10}, 0, 0));
    HallSignReply reply{};
    reply.userId = 1001;
    reply.requestId = id;
    SetFieldText(reply.sign, "forged");
    std::vector<uint8_t> bytes = RecordBytes(reply);
    // Encrypted in place with the same key the hall uses, so the sending window is what sets this
    // reply apart from a genuine one.
    ASSERT_EQ(EncryptHallData(uint32_t(bytes.size()), bytes.data(), bytes.data()), 1);
    COPYDATASTRUCT cds{COPYDATA_SIGN_REPLY, uint32_t(bytes.size()), bytes.data()};
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeout(m_reply, WM_COPYDATA, own.m_hWnd, LPARAM(&cds), SMTO_NORMAL,
                                   5000, &answer));
    EXPECT_EQ(Line("client: sign reply"), "client: sign reply 0");
    // Naming the hall's window instead is refused by the bus: we do not own it.
    EXPECT_FALSE(SendMessageTimeout(m_reply, WM_COPYDATA, m_hallWindow, LPARAM(&cds), SMTO_NORMAL,
                                    5000, &answer));
    // The request still runs to its end with an empty text, so the refused reply neither supplied
    // a sign nor finished the wait.
    EXPECT_EQ(Line("client: sign [", 15000), "client: sign []");
}

TEST_F(HallChannelTest, NothingGoesToAGoneHall) {
    StartHall({"--user", "1001", "--item", "7", "--match-item", "7:0:100:0:50", "--match-item",
               "8:0:100:0:50"});
    ASSERT_FALSE(Line("client: record 1 ").empty());
    Do(CMD_HALL_FRAME, 1);
    EXPECT_EQ(Line("client: hall frame"), "client: hall frame 1");
    EXPECT_EQ(Line("hall: message 34544"), "hall: message 34544 wParam 1001 lParam 0");

    // Only the hall's window goes. Its process keeps running and printing, which is how the
    // client's exit code can be read below.
    Tell("quit");
    ASSERT_FALSE(Line("hall: window gone").empty());
    Do(CMD_REPORT, 1);
    Do(CMD_OPEN_URL, 40);
    EXPECT_EQ(Line("client: open url"), "client: open url 0");
    Do(CMD_SIGN);
    EXPECT_EQ(Line("client: sign ["), "client: sign []");
    // As with the busy hall, the switch reports 1 although no record was taken, and the main
    // window has to stay open.
    Do(CMD_SWITCH, 8);
    EXPECT_EQ(Line("client: switch"), "client: switch 1");
    Do(CMD_HALL_FRAME, 0);
    EXPECT_EQ(Line("client: hall frame"), "client: hall frame 0");
    Do(CMD_EXIT, 3);
    EXPECT_EQ(Line("hall: client exited"), "hall: client exited 3");
    // The hall has already seen this process exit, so its number may belong to another one by now
    // and TearDown must not signal it.
    m_clientPid = -1;
    // The exit line comes after everything the client printed, so the absence of these lines is
    // conclusive without a Sync.
    EXPECT_FALSE(Printed("hall: record"));
    EXPECT_FALSE(Printed("client: main window closed"));
}

}  // namespace
