// The application object's start state: screen flag, match mode, skin colours, the hall's
// command line with the start-the-hall prompt, the hall buttons and the path getters.
#include <gtest/gtest.h>

#include "platform/display.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "tests/framework/app_fixture.h"

namespace {

using GameAppStart = AppFixture;

TEST_F(GameAppStart, AScreenAtMost800PixelsWideIsSmall) {
    plat::InitDisplay();
    plat::HeadlessDisplay* display = plat::GetHeadlessDisplay();
    ASSERT_NE(display, nullptr);
    display->SetScreen(800, 600, 32);
    // A new application is made for each width, after the screen is set. 800 is still small and
    // 801 is not.
    EXPECT_EQ(TestGameApp().IsSmallScreen(), 1);
    display->SetScreen(801, 600, 32);
    EXPECT_EQ(TestGameApp().IsSmallScreen(), 0);
    // The display is shared by the tests, so the changed screen size is put back.
    display->Reset();
}

TEST_F(GameAppStart, StartsWithNoSeatAndNoTable) {
    TestGameApp app;
    // -1 stands for none because 0 is a chair and a table number that the command line can give.
    EXPECT_EQ(app.GetChairNo(), -1);
    EXPECT_EQ(app.GetTableNo(), -1);
    EXPECT_EQ(app.GetSeatedCount(), 0);
    EXPECT_EQ(app.IsMatchMode(), 0);
    EXPECT_EQ(app.IsPlaying(), 0);
    EXPECT_EQ(app.GetGameCode(), "qsjp");
    EXPECT_EQ(app.GetVersionMajor(), 4);
    EXPECT_EQ(app.GetVersionMinor(), 4);
    // Constructing the application is enough to make it the one GetGameApp returns.
    EXPECT_EQ(GetGameApp(), &app);
}

TEST_F(GameAppStart, ReadsMatchModeFromTheGameSettings) {
    WriteNative("qsjp.ini", "[Test]\nIsMatch=1\n");
    EXPECT_EQ(TestGameApp().IsMatchMode(), 1);
}

TEST_F(GameAppStart, ASkinWithoutCommColorsGivesTheDefaults) {
    MakeDir("skins");
    WriteNative("skins/skin.ini", "[Other]\nAdvHeader=1 2 3\n");
    TestGameApp app;
    EXPECT_EQ(app.GetSkinIniPath(), m_dir + "skins\\skin.ini");
    // The file is found and used as the skin, but its colour stands in another section, so 1 2 3
    // is ignored and the default stays.
    EXPECT_EQ(app.GetAdvHeaderColor(), RGB(8, 88, 53));
    EXPECT_EQ(app.GetAdvTextColor(), RGB(0, 0, 0));
    EXPECT_EQ(app.GetAdvBkColor(), RGB(225, 241, 229));
    EXPECT_EQ(app.GetAdvGridColor(), RGB(216, 230, 217));
    EXPECT_EQ(app.GetPlayerViewHeaderColor(), 0u);
    EXPECT_EQ(app.GetPlayerViewTextColor(), 0u);
    EXPECT_EQ(app.GetTitleTextColor(), 0u);
}

TEST_F(GameAppStart, TheNamedSkinWinsWhenItExistsAndEmptyValuesKeepTheirDefault) {
    MakeDir("skins");
    // The value 9 9 9 marks the standard skin, so the checks can tell which of the two files was
    // read.
    WriteNative("skins/skin.ini", "[CommColors]\nAdvText=9 9 9\n");
    WriteNative("mine.ini", "[CommColors]\nAdvText=1 2 3\nAdvBk=\nTitleText=128\n");
    WriteNative("qsjp.ini", "[SKIN]\nPath=" + m_dir + "mine.ini\n");
    TestGameApp app;
    EXPECT_EQ(app.GetAdvTextColor(), RGB(1, 2, 3));
    // AdvBk is present but empty, which counts as not set. TitleText has one number, which serves
    // for all three parts.
    EXPECT_EQ(app.GetAdvBkColor(), RGB(225, 241, 229));
    EXPECT_EQ(app.GetTitleTextColor(), RGB(128, 128, 128));

    // The settings now name a file that does not exist, so a new application falls back to the
    // standard skin.
    WriteNative("qsjp.ini", "[SKIN]\nPath=" + m_dir + "gone.ini\n");
    EXPECT_EQ(TestGameApp().GetAdvTextColor(), RGB(9, 9, 9));
}

TEST_F(GameAppStart, WithoutAnySkinNoColourIsRead) {
    TestGameApp app;
    EXPECT_EQ(app.GetSkinIniPath(), "");
    EXPECT_EQ(app.GetAdvHeaderColor(), RGB(8, 88, 53));
}

TEST_F(GameAppStart, PathsAndHallButtons) {
    TestGameApp app;
    EXPECT_EQ(app.GetAppDir(), m_dir);
    EXPECT_EQ(app.GetGameIniPath(), m_dir + "qsjp.ini");
    EXPECT_EQ(app.GetHallIniPath(), m_dir + "hall/ZedeVuvi.ini");
    // Asking for the temporary folder also creates it, which the checks before and after the call
    // show.
    EXPECT_FALSE(plat::IsDirectory(m_dir + "temp"));
    EXPECT_EQ(app.GetTempDir(), m_dir + "temp\\");
    EXPECT_TRUE(plat::IsDirectory(m_dir + "temp"));
    app.InitHallButtons();
    EXPECT_EQ(app.GetHallButtons(),
              (std::vector<std::string>{"btn_签到2", "btn_低保2", "btn_充值2", "btn_兑换2",
                                        "btn_任务2", "btn_抽奖2", "btn_排行2"}));
}

TEST_F(GameAppStart, ReplayModeIsOfflineAndHasNoReplayValue) {
    TestGameApp app;
    app.GetPlayerTable().stateHead.matchWords[6] = 77;
    EXPECT_EQ(app.GetReplayValue(), 77);
    app.SetReplayMode(1);
    EXPECT_EQ(app.IsOfflineMode(), 1);
    // Replay mode switches offline mode on as well and hides the value, although the table's word
    // still holds 77.
    EXPECT_EQ(app.GetReplayValue(), 0);
}

// ---- The command line ----

class CommandLineTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Takes the place of starting a process: the program, its command line and the show value
        // are noted as one string and success is reported.
        plat::SetProcessRecorder(
            [this](const std::string& app, const std::string& line, const plat::STARTUPINFO& s) {
                m_started.push_back(app + "|" + line + "|" + std::to_string(s.wShowWindow));
                return plat::BOOL(1);
            });
        plat::InitDisplay();
        m_display = plat::GetHeadlessDisplay();
        ASSERT_NE(m_display, nullptr);
        m_display->Reset();
    }
    void TearDown() override {
        // The recorder captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        plat::SetProcessRecorder(nullptr);
        m_display->Reset();
        AppFixture::TearDown();
    }
    std::vector<std::string> m_started;
    plat::HeadlessDisplay* m_display = nullptr;
};

// The wanted values are listed in the order of the fields on the command line, followed by what is
// expected for fields left out.
struct LineCase {
    const char* name;
    std::string line;
    HallCommandLine want;
};

TEST_F(CommandLineTest, FieldsAsTheHallGivesThem) {
    const std::string longHost(40, 'h');
    // The 125 letters and the first two-byte character make 127 bytes, which is what is kept. The
    // second character is dropped whole, not split in half.
    std::string longTitle(125, 't');
    longTitle += "标题";  // the two-byte character at 126-127 does not fit whole
    // Nine fields are enough. The title is then empty, and a port that is left out or 0 becomes
    // 21686. A chair of -1 is kept as none, and both extremes of the 32-bit range also end as -1.
    const LineCase cases[] = {
        {"quoted nine fields",
         "\"7|10.0.0.1|3|4660|5|1001|12|2|0\"",
         {7, "10.0.0.1", 3, 4660, 5, 1001, 12, 2, 0, 0, "", 21686, 0, 0, 0}},
        {"all fifteen unquoted",
         "7|host|3|4660|5|1001|12|-1|1|1|斗地主|9000|4|64|393216",
         {7, "host", 3, 4660, 5, 1001, 12, -1, 1, 1, "斗地主", 9000, 4, 64, 393216}},
        {"port 0",
         "1|h|0|0|0|2|0|0|0|0|t|0|0|0|0",
         {1, "h", 0, 0, 0, 2, 0, 0, 0, 0, "t", 21686, 0, 0, 0}},
        {"long texts cut",
         "1|" + longHost + "|0|0|0|2|0|0|0|0|" + longTitle,
         {1, std::string(31, 'h'), 0, 0, 0, 2, 0, 0, 0, 0, std::string(125, 't') + "标", 21686, 0,
          0, 0}},
        {"a chair none of the table's is no chair",
         "1|h|0|0|0|2|0|2147483647|0|0|t|5|6|7|8",
         {1, "h", 0, 0, 0, 2, 0, -1, 0, 0, "t", 5, 6, 7, 8}},
        {"a chair below none is no chair",
         "1|h|0|0|0|2|0|-2147483648|0|0|t|5|6|7|8",
         {1, "h", 0, 0, 0, 2, 0, -1, 0, 0, "t", 5, 6, 7, 8}},
        {"text after the 30th bar ignored",
         "1|h|0|0|0|2|0|0|0|0|t|5|6|7|8|15|16|17|18|19|20|21|22|23|24|25|26|27|28|29|30|31",
         {1, "h", 0, 0, 0, 2, 0, 0, 0, 0, "t", 5, 6, 7, 8}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        plat::SetCommandLine(c.line);
        // The line is set before the application exists, and a new one per case keeps values from
        // leaking from one case to the next.
        TestGameApp app;
        ASSERT_EQ(app.ParseCommandLine(), 1);
        // Compared one by one so that a failure names the field, with the case's name added by the
        // trace above.
        const HallCommandLine& got = app.GetCommandLineFields();
        EXPECT_EQ(got.gameId, c.want.gameId);
        EXPECT_EQ(got.serverAddress, c.want.serverAddress);
        EXPECT_EQ(got.hallItemId, c.want.hallItemId);
        EXPECT_EQ(got.hallWindow, c.want.hallWindow);
        EXPECT_EQ(got.hallValue, c.want.hallValue);
        EXPECT_EQ(got.userId, c.want.userId);
        EXPECT_EQ(got.tableNo, c.want.tableNo);
        EXPECT_EQ(got.chair, c.want.chair);
        EXPECT_EQ(got.lookOn, c.want.lookOn);
        EXPECT_EQ(got.relaunched, c.want.relaunched);
        EXPECT_EQ(got.title, c.want.title);
        EXPECT_EQ(got.port, c.want.port);
        EXPECT_EQ(got.roomFlags, c.want.roomFlags);
        EXPECT_EQ(got.roomOptions, c.want.roomOptions);
        EXPECT_EQ(got.extraOptions, c.want.extraOptions);
        EXPECT_EQ(app.GetUserID(), c.want.userId);
        EXPECT_EQ(app.GetChairNo(), c.want.chair);
        EXPECT_EQ(app.GetTableNo(), c.want.tableNo);
        EXPECT_EQ(app.GetRoomOptions(), c.want.roomOptions);
        // 393216 is 131072 + 262144, bits 17 and 18 together, so the case with fifteen fields
        // expects 1 from both getters. The value 8 in later cases sets neither.
        EXPECT_EQ(app.IsExtraOptionBit17(), (c.want.extraOptions >> 17) & 1);
        EXPECT_EQ(app.IsExtraOptionBit18(), (c.want.extraOptions >> 18) & 1);
    }
    // Checked once after the loop, because boxes and started programs add up over all cases.
    EXPECT_TRUE(m_display->MessageBoxes().empty());
    EXPECT_TRUE(m_started.empty());
}

TEST_F(CommandLineTest, EightFieldsAskForTheHallAndStartItOnlyOnYes) {
    // Eight fields are one short of the nine needed, with the surrounding quotes not counting as
    // content.
    plat::SetCommandLine("\"7|host|3|4660|5|1001|12|2\"");
    // The answer is set in advance because the prompt is shown and answered inside
    // ParseCommandLine.
    m_display->SetMessageBoxAnswer(plat::IDNO);
    EXPECT_EQ(TestGameApp().ParseCommandLine(), 0);
    const auto boxes = m_display->MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "该程序必须从游戏大厅中启动,是否启动游戏大厅？\r\n\r\n(vavav2.0)");
    EXPECT_EQ(boxes[0].type, plat::MB_ICONINFORMATION | plat::MB_YESNO);
    EXPECT_TRUE(m_started.empty());

    m_display->SetMessageBoxAnswer(plat::IDYES);
    // The result is 0 after a yes too: the hall is started, but this run of the game does not go
    // on.
    EXPECT_EQ(TestGameApp().ParseCommandLine(), 0);
    // The hall gets an empty command line and the show value 1, a normal window. One entry in all
    // means the earlier no started nothing.
    EXPECT_EQ(m_started, (std::vector<std::string>{HallExe() + "||1"}));
}

TEST_F(CommandLineTest, OfflineTakesNoCommandLine) {
    plat::SetCommandLine("");
    TestGameApp app;
    app.SetOfflineMode(1);
    // The empty line would fall short of the nine fields, but offline mode succeeds without asking
    // for the hall.
    EXPECT_EQ(app.ParseCommandLine(), 1);
    EXPECT_TRUE(m_display->MessageBoxes().empty());
}

}  // namespace
