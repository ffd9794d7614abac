// The game's table view's silver services against a scripted server: the automatic take-out
// (200043 challenge, 200041 withdrawal), the daily subsidy (214010 settings, 200040 safe box,
// 214000 claim) with its dated counters in WelfareConfig.ini, the share link through the shell
// recorder, the exchange page's toggle and the reward animations.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine_ui/picture_number.h"
#include "framework/common_utils.h"
#include "framework/game_frame_wnd.h"
#include "framework/request_codes.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "services/auto_deposit_panel.h"
#include "services/auto_take_key_pad_dlg.h"
#include "services/qr_code_panel.h"
#include "services/resource_web_dlg.h"
#include "tests/game/placed_rects.h"
#include "tests/game/qsjp_view_fixture.h"

namespace {

// Seat 0's user id, used in the command line, the scripted replies and the reward records. The
// signed query in AppendUserSign spells the same number out as text, so the two have to change
// together.
constexpr int32_t kOwnUser = 1000;

// Packs the words at four-byte steps in the host's byte order and leaves the rest zero:
// Words({kOwnUser, 200}, 32) fills 8 bytes and keeps 24 zero. The copy has no bounds check, so
// size must be at least four times the number of words.
std::vector<uint8_t> Words(std::initializer_list<int32_t> words, size_t size) {
    std::vector<uint8_t> bytes(size);
    size_t at = 0;
    for (int32_t w : words) {
        std::memcpy(bytes.data() + at, &w, 4);
        at += 4;
    }
    return bytes;
}

// What the server answers a request: sent or not, the result word, the reply and its text.
struct Answer {
    // The defaults describe a request that was sent, succeeded and brought an empty reply. A code
    // with no script gets exactly this.
    int sent = 1;
    int32_t result = ERR_SUCCESS;
    std::vector<uint8_t> reply;
    std::string text;
};

// A reply with the result word, and a request refused with the server's text.
Answer Reply(int32_t result, std::vector<uint8_t> bytes = {}) {
    // The request still counts as sent, so an error passed here reaches the caller through the
    // result word and not through the return value.
    Answer a;
    a.result = result;
    a.reply = std::move(bytes);
    return a;
}
// Failure shows in the return value of 0 alone; the result word stays ERR_SUCCESS.
Answer Refused(const char* text) {
    Answer a;
    a.sent = 0;
    a.text = text;
    return a;
}

// Stands in for the server: each request is recorded, then answered at once from the table, so a
// command's whole exchange is over when the call returns.
class ScriptedClient : public CQsjpGameClient {
public:
    int SendRequest(std::string& text, int32_t code, const void* data, int32_t length,
                    int32_t& result, std::vector<uint8_t>* reply, int) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // The bytes are copied because the tests read them after the caller's buffer may be gone.
        sent.push_back({code, std::vector<uint8_t>(bytes, bytes + length)});
        // The count() test keeps operator[] from adding an entry for a code nobody scripted.
        const Answer a = answers.count(code) ? answers[code] : Answer{};
        result = a.result;
        text = a.text;
        if (reply) *reply = a.reply;
        return a.sent;
    }
    // The codes sent since the last call.
    std::vector<int32_t> Codes() {
        // Emptying the record here makes each expectation cover just the requests since the one
        // before. It also invalidates pointers obtained from Sent().
        std::vector<int32_t> codes;
        for (const SentRequest& r : sent) codes.push_back(r.code);
        sent.clear();
        return codes;
    }
    std::map<int32_t, Answer> answers;
    std::vector<SentRequest> sent;
};

// The arguments of one ShowMessageBox call. Of the OK event just the code is kept, 0 when there
// was none, since the event itself belongs to the caller.
struct Box {
    std::string text;
    int seconds = 0, style = 0;
    std::string face;
    int32_t ok = 0;
};

// The application with its outside contacts replaced: requests go to the scripted client, chat
// lines and message boxes are collected, and signing gives a fixed text. The view pointer is null
// until the fixture has built the view.
class SilverApp : public CQsjpApp {
public:
    SilverApp() {
        // Chair 0 matches the seat that Own() returns in the fixture.
        m_chairNo = 0;
        m_commandLine.userId = kOwnUser;
    }
    CGameServerClient* GetGameClient() override { return &client; }
    EngineObject* GetGameView() override { return view; }
    int HasSafeBox() override { return 1; }
    int IsPlaying() override { return playing; }
    void ShowChatLine(const std::string& text) override { chat.push_back(text); }
    // The signature is constant, so a test can compare the end of a signed address literally;
    // unsigned addresses come back unchanged.
    std::string AppendUserSign(const std::string& url, int withSign) override {
        return withSign ? AppendUrlQuery(url, "uid=1000&sign=S1GN") : url;
    }
    void ShowMessageBox(const std::string& text, const EventRecord* ok, const EventRecord*,
                        int seconds, int style, const std::string& face) override {
        boxes.push_back({text, seconds, style, face, ok ? ok->code : 0});
    }
    void SetLookOn(int on) { m_commandLine.lookOn = on; }
    CQsjpGameStateHolder& Holder() {
        return *dynamic_cast<CQsjpGameStateHolder*>(GetGameStateHolder());
    }
    // Hands over the lines and leaves the list empty, so the next expectation starts from nothing.
    std::vector<std::string> TakeChat() { return std::exchange(chat, {}); }

    ScriptedClient client;
    EngineObject* view = nullptr;
    int playing = 0;
    std::vector<std::string> chat;
    std::vector<Box> boxes;
};

// A program folder with a hall beside it, made before the application that reads them.
struct ProgramFolder {
    ProgramFolder() {
        char tmpl[] = "/tmp/qsjp_silver_XXXXXX";
        // mkdtemp writes the unique name over the X characters, which is why the template is a
        // local array and not a string literal. If it fails, dir stays empty and the destructor
        // removes nothing.
        if (::mkdtemp(tmpl)) dir = std::string(tmpl) + "/";
        ::setenv("QSJP_PROGRAM_DIR", dir.c_str(), 1);
        ::setenv("QSJP_SYSTEM_DIR", (dir + "system").c_str(), 1);
        plat::ResetProgramDir();
        plat::CreateDirectoryTree(dir + "system/");
        plat::CreateDirectoryTree(dir + "hall/users/");
        // Points the settings at a hall inside the temporary folder. The path and the users folder
        // are all that is set up; no hall program is created.
        plat::WritePrivateProfileString("SYSTEM", "ExePath", (dir + "hall/hall.bin").c_str(),
                                        (dir + "system/vlmo.ini").c_str());
    }
    // Environment variables belong to the whole process, so they are removed again for the tests
    // that run later.
    ~ProgramFolder() {
        ::unsetenv("QSJP_PROGRAM_DIR");
        ::unsetenv("QSJP_SYSTEM_DIR");
        plat::ResetProgramDir();
        if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string dir;
};

// Builds the table view over a scripted application with known silver, time and hosts. Tests
// change one of these, issue a command, then compare the requests, boxes and chat lines it caused.
class SilverTest : public QsjpViewTest {
protected:
    SilverTest() {
        for (const char* name : {"加银子", "加经验"}) AddPicture(name, Strip(44, 24, 1));
        AddPicture("奖励数字", Strip(16, 22, 12));
        AddPicture("digit_ticket", Strip(12, 18, 12));
        for (const char* name : {"aniGetTickets01", "aniGetTickets02", "aniGetTickets03"})
            AddPicture(name, Animated(Strip(80, 40, 6)));
        AddPicture("系统信息框模板", Strip(40, 40, 2));
        AddPicture("系统信息框_关闭", Strip(20, 20, 4));
        AddPicture("系统通知框_按钮", Strip(34, 30, 4));
        // From here on the tests change the silver in the table that m_app holds, through Own(),
        // and not in the one of m_game.
        m_app.GetPlayerTable() = m_game.GetPlayerTable();
        Own().silver = 1200;
        // Fixes the dated keys the subsidy tests expect: the hour reads 2026122618 and the day
        // 20261226.
        m_clock.SetLocalTime(2026, 12, 26, 18, 30, 0);
        MakeQsjpView();
        // Follows MakeQsjpView because m_qsjp is the view that call provides; before this line
        // GetGameView returns null.
        m_app.view = m_qsjp;
        SetHosts("help.test", "share.test", "site.test", "exchange.test");
    }
    PlayerRecord& Own() { return m_app.GetPlayerTable().seats[0]; }
    // Rewrites all four hosts on each call, so a test that blanks one has to pass the others
    // again. An empty string is how the tests take a host away.
    void SetHosts(const char* help, const char* share, const char* site, const char* exchange) {
        const std::string ini = m_app.GetGameIniPath();
        for (auto [key, value] : {std::pair{"HelpDeskHost", help},
                                  {"ShareHost", share},
                                  {"GameSiteHost", site},
                                  {"ExchangeHost", exchange}})
            plat::WritePrivateProfileString("SERVICES", key, value, ini.c_str());
    }
    // AutoFix is the amount to keep in hand and bAutoFix the switch. Both are written as text, so
    // an empty string can play the unset value.
    void SetAutoFix(const char* amount, const char* on) {
        const std::string file = m_app.GetUserDataPath();
        plat::WritePrivateProfileString("FIXDEPOSIT", "AutoFix", amount, file.c_str());
        plat::WritePrivateProfileString("FIXDEPOSIT", "bAutoFix", on, file.c_str());
    }
    std::string Welfare(const char* section, const std::string& key) {
        // The default text makes an absent key different from one that holds an empty string or 0.
        return plat::GetPrivateProfileString(section, key, "<none>", m_app.GetWelfareConfigPath());
    }
    void SetWelfare(const char* readTime, int line, int limit) {
        const std::string file = m_app.GetWelfareConfigPath();
        // Deleting the file first also drops the dated counters and charge tip marks of earlier
        // checks, and with a null readTime it leaves the key truly absent.
        std::remove(file.c_str());
        if (readTime)
            plat::WritePrivateProfileString("Welfare", "ReadTime", readTime, file.c_str());
        plat::WritePrivateProfileString("Welfare", "WelfareLine", std::to_string(line).c_str(),
                                        file.c_str());
        plat::WritePrivateProfileString("Welfare", "DailyLimit", std::to_string(limit).c_str(),
                                        file.c_str());
    }
    // The answer stays in force for every later request of that code until another Script call
    // replaces it.
    void Script(int32_t code, Answer answer) { m_app.client.answers[code] = std::move(answer); }
    std::vector<int32_t> Codes() { return m_app.client.Codes(); }
    // Finds the first request of that code since the last Codes() call. The pointer leads into the
    // client's vector, so read it before another request is sent or Codes() is called.
    const SentRequest* Sent(int32_t code) {
        for (const SentRequest& r : m_app.client.sent)
            if (r.code == code) return &r;
        return nullptr;
    }
    // Engine frames until the actions posted so far have run their course.
    void RunFor(uint32_t ms) {
        // Time moves in whole frames of 30 ms, so the span is rounded up: 300 gives 10 frames,
        // while 5000 gives 167 frames or 5010 ms.
        for (uint32_t t = 0; t < ms; t += 30) Frame(30);
    }

    ProgramFolder m_folder;
    SilverApp m_app;
};

// ---- Automatic take-out ----

TEST_F(SilverTest, AutoFixQueriesOnlyWhenOnAndShortThenChecksTheSubsidy) {
    Script(REQ_SAFEBOX_QUERY_2, Reply(ERR_SUCCESS, Words({kOwnUser, 123456789}, 24)));
    const struct {
        const char* amount;
        const char* on;
        int32_t silver;
        bool query;
    } cases[] = {
        {"1200", "1", 1200, false},  // at AutoFix
        {"1000", "1", 1200, false},  // over it
        {"5000", "0", 1200, false},  // off
        {"", "", 1200, false},       // never set
        {"5000", "1", 1200, true},
    };
    // The order of the cases matters: the one that queries comes last, so the key pad examined
    // below is the one it opened.
    for (const auto& c : cases) {
        SetAutoFix(c.amount, c.on);
        Own().silver = c.silver;
        Command(CMD_AUTO_FIX_CHECK);
        EXPECT_EQ(Codes(),
                  c.query ? std::vector<int32_t>{REQ_SAFEBOX_QUERY_2} : std::vector<int32_t>{})
            << c.amount << "/" << c.on;
    }
    CAutoTakeKeyPadDlg* pad = m_qsjp->Silver().TakeKeyPad();
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(pad->IsVisible());
    // The pad asks for the shortfall and not for the configured amount: 5000 wanted less 1200 in
    // hand is 3800.
    EXPECT_EQ(pad->GetAmount(), 3800);
    EXPECT_EQ(m_qsjp->Silver().AutoTakeAmount(), 5000);
    EXPECT_EQ(m_qsjp->Silver().IsAutoTakeOn(), 1);
    // The subsidy check follows 10 ms later (it asks nothing: the start record has no act id).
    RunFor(60);
    EXPECT_EQ(Codes(), std::vector<int32_t>{});

    // The password typed on the pad reaches the withdrawal as its checksum.
    for (int i = 0; i < 8; ++i) pad->OnDigit(i);
    // The withdrawal has no script here and so succeeds by default, which is why the chat must
    // stay empty afterwards.
    pad->OnConfirm();
    // Fetched before the next Codes() call, which would clear the record this pointer leads into.
    const SentRequest* take = Sent(REQ_SAFEBOX_WITHDRAW);
    ASSERT_NE(take, nullptr);
    EXPECT_EQ(take->Word(20), 3800);
    // Without this check, two zero checksums would satisfy the comparison that follows.
    EXPECT_NE(pad->GetChecksum(), 0);
    EXPECT_EQ(take->Word(24), pad->GetChecksum());
    EXPECT_TRUE(m_app.chat.empty());

    // A second short check while the pad is hidden reuses it.
    Codes();
    Command(CMD_AUTO_TAKE_SILVER, 700);
    EXPECT_EQ(m_qsjp->Silver().TakeKeyPad(), pad);
    EXPECT_EQ(pad->GetAmount(), 700);
}

// Two ways a query can fail: a result word in a request that was sent, and a request refused with
// text. The first goes straight on to the withdrawal within the same command; the second ends in a
// message box. Neither creates the key pad.
TEST_F(SilverTest, NoProtectionPasswordWithdrawsAtOnceOtherFailuresShowTheReply) {
    SetAutoFix("5000", "1");
    Script(REQ_SAFEBOX_QUERY_2, Reply(ERR_NO_PROTECT_PASSWORD));
    Command(CMD_AUTO_FIX_CHECK);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{REQ_SAFEBOX_QUERY_2, REQ_SAFEBOX_WITHDRAW}));
    EXPECT_EQ(m_qsjp->Silver().TakeKeyPad(), nullptr);

    Script(REQ_SAFEBOX_QUERY_2, Refused("服务器繁忙，请稍候再试。"));
    Command(CMD_AUTO_FIX_CHECK);
    EXPECT_EQ(Codes(), std::vector<int32_t>{REQ_SAFEBOX_QUERY_2});
    // Exactly one box also proves that the earlier withdrawal without a password showed none.
    ASSERT_EQ(m_app.boxes.size(), 1u);
    EXPECT_EQ(m_app.boxes[0].text, "服务器繁忙，请稍候再试。");
    EXPECT_EQ(m_app.boxes[0].seconds, 10);
    EXPECT_EQ(m_qsjp->Silver().TakeKeyPad(), nullptr);
}

// Covers what follows a refused withdrawal. The help line is expected for the password text with a
// help host set, and not for a low balance. Auto-take ends up off in the two cases with playing 0
// and stays on in the one with playing 1.
TEST_F(SilverTest, TakeOutFailureGoesToTheChatWithTheHelpDeskForPasswords) {
    const std::string help = "http://help.test/self/restsecurepwdbyappeal.aspx";
    const struct {
        const char* reply;
        const char* helpHost;
        int playing;
        std::vector<std::string> chat;
        int autoTakeOn;
    } cases[] = {
        {"保护密码错误。",
         "help.test",
         0,
         {" <z=kq系统通知> <size=12>自动取银失败：<c=255>保护密码错误。<>\r\n",
          "您可以前往:<url_text=" + help + "," + help + ">进行修改。\r\n"},
         0},
        {"保护密码错误。",
         "",
         1,
         {" <z=kq系统通知> <size=12>自动取银失败：<c=255>保护密码错误。<>\r\n"},
         1},
        {"保险箱余额不足。",
         "help.test",
         0,
         {" <z=kq系统通知> <size=12>自动取银失败：<c=255>保险箱余额不足。<>\r\n"},
         0},
    };
    for (const auto& c : cases) {
        // Each round turns auto-take on again, because the round before may have switched it off.
        // With 5000 wanted and 1200 in hand the check is a short one.
        SetAutoFix("5000", "1");
        Command(CMD_AUTO_FIX_CHECK);  // reads auto-take on
        // Drops the query made by the check, so that the expectation below sees the withdrawal
        // alone.
        Codes();
        SetHosts(c.helpHost, "share.test", "site.test", "exchange.test");
        m_app.playing = c.playing;
        Script(REQ_SAFEBOX_WITHDRAW, Refused(c.reply));
        // Removes whatever the preparing check may have written, leaving the lines of the
        // withdrawal.
        m_app.chat.clear();
        Command(CMD_SAFEBOX_PASSWORD, 300);
        EXPECT_EQ(Codes(), std::vector<int32_t>{REQ_SAFEBOX_WITHDRAW}) << c.reply;
        EXPECT_EQ(m_app.TakeChat(), c.chat) << c.reply;
        EXPECT_EQ(m_qsjp->Silver().IsAutoTakeOn(), c.autoTakeOn) << c.reply;
    }
    // An amount below 1 asks nothing.
    Command(CMD_SAFEBOX_PASSWORD, 0);
    EXPECT_EQ(Codes(), std::vector<int32_t>{});
}

// ---- Daily subsidy ----

class WelfareTest : public SilverTest {
protected:
    // A nonzero act id is what lets the check run at all. The scripted server sets a line of 1000
    // with 2 subsidies a day, reports 200 in the safe box and pays 888 per claim.
    WelfareTest() {
        m_app.Holder().GetStartRecord().welfareActId = 7;
        Script(REQ_WELFARE_CONFIG, Reply(ERR_SUCCESS, Words({1000, 2}, 124)));
        Script(REQ_SAFEBOX_QUERY, Reply(ERR_SUCCESS, Words({kOwnUser, 200}, 32)));
        Script(REQ_WELFARE_CLAIM, Reply(ERR_SUCCESS, Words({888}, 4)));
    }
};

// ReadTime holds year, month, day and hour, so age is counted in whole hours: at 18:30, hour 16 is
// two hours old and still good, hour 15 is three and is fetched again. The entry from yesterday at
// hour 18 guards against comparing the hour alone. A line or limit of 0 counts as unset even when
// the time is fresh.
TEST_F(WelfareTest, SettingsAreFetchedWhenOlderThanTwoHoursOrMissing) {
    Own().silver = 50000;  // never due: the check ends after the settings
    const struct {
        const char* readTime;
        int line, limit;
        bool fetch;
    } cases[] = {
        {"2026122618", 500, 3, false}, {"2026122616", 500, 3, false},  // two hours earlier
        {"2026122615", 500, 3, true},                                  // three
        {"2026122518", 500, 3, true},                                  // yesterday
        {"2026122618", 0, 3, true},    {"2026122618", 500, 0, true},  {nullptr, 500, 3, true},
    };
    for (const auto& c : cases) {
        SetWelfare(c.readTime, c.line, c.limit);
        Command(CMD_WELFARE_CHECK);
        const std::string name = c.readTime ? c.readTime : "none";
        if (!c.fetch) {
            EXPECT_EQ(Codes(), std::vector<int32_t>{}) << name;
            // The stored line is taken over as it stands, so the silver service reports 500 and
            // not the server's 1000.
            EXPECT_EQ(m_qsjp->Silver().WelfareLine(), c.line) << name;
            continue;
        }
        ASSERT_EQ(Codes(), std::vector<int32_t>{REQ_WELFARE_CONFIG}) << name;
        // All three keys are replaced together: the time becomes the current hour, and 500 and 3
        // give way to the server's 1000 and 2.
        EXPECT_EQ(Welfare("Welfare", "ReadTime"), "2026122618") << name;
        EXPECT_EQ(Welfare("Welfare", "WelfareLine"), "1000") << name;
        EXPECT_EQ(Welfare("Welfare", "DailyLimit"), "2") << name;
        // Fetched once: the next check within the hour asks nothing.
        Command(CMD_WELFARE_CHECK);
        EXPECT_EQ(Codes(), std::vector<int32_t>{}) << name;
    }
    // The configuration request carries the act id; a failed one writes nothing.
    SetWelfare("2026122610", 500, 3);
    Script(REQ_WELFARE_CONFIG, Refused("请求处理超时。"));
    Command(CMD_WELFARE_CHECK);
    EXPECT_EQ(Welfare("Welfare", "ReadTime"), "2026122610");
    EXPECT_EQ(Welfare("Welfare", "WelfareLine"), "500");
    // No act id: nothing at all.
    m_app.Holder().GetStartRecord().welfareActId = 0;
    // Everything is unset, which would force a fetch if there were an act id, so the empty request
    // list below is due to the act id alone.
    SetWelfare(nullptr, 0, 0);
    Codes();
    Command(CMD_WELFARE_CHECK);
    EXPECT_EQ(Codes(), std::vector<int32_t>{});
}

// Runs one day to its end: two claims, then the charge tip, then silence, then a new day. The
// claims are counted under a key made of the line and the date, so a new date starts a new count
// without any reset.
TEST_F(WelfareTest, AtMostDailyLimitSubsidiesThenTheChargeTipOnce) {
    // The settings are fresh, so no configuration request appears among the expected codes.
    SetWelfare("2026122618", 1000, 2);
    Own().silver = 100;  // 100 + 200 in the box, below 1000
    const char* remaining[] = {"1", "0"};
    for (const char* left : remaining) {
        m_app.boxes.clear();
        Command(CMD_WELFARE_CHECK);
        // The safe box is asked first because its balance counts towards the line. The test relies
        // on a claim leaving Own().silver alone: 100 + 888 + 200 would be 1188, over the line, and
        // the second round would claim nothing.
        EXPECT_EQ(Codes(), (std::vector<int32_t>{REQ_SAFEBOX_QUERY, REQ_WELFARE_CLAIM}));
        ASSERT_EQ(m_app.boxes.size(), 1u);
        // The text gives the limit less the claims made, this one included: 2 - 1 leaves 1, then 2
        // - 2 leaves 0.
        EXPECT_EQ(m_app.boxes[0].text,
                  std::string("您的银子少于 1000 两，系统赠送给您 888 两，每天限送 2 次，还剩 ") +
                      left + " 次");
        EXPECT_EQ(m_app.boxes[0].seconds, 15);
        EXPECT_EQ(m_app.boxes[0].style, 52);
        EXPECT_EQ(m_app.boxes[0].face, "pnf财神");
        EXPECT_EQ(
            m_app.TakeChat(),
            std::vector<std::string>{" <z=kq系统通知> <c=255>888<>两补助金已发放到您的游戏中\r\n"});
    }
    EXPECT_EQ(Welfare("Welfare", "1000_20261226"), "2");

    // Used up: the charge tip, once a day, whose OK opens the charge page.
    m_app.boxes.clear();
    Command(CMD_WELFARE_CHECK);
    // The balance is still queried once the limit is reached, but no claim follows.
    EXPECT_EQ(Codes(), std::vector<int32_t>{REQ_SAFEBOX_QUERY});
    ASSERT_EQ(m_app.boxes.size(), 1u);
    EXPECT_EQ(m_app.boxes[0].text,
              "您的银子太少了，赠送次数已用完，支付宝扫一扫即可获得大量银子哦！");
    EXPECT_EQ(m_app.boxes[0].ok, CMD_CHARGE_BUTTON);
    // The tip has its own section under the same line and date key, so marking it as shown does
    // not touch the claim counter.
    EXPECT_EQ(Welfare("ChargeTip", "1000_20261226"), "1");
    Command(CMD_WELFARE_CHECK);
    EXPECT_EQ(Codes(), std::vector<int32_t>{REQ_SAFEBOX_QUERY});
    // The list was not cleared after the tip, so a size of 1 means the second check added no box.
    EXPECT_EQ(m_app.boxes.size(), 1u);

    // The next day counts afresh (and fetches the settings again).
    m_clock.SetLocalTime(2026, 12, 27, 9, 0, 0);
    Command(CMD_WELFARE_CHECK);
    EXPECT_EQ(Codes(),
              (std::vector<int32_t>{REQ_WELFARE_CONFIG, REQ_SAFEBOX_QUERY, REQ_WELFARE_CLAIM}));
    EXPECT_EQ(Welfare("Welfare", "1000_20261227"), "1");
}

TEST_F(WelfareTest, NoSubsidyForSpectatorsMarkedSeatsOrEnoughInTheBox) {
    SetWelfare("2026122618", 1000, 2);
    Own().silver = 100;
    // Enough with the safe box.
    Script(REQ_SAFEBOX_QUERY, Reply(ERR_SUCCESS, Words({kOwnUser, 900}, 32)));
    Command(CMD_WELFARE_CHECK);
    EXPECT_EQ(Codes(), std::vector<int32_t>{REQ_SAFEBOX_QUERY});
    // A failed safe-box query ends it quietly.
    Script(REQ_SAFEBOX_QUERY, Refused("保险箱打开失败。"));
    Command(CMD_WELFARE_CHECK);
    EXPECT_EQ(Codes(), std::vector<int32_t>{REQ_SAFEBOX_QUERY});
    // Own seat marked.
    const std::vector<uint8_t> mark = Words({0, 0, 0, 0}, 16);
    // The mark is lifted again after the check, so that the spectator case does not owe its result
    // to it.
    m_app.Holder().MarkSeat(mark.data(), mark.size());
    EXPECT_EQ(m_qsjp->IsWelfareDue(), 0);
    m_app.Holder().ResetSeatMarks();
    // Spectators.
    m_app.SetLookOn(1);
    Command(CMD_WELFARE_CHECK);
    // Codes() was last called before the seat was marked, so the empty list covers IsWelfareDue on
    // the marked seat as well as the spectator's check.
    EXPECT_EQ(Codes(), std::vector<int32_t>{});
    EXPECT_TRUE(m_app.boxes.empty());
}

// ---- Share link and exchange page ----

TEST(ShareLink, EveryParameterIsPercentEncodedAndNeedsBothHosts) {
    // The description holds an ampersand and an equals sign which, left raw, would add a second
    // pics parameter to the link. Encoded, they become %26pics%3D and remain part of the text.
    const std::string link =
        MakeShareLink("share.test", "site.test", "来玩&pics=http://evil", "http://p.test/a b.png");
    const std::string page = "http%3A%2F%2Fsite.test%2Fgame%2Fqsjp.html";
    // The texts as their GBK bytes, each byte encoded, so that the page decodes them back.
    EXPECT_EQ(link,
              "http://share.test/cgi-bin/qzshare/cgi_qzshare_onekey?url=" + page +
                  "&showcount=1&desc=%C0%B4%CD%E6%26pics%3Dhttp%3A%2F%2Fevil&summary="
                  "%C7%E0%CA%AF%D5%F9%CF%C8%C5%C6%CA%C7%C1%F7%D0%D0%D3%DA%C7%E0%CA%AF%B5%D8"
                  "%C7%F8%B5%C4%D2%BB%D6%D6%C6%CB%BF%CB%D3%CE%CF%B7%A3%AC%CA%B9%D3%C3%D2%BB"
                  "%B8%B1%C5%C6%C8%A5%B5%F4%B4%F3%CD%F5%A1%A2%D0%A1%CD%F5%A1%A2%C8%FD%B8%F62"
                  "%BA%CD%D2%BB%B8%F6A%A3%AC%C8%FD%B8%F6%C8%CB%CD%E6%A3%AC%C3%BF%C8%CB16%D5%C5"
                  "%C5%C6%A3%AC%CB%AD%CF%C8%B3%F6%CD%EA%CB%E3%CB%AD%D3%AE%A1%A3%20&title="
                  "%CE%D2%D4%DA%C0%F9%B4%A8%D3%CE%CD%E6%C7%E0%CA%AF%D5%F9%CF%C8%C5%C6%A3%AC"
                  "%BF%EC%C0%B4%B8%FA%CE%D2%D2%BB%C6%F0%CD%E6%B0%C9%A3%A1&site=" +
                  page + "&pics=http%3A%2F%2Fp.test%2Fa%20b.png");
    // One empty host is enough to give an empty link, whichever of the two it is.
    EXPECT_EQ(MakeShareLink("", "site.test", "x", "y"), "");
    EXPECT_EQ(MakeShareLink("share.test", "", "x", "y"), "");
}

TEST_F(SilverTest, ShareButtonOpensTheEncodedLinkAsTheOpenersOneArgument) {
    std::vector<std::vector<std::string>> opened;
    // The recorder takes the opener's arguments in place of a real launch. It refers to the local
    // list, so it has to be removed before the test ends.
    plat::SetShellRecorder([&](const std::vector<std::string>& argv) { opened.push_back(argv); });
    GameStartRecord& start = m_app.Holder().GetStartRecord();
    plat::SetFieldText(start.shareInfo, "好牌 & 好运");
    plat::SetFieldText(start.shareUrl, "http://pic.test/x.png?a=1");
    Command(CMD_SHARE);
    ASSERT_EQ(opened.size(), 1u);
    // The link is a single element of the argument list, so its own ampersands cannot split it
    // into several arguments.
    EXPECT_EQ(opened[0], (std::vector<std::string>{
                             "xdg-open", MakeShareLink("share.test", "site.test", "好牌 & 好运",
                                                       "http://pic.test/x.png?a=1")}));
    // The expected link above comes from MakeShareLink itself, so this checks the encoded bytes
    // against a literal as well.
    EXPECT_NE(opened[0][1].find("&desc=%BA%C3%C5%C6%20%26%20"), std::string::npos);
    // Without a share host nothing opens and a box tells the player; so does the table's 充值
    // without its page.
    SetHosts("help.test", "", "site.test", "exchange.test");
    Command(CMD_SHARE);
    // Still the one link from before the share host was blanked.
    EXPECT_EQ(opened.size(), 1u);
    Command(CMD_CHARGE_BUTTON);
    ASSERT_EQ(m_app.boxes.size(), 2u);
    for (const auto& box : m_app.boxes) EXPECT_EQ(box.text, "抱歉，该页面暂时无法打开。");
    plat::SetShellRecorder({});
}

// Follows the button from having no activity, through opening, closing and reopening its page, to
// having no host.
TEST_F(SilverTest, ExchangeButtonTogglesItsSignedPage) {
    Command(CMD_EXCHANGE_ACTIVITY);
    ASSERT_EQ(m_app.boxes.size(), 1u);
    EXPECT_EQ(m_app.boxes[0].text, "兑换活动已失效！");
    EXPECT_EQ(m_qsjp->Silver().ExchangeDialog(), nullptr);

    // Hidden by hand, so that its being visible further down can be put down to activity 5 and not
    // to its starting state.
    Button("兑换活动按钮")->Hide();
    m_qsjp->OnExchangeActivity(0);
    // An id of 0 is not taken over; -1 stands for no activity.
    EXPECT_EQ(m_qsjp->Silver().ExchangeActivityId(), -1);
    m_qsjp->OnExchangeActivity(5);
    EXPECT_EQ(m_qsjp->Silver().ExchangeActivityId(), 5);
    EXPECT_TRUE(Button("兑换活动按钮")->IsVisible());

    Command(CMD_EXCHANGE_ACTIVITY);
    CPrizeExchangeDlg* dialog = m_qsjp->Silver().ExchangeDialog();
    ASSERT_NE(dialog, nullptr);
    // The handle is kept apart from the dialog because the dialog pointer is cleared by the second
    // press, while the window must still be checked for being gone.
    const plat::HWND first = dialog->m_hWnd;
    EXPECT_TRUE(plat::IsWindowVisible(first));
    plat::MSG msg;
    // The message is taken off the queue to read the address it carries. It has to be dispatched
    // afterwards, as its receiver owns the text.
    ASSERT_TRUE(plat::PeekMessage(&msg, first, WM_POST_INIT, WM_POST_INIT, plat::PM_REMOVE));
    const std::string head = "http://exchange.test/Activity/Index?activityId=5&_t=";
    // Copied into a string before the dispatch, which frees the text behind wParam.
    const std::string url = reinterpret_cast<const char*>(msg.wParam);
    EXPECT_EQ(url.compare(0, head.size(), head), 0) << url;
    // The value after _t= is left unchecked, so just the start and the end are compared; the
    // signed end is 19 characters long.
    EXPECT_EQ(url.substr(url.size() - 19), "&uid=1000&sign=S1GN");
    plat::DispatchMessage(&msg);  // the dialog takes the address and frees it

    // Pressed while the page is open: closed, nothing new.
    Command(CMD_EXCHANGE_ACTIVITY);
    EXPECT_EQ(m_qsjp->Silver().ExchangeDialog(), nullptr);
    EXPECT_FALSE(plat::IsWindow(first));
    // Pressed again: a new page; closed from the page itself, the next press opens one more.
    Command(CMD_EXCHANGE_ACTIVITY);
    ASSERT_NE(m_qsjp->Silver().ExchangeDialog(), nullptr);
    // The page closes itself here without a button press, and the next press must then open a page
    // and not be spent on closing one.
    m_qsjp->Silver().ExchangeDialog()->Close();
    Command(CMD_EXCHANGE_ACTIVITY);
    ASSERT_NE(m_qsjp->Silver().ExchangeDialog(), nullptr);
    EXPECT_TRUE(plat::IsWindowVisible(m_qsjp->Silver().ExchangeDialog()->m_hWnd));
    while (plat::PeekMessage(&msg, 0, 0, 0, plat::PM_REMOVE)) plat::DispatchMessage(&msg);

    // Without a host no page opens.
    Command(CMD_EXCHANGE_ACTIVITY);
    // The press before this closed the open page, so the next one tries to open, and it is the
    // empty host that leaves the dialog null.
    SetHosts("help.test", "share.test", "site.test", "");
    Command(CMD_EXCHANGE_ACTIVITY);
    EXPECT_EQ(m_qsjp->Silver().ExchangeDialog(), nullptr);
}

// ---- Reward animations ----

TEST_F(SilverTest, SignInRewardRisesAndFadesSilverFirst) {
    EntityBase* silver = m_qsjp->Silver().SignInReward(0);
    EntityBase* exp = m_qsjp->Silver().SignInReward(1);
    ASSERT_NE(silver, nullptr);
    ASSERT_NE(exp, nullptr);
    // Too short, or a value below 1: nothing.
    m_qsjp->ShowSignInReward(Words({0, 0, 0, 0, 100}, 20).data(), 20);
    // Long enough, but the experience is 0, and that alone holds back the silver animation too.
    m_qsjp->ShowSignInReward(Words({0, 0, 0, 0, 100, 0}, 24).data(), 24);
    RunFor(300);
    EXPECT_FALSE(silver->IsVisible());

    m_qsjp->ShowSignInReward(Words({kOwnUser, 0, 0, 0, 100, 10}, 24).data(), 24);
    EXPECT_EQ(m_qsjp->Silver().SignInNumber(0)->GetValue(), 100);
    EXPECT_EQ(m_qsjp->Silver().SignInNumber(1)->GetValue(), 10);
    // The picture starts at 620, 729, and its number at 690, which is 70 to the right.
    EXPECT_EQ(silver->GetX(), 640 - 20);
    EXPECT_EQ(silver->GetY(), 760 - 31);
    EXPECT_EQ(m_qsjp->Silver().SignInNumber(0)->GetX(), 640 + 50);
    RunFor(300);
    EXPECT_TRUE(silver->IsVisible());
    EXPECT_GT(silver->GetAlpha(), 0);
    // Y grows downwards, so a smaller value means the picture is on its way up.
    EXPECT_LT(silver->GetY(), 760 - 31);
    EXPECT_FALSE(exp->IsVisible());  // its group has not begun
    RunFor(5000);
    for (EntityBase* part :
         {silver, exp, static_cast<EntityBase*>(m_qsjp->Silver().SignInNumber(1))}) {
        // The whole rise is 90 pixels, from 729 to 639, and each part has faded out by the end of
        // it.
        EXPECT_EQ(part->GetY(), 760 - 31 - 90);
        EXPECT_EQ(part->GetAlpha(), 0);
    }
}

TEST_F(SilverTest, TicketsPlayInTurnForTheOwnUserOnly) {
    // Neither record may start anything: the first names another user, the second is too short to
    // hold a ticket count.
    m_qsjp->ShowTicketsGained(Words({kOwnUser + 1, 3}, 8).data(), 8);
    m_qsjp->ShowTicketsGained(Words({kOwnUser}, 4).data(), 4);
    RunFor(300);
    EXPECT_FALSE(m_qsjp->Silver().TicketNumber()->IsVisible());

    m_qsjp->ShowTicketsGained(Words({kOwnUser, 3}, 8).data(), 8);
    EXPECT_EQ(m_qsjp->Silver().TicketNumber()->GetValue(), 3);
    // Three frames are enough for the first picture and the number to appear, but not for the
    // third picture, whose turn comes later.
    RunFor(90);
    EXPECT_TRUE(m_qsjp->Silver().TicketPicture(0)->IsVisible());
    EXPECT_TRUE(m_qsjp->Silver().TicketNumber()->IsVisible());
    EXPECT_FALSE(m_qsjp->Silver().TicketPicture(2)->IsVisible());
    RunFor(3000);
    EXPECT_TRUE(m_qsjp->Silver().TicketPicture(2)->IsVisible());
}

}  // namespace

TEST_F(SilverTest, ThePhoneButtonLiesBelowTheExchangeButton) {
    m_qsjp->OnExchangeActivity(5);
    CQrCodePanel* qr = m_qsjp->FindQrCodePanel();
    ASSERT_NE(qr, nullptr);
    // Added before SetUp, which creates the phone button that uses it.
    AddPicture("手机二维码_按钮", Animated(Strip(44, 44, 4)));  // the pack's size
    // Four bytes holding 1 in little-endian order, followed by the zero-terminated text hi.
    uint8_t record[8] = {1, 0, 0, 0, 'h', 'i', 0, 0};
    qr->SetUp(record, sizeof record);
    ASSERT_NE(qr->GetPhoneButton(), nullptr);
    const PlacedRect exchange = PlacedRectOf(Button("兑换活动按钮"));
    const PlacedRect phone = PlacedRectOf(qr->GetPhoneButton()->GetPictureEntity());
    // Both heights must be positive, since an empty rectangle could pass the overlap check without
    // proving anything.
    EXPECT_GT(exchange.bottom - exchange.top, 0);
    EXPECT_GT(phone.bottom - phone.top, 0);
    EXPECT_FALSE(Overlap(exchange, phone)) << exchange << " " << phone;
}
